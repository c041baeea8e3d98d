// Full typing: the frame, hydrogen, boron, carbon and the remaining elements.
// Nitrogen and oxygen are in fulltype_no.cpp.
//
// Each branch is an ordered list of rules; the first rule that matches decides.
// The working types start as the values stored on the atom, so a field a rule
// does not set keeps its stored value (or what an earlier step of the same
// path set).
#include "perception/atomType.h"
#include "perception/typer_facts.h"
#include "perception/opls_types.h"

#include "model/atom.h"
#include "model/coordbonds.h"
#include "perception/aromatic.h"
#include "perception/rings.h"

#include <vector>

// For each atom whose covalent bonds do not fill its leading slots, appends a permutation of its
// slots to slotOrder and records that row's index in slotRow. Atoms already in order keep -1, and
// slotRow stays empty when no atom needs a row. The index is taken before the push, so it points
// at the row just added.
void AtomTyper::order_slots_covalent_first()
{
    slotRow.clear();
    slotOrder.clear();
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        // A coordinate slot before a covalent one (or an empty one before a
        // filled one).
        // (Not so when the covalent slots are the first k slots.)
        unsigned covalent = 0;
        for (const int s : SlotBits(atom->filled_slots(i)))
            if (atom->get_bo(i, s) != 9)
                covalent |= 1u << s;
        // Adding 1 to a run of low ones clears the run, so the test is zero just when the covalent
        // slots are 0 to k-1. Slots 0, 1, 2 give 0111 & 1000 = 0 and are skipped; slots 0 and 2
        // give 0101 & 0110 = 0100 and need a row. An atom with no covalent slot is skipped too.
        if ((covalent & (covalent + 1)) == 0)
            continue;
        if (slotRow.empty())
            slotRow.assign(static_cast<std::size_t>(n), -1);
        static_assert(MAXNEIGHBOURS == 15, "a row of slotOrder per row of slots");
        std::array<signed char, MAXNEIGHBOURS> order{};
        int k = 0;
        // Three passes make a stable partition: covalent slots, then coordinate ones, then empty
        // ones, each group in store order. Each slot has exactly one kind, so k ends at
        // MAXNEIGHBOURS and the row is complete. With slots coordinate, covalent, empty, covalent
        // the row begins 1, 3, 0, 2.
        for (int pass = 0; pass < 3; ++pass)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = atom->get_iat(i, s);
                const int kind = j < 0 ? 2 : atom->get_bo(i, s) == 9 ? 1 : 0;
                if (kind == pass)
                    order[static_cast<std::size_t>(k++)] = static_cast<signed char>(s);
            }
        slotRow[static_cast<std::size_t>(i)] = static_cast<int>(slotOrder.size());
        slotOrder.push_back(order);
    }
}

// The slot rows describe the connectivity as it stands at this call. They are built before any
// rule runs and emptied afterwards, so that no stale order outlives a later change of the bonds.
void AtomTyper::full_type()
{
    order_slots_covalent_first();
    full_type_body();
    slotRow.clear();
    slotOrder.clear();
}

void AtomTyper::full_type_body()
{
    full_type_pass();
    // Rings that MMFF94 alone counts aromatic (an N-oxide drawn with N=O):
    // a second pass that sees them aromatic gives the MMFF94 types, and the
    // other four fields keep those of the first.
    const int n = atom->get_natom();
    bool mmff_only = false;
    for (int i = 0; i < n && !mmff_only; ++i)
        mmff_only = (atom->get_flags(i) & atomflag::MMFF_AROMATIC) != 0;
    if (!mmff_only)
        return;
    // The second pass writes all five fields back to the store, so the results of the first must
    // be saved here, before it starts.
    std::vector<Types> first;
    first.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        first.push_back({atom->get_tkf_type(i), atom->get_mm3_type(i), atom->get_mmff_type(i),
                         atom->get_opls_type(i), atom->get_oplsua_type(i)});
    // The flag and the aromatic count are switched together around the second pass and must both
    // be put back, or later aromaticity queries would go on counting the MMFF94 rings. This pass
    // starts from the types the first one stored, not from those the atoms had before typing.
    mmff_pass_ = true;
    atom->aromatic->set_mmff_count(true);
    full_type_pass();
    atom->aromatic->set_mmff_count(false);
    mmff_pass_ = false;
    // The MMFF94 argument is read from the store, where the second pass has just put it, while the
    // other four come from the saved copy.
    for (int i = 0; i < n; ++i) {
        const Types& w = first[i];
        atom->set_atomtype(i, w.tkf, w.mm3, atom->get_mmff_type(i), w.opls, w.oplsua);
    }
}

// Types one atom after another on a working copy that is written back at once, so an atom that
// reads a neighbour's stored type sees this pass's result if the neighbour has the lower index and
// the earlier value otherwise. The two whole-molecule steps run last because they work on atoms
// that have been through the loop.
void AtomTyper::full_type_pass()
{
    const int n = atom->get_natom();
    ringbuf.fill(-1);
    for (int i = 0; i < n; ++i) {
        Types w{atom->get_tkf_type(i), atom->get_mm3_type(i), atom->get_mmff_type(i),
                atom->get_opls_type(i), atom->get_oplsua_type(i)};
        const int Z = atom->get_atomnum(i);
        // Dummy atoms, atoms with a fixed type and TKF types 100 to 103 skip the element rules
        // with all five fields as they were.
        if (Z == 0 || (atom->get_flags(i) & atomflag::FIXED_TYPE) || (w.tkf >= 100 && w.tkf <= 103))
            continue;
        switch (Z) {
        case 1: full_hydrogen(i, w); break;
        case 5: full_boron(i, w); break;
        case 6: full_carbon(i, w); break;
        case 7: full_nitrogen(i, w); break;
        case 8: full_oxygen(i, w); break;
        default: full_other(i, w); break;
        }
        atom->set_atomtype(i, w.tkf, w.mm3, w.mmff, w.opls, w.oplsua);
    }
    nitro_groups();
    mmff_published_rules();
}

// Finds cyclopentadienyl rings by their carbons' shared metal and writes the MM3 and MMFF94 types
// straight to the store, leaving TKF and the two OPLS fields alone. It has to follow the ordinary
// carbon rules, since full_type_pass writes a carbon's types again.
void AtomTyper::metal_cyclopentadienyls()
{
    // The metal a carbon is bound to by a coordination bond, or -1.
    // (The store's own slots, filled ones only: the typer's order keeps the
    // coordinate slots in the store's order, so the first such metal is the
    // same.)
    auto metal_of = [this](int i) {
        for (const int s : SlotBits(atom->filled_slots(i)))
            if (atom->get_bo(i, s) == 9 && is_metal(atom->get_iat(i, s)))
                return atom->get_iat(i, s);
        return -1;
    };
    // The carbons bonded to i (not by a coordination bond) on i's metal m.
    auto beside = [&](int i, int m) {
        std::vector<int> v;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = nb(i, s);
            if (j >= 0 && bo(i, s) != 9 && z(j) == 6 && metal_of(j) == m)
                v.push_back(j);
        }
        return v;
    };
    // The ring search passes over a metal with many neighbours, so the ring
    // of carbons on one metal is walked here: a cyclopentadienyl's five
    // carbons each have two ring carbons beside them (an alkene bound by its
    // two carbons has one).
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        if (z(i) != 6 || (atom->get_flags(i) & atomflag::FIXED_TYPE))
            continue;
        const int m = metal_of(i);
        if (m < 0 || beside(i, m).size() != 2)
            continue;
        // The count starts at 1 for carbon i, with cur already on the second carbon. In a
        // five-ring cur goes through carbons 2, 3, 4 and 5 and is back at i with size 5. A
        // six-ring closes with size 6 and is turned down, and the bound on size ends the walk in
        // larger rings or when it never returns to i.
        int prev = i, cur = beside(i, m)[0], size = 1;
        while (cur != i && size <= 5) {
            const std::vector<int> next = beside(cur, m);
            if (next.size() != 2)
                break;
            // Going to the neighbour the walk did not come from keeps its direction; this relies
            // on the check above that there are exactly two.
            const int after = next[0] == prev ? next[1] : next[0];
            prev = cur;
            cur = after;
            ++size;
        }
        if (cur != i || size != 5)
            continue;
        int hydrogens = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (nb(i, s) >= 0 && z(nb(i, s)) == 1)
                ++hydrogens;
        // Each ring carbon is typed on its own turn as i, so a substituted ring gets the CH type
        // on its bare carbons and the other on the substituted ones.
        atom->set_mm3_type(i, hydrogens > 0 ? MM3_FERROCENE_CH : MM3_FERROCENE_C);
        // MMFF94 has no type for a ring carbanion: the five carbons are
        // alike, vinylic carbons, whichever of them the drawing charges
        // (the ring's -1 is shared among them, kcharge.cpp).
        atom->set_mmff_type(i, MMFF_CYCLOPENTADIENYL_C);
    }
}

// ---------------------------------------------------------------- hydrogen

void AtomTyper::full_hydrogen(int ia, Types& w)
{
    // The stored TKF type is tested before the neighbour, so hydrogens already marked 60 or 36
    // keep those types whatever they are bonded to. The arguments of set are TKF, MM3, MMFF94,
    // OPLS-AA and OPLS-UA in that order; passing a field of w back in leaves it unchanged.
    const int T = w.tkf;
    const int a = nb(ia, 0);
    const int za = z(a);
    if (T == 60) {
        w.set(60, 200, 5, 29, 21);
        atom->set_flags(ia, atomflag::JOIN_POINT);
    } else if (T == 36) {
        w.set(36, 36, 107, w.opls, 21);
    } else if (attn(ia) == 2) {
        // A hydrogen with two neighbours changes in TKF alone. This test must come before those on
        // the element, which look at the first neighbour only.
        w.tkf = 70;
    } else if (za == 6) {
        full_h_on_carbon(a, w);
    } else if (za == 7) {
        full_h_on_nitrogen(a, w);
    } else if (za == 8) {
        full_h_on_oxygen(ia, a, w);
    } else if (za == 5) {
        w.set(23, 23, 23, 37, w.oplsua);
    } else if (za == 9 || za == 17 || za == 35 || za == 53) {
        w.set(21, 5, 21, 37, w.oplsua);
    } else if (za == 16) {
        w.set(21, 44, 71, 37, 23);
    } else if (za == 15) {
        w.set(5, 5, 71, 36, 0);
    } else {
        w.tkf = w.mm3 = w.mmff = 5;
    }
}

// After the common types are set, the branches mostly refine OPLS-AA; only a hydrogen on a
// triple-bonded carbon also gets another MM3 type. The triple bond must be tested first, because
// next_to_alkyne is also true for an alkyne carbon itself.
void AtomTyper::full_h_on_carbon(int a, Types& w)
{
    w.set(5, 5, 5, 29, 21);
    for (int s = 0; s < 3; ++s)
        if (nb(a, s) >= 0 && bo(a, s) == 3) {
            w.set(5, 124, 5, 33, 21);
            return;
        }
    if (!aromatic(a) && !has_double(a, MAXNEIGHBOURS) && next_to_alkyne(a)) {
        w.opls = OPLSAA_H_NEXT_TO_ALKYNE;
        return;
    }
    const int na = att(a);
    for (int s = 0; s < na; ++s) {
        const int j = nb(a, s);
        if (j < 0 || bo(a, s) != 2)
            continue;
        // On a carbon that is not aromatic the first double bond decides and ends the search: 30
        // for C=C, 31 for C=N, and 29 kept for other partners. On an aromatic carbon the drawn
        // ring double bonds are passed over, and only a double bond to oxygen counts.
        if (!aromatic(a)) {
            if (z(j) == 6)
                w.opls = 30;
            else if (z(j) == 7)
                w.opls = 31;
            return;
        }
        if (z(j) == 8) {
            w.opls = 32;
            return;
        }
    }
    // Reached by aromatic carbons and by those without a double bond. With three neighbours the
    // count of N, O and S decides: a pyridine 2-carbon has one nitrogen with two neighbours and
    // gives 34, a pyrrole 2-carbon has an N-H nitrogen with three and gives 42, and an imidazole
    // 2-carbon has two and gives 43.
    const int wn = attn(a);
    int k = 0, x = -1;
    for (int s = 0; s < wn; ++s) {
        const int j = nb(a, s);
        const int zj = z(j);
        if (zj == 7 || zj == 8 || zj == 16) {
            ++k;
            x = j;
        }
    }
    if (wn == 3) {
        if (k == 0)
            w.opls = 34;
        else if (k == 1)
            w.opls = attn(x) == 2 ? 34 : 42;
        else if (k == 2)
            w.opls = 43;
        else
            w.opls = 29;
    } else {
        w.opls = 29;
    }
}

// Works from the nitrogen outward: its charge, its aromatic five-ring, its own MMFF94 type, a
// conjugated carbon beside it, and last a walk over neighbours and their bonds. Each stage returns
// on a match, so a later one may assume that the earlier ones failed.
void AtomTyper::full_h_on_nitrogen(int n, Types& w)
{
    w.set(23, 23, 23, 38, 22);
    bool metal = false, noxide = false;
    const int na = att(n);
    for (int s = 0; s < na; ++s) {
        const int j = nb(n, s);
        if (j < 0)
            continue;
        if (is_metal(j))
            metal = true;
        if (z(j) == 8 && attn(j) == 1)
            noxide = true;
    }
    const int mN = atom->get_mmff_type(n);

    // H5.1
    if (bos(n) == 4) {
        // A bond order sum of 4 marks a cationic nitrogen, as the four single bonds of ammonium
        // do. A metal neighbour changes only the TKF and MM3 types, a terminal oxygen only the
        // MMFF94 type.
        w.set(metal ? 23 : 24, metal ? 23 : 48, noxide ? 23 : 36, 40, 22);
        return;
    }
    // H5.2, the five-ring rule
    if (aromatic(n) && rings->is_ring51(n)) {
        rings->get_ring51(n, ringbuf.data());
        int nN = 0, other = -1;
        for (int k = 0; k < 5; ++k)
            if (z(ringbuf[k]) == 7) {
                ++nN;
                if (ringbuf[k] != n)
                    other = ringbuf[k];
            }
        int m = 23;
        // Gives the N-H on the neutral side of an imidazolium ring the same MMFF94 type 36 as the
        // one on the charged side. The other nitrogen then sums to 2 + 1 + 1 = 4 and carries a
        // hydrogen. In neutral imidazole it sums to 3, so 23 stays. With exactly two ring
        // nitrogens, other is unambiguous.
        if (nN == 2 && other >= 0) {
            int sum = 0, nh = 0, no = 0;
            const int nm = att(other);
            for (int s = 0; s < nm; ++s) {
                const int j = nb(other, s);
                if (j < 0 || is_lp(j))
                    continue;
                sum += bo(other, s);
                if (z(j) == 1)
                    ++nh;
                if (z(j) == 8 && att(j) == 1)
                    ++no;
            }
            if (sum == 4 && nh >= 1 && no == 0)
                m = 36;
        }
        w.set(23, 23, m, 38, 22);
        return;
    }
    // H5.3 to H5.5
    if (mN == 56 || mN == 55) { w.set(23, 23, 36, 38, 22); return; }
    if (mN == 62) { w.set(23, 23, 23, 38, 22); return; }
    if (mN == 81) { w.set(23, 23, 36, 38, 22); return; }

    // H5.6: conjugation test
    for (int s = 0; s < na; ++s) {
        const int l = nb(n, s);
        if (z(l) != 6)
            continue;
        // Counts, for a carbon beside the nitrogen, its other nitrogens and its double bonds. One
        // double bond means conjugation: acetamide has a C=O and gets 28 in TKF, MM3 and MMFF94,
        // while an enamine gets 28 in MMFF94 alone. A nitrile carbon has no double bond and is
        // left to the neighbour walk.
        int nN = 0, nd = 0, oxygens = 0;
        bool positive = false, carbonyl = false;
        const int nl = att(l);
        for (int t = 0; t < nl; ++t) {
            const int x = nb(l, t);
            if (x < 0 || x == n)
                continue;
            if (z(x) == 7)
                ++nN;
            if (bo(l, t) == 2) {
                ++nd;
                carbonyl = z(x) == 8 || z(x) == 16;
                // A double bond to a nitrogen whose orders sum to more than 3, as in guanidinium
                // (2 + 1 + 1), leads to MMFF94 type 36. Terminal oxygens on that nitrogen rule
                // this out and leave 28.
                if (z(x) == 7 && bos(x) > 3) {
                    positive = true;
                    oxygens = 0;
                    const int nx = att(x);
                    for (int u = 0; u < nx; ++u) {
                        const int o = nb(x, u);
                        if (z(o) == 8 && att(o) == 1)
                            ++oxygens;
                    }
                }
            }
        }
        if (nN <= 2 && nd == 1) {
            // The amide hydrogen (H-N-C=O, H-N-C=S) has its own TKF and MM3
            // type.
            const int h = carbonyl ? 28 : 23;
            w.set(h, h, (positive && oxygens == 0) ? 36 : 28, 38, 22);
            return;
        }
    }

    // H5.6: neighbour walk
    for (int s = 0; s < na; ++s) {
        const int y = nb(n, s);
        if (y < 0 || is_lp(y))
            continue;
        const int zy = z(y);
        const int order = bo(n, s);
        if (order == 2 && (zy == 6 || zy == 7)) { w.set(23, 23, 27, 38, 22); return; }
        if (order == 2 && zy == 16) { w.set(23, 23, 28, 38, 23); return; }
        if (order == 2 && zy == 15) { w.set(23, 23, 28, 38, 22); return; }
        // MMFF94 type 18 on the sulfur is what full_other gives one with four neighbours, so this
        // catches sulfonamides by the sulfur's stored type before the general sulfur case below.
        if (zy == 16 && atom->get_mmff_type(y) == 18) { w.set(23, 23, 28, 38, 22); return; }
        if (zy == 15) {
            bool multiple = false;
            for (int t = 0; t < MAXNEIGHBOURS; ++t)
                if (nb(y, t) >= 0 && bo(y, t) >= 2)
                    multiple = true;
            if (multiple) {
                w.set(23, 28, 28, 38, 22);
                return;
            }
        }
        if (zy == 6 || zy == 7 || zy == 16) {
            // A nitrogen stored as MMFF94 type 8 keeps its hydrogen at 23 where the second bond
            // leads to C=C, C=N, N=N or a nitrile; the other cases below give 28 regardless. In
            // cyanamide the carbon's triple bond to nitrogen is met first and gives m.
            const int m = (mN == 8) ? 23 : 28;
            const int ny = att(y);
            for (int t = 0; t < ny; ++t) {
                const int zz = nb(y, t);
                if (zz < 0 || zz == n)
                    continue;
                const int e = z(zz);
                const int o = bo(y, t);
                if (o == 3 && e == 7) { w.set(23, 23, m, 38, 22); return; }
                if (o == 3) { w.set(23, 23, 28, 38, 22); return; }
                if (o == 2 && (e == 8 || e == 16)) { w.set(23, 28, 28, 39, 22); return; }
                if (o == 2 && (e == 6 || e == 7)) {
                    w.set(23, 28, (mN == 56 || mN == 55) ? 36 : m, 38, 22);
                    return;
                }
            }
        }
    }
    w.set(23, 23, 23, 38, 22);
}

// The oxygen's other neighbour k decides. Water and hydronium are settled first, then acids of
// phosphorus and sulfur, then other oxygens of three or four neighbours, and last what k is
// double-bonded to.
void AtomTyper::full_h_on_oxygen(int ia, int o, Types& w)
{
    w.set(21, 21, 21, 36, 21);
    const int k = (nb(o, 0) == ia) ? nb(o, 1) : nb(o, 0);
    const int a = attn(o);
    const int zk = z(k);
    if (k < 0) { w.set(21, 21, 21, 36, 21); return; }
    if (zk == 1 && a == 2) { w.set(21, 21, 31, 41, 21); return; }
    if (zk == 1 && a == 3) { w.set(24, 21, 50, 36, 21); return; }
    if (zk == 15) { w.set(24, 24, 24, 36, 21); return; }
    if (zk == 16) { w.set(24, 24, 33, 36, 21); return; }
    if (a == 3 || a == 4) { w.set(24, 21, 50, 36, 21); return; }
    const int nk = att(k);
    // A carboxylic acid's carbon has a C=O, giving 24, while an enol's or phenol's carbon has a
    // drawn double bond to carbon, giving MMFF94 type 29. A carbon with no double bond, as in an
    // alcohol, falls through to 21.
    for (int s = 0; s < nk; ++s) {
        const int x = nb(k, s);
        if (x < 0 || x == o || bo(k, s) != 2)
            continue;
        if (z(x) == 8) { w.set(24, 24, 24, 36, 21); return; }
        if (zk == 6 && (z(x) == 6 || z(x) == 7)) { w.set(28, 73, 29, 36, 21); return; }
    }
    if (a == 2 && atom->bond_order(o, k) == 2)
        w.set(24, 21, 52, 36, 21);
    else
        w.set(21, 21, 21, 36, 21);
}

// ---------------------------------------------------------------- boron

void AtomTyper::full_boron(int ia, Types& w)
{
    // A stored TKF type 27 keeps the four-coordinate types even when fewer than four neighbours
    // are present.
    if (w.tkf == 27 || attn(ia) == 4)
        w.set(27, 27, 106, w.opls, w.oplsua);
    else
        w.set(26, 26, 105, w.opls, w.oplsua);
}

// ---------------------------------------------------------------- carbon

// Oxygens of a sulfur with no other attachment (lone pairs aside), bonded
// by any order.
int AtomTyper::sulfur_terminal_oxygens(int ia) const
{
    int n = 0;
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        const int j = nb(ia, s);
        if (z(j) == 8 && attn(j) == 1)
            ++n;
    }
    return n;
}

// OPLSAA type of an sp carbon with one triple bond: the nitrile carbon 24
// unless the partner is a carbon.
int AtomTyper::alkyne_opls(int ia) const
{
    // In propyne the end carbon has a hydrogen and is the CH type. The middle one has a partner
    // with a hydrogen, so its other neighbour decides: the methyl carbon has three hydrogens,
    // which share a type with two. In 2-butyne the partner has no hydrogen, and both sp carbons
    // get the inner type.
    int partner = -1, other = -1;
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        const int j = nb(ia, s);
        if (is_lp(j))
            continue;
        if (bo(ia, s) == 3)
            partner = j;
        else
            other = j;
    }
    if (z(partner) != 6)
        return 24;
    if (count_neighbours(ia, 1, MAXNEIGHBOURS) > 0)
        return OPLSAA_ALKYNE_CH;
    if (count_neighbours(partner, 1, MAXNEIGHBOURS) == 0)
        return OPLSAA_ALKYNE_C_INNER;
    const int h = other < 0 ? 0 : count_neighbours(other, 1, MAXNEIGHBOURS);
    if (other < 0 || aromatic(other) || h == 0)
        return OPLSAA_ALKYNE_C_R0H;
    return h == 1 ? OPLSAA_ALKYNE_C_R1H : OPLSAA_ALKYNE_C_R2H;
}

// An sp3 carbon or its hydrogen next to an alkyne carbon (not a nitrile
// carbon).
bool AtomTyper::next_to_alkyne(int ia) const
{
    // An alkyne carbon itself also passes, through its own partner, so callers have to rule out
    // triple-bonded carbons beforehand.
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        const int j = nb(ia, s);
        if (z(j) != 6)
            continue;
        for (const int t : SlotBits(atom->filled_slots(j))) {
            if (bo(j, t) == 3 && z(nb(j, t)) == 6)
                return true;
        }
    }
    return false;
}

// The order of the tests carries meaning: stored special types, aromatic rings, three-rings, then
// hybridisation from the counts of triple and double bonds. An aromatic carbon must not reach the
// hybridisation rules while a ring rule applies, since its drawn double bond would make it look
// like an alkene carbon.
void AtomTyper::full_carbon(int ia, Types& w)
{
    const int T = w.tkf;
    const bool r3 = rings->is_ring31(ia);
    const bool r5 = rings->is_ring51(ia);
    const bool r6 = rings->is_ring61(ia);
    const int wn = attn(ia);
    int nd = 0, nt = 0;
    for (int s = 0; s < wn; ++s) {
        if (nb(ia, s) < 0)
            continue;
        if (bo(ia, s) == 2)
            ++nd;
        else if (bo(ia, s) == 3)
            ++nt;
    }

    if (T == 29) { w.set(29, 29, 108, 0, 0); return; }                  // C1
    if (T == 30) { w.set(30, 30, 109, 0, 0); return; }                  // C2
    if (T == 48) { w.set(48, 0, 110, 0, 0); return; }                   // C3
    if (T == 40) { w.set(40, r5 ? 113 : 50, 37, 7, 9); return; }        // C4
    if (T >= 49 && T <= 52) { w.set(T, 0, 0, 0, 0); return; }           // C5
    // The five-ring goes first so that a carbon shared with a benzene ring, such as those of
    // indole, gets its five-ring MMFF94 type. When no such type is found, carbon_aromatic6
    // overwrites all five fields if the carbon is also in a six-ring.
    if (r5 && aromatic(ia) && carbon_aromatic5(ia, w))                  // C6
        return;
    if (r6 && aromatic(ia)) {                                           // C7
        carbon_aromatic6(ia, w);
        return;
    }
    if (r3) {                                                           // C8
        // Type 22 holds for a saturated three-ring carbon. A cyclopropenone's C=O carbon then
        // becomes 3, 67, 3 and a cyclopropene's C=C carbon 2, 38, 2; other double bonds change MM3
        // alone. With a double bond the OPLS-AA field keeps its incoming value.
        w.tkf = w.mm3 = w.mmff = 22;
        if (nd == 0) {
            w.opls = OPLSAA_CYCLOPROPANE_C;
            return;
        }
        for (const int s : SlotBits(atom->filled_slots(ia))) {
            const int j = nb(ia, s);
            if (bo(ia, s) != 2)
                continue;
            if (z(j) == 8) { w.tkf = 3; w.mm3 = 67; w.mmff = 3; return; }
            if (z(j) == 6) { w.tkf = 2; w.mm3 = 38; w.mmff = 2; return; }
        }
        w.mm3 = 38;
        return;
    }
    if (nt == 1) {                                                      // C9
        w.tkf = w.mm3 = w.mmff = 4;
        w.opls = alkyne_opls(ia);
        w.oplsua = OPLSUA_SP_C;
        const int s0 = nb(ia, 0), s1 = nb(ia, 1);
        if (att(ia) == 1 && z(s0) == 7) {
            // Isonitrile carbon: OPLS-AA has no type of its own for it.
            w.tkf = 85;
            w.mmff = 60;
            w.opls = 0;
        }
        // Reads the neighbour's stored TKF type, in either slot order. A carbon between a metal
        // and a neighbour of type 46 becomes 63; only if that fails does a triple bond to a metal
        // give 62.
        auto type46 = [&](int j) { return j >= 0 && atom->get_tkf_type(j) == 46; };
        if ((is_metal(s0) && type46(s1)) || (is_metal(s1) && type46(s0))) {
            w.tkf = 63;
        } else {
            for (const int s : SlotBits(atom->filled_slots(ia))) {
                if (is_metal(nb(ia, s)) && bo(ia, s) == 3) {
                    w.tkf = 62;
                    break;
                }
            }
        }
        return;
    }
    if (nd == 2) {                                                      // C10
        w.tkf = 4;
        w.mm3 = 68;
        w.mmff = 4;
        w.oplsua = 7;
        for (const int s : SlotBits(atom->filled_slots(ia))) {
            if (is_metal(nb(ia, s))) {
                w.tkf = 61;
                break;
            }
        }
        return;
    }
    if (nd == 1) {                                                      // C11
        carbon_sp2(ia, w);
        return;
    }
    carbon_sp3(ia, w);                                                  // C12
}

// Aromatic five-ring rules; false when no MMFF94 type was decided (the fields
// set here are carried on).
bool AtomTyper::carbon_aromatic5(int ia, Types& w)
{
    const bool r6 = rings->is_ring61(ia);
    w.tkf = 2;
    w.mm3 = 2;
    w.opls = 7;
    w.oplsua = 5;

    int h = 0, n = 0, m = 0;
    const int na = att(ia);
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 1)
            ++h;
        else if (z(j) == 7) {
            ++n;
            m += count_neighbours(j, 1, att(j));
        }
    }
    // The test with two nitrogens must precede the plain m == 1 test, which it also satisfies. An
    // imidazole 2-carbon (h 1, n 2, m 1) gives 15, a pyrrole 2-carbon (1, 1, 1) gives 12, and the
    // imidazole carbon next to the nitrogen without hydrogen (1, 1, 0) gives 13.
    if (h == 1 && n == 2 && m == 1)
        w.opls = 15;
    else if (h == 1 && m == 1)
        w.opls = 12;
    else if (h == 1 && n == 1)
        w.opls = 13;
    else if (h == 1 && n == 2 && m == 0)
        w.opls = 18;
    else if (h == 0 && n == 0 && !r6)
        w.opls = 14;

    bool isalpha = false, isbeta = false;
    int mmff = -1;
    auto no_double_15 = [&](int x) { return !has_double(x, MAXNEIGHBOURS); };
    const int nrings = rings->get_num_ring_size(ia, 5);
    // Goes through the aromatic five-rings of the carbon. Rules 1 to 4 settle the MMFF94 type and
    // end the search, while the alpha and beta marks add up over all rings and are weighed only
    // afterwards.
    for (int r = 0; r < nrings && mmff < 0; ++r) {
        rings->get_rsize(ia, 5, r, ringbuf.data());
        int* ring = ringbuf.data();
        if (!atom->aromatic->aromatic_5(ring))
            continue;
        int p = 0;
        while (p < 5 && ring[p] != ia)
            ++p;
        // The a atoms are the carbon's ring neighbours, the b atoms lie two bonds away. Adding 4
        // and 3 modulo 5 steps backwards without a negative index: at p = 0 the a atoms are
        // ring[4] and ring[1], the b atoms ring[3] and ring[2].
        const int a1 = ring[(p + 4) % 5], a2 = ring[(p + 1) % 5];
        const int b1 = ring[(p + 3) % 5], b2 = ring[(p + 2) % 5];

        // 1: anionic ring nitrogen, cationic ring
        bool cationic = false;
        for (int k = 0; k < 5 && mmff < 0; ++k) {
            const int x = ring[k];
            if (z(x) != 7)
                continue;
            int cnt = 0, sum = 0;
            const int nx = att(x);
            for (int s = 0; s < nx; ++s) {
                const int y = nb(x, s);
                if (y < 0 || is_lp(y))
                    continue;
                ++cnt;
                sum += bo(x, s);
            }
            // Two neighbours held by single bonds sum to 2, one short of a neutral nitrogen. Such
            // a nitrogen anywhere in the ring gives the carbon 78, ahead of the cationic rules.
            if (cnt == 2 && sum == 2)
                mmff = 78;
            if (sum == 4)
                cationic = true;
        }
        if (mmff >= 0)
            break;
        // 2: imidazolium-type alpha pair (an N-oxide nitrogen drawn N+-O-
        // carries no ring charge)
        if (z(a1) == 7 && z(a2) == 7) {
            // One alpha nitrogen must carry the charge and the other be neutral with no double
            // bond, tried both ways round. This is the 2-carbon of imidazolium; it must be caught
            // here, since rule 3 would accept it too and make it 78, the type of the ring's other
            // two carbons.
            auto test = [&](int p4, int p3) {
                return bos(p4) == 4 && !has_terminal_oxygen(p4, true) && bos(p3) == 3 &&
                       !has_double(p3, att(p3));
            };
            if (test(a1, a2) || test(a2, a1)) {
                mmff = 80;
                break;
            }
        }
        // 3: cationic ring
        if (cationic) {
            int J = -1, K = -1;
            for (int k = 0; k < 5; ++k)
                if (z(ring[k]) == 7) {
                    if (J < 0)
                        J = ring[k];
                    else if (K < 0)
                        K = ring[k];
                }
            if (J >= 0 && K >= 0) {
                int X = -1;
                if (bos(J) == 4 && bos(K) == 3 && no_double_15(K))
                    X = J;
                else if (bos(J) == 3 && bos(K) == 4 && no_double_15(J))
                    X = K;
                if (X >= 0 && !has_terminal_oxygen(X, true)) {
                    mmff = 78;
                    break;
                }
            }
        }
        // 4
        if (z(a1) != 6 && z(a2) != 6 &&
            ((bos(a1) == 4 && bos(a2) == 2) || (bos(a1) == 2 && bos(a2) == 4))) {
            bool otherN = false;
            for (const int s : SlotBits(atom->filled_slots(ia))) {
                const int j = nb(ia, s);
                if (z(j) == 7 && j != a1 && j != a2)
                    otherN = true;
            }
            if (otherN) {
                mmff = 80;
                break;
            }
        }
        // 5, 6: alpha marks
        for (int x : {a1, a2})
            if (z(x) == 7 && no_double_15(x))
                isalpha = true;
        if (z(a1) == 8 || z(a1) == 16 || z(a2) == 8 || z(a2) == 16) {
            isalpha = true;
            if (!r6)
                w.opls = 14;
        }
        // 7, 8: beta marks
        for (int x : {b1, b2}) {
            if (z(x) != 7)
                continue;
            // Only a double bond to another ring atom rules out a beta nitrogen, while the alpha
            // test above takes a double bond to any neighbour.
            bool ringDouble = false;
            for (int k = 0; k < 5; ++k)
                if (ring[k] != x && atom->bond_order(x, ring[k]) == 2)
                    ringDouble = true;
            if (!ringDouble)
                isbeta = true;
        }
        if (z(b1) == 8 || z(b1) == 16 || z(b2) == 8 || z(b2) == 16) {
            isbeta = true;
            if (!r6)
                w.opls = 22;
            // A furan 3-carbon has one heteroatom in its ring and keeps OPLS-AA 22; the oxazole
            // 4-carbon has an oxygen beta to it but two heteroatoms in the ring, so it goes back
            // to 7.
            int hetero = 0;
            for (int k = 0; k < 5; ++k)
                if (z(ring[k]) != 6)
                    ++hetero;
            if (hetero > 1)
                w.opls = 7;
        }
    }
    if (mmff < 0) {
        // Both marks can come from different rings: a shared carbon of thieno[3,2-b]thiophene is
        // alpha to one sulfur and beta to the other, giving 78. In pyrrole the 2-carbon is alpha,
        // 63, and the 3-carbon beta, 64.
        if (isalpha && isbeta)
            mmff = 78;
        else if (isalpha)
            mmff = 63;
        else if (isbeta)
            mmff = 64;
    }
    if (mmff < 0)
        return false;
    w.set(2, 2, mmff, w.opls, 5);
    return true;
}

void AtomTyper::carbon_aromatic6(int ia, Types& w)
{
    // Counts nitrogens in the first six-ring of the carbon (q) and those bonded to it (k). In
    // pyrimidine the 2-carbon has 2 and 2, giving 19; the 4-carbon 2 and 1, giving 8, or 5 if it
    // bears a C=O; the 5-carbon 2 and 0, keeping 7. Only the OPLS-AA field depends on this.
    rings->get_rsize(ia, 6, 0, ringbuf.data());
    int q = 0, k = 0;
    for (int p = 0; p < 6; ++p) {
        const int x = ringbuf[p];
        if (z(x) != 7)
            continue;
        ++q;
        if (atom->bond_order(ia, x) != 0 || atom->is_bond(ia, x))
            ++k;
    }
    int o = 7;
    if (q == 2 && k == 2) {
        o = 19;
    } else if (q == 2 && k == 1) {
        o = 8;
        const int na = att(ia);
        for (int s = 0; s < na; ++s)
            if (z(nb(ia, s)) == 8 && bo(ia, s) == 2)
                o = 5;
    }
    w.set(2, 2, 37, o, 5);
}

void AtomTyper::carbon_sp2(int ia, Types& w)
{
    // The caller has counted exactly one double bond, so J is its partner, and its element selects
    // the rule. Nitrogen alone goes on to the amidinium rules below the switch.
    int J = -1;
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        if (bo(ia, s) == 2) {
            J = nb(ia, s);
            break;
        }
    }
    w.opls = 5;
    w.oplsua = 5;
    // Some occupied slot of ia other than J holds element e whose attachment
    // count (attn or att) is 1.
    auto other_terminal = [&](int e, bool nolp) {
        for (const int s : SlotBits(atom->filled_slots(ia))) {
            const int j = nb(ia, s);
            if (j != J && z(j) == e && (nolp ? attn(j) : att(j)) == 1)
                return true;
        }
        return false;
    };
    switch (z(J)) {
    case 15:
        w.set(2, 2, 3, 10, 5);
        return;
    case 16:
        w.set(3, 3, 3, 10, 5);
        if (other_terminal(16, true))
            w.mmff = 41;
        return;
    case 8:
        // The four-ring test comes first, so a cyclobutanone carbon gets MM3 type 58 and skips the
        // carboxylate test. In a carboxylate the other oxygen has a single attachment, giving
        // MMFF94 type 41; an acid's OH oxygen has two, so 3 stays.
        w.set(3, 3, 3, 5, 8);
        if (rings->is_ring41(ia))
            w.mm3 = 58;
        else if (other_terminal(8, false))
            w.mmff = 41;
        return;
    case 6:
        if (rings->is_ring41(ia))
            w.set(57, 57, 30, 10, 5);
        else
            w.set(2, 2, 2, 10, 5);
        return;
    case 7:
        break;
    default:
        w.set(2, 2, 2, 10, 5);
        return;
    }

    // Amidinium rules.
    w.set(2, 2, 3, 10, 8);
    if (att(ia) != 3)
        return;
    int K = -1, L = -1;
    for (int s = 0; s < 3; ++s) {
        const int j = nb(ia, s);
        if (j == J)
            continue;
        if (K < 0)
            K = j;
        else
            L = j;
    }
    auto no_double = [&](int x) { return x >= 0 && !has_double(x, MAXNEIGHBOURS); };
    // No order-2 slot among x's slots other than the one holding ia and lone pairs.
    auto no_other_double = [&](int x) {
        for (const int s : SlotBits(atom->filled_slots(x))) {
            const int j = nb(x, s);
            if (j == ia || is_lp(j))
                continue;
            if (bo(x, s) == 2)
                return false;
        }
        return true;
    };
    const bool jN = z(J) == 7, kN = z(K) == 7, lN = z(L) == 7;
    // Guanidinium needs all three nitrogens: J with orders summing to 4, and K and L each to 3
    // without a further double bond. Neutral guanidine has J at 3, is refused by with_partner
    // because the third neighbour is a nitrogen, and ends with MMFF94 type 3 and OPLS-AA 8.
    bool allThree = false;
    if (jN && kN && lN) {
        allThree = true;
        w.opls = 8;
        if (bos(J) == 4 && bos(K) == 3 && bos(L) == 3 && no_other_double(K) && no_double(L)) {
            w.set(2, 2, 57, 8, 8);
            return;
        }
    }
    // J and one other nitrogen X, the third neighbour being a nitrogen or not.
    auto with_partner = [&](int X, bool thirdN) {
        // A charged J with a neutral partner is an amidinium, MMFF94 type 57. If both sum to 3 it
        // is a neutral amidine, which changes only OPLS-AA, to 9, and keeps the types set before
        // the rules.
        const bool clean = no_other_double(X);
        if (bos(J) == 4 && bos(X) == 3 && clean) {
            w.set(2, 2, 57, 8, 8);
            return true;
        }
        if (bos(J) == 3 && bos(X) == 3 && clean && !thirdN) {
            w.opls = 9;
            return true;
        }
        return false;
    };
    if (jN && kN && with_partner(K, lN))
        return;
    if (jN && lN && with_partner(L, kN))
        return;
    w.set(2, 2, 3, allThree ? 8 : 10, 8);
}

void AtomTyper::carbon_sp3(int ia, Types& w)
{
    w.set(1, 1, 1, 1, 2);
    if (rings->is_ring41(ia)) {
        w.set(56, 56, 20, 1, 2);
        return;
    }
    int nh = 0;
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        if (z(nb(ia, s)) == 1)
            ++nh;
    }
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        const int j = nb(ia, s);
        if (z(j) != 6)
            continue;
        // A carbon next to a nitrile is typed by its hydrogens: none gives 27, one 26, two or
        // three 25, the last as in acetonitrile. Returning here puts this ahead of the acetal rule
        // below, which needs two or three singly bonded oxygens.
        for (const int t : SlotBits(atom->filled_slots(j))) {
            if (bo(j, t) == 3 && z(nb(j, t)) == 7) {
                w.opls = nh == 0 ? 27 : nh == 1 ? 26 : 25;
                return;
            }
        }
    }
    int no = 0;
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        if (z(nb(ia, s)) == 8 && bo(ia, s) != 2)
            ++no;
    }
    if (no == 2 || no == 3)
        w.opls = 21;
}

// ---------------------------------------------------------------- the rest

void AtomTyper::full_other(int ia, Types& w)
{
    const int Z = atom->get_atomnum(ia);
    const bool coordinated = atom->cbonds && atom->cbonds->has_coord_bond(ia);
    // A free ion keeps the MMFF94 ion type its charge in the file gave it.
    const bool ionType = w.mmff == 97 || w.mmff == 98 || w.mmff == 87 || w.mmff == 88;
    // The metals keep their TKF number in MM3, in OPLS-AA with setOpls and
    // in OPLS-UA where its file has the ion (the ions of the OPLS files have
    // those numbers).
    auto metal = [&](int t, int freeMmff, bool setOpls) {
        w.tkf = w.mm3 = t;
        if (setOpls)
            w.opls = t;
        if (oplsua_metal_ion(t))
            w.oplsua = t;
        // Iron shows the three cases: coordinated it gets its TKF number 312, free with a stored
        // ion type 88 it keeps 88, and free without one it gets the default 87.
        w.mmff = coordinated ? t : (ionType ? w.mmff : freeMmff);
    };
    switch (Z) {
    case 13: {
        const int occupied = __builtin_popcount(atom->filled_slots(ia));
        if (occupied == 4)
            w.set(58, 0, 113, w.opls, w.oplsua);
        else
            w.set(44, 0, 112, w.opls, w.oplsua);
        return;
    }
    case 15: {
        w.set(25, 25, 25, 66, OPLSUA_PHOSPHORUS);
        int k = 0;
        bool oxoBefore = false;
        // A phosphorus of four neighbours double-bonded to carbon is an
        // ylide's, tetracoordinate; only one of fewer is a phosphaalkene's.
        const bool ylide = __builtin_popcount(atom->filled_slots(ia)) >= 4;
        // The loop depends on slot order: a phosphaalkene returns at its P=C bond, with MM3 type
        // 153 if a P=O was met in an earlier slot and 25 if not. Other phosphorus atoms run to the
        // end, where k holds the count of filled slots.
        for (const int s : SlotBits(atom->filled_slots(ia))) {
            const int j = nb(ia, s);
            ++k;
            if (z(j) == 6 && bo(ia, s) == 2 && !ylide) {
                w.tkf = 67;
                w.mmff = 75;
                w.opls = 67;
                w.mm3 = oxoBefore ? 153 : 25;
                return;
            }
            if (z(j) == 8 && bo(ia, s) == 2) {
                w.mm3 = 153;
                oxoBefore = true;
            }
        }
        if (k > 4) {
            w.tkf = 47;
            w.mm3 = 60;
            w.opls = 67;
        } else if (k == 3) {
            w.mmff = 26;
        }
        return;
    }
    case 16: {
        w.set(15, 15, 15, 69, w.oplsua);
        const int s0 = nb(ia, 0), s1 = nb(ia, 1);
        if (att(ia) == 2 && (z(s0) == 1 || z(s1) == 1))
            w.opls = 68;
        int k = 0, d = 0;
        // Lone pairs and metals are left out, so k and d describe the bonded framework, and a
        // sulfur coordinated to a metal is typed like the free one.
        for (const int s : SlotBits(atom->filled_slots(ia))) {
            const int j = nb(ia, s);
            if (is_lp(j) || is_metal(j))
                continue;
            ++k;
            if (bo(ia, s) == 2)
                ++d;
        }
        const int z0 = z(s0);
        if (k == 1 && d == 1) {
            if (z0 == 16) {
                w.mmff = 72;
                return;
            }
            if (z0 == 6) {
                w.tkf = 38;
                w.mm3 = 74;
                if (bo(ia, 0) == 2) {
                    w.mmff = 16;
                    // In a dithiocarboxylate the two sulfurs must match although one is drawn
                    // double. This one finds the other terminal sulfur on the same carbon and
                    // takes 72; the singly bonded one reaches 72 through the k == 1, d == 0
                    // branch. A plain thioketone keeps 16.
                    for (const int s : SlotBits(atom->filled_slots(s0))) {
                        const int x = nb(s0, s);
                        if (x == ia || z(x) != 16)
                            continue;
                        if (__builtin_popcount(atom->filled_slots(x)) == 1)
                            w.mmff = 72;
                    }
                } else if (bo(ia, 0) == 1) {
                    w.mmff = 72;
                }
                return;
            }
            if (z0 == 15) {
                w.tkf = 38;
                w.mm3 = 74;
                w.mmff = 72;
                return;
            }
        } else if (k == 1 && d == 0) {
            if (z0 == 6 && has_double(s0, att(s0))) {
                w.mmff = 72;
                return;
            }
            if (z0 == 15) {
                w.tkf = 38;
                w.mm3 = 74;
                w.mmff = 72;
                return;
            }
        }
        // Terminal oxygens count at any bond order, so a sulfoxide drawn S=O or S+-O- gives the
        // same OPLS-AA type. The second form has d == 0 but nO == 1, which also keeps it out of
        // the sulfonium case below.
        const int nO = sulfur_terminal_oxygens(ia);
        if (k == 3 && nO == 1)
            w.opls = OPLSAA_SULFOXIDE_S;
        else if (k == 4 && nO == 2)
            w.opls = OPLSAA_SULFONE_S;
        if (k == 2) {
            w.tkf = w.mm3 = w.mmff = 15;
            // An aromatic five-ring sulfur, as in thiophene, takes 44 and 42. The test for two
            // double bonds applies only outside such rings, as in sulfur dioxide, and gives MMFF94
            // type 74.
            if (rings->is_ring51(ia) && aromatic(ia)) {
                w.mmff = 44;
                w.mm3 = 42;
            } else if (d == 2) {
                w.mmff = 74;
            }
        } else if (k == 3) {
            w.tkf = w.mm3 = w.mmff = 17;
            // Three single bonds and no oxide oxygen: a sulfonium ion (or the
            // sulfonium end of an ylide), which TKF and MM3 type apart;
            // MMFF94 has one type for both.
            if (d == 0 && nO == 0)
                w.tkf = w.mm3 = 16;
            if (d == 2)
                w.mmff = 73;
            else if (d == 3)
                w.mmff = 18;
        } else if (k == 4) {
            w.tkf = w.mm3 = w.mmff = 18;
            // A nitrogen neighbour, as in a sulfonamide, changes the MM3 type alone.
            for (const int s : SlotBits(atom->filled_slots(ia))) {
                if (z(nb(ia, s)) == 7)
                    w.mm3 = 154;
            }
        }
        return;
    }
    case 17:
        // A stored chloride type wins over the neighbour count, so a chloride ion that has
        // neighbours is still typed as an ion. Otherwise the count decides, with a bridging
        // chlorine at 2 and perchlorate at 4.
        if (w.tkf == 82) {
            w.set(82, 12, 90, OPLSAA_CHLORIDE_ION, OPLSUA_CHLORIDE_ION);
            return;
        }
        switch (attn(ia)) {
        case 2: w.set(74, 12, 12, OPLSAA_CHLORINE, OPLSUA_CHLORINE); break;
        case 4: w.set(12, 12, 77, OPLSAA_CHLORINE, OPLSUA_CHLORINE); break;
        case 0: w.set(82, 12, 90, OPLSAA_CHLORIDE_ION, OPLSUA_CHLORIDE_ION); break;
        default: w.set(12, 12, 12, OPLSAA_CHLORINE, OPLSUA_CHLORINE); break;
        }
        return;
    case 34: {
        int d = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (bo(ia, s) == 2)
                ++d;
        if (d == 1)
            w.set(39, 34, 116, w.opls, w.oplsua);
        else if (d == 2)
            w.set(34, 34, 117, w.opls, w.oplsua);
        else
            w.set(34, 34, 114, w.opls, w.oplsua);
        return;
    }
    case 9: {
        // A stored fluoride type sets only the MMFF94 field and leaves the OPLS fields as they
        // came; a fluorine with no filled slot becomes fluoride here with both OPLS fields zero.
        if (w.tkf == 81) {
            w.mmff = 89;
            return;
        }
        if (atom->filled_slots(ia) != 0)
            w.set(11, 11, 11, OPLSAA_FLUORINE, OPLSUA_FLUORINE);
        else
            w.set(81, 11, 89, 0, 0);  // fluoride: no OPLS type
        return;
    }
    case 35:
        if (w.tkf == 83 || attn(ia) == 0)
            w.set(83, 13, 91, OPLSAA_BROMIDE_ION, OPLSUA_BROMIDE_ION);
        else
            w.set(13, 13, 13, OPLSAA_BROMINE, OPLSUA_BROMINE);
        return;
    case 53:
        if (w.tkf == 54)
            w.set(54, 0, 0, w.opls, w.oplsua);
        else if (attn(ia) == 0)
            w.set(84, 14, 103, OPLSAA_IODIDE_ION, OPLSUA_IODIDE_ION);
        else
            w.set(14, 14, 14, OPLSAA_IODINE, OPLSUA_IODINE);
        return;
    case 14: w.set(19, 19, 19, 88, w.oplsua); return;
    case 50: w.set(32, 32, 104, w.opls, w.oplsua); return;
    case 26: metal(312, 87, true); return;
    case 3: metal(301, 92, true); return;
    case 11: metal(303, 93, true); return;
    case 19: metal(305, 94, true); return;
    // Zinc, like copper below, passes false, so its OPLS-AA field keeps the incoming value instead
    // of the TKF number.
    case 30: metal(316, 95, false); return;
    case 20: metal(306, 96, true); return;
    case 29: metal(315, 98, false); return;
    case 12: metal(304, 99, true); return;
    default:
        // TKF numbers above 299 belong to the metals, whose number serves in the other fields as
        // well. An MMFF94 type that is already set is kept, and only a zero is filled in.
        if (w.tkf > 299) {
            w.mm3 = w.tkf;
            w.opls = w.tkf;
            if (oplsua_metal_ion(w.tkf))
                w.oplsua = w.tkf;
            if (w.mmff == 0)
                w.mmff = w.tkf;
        } else {
            // An element no rule above knows (tellurium, lead, germanium,
            // arsenic, the noble gases): its TKF number, which the element
            // table gives every field at first, means another element in
            // MMFF94, so MMFF94 has no type for it.
            w.mmff = 0;
        }
        return;
    }
}
