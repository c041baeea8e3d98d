// Torsion parameters: the look-up cascade from the specialised tables to the
// general one with keys of falling specificity, the TKF conjugation override
// and the allene override.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "model/atom.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "perception/rings.h"
#include "terms/bonds.h"
#include "terms/keyindex.h"
#include "terms/torsions.h"

namespace {

struct Row {
    double v[3];
    int s[3];
    int index;
};

struct RowSet {
    int n;
    std::function<Row(int)> row;
    const terms::KeyIndex* index;
    const terms::KeyIndex* by_index = nullptr;  // keyed by key and torsion index
};

// The index of one of the sub-tables, kept from set-up to set-up.
enum Slot { GENERAL, RING4, RING5, DELOC, DELOC_BY_INDEX, PITOR, SLOTS };
template <class KeyOf>
const terms::KeyIndex* table_index(Slot slot, const Torsion_k* t, int n, const KeyOf& key)
{
    thread_local terms::KeyIndex indexes[SLOTS];
    indexes[slot].use(t, t->stamp(), n, key);
    return &indexes[slot];
}
template <class KeyOf, class TagOf>
const terms::KeyIndex* table_index(Slot slot, const Torsion_k* t, int n, const KeyOf& key,
                                   const TagOf& tag)
{
    thread_local terms::KeyIndex indexes[SLOTS];
    indexes[slot].use(t, t->stamp(), n, key, tag);
    return &indexes[slot];
}

// Each key in turn with a full scan; the first row found.
int scan_in_turn(const RowSet& set, std::initializer_list<const PackedKey*> keys)
{
    return set.index->first_in_turn(keys);
}
int scan_in_turn(const RowSet& set, const std::vector<const PackedKey*>& keys)
{
    return set.index->first_in_turn(keys);
}

// One walk over the rows; the first row equal to any of the keys.
int scan_rows(const RowSet& set, std::initializer_list<const PackedKey*> keys)
{
    return set.index->first_of_any(keys);
}
int scan_rows(const RowSet& set, const std::vector<const PackedKey*>& keys)
{
    return set.index->first_of_any(keys);
}

// Each key in turn; the first row of that key whose torsion index is `index`.
int scan_of_index(const RowSet& set, const std::vector<const PackedKey*>& keys, int index)
{
    for (const PackedKey* key : keys) {
        const int j = set.by_index->first(*key, index);
        if (j >= 0)
            return j;
    }
    return -1;
}

}  // namespace

void Torsions::ktorsion()
{
    const Torsion_k* t = param->torsion_k;
    const Atom_k* ak = param->atom_k;
    const int ff = field->get_type();
    const bool mmff = ff == ffid::MMFF94;

    const RowSet general{t->get_ntor(), [t](int j) {
                             return Row{{t->get_tv1(j), t->get_tv2(j), t->get_tv3(j)},
                                        {t->get_phase1(j), t->get_phase2(j), t->get_phase3(j)},
                                        0};
                         },
                  table_index(GENERAL, t, t->get_ntor(), [t](int j) { return t->get_kv(j); })};
    const RowSet ring4{t->get_ntor4(), [t](int j) {
                           return Row{{t->get_tv41(j), t->get_tv42(j), t->get_tv43(j)},
                                      {t->get_phase41(j), t->get_phase42(j), t->get_phase43(j)},
                                      0};
                       },
                  table_index(RING4, t, t->get_ntor4(), [t](int j) { return t->get_kv4(j); })};
    const RowSet ring5{t->get_ntor5(), [t](int j) {
                           return Row{{t->get_tv51(j), t->get_tv52(j), t->get_tv53(j)},
                                      {t->get_phase51(j), t->get_phase52(j), t->get_phase53(j)},
                                      0};
                       },
                  table_index(RING5, t, t->get_ntor5(), [t](int j) { return t->get_kv5(j); })};
    const RowSet deloc{t->get_ntordel(), [t](int j) {
                           return Row{{t->get_tvdel1(j), t->get_tvdel2(j), t->get_tvdel3(j)},
                                      {t->get_phasedel1(j), t->get_phasedel2(j),
                                       t->get_phasedel3(j)},
                                      t->get_torindex(j)};
                       },
                  table_index(DELOC, t, t->get_ntordel(), [t](int j) { return t->get_kvdel(j); }),
                  table_index(DELOC_BY_INDEX, t, t->get_ntordel(),
                              [t](int j) { return t->get_kvdel(j); },
                              [t](int j) { return t->get_torindex(j); })};
    const RowSet pitor{t->get_npitor(), [t](int j) {
                           return Row{{t->get_tvp1(j), t->get_tvp2(j), t->get_tvp3(j)},
                                      {t->get_ph1(j), t->get_ph2(j), t->get_ph3(j)},
                                      0};
                       },
                  table_index(PITOR, t, t->get_npitor(), [t](int j) { return t->get_kvp(j); })};

    // A single bond of the structure: order 1 and no bond of an aromatic
    // ring (whose Kekule order says nothing).
    auto single_bond = [this](int x, int y) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom->get_iat(x, s) == y)
                return atom->get_bo(x, s) == 1 && !bonds->in_aromatic_ring(x, y);
        return false;
    };

    std::vector<std::size_t> missing;  // torsions without a row
    for (std::size_t n = 0; n < i14.size(); ++n) {
        const int a = i14[n].ia, b = i14[n].ib, c = i14[n].ic, d = i14[n].id;
        int ita = atom->get_type(a), itb = atom->get_type(b), itc = atom->get_type(c),
            itd = atom->get_type(d);
        if (ff == ffid::TKF) {
            for (int* x : {&ita, &itb, &itc, &itd})
                if (*x == 40)
                    *x = 2;
            if (ita == 56 && itb == 56 && itc == 56 && itd == 56)
                ita = itb = itc = itd = 1;
        }
        const int pa = ita, pb = itb, pc = itc, pd = itd, pz = 0;
        const int cla = ak->get_tclass(ita), clb = ak->get_tclass(itb), clc = ak->get_tclass(itc),
                  cld = ak->get_tclass(itd);
        const int pca = cla, pcb = clb, pcc = clc, pcd = cld;

        const bool forward = itb < itc || (itb == itc && ita < itd);
        const PackedKey pt = forward ? PackedKey(pa, pb, pc, pd) : PackedKey(pd, pc, pb, pa);
        PackedKey k[15];  // k[1] .. k[14]
        int nbo1 = 0, nbo2 = 0, nbo3 = 0;
        if (mmff) {
            auto bond_index = [this](int x, int y) {
                const int bnd = bonds->find_bond(x, y);
                return bnd < 0 ? 0 : bonds->get_index(bnd);
            };
            nbo1 = bond_index(a, b);
            nbo2 = bond_index(b, c);
            nbo3 = bond_index(c, d);
            if (itb < itc) {
                k[1] = PackedKey(pca, pb, pc, pz);
                k[2] = PackedKey(pz, pb, pc, pcd);
                k[3] = PackedKey(pz, pb, pc, pz);
            } else if (itb > itc) {
                k[1] = PackedKey(pz, pc, pb, pca);
                k[2] = PackedKey(pcd, pc, pb, pz);
                k[3] = PackedKey(pz, pc, pb, pz);
            } else {
                k[1] = cla < cld ? PackedKey(pca, pb, pc, pz) : PackedKey(pz, pc, pb, pca);
                k[2] = ita < itd ? PackedKey(pz, pb, pc, pcd) : PackedKey(pcd, pc, pb, pz);
                k[3] = PackedKey(pz, pb, pc, pz);
            }
            k[4] = k[3];
        } else {
            const bool cforward = clb < clc || (clb == clc && cla < cld);
            k[1] = cforward ? PackedKey(pca, pcb, pcc, pcd) : PackedKey(pcd, pcc, pcb, pca);
            k[2] = PackedKey(pd, pc, pb, pz);
            k[3] = PackedKey(pz, pb, pc, pd);
            k[4] = PackedKey(pa, pb, pc, pz);
            k[5] = PackedKey(pz, pc, pb, pz);
            k[6] = PackedKey(pz, pb, pc, pz);
            k[7] = PackedKey(pd, pc, pz, pz);
            k[8] = PackedKey(pz, pz, pc, pd);
            k[9] = PackedKey(pz, pz, pb, pa);
            k[10] = PackedKey(pa, pb, pz, pz);
            k[11] = PackedKey(pz, pz, pc, pz);
            k[12] = PackedKey(pz, pc, pz, pz);
            k[13] = PackedKey(pz, pz, pb, pz);
            k[14] = PackedKey(pz, pb, pz, pz);
        }

        bool ifound = false;
        auto copy = [&](const Row& r) {
            v1[n] = r.v[0];
            v2[n] = r.v[1];
            v3[n] = r.v[2];
            ph1[n] = r.s[0];
            ph2[n] = r.s[1];
            ph3[n] = r.s[2];
        };
        auto take = [&](const RowSet& set, int j) {
            if (j < 0)
                return false;
            copy(set.row(j));
            ifound = true;
            return true;
        };

        if (mmff) {
            // The MMFF94 torsion type: 1 about a delocalised single bond, 2
            // about a single bond of the structure next to a delocalised one;
            // 4 in a four-ring and 5 in a five-ring holding an sp3 carbon
            // (type 1) take precedence. Each type has its own rows.
            int bond_tt = 0;
            if (nbo2 == 1)
                bond_tt = 1;
            else if ((nbo1 == 1 || nbo3 == 1) && single_bond(b, c))
                bond_tt = 2;
            int tt = bond_tt;
            if (atom->is_bond(a, d))
                tt = 4;
            else if (atom->rings->is_ring54(a, b, c, d) &&
                     (ita == 1 || itb == 1 || itc == 1 || itd == 1))
                tt = 5;
            const std::vector<const PackedKey*> keys{&pt, &k[1], &k[2], &k[3]};
            auto look_up = [&](int type, const std::vector<const PackedKey*>& with) {
                if (type == 4)
                    take(ring4, scan_in_turn(ring4, with));
                else if (type == 5)
                    take(ring5, scan_in_turn(ring5, with));
                else if (type == 1 || type == 2)
                    take(deloc, scan_of_index(deloc, with, type));
                else
                    take(general, scan_in_turn(general, with));
            };
            // A five-ring torsion with a delocalised bond takes a five-ring
            // row only by its own types or a half wildcard, never by the
            // wildcard row (* j k *) of the ring. A ring torsion that finds
            // no row of its ring goes on to the rows of the type its bonds
            // give it.
            if (tt == 5 && bond_tt != 0)
                look_up(5, {&pt, &k[1], &k[2]});
            else
                look_up(tt, keys);
            if (!ifound && tt != bond_tt)
                look_up(bond_tt, keys);
            // A torsion of type 1 or 2 without a row of its type takes the
            // rows of torsion type 0.
            if (!ifound && bond_tt != 0)
                look_up(0, keys);
            if (!ifound) {
                v1[n] = v2[n] = v3[n] = 0.0;
                missing.push_back(n);
            }
            continue;
        }
        // 1 pi torsion
        if (ff == ffid::TKF && (atom->get_flags(b) & 1) && (atom->get_flags(c) & 1))
            take(pitor, scan_rows(pitor, {&pt, &k[1], &k[2], &k[3], &k[4], &k[5], &k[6], &k[7],
                                          &k[8]}));
        // 2 four-membered ring
        if (!ifound && atom->is_bond(a, d))
            take(ring4, scan_in_turn(ring4, {&pt, &k[1], &k[2], &k[3], &k[4]}));
        // 3 delocalised (MMFF94)
        if (!ifound && mmff && (nbo1 == 1 || nbo2 == 1 || nbo3 == 1)) {
            for (const PackedKey* key : std::initializer_list<const PackedKey*>{&pt, &k[1], &k[2], &k[3]}) {
                const int j = scan_in_turn(deloc, {key});
                if (j < 0)
                    continue;
                const Row r = deloc.row(j);
                copy(r);
                if ((nbo2 == 1 && r.index == 1) ||
                    (nbo2 == 0 && (nbo1 == 1 || nbo3 == 1) && r.index == 2)) {
                    ifound = true;
                    break;
                }
            }
        }
        // 4 five-membered ring
        if (!ifound && ring5.n > 0 && atom->rings->is_ring54(a, b, c, d))
            take(ring5, scan_in_turn(ring5, {&pt, &k[1], &k[2], &k[3], &k[4]}));
        // 5 MMFF94 general
        if (!ifound && mmff)
            take(general, scan_in_turn(general, {&pt, &k[1], &k[2], &k[3]}));
        // 6, 7 general, exact then the fallback keys
        bool general_row = false;
        if (!ifound)
            general_row = take(general, scan_in_turn(general, {&pt}));
        if (!ifound) {
            std::vector<const PackedKey*> keys;
            for (int m = 1; m <= 14; ++m)
                keys.push_back(&k[m]);
            general_row = take(general, scan_rows(general, keys));
        }
        if (general_row && ff == ffid::TKF && itb == 2 && itc == 2) {
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                if (atom->get_iat(b, s) != c)
                    continue;
                if (atom->get_bo(b, s) == 1 && bonds->is_delocalbond(b, c)) {
                    v1[n] = 0.5;
                    v2[n] = 1.0;
                    v3[n] = 0.0;
                }
                break;
            }
        }
        // 8 not found
        if (!ifound) {
            v1[n] = v2[n] = v3[n] = 0.0;
            missing.push_back(n);
        }
    }
    for (int p : index_allene) {
        v1[p] = 0.0;
        v2[p] = -11.5;
        v3[p] = 0.0;
    }
    // Allene torsions have their own constants above, not a default.
    for (std::size_t n : missing)
        if (std::find(index_allene.begin(), index_allene.end(), static_cast<int>(n)) ==
            index_allene.end())
            defaults.add(atom, "Torsion", {i14[n].ia, i14[n].ib, i14[n].ic, i14[n].id},
                         "default V1 0, V2 0, V3 0");
}
