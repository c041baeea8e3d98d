// MMFF94 types that depend on connectivity and the neighbours' types only, so
// that a sulfonyl written S(=O)=O or S2+(O-)2, a nitro group written N(=O)=O
// or N+(=O)O-, an N-oxide written N=O or N+-O- and an ion whose charge the
// store does not keep all get the force field's types.

#include "perception/atomType.h"
#include "perception/typer_facts.h"

#include "model/atom.h"
#include "perception/aromatic.h"
#include "perception/rings.h"

#include <vector>

namespace {

bool fixed_type(const Atom* atom, int ia) { return (atom->get_flags(ia) & atomflag::FIXED_TYPE) != 0; }

}  // namespace

void AtomTyper::mmff_published_rules()
{
    const int n = atom->get_natom();
    // Terminal atom: one attachment.
    auto terminal = [&](int k, int element) { return k >= 0 && z(k) == element && att(k) == 1; };
    auto count_terminal = [&](int j, int element) {
        int c = 0;
        if (j < 0)
            return c;
        for (int s = 0; s < att(j); ++s)
            c += terminal(nb(j, s), element) ? 1 : 0;
        return c;
    };
    auto multiple = [&](int ia) {
        if (ia < 0)  // an empty slot
            return false;
        for (int s = 0; s < att(ia); ++s)
            if (bo(ia, s) >= 2 && bo(ia, s) != 9)
                return true;
        return false;
    };
    auto sulfonyl_like = [&](int j) {
        if (j < 0)
            return false;
        if (z(j) == 16)
            return count_terminal(j, 8) + count_terminal(j, 16) >= 2;
        return z(j) == 15 && count_terminal(j, 8) >= 2;
    };
    auto set = [&](int ia, int t) {
        if (!fixed_type(atom, ia))
            atom->set_mmff_type(ia, t);
    };

    for (int i = 0; i < n; ++i) {
        if (is_lp(i) || is_metal(i))
            continue;
        const int na = att(i);
        switch (z(i)) {
        case 6:
            // Isonitrile carbon: one neighbour, a nitrogen bound by a triple
            // bond.
            if (na == 1 && z(nb(i, 0)) == 7 && bo(i, 0) == 3)
                set(i, 60);
            break;
        case 7: {
            const int no = count_terminal(i, 8);
            if (na == 3 && no == 2) {
                set(i, 45);  // nitro and nitrate nitrogen
            } else if (na >= 3 && no == 1) {
                // N-oxides: sp3 (68), aromatic (69, kept) or with a double
                // bond to carbon or nitrogen (67).
                if (na == 4) {
                    set(i, 68);
                } else if (!aromatic(i)) {
                    for (int s = 0; s < na; ++s) {
                        const int j = nb(i, s);
                        if (!terminal(j, 8) && bo(i, s) == 2 && (z(j) == 6 || z(j) == 7))
                            set(i, 67);
                    }
                }
            }
            // The amine nitrogen of N-N=C is 10 only on a hydrazone of an
            // aldehyde or ketone; when the carbon also carries a nitrogen,
            // oxygen or sulfur (amidrazone, hydrazonic ester and the like)
            // it stays an amine nitrogen, 8.
            if (na == 3 && !aromatic(i) && !multiple(i) && atom->get_mmff_type(i) == 10) {
                int hydrazone = -1;
                bool other_conjugated = false;
                for (int s = 0; s < na; ++s) {
                    const int j = nb(i, s);
                    if (j < 0)
                        continue;
                    bool imine = false;
                    if (z(j) == 7 && !aromatic(j))
                        for (int t = 0; t < att(j); ++t)
                            if (bo(j, t) == 2 && z(nb(j, t)) == 6)
                                imine = true;
                    if (imine && hydrazone < 0)
                        hydrazone = j;
                    else if (multiple(j) || aromatic(j))
                        other_conjugated = true;
                }
                if (hydrazone >= 0 && !other_conjugated) {
                    int c = -1;
                    for (int t = 0; t < att(hydrazone); ++t)
                        if (bo(hydrazone, t) == 2 && z(nb(hydrazone, t)) == 6)
                            c = nb(hydrazone, t);
                    bool hetero = false;
                    for (int t = 0; t < att(c); ++t) {
                        const int x = nb(c, t);
                        if (x != hydrazone && bo(c, t) == 1 && (z(x) == 7 || z(x) == 8 || z(x) == 16))
                            hetero = true;
                    }
                    if (hetero)
                        set(i, 8);
                }
            }
            // Sulfilimine nitrogen (on a three-connected sulfur without
            // terminal oxygens, written S=N or S+ N-): 62, or 43 when it also
            // carries a sulfonyl group.
            if (na == 2 && !aromatic(i)) {
                bool sulfilimine = false, sulfonyl = false;
                for (int s = 0; s < na; ++s) {
                    const int j = nb(i, s);
                    if (j < 0 || z(j) != 16)
                        continue;
                    if (att(j) == 3 && count_terminal(j, 8) == 0 && count_terminal(j, 16) == 0)
                        sulfilimine = true;
                    else if (sulfonyl_like(j))
                        sulfonyl = true;
                }
                if (sulfilimine)
                    set(i, sulfonyl ? 43 : 62);
                // Sulfoximine nitrogen written S2+ N- (a single bond to a
                // four-connected sulfur with one terminal oxygen): 48, as
                // written S=N.
                for (int s = 0; s < na; ++s) {
                    const int j = nb(i, s);
                    if (j >= 0 && z(j) == 16 && bo(i, s) == 1 && att(j) == 4 &&
                        count_terminal(j, 8) == 1 && !multiple(i))
                        set(i, 48);
                }
            }
            const int m = atom->get_mmff_type(i);
            if (na == 3 && !aromatic(i) && !multiple(i) && (m == 8 || m == 10 || m == 40)) {
                for (int s = 0; s < na; ++s) {
                    const int j = nb(i, s);
                    // Sulfonamide and phosphonamide nitrogen: the S carries
                    // two or more terminal oxygens or sulfurs, the P two or
                    // more terminal oxygens (a thiophosphoramide with one
                    // oxygen keeps its amine nitrogen).
                    if (sulfonyl_like(j))
                        set(i, 43);
                    // Nitrogen on a cyano carbon (43) or on an alkyne
                    // carbon (an ynamine, 40).
                    if (z(j) == 6)
                        for (int t = 0; t < att(j); ++t) {
                            if (bo(j, t) == 3 && z(nb(j, t)) == 7)
                                set(i, 43);
                            else if (bo(j, t) == 3 && z(nb(j, t)) == 6 && m == 8)
                                set(i, 40);
                        }
                }
            }
            break;
        }
        case 8:
            if (na == 1) {
                const int j = nb(i, 0);
                // The oxygen of a sulfoxide (one terminal oxygen on a
                // three-connected sulfur) written S=O is O=S, 7; written
                // S+ O- it is a single-bonded terminal oxygen on sulfur and
                // keeps 32, with the charges of that type. An oxygen on an
                // N-oxide or nitro nitrogen is 32.
                // The oxygen of a sulfine C=S=O, written S=O or S+ O-, is 7.
                bool sulfine = false;
                if (z(j) == 16 && att(j) == 2 && count_terminal(j, 8) == 1)
                    for (int s = 0; s < att(j); ++s)
                        if (z(nb(j, s)) == 6 && bo(j, s) == 2)
                            sulfine = true;
                const bool sulfoxide = z(j) == 16 && att(j) == 3 &&
                                       count_terminal(j, 8) == 1 && count_terminal(j, 16) == 0;
                if ((sulfoxide && bo(i, 0) == 2) || sulfine)
                    set(i, 7);
                else if (sulfoxide)
                    set(i, 32);
                // The oxygen of a thiosulfinate anion RS(O)S-, written S=O
                // or S+ O-, shares the charge: 32.
                else if (z(j) == 16 && att(j) == 3 && count_terminal(j, 8) == 1 &&
                         count_terminal(j, 16) == 1)
                    set(i, 32);
                else if (z(j) == 7 && att(j) == 3 && !aromatic(j) && !multiple(j) &&
                         count_terminal(j, 8) == 1 && bo(i, 0) == 1)
                    set(i, 35);  // an oxide on a neutral nitrogen (hydroxamate anion)
                else if (z(j) == 7 && att(j) >= 3)
                    set(i, 32);
            }
            break;
        case 16: {
            // A terminal sulfur by a single bond is a thiolate sulfur.
            if (na == 1 && bo(i, 0) == 1 && z(nb(i, 0)) != 1)
                set(i, 72);
            // A double bond to a carbon besides its terminal oxygens: a
            // sulfine C=S=O (74) or a sulfene C=SO2 (18, thiourea
            // S,S-dioxide); without it, two terminal oxygens on three
            // neighbours are a sulfinate sulfur (73), however the S-O bonds
            // are written; so is a thiosulfinate's, with one terminal
            // oxygen and one terminal sulfur.
            const int oxygens = count_terminal(i, 8);
            const int no = oxygens + (oxygens >= 1 ? count_terminal(i, 16) : 0);
            bool to_carbon = false;
            for (int s = 0; s < na; ++s)
                if (nb(i, s) >= 0 && z(nb(i, s)) == 6 && bo(i, s) == 2)
                    to_carbon = true;
            if (na == 2 && no == 1 && to_carbon)
                set(i, 74);
            else if (na == 3 && no == 2)
                set(i, to_carbon ? 18 : 73);
            break;
        }
        default:
            break;
        }
    }
    // A cationic aromatic five-ring: its two charged nitrogens (81) share
    // the positive charge, so the other ring atoms are alpha or beta to each
    // of them. Alpha to both: 65 for nitrogen (a carbon there is 80); beta to
    // both: 64 and 66; alpha to one and beta to the other: 78 and 79.
    std::vector<int> five(5);
    for (int i = 0; i < n; ++i) {
        if (atom->get_mmff_type(i) != 81)
            continue;
        const int nr = atom->rings->get_num_ring_size(i, 5);
        for (int r = 0; r < nr; ++r) {
            atom->rings->get_rsize(i, 5, r, five.data());
            if (!atom->aromatic->aromatic_5(five.data()))
                continue;
            std::vector<int> charged;
            for (int x : five)
                if (atom->get_mmff_type(x) == 81)
                    charged.push_back(x);
            if (charged.size() != 2)
                continue;
            for (int x : five) {
                const int m = atom->get_mmff_type(x);
                const bool carbon = m == 63 || m == 64 || m == 78;
                const bool nitrogen = m == 65 || m == 66 || m == 79;
                if (!carbon && !nitrogen)
                    continue;
                int alpha = 0;
                for (int c : charged)
                    alpha += atom->is_bond(x, c) ? 1 : 0;
                if (alpha == 2)
                    set(x, carbon ? m : 65);
                else if (alpha == 0)
                    set(x, carbon ? 64 : 66);
                else
                    set(x, carbon ? 78 : 79);
            }
        }
    }
    // Hydrogens on nitrogen follow the nitrogen's type: on an amine
    // nitrogen (8) or a sulfilimine nitrogen (62) 23, on a sulfonamide or cyanamide nitrogen (43), an
    // enamine-like nitrogen (40) or a sulfoximine nitrogen (48) 28.
    for (int i = 0; i < n; ++i) {
        if (z(i) != 1 || att(i) != 1 || z(nb(i, 0)) != 7)
            continue;
        const int m = atom->get_mmff_type(nb(i, 0));
        if (m == 8 || m == 62)
            set(i, 23);
        else if (m == 43 || m == 40 || m == 48)
            set(i, 28);
    }
}
