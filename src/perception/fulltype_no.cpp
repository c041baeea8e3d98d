// Full typing: nitrogen and oxygen.
#include "perception/atomType.h"
#include "perception/typer_facts.h"
#include "perception/opls_types.h"

#include <array>

#include "model/atom.h"
#include "perception/rings.h"

// ---------------------------------------------------------------- nitrogen

void AtomTyper::full_nitrogen(int ia, Types& w)
{
    // The types w arrives with are inputs as well as outputs. They are saved before any branch
    // overwrites them, because N1 tests them and nitrogen_positive needs both to decide whether
    // the atom is treated as a cation.
    const int T = w.tkf;
    const int M0 = w.mmff;
    const int wn = attn(ia);
    const int b = bos(ia);
    int nd = 0, nt = 0;
    bool cc = false;
    for (int s = 0; s < wn; ++s) {
        const int j = nb(ia, s);
        if (j < 0)
            continue;
        if (bo(ia, s) == 2) {
            ++nd;
            // cc records that a double bond goes to carbon. Only rule 5 of nitrogen_imine uses it,
            // to keep a C=N nitrogen out of the sulfonamide-like type.
            if (z(j) == 6)
                cc = true;
        } else if (bo(ia, s) == 3) {
            ++nt;
        }
    }
    const bool arom = aromatic(ia);

    if (T == 77 && M0 == 47) {                                         // N1
        w.tkf = 77;
        w.mm3 = 37;
        w.mmff = 47;
        return;
    }
    if (wn == 4) {                                                     // N2
        w.tkf = 41;
        w.mm3 = 39;
        w.mmff = 34;
        w.opls = 56;
        // Both tests break, so the first deciding slot wins: a terminal oxygen turns 34 into the
        // N-oxide type 68, while a metal changes tkf and mm3 to 8 and leaves mmff at 34.
        for (int s = 0; s < wn; ++s) {
            const int j = nb(ia, s);
            if (z(j) == 8 && attn(j) == 1) {
                w.mmff = 68;
                break;
            }
            if (z(j) != 8 && is_metal(j)) {
                w.tkf = w.mm3 = 8;
                break;
            }
        }
        return;
    }
    if (wn == 1) {
        if (nt == 1) {                                                 // N3
            w.tkf = is_metal(nb(ia, 0)) ? 65 : 10;
            w.mm3 = 10;
            w.mmff = 42;
            w.opls = OPLSAA_NITRILE_N;
            w.oplsua = OPLSUA_NITRILE_N;
        } else if (nd == 1) {                                          // N4
            w.tkf = 37;
            w.mm3 = 37;
            w.mmff = 47;
        } else {                                                       // N5
            // With neither a double nor a triple bond, w changes only when T is 41; any other atom
            // leaves with the types it came with.
            nitrogen_positive(ia, w, T, M0);
        }
        return;
    }
    if (wn == 2) {
        // No OPLS-AA type for the isonitrile or the central azide nitrogen.
        if (nt == 1) {                                                 // N6
            w.tkf = (z(nb(ia, 0)) == 8 || z(nb(ia, 1)) == 8) ? 41 : 68;
            w.mm3 = 10;
            w.mmff = 61;
            w.opls = 0;
        } else if (nd == 2) {                                          // N7
            w.tkf = 37;
            w.mm3 = 46;
            w.mmff = 53;
            w.opls = 0;
        } else if (nd == 0 && b == 2) {                                // N8
            // Two single bonds and no more, 1 + 1 = 2, mean a formally anionic nitrogen. In an
            // aromatic five-ring it becomes 76, the type rule 3 of nitrogen_imine also gives to
            // the double-bonded nitrogens of such a ring, so that all of them match.
            w.tkf = 8;
            w.mm3 = 8;
            w.mmff = (rings->is_ring51(ia) && arom) ? 76 : 62;
        } else if (nd == 1) {                                          // N9
            nitrogen_imine(ia, w, cc);
        } else {                                                       // N10
            nitrogen_positive(ia, w, T, M0);
        }
        return;
    }
    // One, two and four neighbours have returned by now. The test uses att because nitrogen_three
    // walks the slots 0 to att - 1.
    if (att(ia) == 3) {                                                // N11
        nitrogen_three(ia, w);
        return;
    }
    nitrogen_positive(ia, w, T, M0);                                   // N12
}

// Types a two-connected nitrogen with one double bond. The numbered rules run from specific to
// general and the first match returns, so their order is part of the result: an oxime nitrogen,
// for instance, would also satisfy rule 8 and must meet rule 7 first.
void AtomTyper::nitrogen_imine(int ia, Types& w, bool cc)
{
    const int na = att(ia);
    const bool r5arom = rings->is_ring51(ia) && aromatic(ia);
    // 1
    for (int s = 0; s < na; ++s)
        if (bo(ia, s) == 2 && z(nb(ia, s)) == 8) {
            w.tkf = 37;
            w.mm3 = 37;
            w.mmff = 46;
            return;
        }
    // 2
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (bo(ia, s) != 2 || z(j) != 16)
            continue;
        if (count_neighbours(j, 8, att(j)) == 1) {
            w.tkf = 37;
            w.mm3 = 37;
            w.mmff = 48;
            return;
        }
    }
    const int nrings = rings->get_num_ring_size(ia, 5);
    // 3
    if (r5arom) {
        for (int r = 0; r < nrings; ++r) {
            rings->get_rsize(ia, 5, r, ringbuf.data());
            for (int k = 0; k < 5; ++k) {
                const int x = ringbuf[k];
                // A ring nitrogen with two attachments and a bond sum of 2 carries the negative
                // charge, as in an imidazolate or tetrazolate. The atom ia cannot match itself,
                // since its double bond lifts its own sum above 2. Only mmff is written; the other
                // types stay as they were.
                if (z(x) == 7 && att(x) == 2 && bos(x) == 2) {
                    w.mmff = 76;
                    return;
                }
            }
        }
    }
    // 4: the aromatic five-ring nitrogen rule
    if (r5arom) {
        // These values are set before the donor search, so they remain in w if no ring yields a
        // donor and the later rules then start from them.
        w.tkf = 37;
        w.mm3 = 37;
        w.opls = 59;
        bool isalpha = false, isbeta = false;
        for (int r = 0; r < nrings; ++r) {
            rings->get_rsize(ia, 5, r, ringbuf.data());
            const int* ring = ringbuf.data();
            // The donor is the first ring member that gives two electrons to the ring: a
            // three-connected nitrogen with bond sum 3, or a two-connected oxygen or sulfur. Its
            // position p, not its atom index, is kept because the alpha and beta tests count steps
            // around the ring.
            int donor = -1;
            for (int p = 0; p < 5 && donor < 0; ++p) {
                const int x = ring[p];
                const int zx = z(x);
                if ((zx == 7 && att(x) == 3 && bos(x) == 3) || (zx == 8 && att(x) == 2) ||
                    (zx == 16 && att(x) == 2))
                    donor = p;
            }
            if (donor >= 0) {
                // The ring is cyclic, so adding 4 or 3 modulo 5 steps back by one or two. With the
                // donor at position 0, positions 4 and 1 are alpha (65) and positions 3 and 2 are
                // beta (66). This depends on ringbuf listing the atoms in order around the ring.
                if (ring[(donor + 4) % 5] == ia || ring[(donor + 1) % 5] == ia)
                    isalpha = true;
                if (ring[(donor + 3) % 5] == ia || ring[(donor + 2) % 5] == ia)
                    isbeta = true;
            }
            if (isalpha || isbeta) {
                w.mmff = (isalpha && isbeta) ? 79 : isalpha ? 65 : 66;
                return;
            }
        }
    }
    // 5
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (j < 0 || bo(ia, s) != 1 || (z(j) != 16 && z(j) != 15))
            continue;
        int oxo = 0;
        const int nj = att(j);
        for (int t = 0; t < nj; ++t)
            if (z(nb(j, t)) == 8 && bo(j, t) == 2)
                ++oxo;
        // Two or more S=O or P=O bonds make this a sulfonamide-like nitrogen, unless its own
        // double bond goes to carbon. In CH3SO2-N=CH2 cc is true, so the rule is passed over and
        // rule 8 gives the imine type 9.
        if (oxo > 1 && !cc) {
            w.tkf = 9;
            w.mm3 = 155;
            w.mmff = 43;
            return;
        }
    }
    // 6
    if (rings->is_ring61(ia) && aromatic(ia)) {
        w.set(37, 37, 38, 60, w.oplsua);
        return;
    }
    // 7
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) != 8 || bo(ia, s) != 1)
            continue;
        // Lone pairs can occupy neighbour slots, so they are left out of the count. An oxime
        // oxygen, bound to N and H or N and C, gives 2 and mm3 108; another count gives the plain
        // 37.
        int real = 0;
        const int nj = att(j);
        for (int t = 0; t < nj; ++t) {
            const int x = nb(j, t);
            if (x >= 0 && !is_lp(x))
                ++real;
        }
        w.set(37, real == 2 ? 108 : 37, 9, 57, w.oplsua);
        return;
    }
    // 8
    for (int s = 0; s < na; ++s) {
        const int e = z(nb(ia, s));
        if (bo(ia, s) == 2 && (e == 7 || e == 6)) {
            w.set(37, 37, 9, 57, w.oplsua);
            return;
        }
    }
    // 9
    nitrogen_positive(ia, w, atom->get_tkf_type(ia), atom->get_mmff_type(ia));
}

// Types a three-connected nitrogen by elimination, T1 to T8. The oxygen-rich groups come first,
// then the helpers for one double bond (T4) and for none (T5). A helper that returns false has
// found no rule, and control goes on to the ring cases and finally to the amine default.
void AtomTyper::nitrogen_three(int ia, Types& w)
{
    const int na = att(ia);
    const int b = bos(ia);
    const bool r5 = rings->is_ring51(ia);
    const bool r6 = rings->is_ring61(ia);
    const bool arom = aromatic(ia);
    int d = 0, o = 0;
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (j < 0)
            continue;
        if (bo(ia, s) == 2)
            ++d;
        if (z(j) == 8)
            ++o;
    }
    bool terminalO = false;
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 8 && att(j) == 1)
            terminalO = true;
    }

    // A nitro group written N+(=O)O- has the bond sum 1 + 2 + 1 = 4. The sum, together with the
    // two oxygens, separates it from a neutral nitrogen with two single-bonded oxygens, whose sum
    // is 3.
    if (o == 2 && b == 4 && !r5) {                                     // T1
        w.tkf = 41;
        w.mm3 = 46;
        w.mmff = 45;
        return;
    }
    if (d >= 1 && o == 3 && !r5) {                                     // T2
        w.tkf = 41;
        w.mm3 = 45;
        w.mmff = 45;
        return;
    }
    // This has to precede T4, which would otherwise type a non-aromatic C=N+-O- from its carbon
    // partner alone. The six-ring values are written last and so replace the five-ring or
    // open-chain choice.
    if (o == 1 && d == 1 && terminalO) {                               // T3
        w.tkf = 41;
        w.mm3 = 37;
        w.mmff = (r5 && arom) ? 82 : 67;
        if (r6) {
            w.mm3 = 143;
            w.mmff = 69;
        }
        return;
    }
    if (d == 1 && nitrogen_double_partner(ia, w))                      // T4
        return;
    if (d == 0 && nitrogen_single(ia, w))                              // T5
        return;
    // Rule S1 of nitrogen_single has already taken every aromatic five-ring nitrogen without a
    // double bond, so what arrives here has at least one, as the charged nitrogen of an
    // imidazolium does.
    if (r5 && arom) {                                                  // T6
        bool o1 = false;
        for (int s = 0; s < na; ++s) {
            const int j = nb(ia, s);
            if (z(j) == 8 && att(j) == 1)
                o1 = true;
        }
        w.tkf = 41;
        w.mm3 = 39;
        w.mmff = o1 ? 82 : 81;
        w.opls = 56;
        return;
    }
    if (r6 && arom && b == 4) {                                        // T7
        w.tkf = 41;
        w.mm3 = 111;
        w.opls = 61;
        for (int s = 0; s < na; ++s) {
            const int j = nb(ia, s);
            if (z(j) != 8)
                continue;
            // Metals are not counted, so a pyridine N-oxide whose oxygen also binds a metal still
            // gives 1 and gets 69, although T3 missed it because that oxygen has two attachments.
            // An N-alkoxy oxygen, bound to N and C, gives more than 1 and leaves the pyridinium
            // type 58.
            int count = 0;
            for (const int t : SlotBits(atom->filled_slots(j))) {
                const int x = nb(j, t);
                if (atom->is_bond(j, x) && !is_metal(x))
                    ++count;
            }
            if (count == 1) {
                w.mm3 = 143;
                w.mmff = 69;
                return;
            }
        }
        w.mmff = 58;
        return;
    }
    w.tkf = 8;                                                         // T8
    w.mm3 = 8;
    w.mmff = 8;
    w.opls = 53;
    // The amine types above are the default. The first oxygen with one or two attachments then
    // adjusts a single field: mmff for a terminal oxygen, mm3 for a hydroxylamine or alkoxyamine
    // oxygen.
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) != 8)
            continue;
        if (att(j) == 1) {
            w.mmff = 69;
            return;
        }
        if (att(j) == 2) {
            w.mm3 = 146;
            return;
        }
    }
}

// Types a three-connected nitrogen from the atom at the other end of its double bond. The caller
// must have found such a bond, since J is used without a test. False means that the ring is
// aromatic or the partner fits no rule, and nitrogen_three goes on to T6.
bool AtomTyper::nitrogen_double_partner(int ia, Types& w)
{
    const int na = att(ia);
    int J = -1;
    for (int s = 0; s < na; ++s)
        if (nb(ia, s) >= 0 && bo(ia, s) == 2) {
            J = nb(ia, s);
            break;
        }
    const bool arom = aromatic(ia);
    if (z(J) == 6 && !arom) {
        // The count t includes ia, which is itself a three-connected nitrogen on J. So 3 is a
        // guanidinium (56), 2 an amidinium (55) and 1 a simple iminium (54).
        int t = 0;
        const int nj = att(J);
        for (int s = 0; s < nj; ++s) {
            const int x = nb(J, s);
            if (z(x) == 7 && att(x) == 3)
                ++t;
        }
        if (t == 3) {
            w.tkf = 41;
            w.mm3 = 110;
            w.mmff = 56;
            w.opls = 57;
            return true;
        }
        if (t == 2) {
            for (int s = 0; s < nj; ++s) {
                const int x = nb(J, s);
                if (x != ia && z(x) == 7 && att(x) == 3) {
                    w.tkf = 37;
                    w.mm3 = 37;
                    w.mmff = 55;
                    w.opls = 57;
                    return true;
                }
            }
            return false;
        }
        if (t == 1) {
            w.tkf = 41;
            w.mm3 = 37;
            w.mmff = 54;
            w.opls = 57;
            return true;
        }
        return false;
    }
    if (z(J) == 7 && !arom) {
        w.tkf = 37;
        w.mm3 = 37;
        w.mmff = 54;
        w.opls = 57;
        const bool r6 = rings->is_ring61(ia);
        for (int s = 0; s < na; ++s) {
            const int x = nb(ia, s);
            if (z(x) == 8 && att(x) == 1) {
                w.mmff = 67;
                if (r6) {
                    w.mm3 = 143;
                    w.mmff = 69;
                }
            }
        }
        return true;
    }
    return false;
}

// Types a three-connected nitrogen without double bonds from what its neighbours carry. Rules run
// in order of priority, and each match writes tkf, mm3, mmff and opls together through done. False
// leaves the atom to the later cases of nitrogen_three.
bool AtomTyper::nitrogen_single(int ia, Types& w)
{
    const int na = att(ia);
    auto done = [&](int t, int m3, int mf, int op) {
        w.tkf = t;
        w.mm3 = m3;
        w.mmff = mf;
        w.opls = op;
        return true;
    };
    // Some neighbour of j (its att slots) of element e bound to j by order o.
    auto carries = [&](int j, int e, int o) {
        const int nj = att(j);
        for (int t = 0; t < nj; ++t)
            if (z(nb(j, t)) == e && bo(j, t) == o)
                return true;
        return false;
    };

    // S1
    if (rings->is_ring51(ia) && aromatic(ia)) {
        int mf = 39;
        rings->get_rsize(ia, 5, 0, ringbuf.data());
        for (int k = 0; k < 5; ++k) {
            const int x = ringbuf[k];
            // A second ring nitrogen with bond sum 4 and no terminal oxygen makes the ring a
            // cation whose charge both nitrogens share. In N-methylimidazolium the other nitrogen
            // has 1 + 2 + 1 = 4, so this one becomes 81 instead of the pyrrole type 39.
            if (x != ia && z(x) == 7 && bos(x) == 4 && !has_terminal_oxygen(x, false))
                mf = 81;
        }
        return done(9, 40, mf, 58);
    }
    // S2, the cation test
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) != 6)
            continue;
        // For each carbon neighbour, t counts its three-connected nitrogens, ia included, and X is
        // the atom double-bonded to it. The bond sum of 4 on X is what proves the charge: in a
        // neutral amidine X has 3, both tests fail and S7 later gives 40.
        int t = 0, u = 0, X = -1;
        const int nj = att(j);
        for (int k = 0; k < nj; ++k) {
            const int x = nb(j, k);
            if (z(x) == 7) {
                ++u;
                if (att(x) == 3)
                    ++t;
            }
            if (x >= 0 && bo(j, k) == 2)
                X = x;
        }
        if (u > 1)
            w.opls = 57;
        if (t == 3 && X >= 0 && bos(X) == 4)
            return done(9, 37, 56, 57);
        if (t == 2 && z(X) == 7 && bos(X) == 4) {
            int m;
            // A charge that belongs to a pyridinium ring or to an N-oxide is not that of an
            // amidinium, so the amino nitrogen of a 2-aminopyridinium, say, keeps the enamine-like
            // type 40 instead of 55.
            if (aromatic(X) && rings->is_ring61(X))
                m = 40;
            else
                m = has_terminal_oxygen(X, false) ? 40 : 55;
            return done(9, 37, m, 57);
        }
    }
    // S3
    if (!aromatic(ia)) {
        // Standing before the amide rule, this gives an N-acyl sulfonamide 43 and not 10.
        for (int s = 0; s < na; ++s) {
            const int j = nb(ia, s);
            if (z(j) != 16 && z(j) != 15)
                continue;
            int oxo = 0;
            const int nj = att(j);
            for (int k = 0; k < nj; ++k)
                if (z(nb(j, k)) == 8 && bo(j, k) == 2)
                    ++oxo;
            if (oxo == 2 || oxo == 3)
                return done(9, 155, 43, OPLSAA_SULFONAMIDE_N);
        }
    }
    // S4 to S10, each a walk over the neighbours of ia from the first slot
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 6 && carries(j, 8, 2))
            return done(9, 9, 10, 55);
    }
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 6 && carries(j, 16, 2))
            return done(9, 155, 10, 55);
    }
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) != 6)
            continue;
        const int nj = att(j);
        for (int k = 0; k < nj; ++k) {
            const int x = nb(j, k);
            if (x >= 0 && atom->bond_order(j, x) == 2 && (z(x) == 6 || z(x) == 15))
                return done(9, 8, 40, 54);
        }
    }
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 6 && carries(j, 7, 2))
            return done(9, 8, 40, 57);
    }
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        // The limit on the bond sum keeps out a charged N+=C, whose nitrogen has 1 + 1 + 2 = 4.
        if (z(j) == 7 && carries(j, 6, 2) && bos(j) <= 3)
            return done(9, 9, 10, 55);
    }
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 7 && carries(j, 7, 2))
            return done(9, 9, 10, 55);
    }
    for (int s = 0; s < na; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 6 && carries(j, 7, 3))
            return done(9, 8, 43, 55);
    }
    return false;
}

// Fallback for a nitrogen no other rule has typed. It acts only when the incoming tkf type is the
// cationic 41 and otherwise leaves w untouched. An mmff type from the list is already a specific
// cation and is kept; the rest become 34.
void AtomTyper::nitrogen_positive(int ia, Types& w, int T, int M0)
{
    if (T != 41)
        return;
    w.tkf = 41;
    w.mm3 = 39;
    switch (M0) {
    case 34: case 54: case 55: case 56: case 58: case 69: case 80: case 81:
        w.mmff = M0;
        break;
    default:
        w.mmff = 34;
        break;
    }
}

// ---------------------------------------------------------------- oxygen


void AtomTyper::full_oxygen(int ia, Types& w)
{
    const int T = w.tkf;
    if (T == 53) {                                                     // O1
        w.mm3 = 0;
        w.mmff = 0;
        return;
    }
    if (bos(ia) == 3) {                                                // O2
        w.tkf = 79;
        w.mm3 = 163;
        w.mmff = has_double(ia, MAXNEIGHBOURS) ? 51 : 49;
        w.opls = 89;
        return;
    }
    // There is no return here: these are starting values for an oxygen that arrives as 66. O4
    // accepts 66 too and refines them, and rule 5 of oxygen_single leaves them standing.
    if (T == 66) {                                                     // O3
        w.mm3 = 47;
        w.mmff = 32;
        w.opls = 50;
    }
    // The oxygen of a sulfoxide or sulfone, double-bonded or written as
    // S+-O- (OPLSAA).
    auto sulfur_oxide = [&] {
        if (attn(ia) != 1)
            return;
        int j = -1;
        for (int s = 0; s < MAXNEIGHBOURS && j < 0; ++s)
            if (nb(ia, s) >= 0 && !is_lp(nb(ia, s)))
                j = nb(ia, s);
        if (z(j) != 16)
            return;
        // Only opls is changed, so this must run after the oxygen rules, which write their own
        // opls value. Three neighbours with one terminal oxygen are a sulfoxide, four with two a
        // sulfone; a sulfonate, four with three, keeps what the rules gave.
        const int k = attn(j), nO = sulfur_terminal_oxygens(j);
        if (k == 3 && nO == 1)
            w.opls = OPLSAA_SULFOXIDE_O;
        else if (k == 4 && nO == 2)
            w.opls = OPLSAA_SULFONE_O;
    };
    if (T == 6 || T == 7 || T == 66) {                                 // O4
        // The first double or triple bond decides the route. oxygen_single is reached only when
        // the walk over all filled slots has found neither.
        for (const int s : SlotBits(atom->filled_slots(ia))) {
            const int j = nb(ia, s);
            if (bo(ia, s) == 2) {
                oxygen_multiple(ia, j, w);
                sulfur_oxide();
                return;
            }
            if (bo(ia, s) == 3) {
                w.tkf = 46;
                w.mmff = 53;
                return;
            }
        }
        oxygen_single(ia, w);
        sulfur_oxide();
        return;
    }
    if (T == 42) {                                                     // O5
        oxygen_oxide(ia, w);
        sulfur_oxide();
    }
}


// Types an oxygen ia double-bonded to j from the other neighbours of j. The stored tkf type 42 on
// a sibling oxygen marks the charged partner for phosphorus and sulfur, so those types must be in
// the atom store before this runs.
void AtomTyper::oxygen_multiple(int ia, int j, Types& w)
{
    // Occupied slots of x whose atom is not a lone pair.
    auto real_count = [&](int x) {
        int n = 0;
        for (const int s : SlotBits(atom->filled_slots(x))) {
            const int y = nb(x, s);
            if (!is_lp(y))
                ++n;
        }
        return n;
    };
    auto result = [&](int t, int m3, int mf, int op) {
        w.tkf = t;
        w.mm3 = m3;
        w.mmff = mf;
        w.opls = op;
    };
    result(7, 7, 7, 49);
    const int zj = z(j);
    if (zj == 15) {
        int t = 7;
        for (const int s : SlotBits(atom->filled_slots(j))) {
            const int k = nb(j, s);
            if (k != ia && z(k) == 8 && real_count(k) == 1 &&
                atom->get_tkf_type(k) == 42)
                t = 66;
        }
        result(t, 7, 32, 50);
        return;
    }
    if (zj == 16) {
        // A singly bonded oxide on the same sulfur shares its charge with ia, so both ends get 32.
        // If there is none, control passes to the partner walk, where a sulfone's second S=O gives
        // 32 and a sulfoxide reaches the final default 7.
        for (const int s : SlotBits(atom->filled_slots(j))) {
            const int k = nb(j, s);
            if (k == ia || z(k) != 8 || real_count(k) != 1 ||
                atom->get_tkf_type(k) != 42)
                continue;
            int sum = 0;
            for (const int t : SlotBits(atom->filled_slots(k))) {
                const int y = nb(k, t);
                if (!is_lp(y))
                    sum += bo(k, t);
            }
            if (sum == 1) {
                result(66, 47, 32, 50);
                return;
            }
        }
    } else if (zj == 6) {
        w.mmff = 7;
        for (const int s : SlotBits(atom->filled_slots(j))) {
            const int k = nb(j, s);
            if (k == ia || z(k) != 8)
                continue;
            // The other oxygen on the carbon tells the group: one real neighbour is read as a
            // carboxylate (66, 32), two as an acid when one of them is hydrogen (mm3 77) or else
            // an ester (78). Oxygen is tried before nitrogen, so a carbamate C=O is typed as an
            // ester.
            const int c = real_count(k);
            if (c == 1) {
                result(66, 47, 32, 50);
                return;
            }
            if (c == 2) {
                const bool h = z(nb(k, 0)) == 1 || z(nb(k, 1)) == 1;
                result(7, h ? 77 : 78, 7, 49);
                return;
            }
        }
        for (const int s : SlotBits(atom->filled_slots(j))) {
            const int k = nb(j, s);
            if (k != ia && z(k) == 7) {
                result(7, 7, 7, 49);
                return;
            }
        }
        for (const int s : SlotBits(atom->filled_slots(j))) {
            const int k = nb(j, s);
            // Conjugation with a C=C or C=O carbon changes only mm3, to 81. It comes last, so an
            // oxygen or nitrogen on the carbonyl carbon outranks it.
            if (k != ia && z(k) == 6 && has_double(k, MAXNEIGHBOURS)) {
                result(7, 81, 7, 49);
                return;
            }
        }
    }
    // Partner walk.
    for (const int s : SlotBits(atom->filled_slots(j))) {
        const int k = nb(j, s);
        if (k == ia)
            continue;
        const int zk = z(k);
        const int order = bo(j, s);
        // A single-bonded terminal oxygen shares the charge, as in N+(=O)O-, where ia gets 66 and
        // 32. One with more neighbours, such as an ester oxygen, decides nothing and the walk goes
        // on.
        if (zk == 8 && order == 1) {
            if (real_count(k) == 1) {
                result(66, zj == 7 ? 7 : 47, 32, 50);
                return;
            }
            continue;
        }
        if (zk == 8 && order == 2) {
            result(7, 7, 32, 50);
            return;
        }
        if (zk == 16 && order == 2) {
            if (real_count(k) == 1)
                result(66, 47, 32, 50);
            else
                result(7, 7, 32, 49);
            return;
        }
        if (zk == 7 && order == 2) {
            result(7, 7, 32, 49);
            return;
        }
    }
    result(7, 7, 7, 49);
}

// Types an oxygen without multiple bonds by its number of real neighbours, a. Metals are not
// counted, so an oxygen bound to one carbon and a metal is handled as terminal.
void AtomTyper::oxygen_single(int ia, Types& w)
{
    const int T = w.tkf;
    int a = 0, h = 0;
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        const int j = nb(ia, s);
        if (!is_lp(j) && !is_metal(j))
            ++a;
        if (z(j) == 1)
            ++h;
    }
    // The rules below read the real neighbours from slots 0 and 1, so they depend on those slots
    // holding them and not a lone pair.
    const int s0 = nb(ia, 0), s1 = nb(ia, 1);

    // 1
    if (a == 1) {
        w.opls = 52;
        if (z(s0) == 6) {
            for (const int s : SlotBits(atom->filled_slots(s0))) {
                const int k = nb(s0, s);
                if (bo(s0, s) == 2 && z(k) == 8) {
                    w.opls = 50;
                    return;
                }
            }
        } else if (z(s0) == 7) {
            w.tkf = 66;
            w.mm3 = 69;
            w.mmff = 32;
            w.opls = 50;
            return;
        } else if (z(s0) == 15 || z(s0) == 16) {
            w.tkf = 66;
            w.mm3 = 7;
            w.mmff = 32;
            w.opls = 50;
            return;
        }
    }
    // 2
    if (rings->is_ring31(ia)) {
        // The ring tests stand before the general two-neighbour case, which would give an epoxide
        // or furan oxygen plain ether types.
        w.mm3 = 49;
        w.mmff = 6;
        return;
    }
    // 3
    if (rings->is_ring51(ia) && aromatic(ia)) {
        w.mm3 = 41;
        w.mmff = 59;
        w.opls = 47;
        return;
    }
    // 4
    if (a == 2) {
        if (h == 2) {
            w.mmff = 70;
            w.opls = 51;
            w.oplsua = OPLSUA_WATER_O;
            return;
        }
        if (h == 1) {
            // Later tests overwrite earlier ones. For acetic acid mm3 starts at 6, becomes 41
            // because the carbon has a double bond, then 75 with opls 46 once that bond proves to
            // be C=O. A nitrogen neighbour is checked last and gives 145.
            w.mm3 = 6;
            w.mmff = 6;
            w.opls = 44;
            if (aromatic(s0) || aromatic(s1) ||
                (z(s0) == 6 && att(s0) <= 3 && has_double(s0, att(s0))))
                w.mm3 = 41;
            if (s0 >= 0)
                for (const int s : SlotBits(atom->filled_slots(s0))) {
                    const int k = nb(s0, s);
                    if (bo(s0, s) == 2 && z(k) == 8) {
                        w.mm3 = 75;
                        w.opls = 46;
                        break;
                    }
                }
            for (int s = 0; s < MAXNEIGHBOURS; ++s)
                if (z(nb(ia, s)) == 7) {
                    w.mm3 = 145;
                    break;
                }
            return;
        }
        if (z(s0) == 15 || z(s1) == 15) {
            w.tkf = 6;
            w.mm3 = 159;
            w.mmff = 6;
            w.opls = 47;
            return;
        }
        // Ether and ester oxygen.
        auto single_oxygens = [&](int x) {
            if (x < 0)
                return 0;
            // The count includes the ether oxygen itself, so 2 means an acetal-like carbon: the
            // central carbon of dimethoxymethane gives 2 and opls 48, while both carbons of
            // dimethyl ether give 1 and opls 47.
            int n = 0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s)
                if (z(nb(x, s)) == 8 && bo(x, s) != 2)
                    ++n;
            return n;
        };
        auto kind = [&](int x) {
            if (x < 0)
                return 0;
            for (const int s : SlotBits(atom->filled_slots(x))) {
                const int k = nb(x, s);
                if (bo(x, s) != 2)
                    continue;
                if (z(k) == 8)
                    return 3;
                if (z(k) == 6)
                    return 2;
                if (z(k) == 15)
                    return 4;
            }
            return 0;
        };
        // A carbonyl on both sides is an anhydride (148), on one side an ester (75). It is tested
        // before C=C, so vinyl acetate, with kinds 2 and 3, gets 75 and not the enol ether type
        // 41.
        const int np = single_oxygens(s0), nq = single_oxygens(s1);
        const int o = (np == 2 || np == 3 || nq == 2 || nq == 3) ? 48 : 47;
        const int kp = kind(s0), kq = kind(s1);
        int m;
        if (kp == 3 && kq == 3)
            m = 148;
        else if (kp == 3 || kq == 3)
            m = 75;
        else if (kp == 4 || kq == 4)
            m = 159;
        else if (kp == 2 || kq == 2)
            m = 41;
        else
            m = 6;
        w.mm3 = m;
        w.mmff = 6;
        w.opls = o;
        return;
    }
    // 5
    if (T != 66) {
        w.tkf = 6;
        w.mm3 = 6;
        w.mmff = 6;
        w.opls = 47;
    }
}

// Types an oxygen that arrives as the anionic 42. It keeps 42 with mmff 35 where the charge stays
// on it, as in hydroxide or an alkoxide, and becomes 66 with 32 where a neighbouring group shares
// the charge.
void AtomTyper::oxygen_oxide(int ia, Types& w)
{
    w.tkf = 42;
    w.mmff = 32;
    w.opls = 52;
    if (att(ia) == 1 && z(nb(ia, 0)) == 1) {
        w.mmff = 35;
        return;
    }
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        const int x = nb(ia, s);
        const int zx = z(x);
        if (zx == 16 || zx == 15) {
            w.tkf = 66;
            w.mm3 = 47;
            w.mmff = 32;
            w.opls = 50;
            return;
        }
        if (zx == 7) {
            int sum = 0;
            for (int t = 0; t < MAXNEIGHBOURS; ++t)
                if (nb(x, t) >= 0)
                    sum += bo(x, t);
            // The bond sum tells a neutral nitrogen from a charged one: a hydroxamate nitrogen has
            // 1 + 1 + 1 = 3 and its oxide gets 35, while a nitro nitrogen has 1 + 2 + 1 = 4 and
            // its oxide gets 32.
            if (sum <= 3) {
                w.tkf = 42;
                w.mm3 = 69;
                w.mmff = 35;
                w.opls = 52;
            } else {
                w.tkf = 66;
                w.mm3 = 7;
                w.mmff = 32;
                w.opls = 50;
            }
            return;
        }
        if (zx == 6) {
            // An alkoxide until a C=O is found on the same carbon. Only then does the oxygen
            // change to the carboxylate types and return.
            w.mmff = 35;
            const int nx = att(x);
            for (int t = 0; t < nx; ++t) {
                const int k = nb(x, t);
                if (k >= 0 && k != ia && z(k) == 8 && bo(x, t) == 2) {
                    w.tkf = 66;
                    w.mm3 = 47;
                    w.mmff = 32;
                    w.opls = 50;
                    return;
                }
            }
        }
    }
}

// Writes straight to the atom store, not to a Types record, and sets only the tkf and opls types.
void AtomTyper::nitro_groups()
{
    // A nitrogen of three neighbours, two of them terminal oxygens: a nitro
    // group (or the NO2 of a nitrate), however its charges are written.
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        if (z(i) != 7 || attn(i) != 3 || (atom->get_flags(i) & atomflag::FIXED_TYPE))
            continue;
        std::array<int, 2> oxygens{-1, -1};
        int no = 0;
        for (const int s : SlotBits(atom->filled_slots(i))) {
            const int j = nb(i, s);
            // The counter goes up for each terminal oxygen but only the first two are stored,
            // which keeps the index within the array. A nitrate ion reaches 3 and is then rejected
            // by the test for exactly 2.
            if (z(j) == 8 && attn(j) == 1 && no++ < 2)
                oxygens[static_cast<std::size_t>(no - 1)] = j;
        }
        if (no != 2)
            continue;
        atom->set_tkf_type(i, TKF_NITRO_N);
        atom->set_opls_type(i, OPLSAA_NITRO_N);
        // Each oxygen is checked for its own fixed type, so one set by hand survives while the
        // nitrogen and the other oxygen are typed.
        for (const int j : oxygens)
            if (!(atom->get_flags(j) & atomflag::FIXED_TYPE)) {
                atom->set_tkf_type(j, TKF_NITRO_O);
                atom->set_opls_type(j, OPLSAA_NITRO_O);
            }
    }
}
