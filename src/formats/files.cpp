// The file hub: construction, the file-type table, the read pipeline and the
// write dispatch.
#include "formats/files.h"

#include "orbitals/orbData.h"

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "crystal/unitCell.h"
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
#include <iostream>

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

struct FileKind {
    int type;
    const char* filter;
    const char* extension;  // nullptr: none
    bool inFilterList;      // known to ftype_to_filter
    // The side stores the kind's reader never changes: a read need not copy
    // them to put them back when it fails. Left out, every store is copied.
    unsigned leaves = 0;
};

// Every file kind with its dialog filter and the extension a save name gets.
const FileKind kKinds[] = {
    {1, "Zintary (*.znt)", ".znt", true, kModes | kCell},
    {2, "SDF (*.sdf *.mol)", ".sdf", true, kModes | kCell},
    {3, "XYZ (*.xyz)", ".xyz", true, kLeavesAll},
    {4, "PDB (*.pdb)", ".pdb", true, kLeavesAll},
    {5, "Mol2 (*.mol2)", ".mol2", true, kLeavesAll},
    {6, "Smiles (*.smi)", ".smi", true, kLeavesAll},
    {7, "CML (*.cml)", ".cml", true, kLeavesAll},
    {8, "MM3 (*.mm3)", ".mm3", true, kLeavesAll},
    {11, "Mopac/Ampac Input (*.mop *.inp *.dat)", ".mop", true, kLeavesRestraintsAndCell},
    {12, "Mopac/Ampac Archive (*.arc)", nullptr, true, kLeavesRestraintsAndCell},
    {13, "Mopac Aux (*.aux)", nullptr, true, kLeavesRestraintsAndCell},
    {14, "Gaussian Input (*.gjf *.com)", ".gjf", true, kLeavesRestraintsAndCell},
    {15, "Gaussian Output (*.out *.log)", nullptr, true, kLeavesRestraintsAndCell},
    {16, "Gaussian IRC (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {17, "Gaussian Fchk (*.fch *.fchk)", nullptr, true, kLeavesRestraintsAndCell},
    {19, "Gamess Input (*.inp)", ".inp", true, kLeavesRestraintsAndCell},
    {20, "Gamess Output (*.out *.log)", nullptr, true, kLeavesRestraintsAndCell},
    {21, "TurboMole Coord/Gradient (grad* coord*)", nullptr, true, kLeavesRestraintsAndCell},
    {25, "Tinker (*.xyz *.xyz_*)", nullptr, true, kLeavesAll},
    {28, "Lammps Dump File (dump*", nullptr, true, kLeavesRestraintsAndCell},
    {29, "Lammps Input File (*.lammp)", nullptr, true, kLeavesRestraintsAndCell},
    {30, "Mopac 6/7 Output (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {33, "CIF (*.cif)", nullptr, true, kRestraints | kModes},
    {34, "Batch Submit Gaussian Control (*.gctrl)", nullptr, true, kLeavesRestraintsAndCell},
    {35, "Zintary Vibration File (*.vib)", ".vib", true, kLeavesRestraintsAndCell},
    {36, "TurboMole Vibration File (*.test)", nullptr, true, kLeavesRestraintsAndCell},
    {37, "ChemDrawCDX (*.cdx)", nullptr, true, kLeavesRestraintsAndCell},
    {38, "ADF Output (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {39, "ChemDrawCDXML (*.cdxml)", nullptr, true, kLeavesRestraintsAndCell},
    {40, "Gaussian Cube (*.cube *.cub)", nullptr, true, kLeavesRestraintsAndCell},
    {41, "Conf Search Input Files (*.ctkf)", ".ctkf", false},
    {43, "NWChem Input (*.nw)", ".nw", true, kLeavesRestraintsAndCell},
    {44, "NWChem Output (*.out)", nullptr, true, kLeavesRestraintsAndCell},
    {99, "Log File (*.out)", nullptr, false},
};

const FileKind* find_kind(int type)
{
    for (const auto& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

}  // namespace

Finfo::Finfo(Atom* a, ForceField* f, Parameters* p, Compute* c, Ctkf* ct, Fixed* fx,
             OrbData* orb, FreqData* vib, dlgOrbControl* orbControl, dlgProperties* properties,
             UnitCell* cell, gControl* gjob)
    : atom(a), curOrb(orb), curVib(vib), ffield(f), params(p), compute(c), ctkf(ct), fixed(fx),
      Properties(properties), OrbControl(orbControl), unitCell(cell), gaussJob(gjob)
{
    // The orbital panel is user interface: the main window hands the hub to it.
    if (compute)
        compute->set_file_info(this);
    if (ctkf)
        ctkf->set_file_info(this);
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
    std::cout << "Filter to Ftype :: Unknown filter string " << filter.toStdString() << std::endl;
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

bool Finfo::read_by_type(int type, const std::string& path, int n)
{
    switch (type) {
    case 1: return read_znt(path, n);
    case 2: return read_sdf(path, n);
    case 3: return read_xyz(path, n);
    case 4: return read_pdb(path, n);
    case 5: return read_mol2(path, n);
    case 6: return read_smiles(path, n);
    case 7: return read_cml(path, n);
    case 8: return read_mm3(path, n);
    case 11: return read_mopac(path, n);
    case 12: return read_arcfile(path, n);
    case 13: return read_auxfile(path, n);
    case 14: return read_gausjob(path, n);
    case 15: return read_gauslog(path, n);
    case 17: return read_gausfchk(path, n);
    case 19: return read_gamess_input(path);
    case 20: return read_gamess(path, n);
    case 21: return read_turbomole(path, n);
    case 25: return read_tinker(path, n);
    case 28: return read_lammp_dump(path);
    case 30: return read_mopac_log(path, n);
    case 33: return read_cif(path, n);
    case 34: return read_gaussjob(path, gaussJob);
    case 35: return read_vib(path);
    case 36: return read_tm_vib(path);
    case 37: return read_chemdrawcdx(path, 1);
    case 38: return read_adf(path, n);
    case 39: return read_chemdrawcdxml(path, 1);
    case 40: return read_gauss_cube(path);
    case 43: return read_nwchem_input(path);
    case 44: return read_nwchem_output(path, n);
    default:
        prompt::warning(QStringLiteral("Read Error"),
                        QStringLiteral("Files of this kind cannot be read as structures."));
        return false;
    }
}

bool Finfo::readfile(int n)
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
    const FileKind* kind = find_kind(read_type);
    const unsigned leaves = kind ? kind->leaves : 0u;
    qmProps = QmProperties();
    const std::string path = textfile::spath(full_read_name);
    ReadTransaction transaction(*this, path, leaves);
    atom->increment_molecule();
    const bool ok = transaction.finish(read_by_type(read_type, path, n));
    if (!ok)
        return false;
    // Nothing new: the structures on screen stay exactly as they were.
    if (atom->get_natom() == before)
        return ok;
    // A cube's grid lies in the frame of the atoms read with it; it moves
    // with them when they are placed and centred below.
    const double read_at[3] = {atom->get_x(before), atom->get_y(before), atom->get_z(before)};
    if (before > 0)
        atom->substr_scale();
    // Atoms on top of each other are told once; the structure stays and is
    // typed, but calculations refuse it until the atoms are moved apart.
    const QString tooClose = atom->close_pairs_message();
    if (!tooClose.isEmpty()) {
        std::cout << "failed bump check" << std::endl;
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
    if (read_type == 40 && curOrb)
        curOrb->shift_grid(atom->get_x(before) - read_at[0], atom->get_y(before) - read_at[1],
                           atom->get_z(before) - read_at[2]);
    return ok;
}

bool Finfo::writefile()
{
    const std::string path = textfile::spath(full_write_name);
    switch (write_type) {
    case 1: return write_znt(path);
    case 2: return write_sdf(path);
    case 5: return write_mol2(path);
    case 7: return write_cml(path);
    case 3: return write_xyz(path);
    case 25: return write_tinker(path);
    case 4: return write_pdb(path);
    case 8: return write_mm3(path);
    case 6: return write_smiles(path);
    default: {
        const QString filter = ftype_to_filter(write_type);
        prompt::warning(QStringLiteral("Write Error"),
                        QStringLiteral("Structures cannot be saved as %1 from here.")
                            .arg(filter.isEmpty() ? QStringLiteral("this kind of file") : filter));
        return false;
    }
    }
}
