#include "params/tableimage.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/ehpara_k.h"
#include "params/param.h"
#include "params/paramimage.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"

namespace {

// Every column of every row kind, in one order for writing and reading. A
// row that gains or loses a column must be listed again here: the sizes
// below stop the build until it is.
static_assert(sizeof(Atom_k::AtomTypeRow) == 2 * sizeof(std::string) + 8 * 4 + 8, "columns");
static_assert(sizeof(Atom_k::PiAtomRow) == 8 + 8 * 8, "columns");
static_assert(sizeof(Bond_k::BondRow) == sizeof(std::string) + 2 * 8, "columns");
static_assert(sizeof(Bond_k::PiBondRow) == sizeof(std::string) + 5 * 8, "columns");
static_assert(sizeof(Bond_k::ElectroRow) == 4 * 4 + 8, "columns");
static_assert(sizeof(Bond_k::DipoleRow) == sizeof(std::string) + 8, "columns");
static_assert(sizeof(Angle_k::AngleRow) == sizeof(std::string) + 4 * 8, "columns");
static_assert(sizeof(Charge_k::ChargeRow) == 2 * 8, "columns");
static_assert(sizeof(Charge_k::MmffChargeRow) == 4 * 8, "columns");
static_assert(sizeof(Charge_k::BondChargeRow) == 2 * 8, "columns");
static_assert(sizeof(Charge_k::OplsChargeRow) == 2 * 8 + sizeof(std::string), "columns");
static_assert(sizeof(Vdw_k::VdwRow) == 5 * 8, "columns");
static_assert(sizeof(Vdw_k::VdwMmffRow) == 5 * 8 + sizeof(std::string), "columns");
static_assert(sizeof(Vdw_k::VdwPairRow) == sizeof(std::string) + 2 * 4 + 2 * 8, "columns");
static_assert(sizeof(Torsion_k::TorsionRow) == sizeof(std::string) + 3 * 8 + 4 * 4, "columns");
static_assert(sizeof(Crossterm_k::AngAngRow) == 4 * 8, "columns");
static_assert(sizeof(Crossterm_k::StrBndRow) == sizeof(std::string) + 4 * 8, "columns");
static_assert(sizeof(Crossterm_k::StrTorRow) == sizeof(std::string) + 8, "columns");
static_assert(sizeof(Crossterm_k::ImpTorRow) == sizeof(std::string) + 3 * 8 + 4 * 4, "columns");
static_assert(sizeof(Crossterm_k::OpBendRow) == sizeof(std::string) + 8, "columns");
static_assert(sizeof(Eheat_k::BondHeatRow) == 8 + sizeof(std::string) + 2 * 8, "columns");
static_assert(sizeof(Eheat_k::StructHeatRow) == 2 * sizeof(std::string) + 8 + 2 * 8, "columns");
static_assert(sizeof(Eheat_k::PiHeatRow) == 8 + sizeof(std::string) + 4 * 8, "columns");

template <class Io>
void triple(Io& io, tripleF& t)
{
    io(t.ia);
    io(t.ib);
    io(t.ic);
}

struct Columns {
    template <class Io>
    void operator()(Io& io, Atom_k::AtomTypeRow& r) const
    {
        io(r.key), io(r.symbol), io(r.description), io(r.number), io(r.weight), io(r.ligands);
        io(r.valency), io(r.tclass), io(r.tclass1);
    }
    template <class Io>
    void operator()(Io& io, Atom_k::PiAtomRow& r) const
    {
        io(r.key), io(r.qp), io(r.q), io(r.ion), io(r.emz), io(r.zor), io(r.zz), io(r.w1);
        io(r.w2), io(r.w3);
    }
    template <class Io>
    void operator()(Io& io, Bond_k::BondRow& r) const
    {
        io(r.key), io(r.s), io(r.t);
    }
    template <class Io>
    void operator()(Io& io, Bond_k::PiBondRow& r) const
    {
        io(r.key), io(r.bk), io(r.bl), io(r.bmompi), io(r.sslop), io(r.tslop);
    }
    template <class Io>
    void operator()(Io& io, Bond_k::ElectroRow& r) const
    {
        io(r.key), io(r.bond), io(r.attach), io(r.corr);
    }
    template <class Io>
    void operator()(Io& io, Bond_k::DipoleRow& r) const
    {
        io(r.key), io(r.bmom);
    }
    template <class Io>
    void operator()(Io& io, Angle_k::AngleRow& r) const
    {
        io(r.key), io(r.con), triple(io, r.ang);
    }
    template <class Io>
    void operator()(Io& io, Charge_k::ChargeRow& r) const
    {
        io(r.key), io(r.charge);
    }
    template <class Io>
    void operator()(Io& io, Charge_k::MmffChargeRow& r) const
    {
        io(r.key), io(r.charge), io(r.formchrg), io(r.typechrg);
    }
    template <class Io>
    void operator()(Io& io, Charge_k::BondChargeRow& r) const
    {
        io(r.key), io(r.bcharge);
    }
    template <class Io>
    void operator()(Io& io, Charge_k::OplsChargeRow& r) const
    {
        io(r.key), io(r.chrgopls), io(r.chrgstring);
    }
    template <class Io>
    void operator()(Io& io, Vdw_k::VdwRow& r) const
    {
        io(r.key), io(r.rad), io(r.eps), io(r.lpd), io(r.ihdon), io(r.ihtyp);
    }
    template <class Io>
    void operator()(Io& io, Vdw_k::VdwMmffRow& r) const
    {
        io(r.key), io(r.alpha), io(r.n), io(r.a), io(r.g), io(r.da);
    }
    template <class Io>
    void operator()(Io& io, Vdw_k::VdwPairRow& r) const
    {
        io(r.key), io(r.ia1), io(r.ia2), io(r.radius), io(r.epsilon);
    }
    template <class Io>
    void operator()(Io& io, Torsion_k::TorsionRow& r) const
    {
        io(r.key), io(r.v1), io(r.v2), io(r.v3), io(r.s1), io(r.s2), io(r.s3), io(r.index);
    }
    template <class Io>
    void operator()(Io& io, Crossterm_k::AngAngRow& r) const
    {
        io(r.key), triple(io, r.aacon);
    }
    template <class Io>
    void operator()(Io& io, Crossterm_k::StrBndRow& r) const
    {
        io(r.key), triple(io, r.stbncon), io(r.stbnindex);
    }
    template <class Io>
    void operator()(Io& io, Crossterm_k::StrTorRow& r) const
    {
        io(r.key), io(r.str_torcon);
    }
    template <class Io>
    void operator()(Io& io, Crossterm_k::ImpTorRow& r) const
    {
        io(r.key), io(r.v1), io(r.v2), io(r.v3), io(r.ph1), io(r.ph2), io(r.ph3);
    }
    template <class Io>
    void operator()(Io& io, Crossterm_k::OpBendRow& r) const
    {
        io(r.key), io(r.copb);
    }
    template <class Io>
    void operator()(Io& io, Eheat_k::BondHeatRow& r) const
    {
        io(r.key), io(r.name), io(r.ee), io(r.estr);
    }
    template <class Io>
    void operator()(Io& io, Eheat_k::StructHeatRow& r) const
    {
        io(r.key), io(r.cent), io(r.name), io(r.ss), io(r.ssless);
    }
    template <class Io>
    void operator()(Io& io, Eheat_k::PiHeatRow& r) const
    {
        io(r.key), io(r.name), io(r.eep), io(r.aa), io(r.bb), io(r.cc);
    }
};

template <class Io, class V>
void each(Io& io, std::initializer_list<V*> tables)
{
    for (V* v : tables)
        io.rows(*v, Columns{});
}

template <class Io>
void atoms(Io& io, Atom_k::atom_def_full& d)
{
    io.rows(d.types, Columns{});
    io.rows(d.pi, Columns{});
}
template <class Io>
void bonds(Io& io, Bond_k::bond_def& d)
{
    each(io, {&d.bond, &d.bond3, &d.bond4, &d.bond5, &d.bonddel});
    io.rows(d.pibond, Columns{});
    each(io, {&d.electroi, &d.electroj});
    each(io, {&d.dipole, &d.dipole3, &d.dipole4, &d.dipole5});
}
template <class Io>
void angles(Io& io, Angle_k::ang_def& d)
{
    each(io, {&d.angle, &d.angle3, &d.angle4, &d.angle5, &d.angledel, &d.angledel1, &d.angledel2,
              &d.angledel31, &d.angledel32, &d.angledel41, &d.angledel42, &d.piangle});
}
template <class Io>
void charges(Io& io, Charge_k::charge_def& d)
{
    io.rows(d.charge, Columns{});
    io.rows(d.mmff, Columns{});
    each(io, {&d.bndchrg, &d.bndchrgdel});
    io.rows(d.opls, Columns{});
}
template <class Io>
void vdws(Io& io, Vdw_k::vdw_def& d)
{
    io.rows(d.vdw, Columns{});
    io.rows(d.mmff, Columns{});
    io.rows(d.pair, Columns{});
}
template <class Io>
void torsions(Io& io, Torsion_k::tor_def& d)
{
    each(io, {&d.tor, &d.tor4, &d.tor5, &d.tordel, &d.pitor});
}
template <class Io>
void crossterms(Io& io, Crossterm_k::cross_def& d)
{
    io.rows(d.angang, Columns{});
    io.rows(d.strbnd, Columns{});
    io.rows(d.strtor, Columns{});
    io.rows(d.imptor, Columns{});
    io.rows(d.opbend, Columns{});
}
template <class Io>
void heats(Io& io, Eheat_k::eheat_def& d)
{
    each(io, {&d.bdhf, &d.bdpi});
    each(io, {&d.evhf, &d.evpi});
    io.rows(d.pihf, Columns{});
}

template <class T>
T& writable(const T& t)
{
    return const_cast<T&>(t);  // the writer only reads
}

}  // namespace

void ParamImageTables::write(const Parameters& p, paramimage::Writer& out)
{
    atoms(out, writable(p.atom_k->live));
    bonds(out, writable(p.bond_k->live()));
    out(static_cast<std::uint8_t>(p.bond_k->use_pibond ? 1 : 0));
    angles(out, writable(p.angle_k->live()));
    charges(out, writable(p.charge_k->live()));
    vdws(out, writable(p.vdw_k->live()));
    torsions(out, writable(p.torsion_k->live()));
    crossterms(out, writable(p.crossterm_k->live()));
    heats(out, writable(p.eheat_k->live));
}

bool ParamImageTables::read(Parameters& p, paramimage::Reader& in)
{
    Atom_k::atom_def_full a;
    Bond_k::bond_def b;
    std::uint8_t pibond = 0;
    Angle_k::ang_def g;
    Charge_k::charge_def c;
    Vdw_k::vdw_def v;
    Torsion_k::tor_def t;
    Crossterm_k::cross_def x;
    Eheat_k::eheat_def h;
    atoms(in, a);
    bonds(in, b);
    in(pibond);
    angles(in, g);
    charges(in, c);
    vdws(in, v);
    torsions(in, t);
    crossterms(in, x);
    heats(in, h);
    p.zero_data();
    if (!in.ok() || !in.at_end() || pibond > 1)
        return false;
    p.atom_k->live = std::move(a);
    p.atom_k->changed();
    p.bond_k->edit() = std::move(b);
    p.bond_k->use_pibond = pibond != 0;
    p.angle_k->edit() = std::move(g);
    p.charge_k->edit() = std::move(c);
    p.vdw_k->edit() = std::move(v);
    p.torsion_k->edit() = std::move(t);
    p.crossterm_k->edit() = std::move(x);
    p.eheat_k->live = std::move(h);
    return true;
}
