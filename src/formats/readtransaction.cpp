// The reading transaction, and the public readers of the hub, each of which
// runs its reader inside one.
#include "formats/readtransaction.h"

#include "crystal/unitCell.h"
#include "formats/files.h"
#include "formats/readcontext.h"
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
    before = hub.atom->get_natom();
    store = hub.atom->save_store();
    if (hub.fixed && !(leaves & LeavesRestraints))
        fixed = std::make_unique<Fixed>(*hub.fixed);
    if (hub.curVib && !(leaves & LeavesModes))
        vib = std::make_unique<FreqData>(*hub.curVib);
    if (hub.unitCell && !(leaves & LeavesCell))
        cell = std::make_unique<UnitCell>(*hub.unitCell);
    // Only once all is kept (any copy may run out of memory) does the read
    // become the hub's.
    outer = true;
    hub.open_read = this;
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

bool ReadTransaction::check(bool ok)
{
    if (!outer || !ok || checked)
        return ok;
    checked = true;
    const QString bad = unusable_coordinates(*hub.atom, before);
    if (!bad.isEmpty()) {
        textfile::read_error(path, bad);
        return false;
    }
    return true;
}

bool ReadTransaction::finish(bool ok)
{
    if (!outer)
        return ok;
    ok = check(ok);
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

ReadContext::ReadContext(Finfo& h)
    : hub(h), atom(h.atom), fixed(h.fixed), curOrb(h.curOrb), curVib(h.curVib),
      unitCell(h.unitCell), qmProps(h.qmProps), gaussJob(h.gaussJob)
{
}

void ReadContext::keep_orbitals() const { hub.keep_orbitals(); }

template <class Read>
bool Finfo::in_transaction(const std::string& path, Read&& read)
{
    return read_in_transaction(*this, path, std::forward<Read>(read));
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
#undef ZIN_READER
#undef ZIN_READER_N

void report_read_exhausted(const std::string& path)
{
    textfile::read_error(path, QStringLiteral("the file asks for more memory than there is (its "
                                              "counts are too large); nothing is read"));
}

void report_settle_exhausted(const std::string& path)
{
    textfile::read_error(path, QStringLiteral("there is not memory enough to take in the "
                                              "structure read from it; nothing is read"));
}
