// The reading transaction, and the public readers of the hub, each of which
// runs its reader inside one.
#include "formats/readtransaction.h"

#include "crystal/unitCell.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/fix.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"

#include <QString>

#include <cmath>

namespace {

// Why atoms from..natom-1 cannot be placed: a coordinate that is not a finite
// number or lies beyond a million Angstrom; empty when all can.
QString unusable_coordinates(const Atom& atom, int from)
{
    constexpr double kFar = 1.0e6;
    for (int i = from; i < atom.get_natom(); ++i) {
        const double c[3] = {atom.get_x(i), atom.get_y(i), atom.get_z(i)};
        for (double v : c)
            if (!std::isfinite(v) || std::fabs(v) > kFar)
                return QStringLiteral("atom %1 lies outside the space a structure may take "
                                      "(a coordinate beyond 1e6 Angstrom or not a number)")
                    .arg(i - from + 1);
    }
    return QString();
}

}  // namespace

ReadTransaction::ReadTransaction(Finfo& h, const std::string& p, unsigned leaves)
    : hub(h), path(p)
{
    if (hub.open_read)
        return;
    outer = true;
    hub.open_read = this;
    before = hub.atom->get_natom();
    store = hub.atom->save_store();
    if (hub.fixed && !(leaves & LeavesRestraints))
        fixed = std::make_unique<Fixed>(*hub.fixed);
    if (hub.curVib && !(leaves & LeavesModes))
        vib = std::make_unique<FreqData>(*hub.curVib);
    if (hub.unitCell && !(leaves & LeavesCell))
        cell = std::make_unique<UnitCell>(*hub.unitCell);
}

ReadTransaction::~ReadTransaction()
{
    if (outer && !done)
        restore();
    if (outer)
        hub.open_read = nullptr;
}

void ReadTransaction::keep_orbitals()
{
    if (outer && !orb && hub.curOrb)
        orb = std::make_unique<OrbData>(*hub.curOrb);
}

bool ReadTransaction::finish(bool ok)
{
    if (!outer)
        return ok;
    if (ok) {
        const QString bad = unusable_coordinates(*hub.atom, before);
        if (!bad.isEmpty()) {
            textfile::read_error(path, bad);
            ok = false;
        }
    }
    if (!ok)
        restore();
    done = true;
    hub.open_read = nullptr;
    return ok;
}

void ReadTransaction::restore()
{
    hub.atom->restore_store(*store);
    if (fixed)
        *hub.fixed = *fixed;
    if (vib)
        *hub.curVib = *vib;
    if (cell)
        *hub.unitCell = *cell;
    if (orb)
        *hub.curOrb = *orb;
    done = true;
}

void Finfo::keep_orbitals()
{
    if (open_read)
        open_read->keep_orbitals();
}

template <class Read>
bool Finfo::in_transaction(const std::string& path, Read&& read)
{
    ReadTransaction t(*this, path);
    return t.finish(read());
}

#define ZIN_READER_N(name)                                                                     \
    bool Finfo::name(const std::string& path, int n)                                           \
    {                                                                                          \
        return in_transaction(path, [&] { return name##_body(path, n); });                     \
    }
#define ZIN_READER(name)                                                                       \
    bool Finfo::name(const std::string& path)                                                  \
    {                                                                                          \
        return in_transaction(path, [&] { return name##_body(path); });                        \
    }

// Structure files.
ZIN_READER_N(read_znt)
ZIN_READER(read_backup)
ZIN_READER_N(read_sdf)
ZIN_READER_N(read_xyz)
ZIN_READER_N(read_pdb)
ZIN_READER_N(read_mol2)
ZIN_READER_N(read_smiles)
ZIN_READER_N(read_cml)
ZIN_READER_N(read_mm3)
ZIN_READER_N(read_tinker)
ZIN_READER_N(read_cif)
ZIN_READER_N(read_chemdrawcdx)
ZIN_READER_N(read_chemdrawcdxml)
ZIN_READER(read_lammp_dump)
// Quantum-chemistry inputs and results.
ZIN_READER_N(read_gausjob)
ZIN_READER_N(read_gauslog)
ZIN_READER_N(read_gausfchk)
ZIN_READER(read_gauss_cube)
ZIN_READER_N(read_mopac)
ZIN_READER_N(read_arcfile)
ZIN_READER_N(read_auxfile)
ZIN_READER_N(read_mopac_log)
ZIN_READER(read_gamess_input)
ZIN_READER_N(read_gamess)
ZIN_READER(read_nwchem_input)
ZIN_READER_N(read_nwchem_output)
ZIN_READER_N(read_turbomole)
ZIN_READER(read_vib)
ZIN_READER(read_tm_vib)
ZIN_READER_N(read_adf)

#undef ZIN_READER
#undef ZIN_READER_N
