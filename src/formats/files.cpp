// The file hub: construction, the file-type table, the read pipeline and the
// write dispatch.
#include "formats/files.h"

#include "orbitals/orbData.h"

#include "crystal/unitCell.h"
#include "formats/readcontext.h"
#include "formats/readtransaction.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "model/runtimefiles.h"
#include "orbitals/freqData.h"
#include "perception/atomType.h"
#include "perception/rings.h"

#include <QFile>

#include <algorithm>

namespace {

// The stores beside the structures: the restraints, the normal modes and the
// unit cell.
enum SideStore : unsigned {
    kRestraints = ReadTransaction::LeavesRestraints,
    kModes = ReadTransaction::LeavesModes,
    kCell = ReadTransaction::LeavesCell,
};
constexpr unsigned kLeavesAll = kRestraints | kModes | kCell;
// The readers of calculation outputs and the rest that may bring modes.
constexpr unsigned kLeavesRestraintsAndCell = kRestraints | kCell;

// The hub's own readers and writers as rows of the table.
template <bool (Finfo::*Read)(const std::string&, int)>
bool hub_reader(const ReadContext& c, const std::string& path, int n)
{
    return (c.hub.*Read)(path, n);
}
template <bool (Finfo::*Write)(const std::string&)>
bool hub_writer(Finfo& hub, const std::string& path)
{
    return (hub.*Write)(path);
}
// The ChemDraw files hold one structure each.
bool read_cdx(const ReadContext& c, const std::string& path, int)
{
    return c.hub.read_chemdrawcdx(path, 1);
}
bool read_cdxml(const ReadContext& c, const std::string& path, int)
{
    return c.hub.read_chemdrawcdxml(path, 1);
}
bool read_dump(const ReadContext& c, const std::string& path, int)
{
    return c.hub.read_lammp_dump(path);
}

// Every file kind with its dialog filter, the extension a save name gets and
// the readers and writers of this folder; the readers of calculation outputs
// are entered into each hub's copy by the application.
const FileKind kKinds[] = {
    {ftype::ZNT, "Zintary (*.znt)", ".znt", true, kModes | kCell, hub_reader<&Finfo::read_znt>,
     hub_writer<&Finfo::write_znt>},
    {ftype::SDF, "SDF (*.sdf *.mol)", ".sdf", true, kModes | kCell, hub_reader<&Finfo::read_sdf>,
     hub_writer<&Finfo::write_sdf>},
    {ftype::XYZ, "XYZ (*.xyz)", ".xyz", true, kLeavesAll, hub_reader<&Finfo::read_xyz>,
     hub_writer<&Finfo::write_xyz>},
    {ftype::PDB, "PDB (*.pdb)", ".pdb", true, kLeavesAll, hub_reader<&Finfo::read_pdb>,
     hub_writer<&Finfo::write_pdb>},
    {ftype::MOL2, "Mol2 (*.mol2)", ".mol2", true, kLeavesAll, hub_reader<&Finfo::read_mol2>,
     hub_writer<&Finfo::write_mol2>},
    {ftype::SMILES, "Smiles (*.smi)", ".smi", true, kLeavesAll, hub_reader<&Finfo::read_smiles>,
     hub_writer<&Finfo::write_smiles>},
    {ftype::CML, "CML (*.cml)", ".cml", true, kLeavesAll, hub_reader<&Finfo::read_cml>,
     hub_writer<&Finfo::write_cml>},
    {ftype::MM3, "MM3 (*.mm3)", ".mm3", true, kLeavesAll, hub_reader<&Finfo::read_mm3>,
     hub_writer<&Finfo::write_mm3>},
    {ftype::MOPAC_INPUT, "Mopac/Ampac Input (*.mop *.inp *.dat)", ".mop", true,
     kLeavesRestraintsAndCell},
    {ftype::MOPAC_ARCHIVE, "Mopac/Ampac Archive (*.arc)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::MOPAC_AUX, "Mopac Aux (*.aux)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::GAUSS_INPUT, "Gaussian Input (*.gjf *.com)", ".gjf", true, kLeavesRestraintsAndCell},
    {ftype::GAUSS_OUTPUT, "Gaussian Output (*.out *.log)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::GAUSS_IRC, "Gaussian IRC (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::GAUSS_FCHK, "Gaussian Fchk (*.fch *.fchk)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::GAMESS_INPUT, "Gamess Input (*.inp)", ".inp", true, kLeavesRestraintsAndCell},
    {ftype::GAMESS_OUTPUT, "Gamess Output (*.out *.log)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::TURBOMOLE, "TurboMole Coord/Gradient (grad* coord*)", nullptr, true,
     kLeavesRestraintsAndCell},
    {ftype::TINKER, "Tinker (*.xyz *.xyz_*)", nullptr, true, kLeavesAll,
     hub_reader<&Finfo::read_tinker>, hub_writer<&Finfo::write_tinker>},
    {ftype::LAMMPS_DUMP, "Lammps Dump File (dump*", nullptr, true, kLeavesRestraintsAndCell,
     read_dump},
    {ftype::LAMMPS_DATA, "Lammps Input File (*.lammp)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::MOPAC_OUTPUT, "Mopac 6/7 Output (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::CIF, "CIF (*.cif)", nullptr, true, kRestraints | kModes, hub_reader<&Finfo::read_cif>},
    {ftype::GAUSS_CONTROL, "Batch Submit Gaussian Control (*.gctrl)", nullptr, true,
     kLeavesRestraintsAndCell},
    {ftype::VIBRATION, "Zintary Vibration File (*.vib)", ".vib", true, kLeavesRestraintsAndCell},
    {ftype::TURBOMOLE_VIB, "TurboMole Vibration File (*.test)", nullptr, true,
     kLeavesRestraintsAndCell},
    {ftype::CHEMDRAW_CDX, "ChemDrawCDX (*.cdx)", nullptr, true, kLeavesRestraintsAndCell, read_cdx},
    {ftype::ADF_OUTPUT, "ADF Output (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::CHEMDRAW_CDXML, "ChemDrawCDXML (*.cdxml)", nullptr, true, kLeavesRestraintsAndCell,
     read_cdxml},
    {ftype::GAUSS_CUBE, "Gaussian Cube (*.cube *.cub)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::CONF_SEARCH, "Conf Search Input Files (*.ctkf)", ".ctkf", false},
    {ftype::NWCHEM_INPUT, "NWChem Input (*.nw)", ".nw", true, kLeavesRestraintsAndCell},
    {ftype::NWCHEM_OUTPUT, "NWChem Output (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {ftype::LOG, "Log File (*.out)", nullptr, false},
};

const FileKind* find_kind(int type)
{
    for (const auto& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

}  // namespace

Finfo::Finfo(Atom* a, ForceField* f, Parameters* p, Fixed* fx, OrbData* orb, FreqData* vib,
             UnitCell* cell, gControl* gjob)
    : atom(a), curOrb(orb), curVib(vib), ffield(f), params(p), fixed(fx), unitCell(cell),
      gaussJob(gjob), kinds(std::begin(kKinds), std::end(kKinds))
{
    reset_gauss_settings();
}

Finfo::~Finfo()
{
    for (const std::string& p : {zntOutname, zntBakname})
        if (!p.empty())
            QFile::remove(textfile::qpath(p));
}

bool Finfo::use_private_runtime_files()
{
    const QString log = runtimefiles::logName();
    const QString bak = runtimefiles::backupName();
    if (log.isEmpty() || bak.isEmpty())
        return false;
    zntOutname = textfile::spath(log);
    zntBakname = textfile::spath(bak);
    return true;
}

bool Finfo::is_runtime_file(const std::string& path) const
{
    return !path.empty() && (path == zntBakname || path == zntOutname);
}

bool Finfo::save_text(const std::string& path, const std::string& text)
{
    if (record_sink && !path.empty() && path == sink_path)
        return record_sink(text);
    QString why;
    const bool backup = !path.empty() && path == zntBakname;
    if (textfile::write(path, text, append, is_runtime_file(path), &why)) {
        if (backup)
            backup_warned = false;
        return true;
    }
    if (!backup || !backup_warned)
        textfile::write_error(path, why);
    if (backup)
        backup_warned = true;
    return false;
}

bool Finfo::save_new_text(const std::string& path, const std::string& text)
{
    const bool wasAppending = append;
    append = false;
    const bool ok = save_text(path, text);
    append = wasAppending;
    return ok;
}

std::unique_ptr<std::istream> Finfo::open_input(const std::string& path)
{
    QString why;
    auto in = textfile::open(path, is_runtime_file(path), &why);
    if (!in)
        textfile::read_error(path, why);
    return in;
}

void Finfo::reset_gauss_settings()
{
    chkpt = p_mem = p_proc = zmat = false;
    chk_file.clear();
    memText.clear();
    procText.clear();
    keywords.clear();
    gaussTitle.clear();
    Method = Solv = Charge = 0;
    Mult = 1;
    dielc = 1.0;
    use_link1 = use_link2 = use_link3 = use_dftb = false;
    link1Buffer.clear();
    link2Buffer.clear();
    link3Buffer.clear();
}

void Finfo::set_read_file(const QString& name, const QString& path, int type)
{
    current_name = name;
    read_name = name;
    full_read_name = path;
    read_type = type;
    // The count is that of the file read before: taken anew when asked for.
    count_known = false;
}

void Finfo::set_write_file(const QString& name, const QString& path, int type)
{
    current_name = name;
    write_name = name;
    full_write_name = path;
    write_type = type;
}

QString Finfo::ftype_to_filter(int type)
{
    const FileKind* k = find_kind(type);
    return (k && k->inFilterList) ? QString::fromLatin1(k->filter) : QString();
}

int Finfo::filter_to_ftype(const QString& filter)
{
    for (const auto& k : kKinds)
        if (filter == QLatin1String(k.filter))
            return k.type;
    return ftype::UNKNOWN;
}

QString Finfo::set_extension(const QString& name, int type)
{
    const FileKind* k = find_kind(type);
    if (!k || !k->extension)
        return name;
    return name + QLatin1String(k->extension);
}

void Finfo::clear_atom_data()
{
    atom->init();
    if (fixed) {
        fixed->init_fixed_dist();
        fixed->init_fixed_angle();
        fixed->init_fixed_tor();
    }
}

const FileKind* Finfo::kind_of(int type) const
{
    for (const FileKind& k : kinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

bool Finfo::set_reader(int type, FileReader read)
{
    for (FileKind& k : kinds)
        if (k.type == type) {
            k.read = read;
            return true;
        }
    return false;
}

bool Finfo::read_by_type(int type, const std::string& path, int n)
{
    const FileKind* kind = kind_of(type);
    if (!kind || !kind->read) {
        prompt::warning(QStringLiteral("Read Error"),
                        QStringLiteral("Files of this kind cannot be read as structures."));
        return false;
    }
    return kind->read(ReadContext(*this), path, n);
}

bool Finfo::readfile(int n)
{
    // Out of memory before the reader runs (keeping the stores to put back)
    // or while a failed read puts them back: refused like any read.
    try {
        return read_structure(n);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    report_settle_exhausted(textfile::spath(full_read_name));
    return false;
}

bool Finfo::read_structure(int n)
{
    const int before = atom->get_natom();
    // Restraints name atoms of the structures in the store: those of a
    // structure no longer there must not reach the one read now.
    if (fixed) {
        std::vector<int> same(static_cast<std::size_t>(before));
        for (int i = 0; i < before; ++i)
            same[static_cast<std::size_t>(i)] = i;
        fixed->renumber(same);
        for (int k = 0; k < fixed->get_nscan_dist(); ++k) {
            const SCAN_DIST d = fixed->get_scan_dist(k);
            if (std::max(d.at1, d.at2) >= before) {
                fixed->scan_dist_init();
                break;
            }
        }
        for (int k = 0; k < fixed->get_nscan_angle(); ++k) {
            const SCAN_ANGLE a = fixed->get_scan_angle(k);
            if (std::max({a.at1, a.at2, a.at3}) >= before) {
                fixed->scan_angle_init();
                break;
            }
        }
    }
    // A read that fails part-way leaves the store exactly as it was, and the
    // side stores its reader may change: only those are copied.
    const FileKind* kind = kind_of(read_type);
    const unsigned leaves = kind ? kind->leaves : 0u;
    qmProps = QmProperties();
    atomsApart = -1;
    const std::string path = textfile::spath(full_read_name);
    ReadTransaction transaction(*this, path, leaves);
    atom->increment_molecule();
    const unsigned long said = prompt::said();
    bool ok = false;
    // The steps after the reader (the close-contact check, typing, rings,
    // bonds) run inside the read as well: running out of memory in any of
    // them refuses the read and leaves the stores as they were.
    try {
        ok = transaction.check(read_by_type(read_type, path, n));
        if (ok && atom->get_natom() != before)
            settle_read(before, path);
    } catch (const std::bad_alloc&) {
        ok = false;
        report_settle_exhausted(path);
    } catch (const std::length_error&) {
        ok = false;
        report_settle_exhausted(path);
    }
    ok = transaction.finish(ok);
    if (!ok) {
        // Every failed read says so, even where the reader itself did not.
        if (prompt::said() == said)
            prompt::warning(QStringLiteral("Read Error"),
                            QStringLiteral("%1 could not be read: the reader found nothing "
                                           "it could take in it.")
                                .arg(QString::fromStdString(path)));
        return false;
    }
    return ok;
}

void Finfo::settle_read(int before, const std::string& path)
{
    // A cube's grid lies in the frame of the atoms read with it; it moves
    // with them when they are placed and centred below.
    const double read_at[3] = {atom->get_x(before), atom->get_y(before), atom->get_z(before)};
    if (before > 0)
        atom->substr_scale();
    // Atoms on top of each other are told once; the structure stays and is
    // typed, but calculations refuse it until the atoms are moved apart.
    // (None are where the reader's search found none and nothing moved.)
    const bool apart = before == 0 && atomsApart == atom->get_natom();
    const QString tooClose = apart ? QString() : atom->close_pairs_message();
    if (!tooClose.isEmpty()) {
        prompt::warning(QStringLiteral("Atoms too Close"), tooClose);
    }
    atom->typer->type();
    if (atom->rings && !atom->rings->limited().empty())
        prompt::warning(QStringLiteral("Ring Search"),
                        QStringLiteral("%1:\nThe ring search was cut short: %2.")
                            .arg(QString::fromStdString(path),
                                 QString::fromStdString(atom->rings->limited())));
    atom->generate_bonds();
    atom->initialTransform();
    if (read_type == ftype::GAUSS_CUBE && curOrb)
        curOrb->shift_grid(atom->get_x(before) - read_at[0], atom->get_y(before) - read_at[1],
                           atom->get_z(before) - read_at[2]);
}

bool Finfo::writefile()
{
    const std::string path = textfile::spath(full_write_name);
    const FileKind* kind = kind_of(write_type);
    if (kind && kind->write)
        return kind->write(*this, path);
    const QString filter = ftype_to_filter(write_type);
    prompt::warning(QStringLiteral("Write Error"),
                    QStringLiteral("Structures cannot be saved as %1 from here.")
                        .arg(filter.isEmpty() ? QStringLiteral("this kind of file") : filter));
    return false;
}
