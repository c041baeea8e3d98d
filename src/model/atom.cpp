// The structure store: construction, reset, growth and compaction, atom and
// bond editing, element colours.
#include "model/atom.h"

#include "model/cellgrid.h"
#include "model/coordbonds.h"
#include "model/elements.h"
#include "model/largearrays.h"
#include "model/prompt.h"
#include "params/field.h"
#include "perception/addHydrogen.h"
#include "perception/aromatic.h"
#include "perception/atomType.h"
#include "perception/rings.h"

#include <algorithm>
#include <cmath>
#include <QStringList>

#include <cstdio>
#include <limits>
#include <unordered_map>

#include <cstring>
#include <memory>

namespace {
constexpr int BLOCK = 5000;
}

// ---------------------------------------------------------------- names

StoreName AtomStoreData::make_name(const std::string& s)
{
    if (s.size() <= StoreName::kInPlace)
        return StoreName::in_place(s);
    const auto found = long_name_places.find(s);
    if (found != long_name_places.end())
        return StoreName::long_name(found->second);
    const auto place = static_cast<std::uint32_t>(long_names.size());
    long_names.push_back(s);
    long_name_places.emplace(s, place);
    return StoreName::long_name(place);
}

Atom::Atom(Parameters* inParam, ForceField* inF) : Atom(inParam, inF, BLOCK) {}

Atom::Atom(Parameters* inParam, ForceField* inF, int capacity) : param(inParam), ffield(inF)
{
    MAXATOM = std::max(capacity, 16);
    natom = 0;
    nmolecule = 0;
    current_molecule = 0;
    selected_molecule = -1;
    last_atom = -1;
    hitcount = 0;
    current_type = 1;
    allocate_molecule(MAXATOM);
    selatom.clear();
    selbnd.clear();
    clickmode = 4;
    // initialTransform writes the title's molecule entry nowhere, but the title
    // accessors need entry 0 to exist from the start.
    name.assign(1, "untitled");
    xmin = ymin = zmin = 1000.0;
    xmax = ymax = zmax = -1000.0;
    xrange = yrange = zrange = mol_radius = 0.0;
    center_of_str = Vec3::Zero();
    normal_of_str = Vec3(0, 0, 1);
    initialTransform();
    rings = new Rings(this);
    typer = new AtomTyper(this, rings, ffield);
    aromatic = new Aromatic(this, rings);
    addH = new AddHydrogen(this, ffield);
    cbonds = new CoordBonds(this);
    mol_group.clear();
    user_charge.clear();
    clear_data();
}

Atom::~Atom()
{
    delete cbonds;
    delete addH;
    delete aromatic;
    delete typer;
    delete rings;
}

void Atom::init()
{
    cbonds->init();
    if (natom > 4999) {
        natom = 0;
        MAXATOM = BLOCK;
        allocate_molecule(MAXATOM);
    }
    natom = 0;
    nmolecule = -1;
    current_molecule = 0;
    selected_molecule = -1;
    selatom.clear();
    selbnd.clear();
    visible.clear();
    name.clear();
    name.push_back("untitled");
    str_energy = 9999.9;
    str_force_field = 7;
    clickmode = 4;
    drawn_atoms.clear();
    last_atom = -1;
    xmin = ymin = zmin = 1000.0;
    xmax = ymax = zmax = -1000.0;
    xrange = yrange = zrange = 0.0;
    initialTransform();
    empty_slots(0, std::min(written_end, MAXATOM), true);
    written_end = 0;
    user_charge.clear();
}

void Atom::clear_data()
{
    nresidue = 0;
    chain_start.clear();
    chain_end.clear();
    calpha.clear();
    namide.clear();
    ccarb.clear();
    ocarb.clear();
    strand1.clear();
    strand2.clear();
    strand3.clear();
    strand4.clear();
}

std::string Atom::get_struct_forcefield() const
{
    switch (str_force_field) {
    case 1:
        return "TKF";
    case 3:
        return "MM3";
    case 9:
        return "OPLSAA";
    case 8:
        return "United Atom";
    default:
        return "MMFF94";
    }
}

// ---------------------------------------------------------------- growth

void Atom::empty_slot(int i, bool inUse)
{
    atom_symbol[i].clear();
    atomnum[i] = 0;
    molecule[i] = 0;
    formal[i] = 0;
    resname[i].clear();
    resseq[i] = 0;
    flags[i] = 0;
    type[i] = tkf_type[i] = mm3_type[i] = mmff_type[i] = opls_type[i] = oplsua_type[i] = 0;
    tclass[i] = 0;
    x[i] = y[i] = z[i] = 0.0;
    atomwt[i] = energy[i] = charge[i] = radius[i] = 0.0;
    iat[i].fill(-1);
    bo[i].fill(0);
    use[i] = inUse;
}

void Atom::empty_slots(int from, int to, bool inUse)
{
    // empty_slot for every slot of the range, one array at a time.
    if (from >= to)
        return;
    // Zero bytes are every array's empty slot (a neighbour slot of zero
    // bytes holds none).
    AtomStoreData& self = *this;
    each_column([&self, from, to](auto column) {
        auto& v = self.*column;
        std::fill(v.begin() + from, v.begin() + to, typename std::decay_t<decltype(v)>::value_type{});
    });
    std::fill(use.begin() + from, use.begin() + to, inUse);
}

int Atom::allocate_molecule(int capacity)
{
    // A capacity above the store's is room made at once (a reader that knows
    // how many atoms follow); it never drops atoms held.
    capacity = std::max(capacity, natom);
    MAXATOM = capacity;
    const auto c = static_cast<size_t>(capacity);
    // Room made anew holds the atoms alone, the slots past them empty (zero)
    // as made: the old slots past the atoms would be emptied below, and need
    // not be copied or emptied first.
    AtomStoreData& self = *this;
    int held = static_cast<int>(std::min(atomnum.size(), c));
    if (c > atomnum.capacity()) {
        held = natom;
        const auto n = static_cast<size_t>(natom);
        // A large store's arrays in one block, sharing its large pages (each
        // alone would be made a small page at a time).
        std::size_t bytes = 0;
        each_column([&self, &bytes, c](auto column) {
            using T = typename std::decay_t<decltype(self.*column)>::value_type;
            bytes += largearrays::SharedRoom::slice_bytes(c * sizeof(T));
        });
        const auto room = largearrays::SharedRoom::make(bytes);
        each_column([&self, &room, n, c](auto column) { (self.*column).remake_in(room, n, c); });
        use.resize(n);
    }
    each_column([&self, c](auto column) { largearrays::resize(self.*column, c); });
    use.resize(c);
    // New slots are empty and out of use as made (zero, no neighbours); of
    // the old ones those past the atoms are emptied.
    for (int i = natom; i < held; ++i)
        empty_slot(i, false);
    // Out of use: not as init leaves them.
    written_end = capacity;
    return 1;
}

void Atom::grow_if_needed()
{
    // The store grows by half its size (at least a block), so that filling
    // it atom by atom costs time in proportion to the atoms.
    if (MAXATOM - natom <= 9) {
        MAXATOM += std::max(BLOCK, MAXATOM / 2);
        allocate_molecule(MAXATOM);
    }
}

void Atom::append_moved_copy(int first, int count, double dx, double dy, double dz)
{
    if (count <= 0 || first < 0 || first + count > natom)
        return;
    if (MAXATOM - natom - count <= 9)
        allocate_molecule(std::max(natom + count + 10, MAXATOM + std::max(BLOCK, MAXATOM / 2)));
    const int to = natom;
    written(to + count - 1);
    // Field by field, each a straight run: the writes of make_atom for these
    // atoms, without the element look-up.
    auto copy = [first, count, to](auto& v) {
        if (count == 1)
            v[to] = v[first];  // one atom: no call to move a run
        else
            std::copy(v.begin() + first, v.begin() + first + count, v.begin() + to);
    };
    copy(atom_symbol);
    copy(type);
    copy(tkf_type);
    copy(mm3_type);
    copy(mmff_type);
    copy(opls_type);
    copy(oplsua_type);
    copy(atomnum);
    copy(atomwt);
    copy(flags);
    copy(molecule);
    copy(radius);
    copy(formal);
    copy(resname);
    copy(resseq);
    for (int k = 0; k < count; ++k) {
        x[to + k] = x[first + k] + dx;
        y[to + k] = y[first + k] + dy;
        z[to + k] = z[first + k] + dz;
    }
    natom += count;
}

void Atom::clear_bond_lists(long bonds)
{
    // Room for as many entries as the lists can take (a bond fills a slot of
    // each of its atoms), where pages are made only as entries are written:
    // each list is filled in one pass without moving. A known count keeps
    // the bond list's room to what is written (room of some megabytes is
    // made in whole large pages).
    bondList.clear();
    heteroList.clear();
    hydrogenList.clear();
    const auto n = static_cast<std::size_t>(natom);
    bondList.reserve(bonds >= 0 ? static_cast<std::size_t>(bonds) : n * MAXNEIGHBOURS / 2);
    heteroList.reserve(n);
    hydrogenList.reserve(n);
}

// The lists of hetero atoms and polar hydrogens take atom i when it is one.
inline void Atom::list_atom(int i)
{
    const int an = atomnum[i];
    if (an == 7 || an == 8 || an == 16)
        heteroList.push_back(i);
    // A hydrogen without a neighbour is not counted as polar.
    if (an == 1 && iat[i][0] >= 0 && atomnum[iat[i][0]] != 6)
        hydrogenList.push_back(i);
}

void Atom::generate_bonds()
{
    clear_bond_lists();
    for (int i = 0; i < natom; ++i) {
        for (const int j : SlotBits(filled_slots(i))) {
            const int nb = iat[i][j];
            if (nb > i && nb < natom)
                bondList.push_back({i, nb, bo[i][j]});
        }
        list_atom(i);
    }
}

bool Atom::tile_with_rows(int nt, const std::vector<Vec3>& shifts, const Atom& from,
                          const std::vector<int>& of, const std::vector<long>& at, int lineCells,
                          int planeLines)
{
    const long cells = static_cast<long>(shifts.size());
    const long total = long(nt) * cells;
    if (nt <= 0 || nt != natom || cells < 1 || static_cast<long>(of.size()) != total ||
        total > std::numeric_limits<int>::max() - 10)
        return false;
    if (MAXATOM - total <= 9)
        allocate_molecule(static_cast<int>(total) + 10);
    const int n = static_cast<int>(total);
    written(n - 1);
    natom = n;
    // The store in lines of lineCells cells. A line whose atoms take the
    // same rows as the line before it, or as the line planeLines before it,
    // is that line moved by whole lines: its fields are copied from there,
    // its partners moved by as many atoms (whatever the rows, an atom's
    // partner lies as far from it as its row's does from its row).
    const long L = lineCells > 0 && cells % lineCells == 0 ? long(lineCells) * nt : total;
    const long lines = total / L;
    std::vector<long> copyOf(static_cast<size_t>(lines), -1);
    for (long u = 1; u < lines; ++u) {
        auto same = [&](long v) {
            return std::memcmp(of.data() + u * L, of.data() + v * L,
                               static_cast<size_t>(L) * sizeof(int)) == 0;
        };
        if (same(u - 1))
            copyOf[static_cast<size_t>(u)] = u - 1;
        else if (planeLines > 1 && u >= planeLines && same(u - planeLines))
            copyOf[static_cast<size_t>(u)] = u - planeLines;
    }
    // Every field of the rows past the cell's atoms is zero as init and
    // allocate_molecule leave it: a field that stays zero is not written.
    auto zero = [](const auto& v, int from, int to) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        const auto* b = reinterpret_cast<const unsigned char*>(v.data() + from);
        const std::size_t bytes = static_cast<std::size_t>(to - from) * sizeof(T);
        return std::all_of(b, b + bytes, [](unsigned char c) { return c == 0; });
    };
    // The pages of the rows about to be written, made at once.
    auto make_pages = [nt, n](auto& v) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        largearrays::make_pages(v.data() + nt, static_cast<std::size_t>(n - nt) * sizeof(T));
    };
    // Made as the cell's atoms were, field by field: the cells made so far
    // copied on after them, twice as many each time.
    auto tile = [&](auto& v) {
        if (zero(v, 0, nt))
            return;
        make_pages(v);
        using T = typename std::decay_t<decltype(v)>::value_type;
        for (long done = nt; done < total;) {
            const long more = std::min(done, total - done);
            std::memcpy(static_cast<void*>(v.data() + done), static_cast<const void*>(v.data()),
                        static_cast<size_t>(more) * sizeof(T));
            done += more;
        }
    };
    tile(atom_symbol);
    tile(atomnum);
    tile(atomwt);
    tile(molecule);
    tile(radius);
    tile(resname);
    tile(resseq);
    // What perception and typing gave the rows.
    auto take = [&](auto& v, const auto& row) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        if (zero(row, 0, from.natom)) {
            for (int i = 0; i < nt; ++i)
                v[i] = row[of[i]];
            return;
        }
        make_pages(v);
        for (long u = 0; u < lines; ++u) {
            const long src = copyOf[static_cast<size_t>(u)];
            if (src >= 0) {
                std::memcpy(static_cast<void*>(v.data() + u * L),
                            static_cast<const void*>(v.data() + src * L),
                            static_cast<size_t>(L) * sizeof(T));
                continue;
            }
            for (long i = u * L; i < (u + 1) * L; ++i)
                v[i] = row[of[static_cast<size_t>(i)]];
        }
    };
    take(type, from.type);
    take(tkf_type, from.tkf_type);
    take(mm3_type, from.mm3_type);
    take(mmff_type, from.mmff_type);
    take(opls_type, from.opls_type);
    take(oplsua_type, from.oplsua_type);
    take(tclass, from.tclass);
    take(flags, from.flags);
    take(formal, from.formal);
    take(charge, from.charge);
    // The bonds, partners moved with each atom (the slots past the cell's
    // atoms are empty: only filled ones are written), listed as they come:
    // each row's filled slots, lowest first, with how far its partner's
    // place lies from its own.
    struct Link {
        int slot, step;
        std::int8_t order;
    };
    std::vector<Link> links;
    std::vector<int> begin(static_cast<size_t>(from.natom) + 1, 0);
    // Of each row, the bonds it lists (those to a later atom).
    std::vector<int> listed(static_cast<size_t>(from.natom), 0);
    for (int s = 0; s < from.natom; ++s) {
        for (const int k : SlotBits(from.filled_slots(s))) {
            const int step = static_cast<int>(at[from.iat[s][k]] - at[s]);
            links.push_back({k, step, from.bo[s][k]});
            listed[static_cast<size_t>(s)] += step > 0;
        }
        begin[static_cast<size_t>(s) + 1] = static_cast<int>(links.size());
    }
    long bonds = 0;
    if (!links.empty()) {
        make_pages(iat);
        make_pages(bo);
        std::vector<long> inLine(static_cast<size_t>(lines), 0);
        for (long u = 0; u < lines; ++u) {
            const long src = copyOf[static_cast<size_t>(u)];
            long& here = inLine[static_cast<size_t>(u)];
            if (src >= 0)
                here = inLine[static_cast<size_t>(src)];
            else
                for (long i = u * L; i < (u + 1) * L; ++i)
                    here += listed[static_cast<size_t>(of[static_cast<size_t>(i)])];
            bonds += here;
        }
    }
    clear_bond_lists(bonds);
    largearrays::make_pages(bondList.data(), static_cast<std::size_t>(bonds) * sizeof(BondList));
    // Where each line's entries of the three lists begin (a line's end is
    // the next one's beginning).
    struct Listed {
        std::size_t bonds, hetero, hydrogen;
    };
    std::vector<Listed> listedFrom(static_cast<size_t>(lines) + 1);
    // The bonds and list entries of atoms [i0, i1) from their rows' links.
    auto list_atoms = [&](long i0, long i1, bool slots) {
        for (long ii = i0; ii < i1; ++ii) {
            const int i = static_cast<int>(ii);
            const int s = of[static_cast<size_t>(ii)];
            for (int l = begin[s]; l < begin[s + 1]; ++l) {
                const Link& k = links[static_cast<size_t>(l)];
                const int nb = i + k.step;
                if (slots) {
                    iat[i][k.slot] = nb;
                    bo[i][k.slot] = k.order;
                }
                if (k.step > 0 && nb < n)
                    bondList.push_back({i, nb, k.order});
            }
            list_atom(i);
        }
    };
    for (long u = 0; u < lines; ++u) {
        listedFrom[static_cast<size_t>(u)] = {bondList.size(), heteroList.size(),
                                              hydrogenList.size()};
        const long src = copyOf[static_cast<size_t>(u)];
        if (src < 0 || links.empty()) {
            list_atoms(u * L, (u + 1) * L, true);
            continue;
        }
        const int delta = static_cast<int>((u - src) * L);
        // A slot holds its atom plus one, zero when empty: the rows taken as
        // one run of ints, filled ones moved.
        static_assert(sizeof(NeighbourSlots) == MAXNEIGHBOURS * sizeof(int), "slots are ints");
        largearrays::moved_ints(reinterpret_cast<int*>(iat.data() + u * L),
                                reinterpret_cast<const int*>(iat.data() + src * L),
                                static_cast<size_t>(L) * MAXNEIGHBOURS, delta, true,
                                std::numeric_limits<int>::max());
        std::memcpy(static_cast<void*>(bo.data() + u * L), static_cast<const void*>(bo.data() + src * L),
                    static_cast<size_t>(L) * sizeof(Orders));
        // The source line's entries moved; a bond that would leave the store
        // is dropped where the rows would drop it, so then the line is
        // listed from its rows.
        const Listed& f = listedFrom[static_cast<size_t>(src)];
        const Listed& t = listedFrom[static_cast<size_t>(src) + 1];
        bool inside = true;
        for (std::size_t e = f.bonds; e < t.bonds; ++e)
            inside &= bondList[e].ia2 < n - delta;
        if (!inside) {
            list_atoms(u * L, (u + 1) * L, false);
            continue;
        }
        // Within the room made for them above (resize writes nothing).
        auto moved = [delta](auto& list, std::size_t from, std::size_t to, auto&& move) {
            const std::size_t at = list.size();
            list.resize(at + (to - from));
            auto* out = list.data() + at;
            const auto* in = list.data() + from;
            for (std::size_t e = 0; e < to - from; ++e)
                out[e] = move(in[e], delta);
        };
        moved(bondList, f.bonds, t.bonds, [](const BondList& b, int d) {
            return BondList{b.ia1 + d, b.ia2 + d, b.ibo};
        });
        moved(heteroList, f.hetero, t.hetero, [](int a, int d) { return a + d; });
        moved(hydrogenList, f.hydrogen, t.hydrogen, [](int a, int d) { return a + d; });
    }

    // The view box of the whole: along each axis the cell's atoms moved by
    // the least and the largest translation (a sum rounds in the order of
    // its terms, so that is where the least and largest moved atom lie).
    double dlo[3] = {0.0, 0.0, 0.0}, dhi[3] = {0.0, 0.0, 0.0};
    for (const Vec3& d : shifts)
        for (int k = 0; k < 3; ++k) {
            dlo[k] = std::min(dlo[k], d[k]);
            dhi[k] = std::max(dhi[k], d[k]);
        }
    double lo[3] = {10000.0, 10000.0, 10000.0};
    double hi[3] = {-10000.0, -10000.0, -10000.0};
    for (int a = 0; a < nt; ++a) {
        const double v[3] = {x[a], y[a], z[a]};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k] + dlo[k]);
            hi[k] = std::max(hi[k], v[k] + dhi[k]);
        }
    }
    const Vec3 c = view_box(lo, hi);
    make_pages(x);
    make_pages(y);
    make_pages(z);
    // Moved to their cells and centred, as append_moved_copy and
    // initialTransform would place them; the cell itself last.
    for (long cl = 1; cl < cells; ++cl) {
        const Vec3& d = shifts[static_cast<size_t>(cl)];
        const long to = cl * nt;
        for (int a = 0; a < nt; ++a) {
            x[to + a] = (x[a] + d.x()) - c.x();
            y[to + a] = (y[a] + d.y()) - c.y();
            z[to + a] = (z[a] + d.z()) - c.z();
        }
    }
    for (int a = 0; a < nt; ++a) {
        x[a] -= c.x();
        y[a] -= c.y();
        z[a] -= c.z();
    }
    return true;
}

// ---------------------------------------------------------------- making atoms

int Atom::make_atom(std::string nm, double xi, double yi, double zi)
{
    grow_if_needed();
    if (nm.size() == 2)
        nm[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(nm[1])));
    int num = 0, deftype = 0;
    double wt = 0.0;
    if (!get_element_data(nm, num, wt, deftype))
        return natom;
    const int i = natom;
    written(i);
    atom_symbol[i] = make_name(nm);
    x[i] = xi;
    y[i] = yi;
    z[i] = zi;
    type[i] = tkf_type[i] = mmff_type[i] = mm3_type[i] = deftype;
    opls_type[i] = oplsua_type[i] = 0;
    atomnum[i] = num;
    atomwt[i] = wt;
    flags[i] = 0;
    molecule[i] = nmolecule;
    radius[i] = get_element_radius(num);
    // Fields most atoms leave empty are written only when they are not
    // (room never written is zero, and its pages stay unmade).
    if (formal[i] != 0)
        formal[i] = 0;
    if (!resname[i].empty())
        resname[i].clear();
    if (resseq[i] != 0)
        resseq[i] = 0;
    return ++natom;
}

int Atom::make_typed_atom(int itype, int inpfield, double xi, double yi, double zi,
                          const std::string& nm)
{
    grow_if_needed();
    const int i = natom;
    int num = 0, deftype = 0;
    double wt = 0.0;
    const bool lonePair = (inpfield == 1 && nm == "LP");
    if (!lonePair && !get_element_data(nm, num, wt, deftype)) {
        // An atom without an element would be a hole carrying types and bonds;
        // make nothing and let the caller stop.
        return natom;
    }
    written(i);
    type[i] = itype;
    x[i] = xi;
    y[i] = yi;
    z[i] = zi;
    atom_symbol[i] = make_name(nm);
    flags[i] = 0;
    molecule[i] = nmolecule;
    formal[i] = inpfield == 1 ? tkf_type_charge(itype) : 0;
    resname[i].clear();
    resseq[i] = 0;
    if (lonePair) {
        atomnum[i] = 104;
        atomwt[i] = 0.0001;
        radius[i] = 0.3;
    } else {
        atomnum[i] = num;
        atomwt[i] = wt;
        radius[i] = get_element_radius(num);
    }
    int a = 0, b = 0, c = 0, d = 0;
    switch (inpfield) {
    case 1:
        typer->tkf_to_other(itype, a, b, c, d);
        tkf_type[i] = itype;
        mm3_type[i] = a;
        mmff_type[i] = b;
        opls_type[i] = c;
        oplsua_type[i] = d;
        break;
    case 3:
        typer->mm3_to_other(nm, a, b, c, d);
        tkf_type[i] = a;
        mm3_type[i] = itype;
        mmff_type[i] = b;
        opls_type[i] = c;
        oplsua_type[i] = d;
        break;
    case 7:
        typer->mmff_to_other(nm, itype, a, b, c, d);
        tkf_type[i] = a;
        mm3_type[i] = b;
        mmff_type[i] = itype;
        opls_type[i] = c;
        oplsua_type[i] = d;
        break;
    case 9:
        typer->opls_to_other(nm, a, b, c, d);
        tkf_type[i] = a;
        mm3_type[i] = b;
        mmff_type[i] = c;
        opls_type[i] = itype;
        oplsua_type[i] = d;
        break;
    case 8:
        typer->oplsua_to_other(nm, a, b, c, d);
        tkf_type[i] = a;
        mm3_type[i] = b;
        mmff_type[i] = c;
        opls_type[i] = d;
        oplsua_type[i] = itype;
        break;
    default:
        break;
    }
    if (inpfield == 1) {
        const int cur = ffield->get_type();
        if (cur == 1)
            type[i] = itype;
        else if (cur == 3)
            type[i] = mm3_type[i];
        else if (cur == 7)
            type[i] = mmff_type[i];
    }
    return ++natom;
}

// ---------------------------------------------------------------- bonds

void Atom::make_bond(int ia, int ib, int ibo)
{
    if (ia < 0 || ib < 0 || ia >= MAXATOM || ib >= MAXATOM || ia == ib)
        return;
    written(std::max(ia, ib));
    const unsigned filledA = filled_slots(ia);
    for (const int j : SlotBits(filledA)) {
        if (iat[ia][j] != ib)
            continue;
        int neworder;
        if (ibo == 9)
            neworder = 9;
        else if (bo[ia][j] == 9 || bo[ia][j] > 2)
            return;
        else
            neworder = std::min(bo[ia][j] + ibo, 3);  // ordinary orders stop at triple
        bo[ia][j] = order_byte(neworder);
        for (const int k : SlotBits(filled_slots(ib))) {
            if (iat[ib][k] == ia) {
                bo[ib][k] = order_byte(neworder);
                break;
            }
        }
        return;
    }
    // A new bond goes on both atoms or on neither, each in its first empty slot.
    const unsigned freeA = ~filledA & all_slots, freeB = ~filled_slots(ib) & all_slots;
    const int sa = freeA ? lowest_slot(freeA) : -1, sb = freeB ? lowest_slot(freeB) : -1;
    if (sa < 0 || sb < 0) {
        return;
    }
    const int order = ibo == 9 ? 9 : std::min(ibo, 3);
    iat[ia][sa] = ib;
    bo[ia][sa] = order_byte(order);
    iat[ib][sb] = ia;
    bo[ib][sb] = order_byte(order);
}

void Atom::delete_bond(int ia, int ib)
{
    bool coordinate = false;
    for (int j = 0; j < MAXNEIGHBOURS; ++j)
        if (iat[ia][j] == ib && bo[ia][j] == 9)
            coordinate = true;
    auto lower = [&](int a, int b) {
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            if (iat[a][j] != b)
                continue;
            if (coordinate)
                bo[a][j] = 0;
            else
                --bo[a][j];
            if (bo[a][j] <= 0) {
                iat[a][j] = -1;
                bo[a][j] = 0;
            }
        }
    };
    lower(ia, ib);
    lower(ib, ia);
    // A coordinate bond goes whole, together with its list entry.
    if (coordinate)
        cbonds->remove_coord_bond(ia, ib);
}

void Atom::delete_atom(int ia)
{
    auto wipe = [this](int a) {
        type[a] = tkf_type[a] = mm3_type[a] = mmff_type[a] = opls_type[a] = oplsua_type[a] = 0;
        atomnum[a] = 0;
        x[a] = y[a] = z[a] = 0.0;
        flags[a] = 0;
        formal[a] = 0;
    };
    auto unbond = [this](int a) {
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = iat[a][j];
            if (n < 0)
                continue;
            for (int k = 0; k < MAXNEIGHBOURS; ++k) {
                if (iat[n][k] == a) {
                    iat[n][k] = -1;
                    bo[n][k] = 0;
                }
            }
            iat[a][j] = -1;
            bo[a][j] = 0;
        }
    };
    wipe(ia);
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int n = iat[ia][j];
        if (n < 0)
            continue;
        // Hydrogens and lone pairs go with the atom that carries them.
        if (atomnum[n] == 1 || atomnum[n] == 104 || tkf_type[n] == 20) {
            wipe(n);
            unbond(n);
        }
        iat[ia][j] = -1;
        bo[ia][j] = 0;
    }
    for (int i = 0; i < natom; ++i) {
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            if (iat[i][k] == ia) {
                iat[i][k] = -1;
                bo[i][k] = 0;
            }
        }
    }
}

int Atom::is_angle(int ia, int ib) const
{
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int n = iat[ia][j];
        if (n < 0)
            continue;
        for (int k = 0; k < MAXNEIGHBOURS; ++k)
            if (iat[n][k] == ib)
                return 1;
    }
    return 0;
}

BondList Atom::get_bond(int i) const
{
    if (i < 0 || i >= static_cast<int>(bondList.size()))
        return {-1, -1, -1};
    return bondList[i];
}


void Atom::set_atomtype(int ia, int tkf, int mm3, int mmff, int opls, int oplsua)
{
    written(ia);
    tkf_type[ia] = tkf;
    mm3_type[ia] = mm3;
    mmff_type[ia] = mmff;
    opls_type[ia] = opls;
    oplsua_type[ia] = oplsua;
    switch (ffield->get_type()) {
    case 1:
        type[ia] = tkf;
        break;
    case 3:
        type[ia] = mm3;
        break;
    case 7:
        type[ia] = mmff;
        break;
    case 9:
        type[ia] = opls;
        break;
    default:
        break;
    }
}

void Atom::set_atomdata(int ia, int itype, int number, double wt, const std::string& nm)
{
    written(ia);
    atom_symbol[ia] = make_name(nm);
    type[ia] = tkf_type[ia] = itype;
    mm3_type[ia] = mmff_type[ia] = opls_type[ia] = oplsua_type[ia] = 0;
    atomnum[ia] = number;
    atomwt[ia] = wt;
    flags[ia] = 0;
    radius[ia] = get_element_radius(number);
    formal[ia] = tkf_type_charge(itype);
}

int Atom::tkf_type_charge(int t)
{
    switch (t) {
    case 30: case 41: case 45: case 46: return 1;  // carbocation, ammonium-type and nitro nitrogen, oxonium oxygen
    case 42: case 48: return -1;  // oxide oxygen, carbanion
    default: return 0;
    }
}

CellGridRoom* Atom::grid_room() const
{
    if (!gridRoom.room)
        gridRoom.room = std::make_shared<CellGridRoom>();
    return gridRoom.room.get();
}

std::vector<PAIR> Atom::close_pairs(int stopAfter) const
{
    // Pairs closer than 0.5 in the sum of absolute differences are closer than
    // 0.5 on every axis, so only atoms of neighbouring cells at least 0.5 Å
    // wide need to be compared; cells of 1 Å (or 2) keep the grid's table
    // dense for most structures. The pairs are still visited in order of i
    // and then j.
    constexpr double limit = kCloseLimit;
    std::vector<PAIR> pairs;
    if (natom <= 256) {
        // Few atoms: every pair, at less cost than the grid.
        for (int i = 0; i < natom; ++i) {
            if (atomnum[i] == 0)
                continue;
            for (int j = i + 1; j < natom; ++j) {
                if (atomnum[j] == 0)
                    continue;
                const double d =
                    std::fabs(x[i] - x[j]) + std::fabs(y[i] - y[j]) + std::fabs(z[i] - z[j]);
                if (d >= limit)
                    continue;
                pairs.push_back({i, j});
                if (stopAfter > 0 && static_cast<int>(pairs.size()) >= stopAfter)
                    return pairs;
            }
        }
        return pairs;
    }
    // Holes left by deletions are no atoms.
    std::vector<int> members;
    std::vector<CellGrid::Point> points;
    largearrays::reserve(members, static_cast<size_t>(natom));
    largearrays::reserve(points, static_cast<size_t>(natom));
    for (int i = 0; i < natom; ++i)
        if (atomnum[i] != 0) {
            members.push_back(i);
            points.push_back({x[i], y[i], z[i]});
        }
    const CellGrid grid(points, 1.0, grid_room());
    auto apart = [this](int i, int j) {
        const double d = std::fabs(x[i] - x[j]) + std::fabs(y[i] - y[j]) + std::fabs(z[i] - z[j]);
        return d >= limit;  // as the sweep over all pairs: undefined distances count
    };
    // Each pair is met once, from the atom whose cell comes first (half of
    // the cells around each atom), and the pairs are then put in order. A
    // pile of atoms at one place would give more pairs than are asked for:
    // past a bound the atoms are gone through in order instead, with all the
    // cells around each, up to the pairs asked for.
    const size_t bound = stopAfter > 0 ? std::max<size_t>(points.size(), 4096)
                                       : std::numeric_limits<size_t>::max();
    bool over = false;
    for (size_t k = 0; k < points.size() && !over; ++k) {
        const int i = members[k];
        grid.ahead(points[k], [&](int m, bool sameCell) {
            if (over || (sameCell && m <= static_cast<int>(k)))
                return;
            const int j = members[m];
            if (apart(i, j))
                return;
            pairs.push_back({std::min(i, j), std::max(i, j)});
            over = pairs.size() > bound;
        });
    }
    if (!over) {
        std::sort(pairs.begin(), pairs.end(), [](const PAIR& a, const PAIR& b) {
            return a.ia != b.ia ? a.ia < b.ia : a.ib < b.ib;
        });
        if (stopAfter > 0 && pairs.size() > static_cast<size_t>(stopAfter))
            pairs.resize(static_cast<size_t>(stopAfter));
        return pairs;
    }
    pairs.clear();
    std::vector<int> partners;
    for (size_t k = 0; k < points.size(); ++k) {
        const int i = members[k];
        partners.clear();
        grid.around(points[k], [&](int m) {
            if (m <= static_cast<int>(k))
                return;
            const int j = members[m];
            if (!apart(i, j))
                partners.push_back(j);
        });
        std::sort(partners.begin(), partners.end());
        for (int j : partners) {
            pairs.push_back({i, j});
            if (stopAfter > 0 && static_cast<int>(pairs.size()) >= stopAfter)
                return pairs;
        }
    }
    return pairs;
}

QString Atom::close_pairs_message() const
{
    // Counting stops past a thousand pairs, so that a pile of atoms at one
    // place costs no more than that to tell.
    constexpr int kCounted = 1000;
    const std::vector<PAIR> pairs = close_pairs(kCounted + 1);
    if (pairs.empty())
        return QString();
    QStringList shown;
    for (size_t k = 0; k < pairs.size() && k < 3; ++k)
        shown << QStringLiteral("%1%2 and %3%4")
                     .arg(QString::fromStdString(get_element_name(atomnum[pairs[k].ia])))
                     .arg(pairs[k].ia + 1)
                     .arg(QString::fromStdString(get_element_name(atomnum[pairs[k].ib])))
                     .arg(pairs[k].ib + 1);
    QString text = pairs.size() == 1
                       ? QStringLiteral("Two atoms are closer than 0.5 Å: %1.").arg(shown[0])
                       : QStringLiteral("%1 pairs of atoms are closer than 0.5 Å: %2%3.")
                             .arg(pairs.size() > static_cast<size_t>(kCounted)
                                      ? QStringLiteral("More than %1").arg(kCounted)
                                      : QString::number(pairs.size()))
                             .arg(shown.join(QStringLiteral(", ")))
                             .arg(pairs.size() > 3 ? QStringLiteral(", ...") : QString());
    return text + QStringLiteral(" Energies cannot be computed until these atoms are moved apart "
                                 "or deleted.");
}

bool Atom::bump_check()
{
    // The eleventh pair ends the search with the box; fewer give false alone.
    const std::vector<PAIR> pairs = close_pairs(11);
    if (pairs.size() > 10) {
        auto text = [](const PAIR& p) { return QStringLiteral("Atoms: %1 : %2").arg(p.ia).arg(p.ib); };
        prompt::information(
            QStringLiteral("Atoms too Close"),
            QStringLiteral("More than 10 atoms are too close for this structure to be "
                           "processed! See %1\n %2\n %3\n")
                .arg(text(pairs[0]), text(pairs[1]), text(pairs[2])));
        return false;
    }
    return pairs.empty();
}

void Atom::average_bondlengths()
{
    if (natom < 2)
        return;
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < natom; ++i) {
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int k = iat[i][j];
            if (k > i && atomnum[i] >= 2 && atomnum[k] >= 2) {
                sum += (get_coord(i) - get_coord(k)).norm();
                ++n;
            }
        }
    }
    double factor;
    if (n > 0) {
        factor = 1.53 / (sum / n);
    } else {
        for (int i = 0; i < natom; ++i) {
            for (int j = 0; j < MAXNEIGHBOURS; ++j) {
                const int k = iat[i][j];
                if (k > i && atomnum[i] >= 2) {
                    sum += (get_coord(i) - get_coord(k)).norm();
                    ++n;
                }
            }
        }
        factor = n > 0 ? 1.1 / (sum / n) : 1.2;
    }
    for (int i = 0; i < natom; ++i) {
        x[i] *= factor;
        y[i] *= factor;
        z[i] *= factor;
    }
}

void Atom::average_drawn_bondlengths()
{
    std::vector<char> drawn(static_cast<size_t>(natom), 0);
    int ndrawn = 0;
    for (int i : drawn_atoms)
        if (i >= 0 && i < natom && atomnum[i] != 0 && !drawn[i]) {
            drawn[i] = 1;
            ++ndrawn;
        }
    drawn_atoms.clear();
    if (ndrawn == 0)
        return;
    int nlive = 0;
    for (int i = 0; i < natom; ++i)
        nlive += atomnum[i] != 0 ? 1 : 0;
    if (ndrawn == nlive) {
        average_bondlengths();
        return;
    }
    // The factor from the bonds of the drawn atoms, by the same rules.
    auto mean = [&](bool bothHeavy) {
        double sum = 0.0;
        int n = 0;
        for (int i = 0; i < natom; ++i)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int k = iat[i][s];
                if (k <= i || (!drawn[i] && !drawn[k]) || atomnum[i] < 2)
                    continue;
                if (bothHeavy && atomnum[k] < 2)
                    continue;
                sum += (get_coord(i) - get_coord(k)).norm();
                ++n;
            }
        return n > 0 ? sum / n : 0.0;
    };
    double factor = 1.2;
    if (const double heavy = mean(true); heavy > 0.0)
        factor = 1.53 / heavy;
    else if (const double any = mean(false); any > 0.0)
        factor = 1.1 / any;
    Vec3 centre = Vec3::Zero();
    int anchor = -1;
    for (int i = 0; i < natom && anchor < 0; ++i)
        if (drawn[i])
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int k = iat[i][s];
                if (k >= 0 && !drawn[k]) {
                    anchor = k;
                    break;
                }
            }
    if (anchor >= 0) {
        centre = get_coord(anchor);
    } else {
        for (int i = 0; i < natom; ++i)
            if (drawn[i])
                centre += get_coord(i);
        centre /= ndrawn;
    }
    for (int i = 0; i < natom; ++i) {
        if (!drawn[i])
            continue;
        x[i] = centre.x() + (x[i] - centre.x()) * factor;
        y[i] = centre.y() + (y[i] - centre.y()) * factor;
        z[i] = centre.z() + (z[i] - centre.z()) * factor;
    }
}

// ---------------------------------------------------------------- compaction

void Atom::reseq()
{
    drawn_atoms.clear();  // their numbers change here
    for (int i = 0; i < MAXATOM; ++i) {
        if (atomnum[i] == 0)
            continue;
        int k = 0;
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            if (iat[i][j] != -1) {
                iat[i][k] = iat[i][j];
                bo[i][k] = bo[i][j];
                ++k;
            }
        }
        for (; k < MAXNEIGHBOURS; ++k) {
            iat[i][k] = -1;
            bo[i][k] = 0;
        }
    }

    std::vector<int> scratch(static_cast<size_t>(MAXATOM), -1);
    std::vector<PAIR> coord;
    for (int k = 0; k < cbonds->get_ncoord(); ++k) {
        int a, b;
        cbonds->get_coord_bond(k, a, b);
        coord.push_back({a, b});
        if (a >= 0 && a < MAXATOM)
            scratch[a] = a;
        if (b >= 0 && b < MAXATOM)
            scratch[b] = b;
    }

    // Close the holes: each hole takes the first real atom after it, so the
    // survivors keep their order. `next` only moves forward.
    int next = 0;
    for (int i = 0; i < MAXATOM - 1; ++i) {
        if (atomnum[i] != 0)
            continue;
        if (next <= i)
            next = i + 1;
        while (next < MAXATOM && atomnum[next] == 0)
            ++next;
        if (next >= MAXATOM)
            break;
        const int j = next;
        iat[i] = iat[j];
        bo[i] = bo[j];
        scratch[i] = scratch[j];
        atom_symbol[i] = atom_symbol[j];
        atomnum[i] = atomnum[j];
        molecule[i] = molecule[j];
        formal[i] = formal[j];
        resname[i] = resname[j];
        resseq[i] = resseq[j];
        use[i] = use[j];
        flags[i] = flags[j];
        type[i] = type[j];
        tkf_type[i] = tkf_type[j];
        mm3_type[i] = mm3_type[j];
        mmff_type[i] = mmff_type[j];
        opls_type[i] = opls_type[j];
        oplsua_type[i] = oplsua_type[j];
        tclass[i] = tclass[j];
        x[i] = x[j];
        y[i] = y[j];
        z[i] = z[j];
        atomwt[i] = atomwt[j];
        energy[i] = energy[j];
        charge[i] = charge[j];
        radius[i] = radius[j];
        empty_slot(j, false);
        scratch[j] = -1;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int n = iat[i][s];
            if (n < 0)
                continue;
            for (int t = 0; t < MAXNEIGHBOURS; ++t)
                if (iat[n][t] == j)
                    iat[n][t] = i;
        }
    }

    if (!coord.empty()) {
        // Where each old index ended up.
        std::vector<int> where(static_cast<size_t>(MAXATOM), -1);
        for (int p = MAXATOM - 1; p >= 0; --p)
            if (scratch[p] >= 0)
                where[scratch[p]] = p;
        cbonds->init();
        for (const PAIR& c : coord) {
            if (c.ia < 0 || c.ib < 0 || c.ia >= MAXATOM || c.ib >= MAXATOM)
                continue;
            const int p = where[c.ia], q = where[c.ib];
            if (p >= 0 && q >= 0 && atomnum[p] != 0 && atomnum[q] != 0)
                cbonds->make_new_coord_bond(p, q);
        }
    }

    int count = 0;
    for (int i = 0; i < MAXATOM; ++i)
        if (atomnum[i] != 0)
            ++count;
    natom = count;
}

// ---------------------------------------------------------------- colours

namespace {
int paletteIndex(int atnum)
{
    switch (atnum) {
    case 5: return 10;
    case 6: return 3;
    case 7: return 1;
    case 8: return 4;
    case 9: return 3;
    case 15: return 10;
    case 16: return 5;
    case 17: return 2;
    case 18: return 4;
    case 19: return 1;
    case 32: return 5;
    case 49: return 10;
    case 50: return 3;
    case 51: return 9;
    case 52: return 4;
    case 53: return 6;
    default: return 7;
    }
}
}  // namespace

void Atom::set_atom_color(int index, double r, double g, double b)
{
    if (index < 0 || index >= NCOLOR_ENTRIES)
        return;
    atom_colors[index] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    atom_rgba[index] = {r, g, b, 1.0};
}

void Atom::get_atom_colorF(int index, double& r, double& g, double& b) const
{
    if (index < 0 || index >= NCOLOR_ENTRIES)
        return;
    r = atom_colors[index][0];
    g = atom_colors[index][1];
    b = atom_colors[index][2];
}

void Atom::restore_atom_color(int index, const std::array<double, 4>& given,
                              const std::array<float, 3>& shown)
{
    if (index < 0 || index >= NCOLOR_ENTRIES)
        return;
    atom_rgba[index] = given;
    atom_colors[index] = shown;
}

int Atom::get_atom_color(int atnum) const
{
    return (atnum >= 1 && atnum <= 102) ? paletteIndex(atnum) : 7;
}
