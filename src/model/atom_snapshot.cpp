// A copy of the store's atoms, taken before some of them leave the store for
// a while (the united-atom calculations) and put back afterwards with the
// coordinates the remaining atoms have reached.

#include "model/atom.h"
#include "model/coordbonds.h"

#include <algorithm>
#include <type_traits>

Atom::Snapshot Atom::take_snapshot() const
{
    Snapshot s;
    const auto n = static_cast<std::size_t>(natom);
    s.natom = natom;
    auto part = [n](const auto& v) {
        return std::vector<typename std::decay_t<decltype(v)>::value_type>(v.begin(), v.begin() + n);
    };
    s.x = part(x);
    s.y = part(y);
    s.z = part(z);
    s.atomwt = part(atomwt);
    s.energy = part(energy);
    s.charge = part(charge);
    s.radius = part(radius);
    s.iat.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        std::copy(iat[i].begin(), iat[i].end(), s.iat[i].begin());
    s.bo = part(bo);
    s.atomnum = part(atomnum);
    s.flags = part(flags);
    s.type = part(type);
    s.tkf_type = part(tkf_type);
    s.mm3_type = part(mm3_type);
    s.mmff_type = part(mmff_type);
    s.opls_type = part(opls_type);
    s.oplsua_type = part(oplsua_type);
    s.tclass = part(tclass);
    s.molecule = part(molecule);
    s.formal = part(formal);
    s.resname.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        s.resname[i] = name_text(resname[i]);
    s.resseq = part(resseq);
    s.use = part(use);
    s.atom_symbol.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        s.atom_symbol[i] = name_text(atom_symbol[i]);
    s.user_charge = user_charge;
    if (cbonds)
        for (int k = 0; k < cbonds->get_ncoord(); ++k) {
            int a = -1, b = -1;
            cbonds->get_coord_bond(k, a, b);
            s.coord.push_back({a, b});
        }
    return s;
}

bool Atom::put_snapshot(const Snapshot& s, const std::vector<int>& kept)
{
    if (static_cast<int>(kept.size()) != natom || s.natom < natom || s.natom > MAXATOM)
        return false;
    for (std::size_t j = 0; j < kept.size(); ++j)
        if (kept[j] < 0 || kept[j] >= s.natom || (j > 0 && kept[j] <= kept[j - 1]))
            return false;

    // What the remaining atoms bring along, by their place in the copy.
    std::vector<double> px(kept.size()), py(kept.size()), pz(kept.size()), pq(kept.size()),
        pe(kept.size());
    std::vector<bool> pu(kept.size());
    for (std::size_t j = 0; j < kept.size(); ++j) {
        px[j] = x[j];
        py[j] = y[j];
        pz[j] = z[j];
        pq[j] = charge[j];
        pe[j] = energy[j];
        pu[j] = use[j];
    }

    const auto n = static_cast<std::size_t>(s.natom);
    auto put = [n](auto& dst, const auto& src) { std::copy(src.begin(), src.begin() + n, dst.begin()); };
    put(x, s.x);
    put(y, s.y);
    put(z, s.z);
    put(atomwt, s.atomwt);
    put(energy, s.energy);
    put(charge, s.charge);
    put(radius, s.radius);
    for (std::size_t i = 0; i < n; ++i)
        std::copy(s.iat[i].begin(), s.iat[i].end(), iat[i].begin());
    put(bo, s.bo);
    put(atomnum, s.atomnum);
    put(flags, s.flags);
    put(type, s.type);
    put(tkf_type, s.tkf_type);
    put(mm3_type, s.mm3_type);
    put(mmff_type, s.mmff_type);
    put(opls_type, s.opls_type);
    put(oplsua_type, s.oplsua_type);
    put(tclass, s.tclass);
    put(molecule, s.molecule);
    put(formal, s.formal);
    for (std::size_t i = 0; i < n; ++i)
        resname[i] = make_name(s.resname[i]);
    put(resseq, s.resseq);
    for (std::size_t i = 0; i < n; ++i)
        use[i] = s.use[i];
    for (std::size_t i = 0; i < n; ++i)
        atom_symbol[i] = make_name(s.atom_symbol[i]);
    // The atoms that left carry no charge or energy of the calculation.
    for (std::size_t i = 0; i < n; ++i) {
        charge[i] = 0.0;
        energy[i] = 0.0;
    }
    for (std::size_t j = 0; j < kept.size(); ++j) {
        const int i = kept[j];
        x[i] = px[j];
        y[i] = py[j];
        z[i] = pz[j];
        charge[i] = pq[j];
        energy[i] = pe[j];
        use[i] = pu[j];
    }
    written(s.natom - 1);
    natom = s.natom;
    user_charge = s.user_charge;
    if (cbonds) {
        cbonds->init();
        for (const PAIR& c : s.coord)
            cbonds->make_new_coord_bond(c.ia, c.ib);
    }
    generate_bonds();
    return true;
}

void Atom::renumber_user_charges(const std::vector<int>& to)
{
    std::vector<PAIR> kept;
    for (const PAIR& u : user_charge) {
        if (u.ia < 0 || u.ia >= static_cast<int>(to.size()) || to[u.ia] < 0)
            continue;
        kept.push_back({to[u.ia], u.ib});
    }
    user_charge = kept;
}

namespace {

// Every per-atom array of two stores but the use flags, in pairs.
template <class F>
void slot_arrays(AtomStoreData& a, AtomStoreData& b, F f)
{
    AtomStoreData::each_column([&](auto column) { f(a.*column, b.*column); });
}

auto swap_arrays = [](auto& u, auto& v) { u.swap(v); };

}  // namespace

Atom::Saved Atom::save_store()
{
    AtomStoreData& self = *this;
    Saved s;
    // The arrays step aside while the rest is copied; then their used part.
    AtomStoreData aside;
    slot_arrays(self, aside, swap_arrays);
    try {
        s.data = self;
    } catch (...) {
        // Out of memory: the arrays go back before the store is left.
        slot_arrays(self, aside, swap_arrays);
        throw;
    }
    slot_arrays(self, aside, swap_arrays);
    const auto n = static_cast<std::size_t>(natom);
    slot_arrays(s.data, self, [n](auto& copy, const auto& v) { copy.assign(v.begin(), v.begin() + n); });
    if (cbonds)
        for (int k = 0; k < cbonds->get_ncoord(); ++k) {
            int a = -1, b = -1;
            cbonds->get_coord_bond(k, a, b);
            s.coord.push_back({a, b});
        }
    s.written = written_end;
    return s;
}

void Atom::restore_store(const Saved& s)
{
    AtomStoreData& self = *this;
    const int touched = natom;
    // Everything but the arrays from the copy; the arrays keep their slots,
    // the used ones overwritten from the copy and those a failed read filled
    // above them emptied again. The copy is made before anything is
    // changed: running out of memory there leaves the store as it is.
    AtomStoreData next = s.data;
    AtomStoreData current;
    slot_arrays(self, current, swap_arrays);
    self = std::move(next);
    const auto n = static_cast<std::size_t>(s.data.natom);
    const auto cap = static_cast<std::size_t>(s.data.MAXATOM);
    slot_arrays(self, current, [n, cap](auto& mine, auto& cur) {
        cur.resize(cap);
        std::copy(mine.begin(), mine.begin() + n, cur.begin());
        mine.swap(cur);
    });
    empty_slots(s.data.natom, std::min(touched, s.data.MAXATOM), true);
    use = s.data.use;
    // Above both marks the slots were untouched when the copy was taken and
    // have been since.
    written_end = std::min(std::max(written_end, s.written), MAXATOM);
    if (cbonds) {
        cbonds->init();
        for (const PAIR& p : s.coord)
            cbonds->make_new_coord_bond(p.ia, p.ib);
    }
}
