#include "params/tableimage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/keys.h"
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
// Angle rows, the bulk of an image, are laid out to be used where they
// stand (Angle_k::Rows): one byte of form (1: records and their first-row
// index; 0, for keys too long for a record: rows as the other tables), the
// count and the records, then the count and the entries of the index (none
// when a key does not pack).
constexpr std::uint8_t kAnglesAsRows = 0, kAnglesInPlace = 1;
using AngleRows = Angle_k::Rows;
constexpr std::size_t kRecord = AngleRows::kRecordBytes;

void write_angle_rows(paramimage::Writer& out, const AngleRows& rows)
{
    const std::size_t n = rows.size();
    bool fits = true, packs = true;
    std::vector<std::pair<std::uint64_t, std::int32_t>> firsts;
    firsts.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::string k = rows.key(j);
        std::uint64_t c;
        fits = fits && k.size() <= AngleRows::kRecordKey;
        packs = packs && pack_key_text(k, c);
        if (packs)
            firsts.emplace_back(c, static_cast<std::int32_t>(j));
    }
    if (!fits) {
        out(kAnglesAsRows);
        std::vector<Angle_k::AngleRow> v(n);
        for (std::size_t j = 0; j < n; ++j)
            v[j] = {rows.key(j), rows.con(j), rows.ang(j)};
        out.rows(v, Columns{});
        return;
    }
    out(kAnglesInPlace);
    out(static_cast<std::uint32_t>(n));
    for (std::size_t j = 0; j < n; ++j) {
        char r[kRecord];
        AngleRows::write_record(r, rows.key(j), rows.con(j), rows.ang(j));
        out.append(r, sizeof r);
    }
    if (!packs)
        firsts.clear();
    // The first row of each key: sorted by key, then row.
    std::sort(firsts.begin(), firsts.end());
    firsts.erase(std::unique(firsts.begin(), firsts.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 firsts.end());
    out(static_cast<std::uint32_t>(firsts.size()));
    for (const auto& e : firsts) {
        char r[partable::kFirstRowBytes];
        std::memcpy(r, &e.first, 8);
        std::memcpy(r + 8, &e.second, 4);
        out.append(r, sizeof r);
    }
}

// Takes the rows in place after checking every record's key length and
// every index entry (rows in range, keys ascending, each entry's key that
// of its row); anything else fails the reader.
void read_angle_rows(paramimage::Reader& in, AngleRows& rows)
{
    std::uint8_t form = 0;
    in(form);
    if (form == kAnglesAsRows) {
        in.rows(rows.edit(), Columns{});
        return;
    }
    std::uint32_t n = 0;
    in(n);
    const char* at = form == kAnglesInPlace ? in.take(std::size_t{n} * kRecord) : nullptr;
    if (!at) {
        in.reject();
        return;
    }
    for (std::size_t j = 0; j < n; ++j)
        if (static_cast<unsigned char>(at[j * kRecord + AngleRows::kRecordKey]) >
            AngleRows::kRecordKey) {
            in.reject();
            return;
        }
    std::uint32_t m = 0;
    in(m);
    const char* index = m <= n ? in.take(std::size_t{m} * partable::kFirstRowBytes) : nullptr;
    if (!index) {
        in.reject();
        return;
    }
    std::uint64_t last = 0;
    for (std::size_t e = 0; e < m; ++e) {
        std::uint64_t c;
        std::int32_t row;
        std::memcpy(&c, index + e * partable::kFirstRowBytes, 8);
        std::memcpy(&row, index + e * partable::kFirstRowBytes + 8, 4);
        if (row < 0 || static_cast<std::uint32_t>(row) >= n || (e > 0 && c <= last)) {
            in.reject();
            return;
        }
        const char* r = at + static_cast<std::size_t>(row) * kRecord;
        std::uint64_t own;
        if (!pack_key_chars(r, static_cast<unsigned char>(r[AngleRows::kRecordKey]), own) ||
            own != c) {
            in.reject();
            return;
        }
        last = c;
    }
    rows.use_in_place(at, n, partable::FirstRows{m ? index : nullptr, m}, in.holder());
}

void angles(paramimage::Writer& out, Angle_k::ang_def& d)
{
    for (AngleRows* r : Angle_k::ang_def::subs(d))
        write_angle_rows(out, *r);
}
void angles(paramimage::Reader& in, Angle_k::ang_def& d)
{
    for (AngleRows* r : Angle_k::ang_def::subs(d))
        if (in.ok())
            read_angle_rows(in, *r);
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
