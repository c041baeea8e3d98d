// Typing driver and quick typing.
#include "perception/atomType.h"
#include "perception/typer_facts.h"
#include "perception/opls_types.h"

#include "model/atom.h"
#include "model/largearrays.h"
#include "params/field.h"
#include "perception/aromatic.h"
#include "perception/rings.h"

#include <vector>

// ---------------------------------------------------------------- store facts

bool AtomTyper::aromatic(int ia) const
{
    if (ia < 0)
        return false;
    if (mmff_pass_)
        return atom->aromatic->mmff_aromatic(ia);
    return (atom->get_flags(ia) & atomflag::AROMATIC) != 0;
}

namespace {
// The slots below nslots.
unsigned first_slots(int nslots)
{
    return nslots >= MAXNEIGHBOURS ? all_slots : nslots > 0 ? (1u << nslots) - 1 : 0u;
}
}  // namespace

bool AtomTyper::has_double(int ia, int nslots) const
{
    for (const int s : SlotBits(atom->filled_slots(ia) & first_slots(nslots)))
        if (bo(ia, s) == 2)
            return true;
    return false;
}

int AtomTyper::count_neighbours(int ia, int zz, int nslots) const
{
    int n = 0;
    if (zz == 0) {
        // Empty slots count as element 0.
        for (int s = 0; s < nslots; ++s)
            if (z(nb(ia, s)) == zz)
                ++n;
        return n;
    }
    for (const int s : SlotBits(atom->filled_slots(ia) & first_slots(nslots)))
        if (z(nb(ia, s)) == zz)
            ++n;
    return n;
}

bool AtomTyper::has_terminal_oxygen(int ia, bool nolp) const
{
    const int n = att(ia);
    for (int s = 0; s < n; ++s) {
        const int j = nb(ia, s);
        if (z(j) == 8 && (nolp ? attn(j) : att(j)) == 1)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- driver

void AtomTyper::charged_start_types()
{
    // Bonds alone cannot tell a carbocation, a carbanion or an amide anion
    // from a radical: the atom's own formal charge decides. Every other
    // charged atom is told by its bonds.
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        const int q = atom->get_formal_charge(i);
        const int Z = atom->get_atomnum(i);
        if (q == 0 || (atom->get_flags(i) & atomflag::FIXED_TYPE) || !(Z == 6 || (Z == 7 && q < 0)))
            continue;
        int tkf = 0, mmff = 0;
        if (!get_charge_type(Z == 6 ? "C" : "N", q, tkf, mmff) || atom->get_tkf_type(i) == tkf)
            continue;
        int mm3 = 0, m = 0, opls = 0, ua = 0;
        tkf_to_other(tkf, mm3, m, opls, ua);
        atom->set_atomtype(i, tkf, mm3, mmff, opls, ua);
    }
}

void AtomTyper::type()
{
    type(typing_path());
}

AtomTyper::Path AtomTyper::typing_path() const
{
    const int n = atom->get_natom();
    if (n >= 20)
        return typing_path_of_large();
    bool quick = false, full = false;
    bool hasCarbon = false, bondedH = false, unsaturatedCarbon = false;
    int nc = 0, nh = 0;
    for (int i = 0; i < n; ++i) {
        const int zi = atom->get_atomnum(i);
        if (zi == 6) {
            hasCarbon = true;
            ++nc;
            const int na = att(i);
            for (int s = 0; s < na; ++s)
                if (z(nb(i, s)) == 1)
                    ++nh;
        }
        if (zi == 6 && bos(i) <= 3)
            unsaturatedCarbon = true;
        if (zi == 1 && nb(i, 0) != -1)
            bondedH = true;
    }
    if (!bondedH && hasCarbon) {
        // No hydrogen at all: a drawing without its hydrogens when some
        // carbon's valence is short, else a complete molecule (CCl4, CO2,
        // C6F6) that full typing types.
        if (unsaturatedCarbon)
            quick = true;
        else
            full = true;
    } else if (!bondedH) {
        quick = full = true;
    } else if (nc > 1 && nh < 2 * (nc - 1) && unsaturatedCarbon) {
        // Few hydrogens per carbon mean missing hydrogens only when some
        // carbon's valence is short; benzene, pyridine or cubane carry all
        // of theirs and are typed fully.
        quick = true;
    } else {
        full = true;
    }
    return {quick, full};
}

AtomTyper::Path AtomTyper::typing_path_of_large() const
{
    // The quick typer once some carbon's bond orders sum to three or less.
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i)
        if (atom->get_atomnum(i) == 6 && bos(i) <= 3)
            return {true, false};
    return {false, true};
}

void AtomTyper::type(Path path)
{
    charged_start_types();
    atom->rings->find_small_rings();
    atom->aromatic->find_aromaticity();

    const int n = atom->get_natom();
    const bool quick = path.quick, full = path.full;
    if (quick) {
        // MMFF94 types always come from full typing, whatever the hydrogens:
        // full typing runs on the structure as it is, its MMFF94 types are
        // kept, and every other field gets the types of the quick path.
        // Room for every atom's types at once, in large pages for a large
        // structure; after the full pass each entry keeps its atom's MMFF94
        // type of that pass.
        largearrays::ZeroedArray<Types>& before = savedTypes;
        before.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            before[static_cast<std::size_t>(i)] = {atom->get_tkf_type(i), atom->get_mm3_type(i),
                                                   atom->get_mmff_type(i), atom->get_opls_type(i),
                                                   atom->get_oplsua_type(i)};
        full_type();
        for (int i = 0; i < n; ++i) {
            Types& w = before[static_cast<std::size_t>(i)];
            const int mmff = atom->get_mmff_type(i);
            atom->set_atomtype(i, w.tkf, w.mm3, w.mmff, w.opls, w.oplsua);
            w.mmff = mmff;
        }
        quick_type();
        if (full)
            full_type();
        for (int i = 0; i < n; ++i)
            if (!(atom->get_flags(i) & atomflag::FIXED_TYPE))
                atom->set_mmff_type(i, before[static_cast<std::size_t>(i)].mmff);
    } else if (full) {
        full_type();
    }
    // After either path: the quick typer gives MM3 types of its own.
    metal_cyclopentadienyls();
    set_atomtypes();
}

void AtomTyper::set_atomtypes()
{
    const int field = ffield->get_type();
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        switch (field) {
        case 1: atom->set_type(i, atom->get_tkf_type(i)); break;
        case 3: atom->set_type(i, atom->get_mm3_type(i)); break;
        case 7: atom->set_type(i, atom->get_mmff_type(i)); break;
        case 8: atom->set_type(i, atom->get_oplsua_type(i)); break;
        case 9: atom->set_type(i, atom->get_opls_type(i)); break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------- quick typing

void AtomTyper::quick_type()
{
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        const int Z = atom->get_atomnum(i);
        if (Z == 0 || (atom->get_flags(i) & atomflag::FIXED_TYPE))
            continue;
        // Each slot's order (0 for an empty slot), the sum over neighbours
        // that are not lone pairs, and the slots of double bonds.
        int s[MAXNEIGHBOURS] = {};
        int B = 0;
        int filled = 0;
        int bonded = 0;  // neighbours that are not lone pairs
        unsigned doubles = 0;
        const unsigned slots = atom->filled_slots(i);
        for (const int k : SlotBits(slots)) {
            const int j = nb(i, k);
            s[k] = bo(i, k);
            ++filled;
            if (!is_lp(j)) {
                B += s[k];
                ++bonded;
            }
            if (s[k] == 2)
                doubles |= 1u << k;
        }
        const int h = 4 - B;
        const int T = atom->get_tkf_type(i);
        const int M = atom->get_mmff_type(i);
        Types r{0, 0, 0, atom->get_opls_type(i), atom->get_oplsua_type(i)};
        if (T == 0)
            continue;

        switch (Z) {
        case 6: {
            if (T == 40) { r.set(40, 50, 37, 7, 9); break; }
            if (T == 29) { r.set(29, 29, 108, 0, 0); break; }
            if (T == 30) { r.set(30, 0, 109, 0, 0); break; }
            if (T == 48) { r.set(48, 0, 110, 0, 0); break; }
            r.tkf = (T == 2) ? 1 : T;
            r.mm3 = r.mmff = r.opls = 1;
            r.oplsua = h == 3 ? 1 : h == 1 ? 3 : h == 0 ? 4 : 2;
            bool stop = false;
            for (const int k : SlotBits(slots)) {
                if (s[k] == 3) {
                    r.set(4, 4, 4, 4, OPLSUA_SP_C);
                    if (z(nb(i, k)) == 7)
                        r.tkf = 85;
                    stop = true;
                } else if (s[k] == 2) {
                    r.tkf = r.mm3 = r.mmff = 2;
                    r.opls = 10;
                    r.oplsua = h == 2 ? 5 : h == 1 ? 6 : 7;
                    const bool laterDouble = (doubles >> (k + 1)) != 0;
                    if (z(nb(i, k)) == 8) {
                        r.set(3, 3, 3, 5, 8);
                        if (laterDouble)
                            r.set(4, 4, 4, 4, 0);
                        stop = true;
                    } else if (laterDouble) {
                        r.set(4, 4, 4, 4, 0);
                        stop = true;
                    }
                }
                if (stop)
                    break;
            }
            if (!stop && r.tkf == 1) {
                const int f = atom->get_flags(i);
                if (f & atomflag::RING3)
                    r.set(22, 22, 22, 28, 2);
                else if (f & atomflag::RING4)
                    r.set(56, 56, 20, 1, 2);
            }
            break;
        }
        case 1: {
            r.set(5, 5, 5, 29, 21);
            if (B >= 2) {
                r.tkf = 79;
                break;
            }
            const int zn = z(nb(i, 0));
            if (zn == 7 || zn == 15 || zn == 16) {
                r.set(23, 23, 23, 38, zn == 16 ? 23 : 22);
            } else if (zn == 8 || zn == 9 || zn == 17 || zn == 35 || zn == 53) {
                r.set(21, 21, 21, 36, 21);
            }
            break;
        }
        case 7: {
            r.set(T, 8, M == 0 ? 8 : M, 53, 14);
            if (B == 4 || T == 41) { r.set(41, 39, 34, 56, 17); break; }
            if (T == 77) { r.mmff = 47; break; }
            bool stop = false;
            for (int k = 0; k < MAXNEIGHBOURS && !stop; ++k) {
                if (s[k] == 2) {
                    r.tkf = r.mm3 = 37;
                    r.mmff = 9;
                    stop = true;
                } else if (s[k] == 3) {
                    r.set(10, 10, 42, OPLSAA_NITRILE_N, OPLSUA_NITRILE_N);
                    stop = true;
                }
            }
            if (stop)
                break;
            for (int k = 0; k < MAXNEIGHBOURS && !stop; ++k) {
                const int j = nb(i, k);
                if (j < 0)
                    continue;
                for (int l = 0; l < MAXNEIGHBOURS; ++l)
                    if (nb(j, l) >= 0 && bo(j, l) > 1 && z(nb(j, l)) == 8) {
                        r.tkf = r.mm3 = r.mmff = 9;
                        r.oplsua = 15;
                        stop = true;
                        break;
                    }
            }
            break;
        }
        case 8: {
            r.set(T, 6, M == 0 ? 6 : M, 44, B == 3 ? 12 : 11);
            if (filled == 2 && z(nb(i, 0)) == 1 && z(nb(i, 1)) == 1)
                r.oplsua = OPLSUA_WATER_O;
            else if (B == 2) {
                // Two single bonds to atoms other than hydrogen: an ether
                // or ester oxygen, with its own torsions.
                int heavy = 0;
                for (const int k : SlotBits(slots))
                    if (!is_lp(nb(i, k)) && z(nb(i, k)) != 1)
                        ++heavy;
                if (heavy == 2)
                    r.oplsua = OPLSUA_ETHER_O;
            }
            if (T == 46 || T == 79 || B == 3) {
                r.tkf = 46;
                r.mm3 = 163;
                r.mmff = 49;
                r.opls = 89;
                break;
            }
            if (T == 42) {
                r.tkf = 42;
                r.mmff = 32;
                break;
            }
            bool stop = false;
            for (int k = 0; k < MAXNEIGHBOURS && !stop; ++k) {
                if (s[k] == 2) {
                    r.set(7, 7, 7, 49, 13);
                    stop = true;
                } else if (s[k] == 3) {
                    r.tkf = 79;
                    r.mm3 = 163;
                    r.mmff = 102;
                    r.opls = 89;
                    stop = true;
                }
            }
            if (stop)
                break;
            // A terminal oxygen on a nitrogen of two or three oxygens (nitro,
            // nitrate); an oxygen between the nitrogen and another atom
            // (CH3-O-NH-O-CH3) stays an ether oxygen.
            const int na = att(i);
            for (int k = 0; k < na && attn(i) == 1; ++k) {
                const int j = nb(i, k);
                if (z(j) != 7)
                    continue;
                const int no = count_neighbours(j, 8, att(j));
                if (no == 2) {
                    r.tkf = 42;
                    r.mmff = 32;
                } else if (no == 3) {
                    if (T == 42 || T == 66) {
                        r.tkf = 42;
                        r.mmff = 32;
                    } else {
                        r.tkf = 6;
                        r.mmff = 6;
                    }
                }
                break;
            }
            break;
        }
        case 16:
        case 34: {
            const bool se = (Z == 34);
            if (se) {
                r.tkf = T;
                r.mmff = (M == 0) ? 114 : 0;
            } else if (T == 16) {
                r.set(T, 16, 16, 68, 18);
            } else {
                r.set(T, 15, 15, 68, B == 1 ? 19 : 18);
            }
            int multiple = 0;
            bool stop = false;
            for (int k = 0; k < MAXNEIGHBOURS; ++k) {
                if (s[k] > 1)
                    ++multiple;
                if (s[k] == 2 && z(nb(i, k)) == 6) {
                    if (se) {
                        r.tkf = 39;
                        r.mmff = 115;
                    } else {
                        r.tkf = 38;
                        r.mmff = 16;
                    }
                    stop = true;
                    break;
                }
            }
            if (stop)
                break;
            if (multiple == 1 && bonded == 1) {
                // A terminal sulfur or selenium double-bonded to phosphorus
                // or another non-carbon (P=S, P=Se): a thione's or
                // selenone's, as the full typer has it, not a sulfoxide's.
                if (se) {
                    r.tkf = 39;
                    r.mm3 = 34;
                    r.mmff = 116;
                } else {
                    r.tkf = 38;
                    r.mm3 = 74;
                    r.mmff = 72;
                }
            } else if (multiple == 1) {
                if (se) {
                    r.tkf = 34;
                    r.mm3 = 34;
                    r.mmff = 116;
                } else {
                    r.tkf = r.mm3 = r.mmff = 17;
                }
            } else if (multiple == 2) {
                if (se) {
                    r.tkf = 34;
                    r.mm3 = 34;
                    r.mmff = 117;
                } else {
                    r.tkf = r.mm3 = r.mmff = 18;
                }
            }
            break;
        }
        case 5: {
            if (T == 26) { r.tkf = 26; r.mm3 = 26; r.mmff = 105; }
            if (T == 27) { r.tkf = 27; r.mm3 = 26; r.mmff = 106; }
            if (B == 4) { r.tkf = 27; r.mm3 = 27; r.mmff = 106; }
            r.opls = 0;
            r.oplsua = 0;
            break;
        }
        case 15: {
            r.set(25, 25, 25, 66, OPLSUA_PHOSPHORUS);
            if (T == 47) {
                r.mmff = 47;
                r.opls = 67;
                break;
            }
            if (filled == 5) {
                r.tkf = 47;
                r.opls = 67;
            }
            // A phosphaalkene phosphorus, as the full typer has it (with
            // four neighbours an ylide's, which stays).
            for (const int k : SlotBits(slots))
                if (s[k] == 2 && z(nb(i, k)) == 6 && bonded < 4) {
                    r.tkf = 67;
                    r.mmff = 75;
                    r.opls = 67;
                    break;
                }
            break;
        }
        case 17: {
            r.tkf = T;
            r.mmff = (M == 0) ? 12 : M;
            if (T == 82) {
                r.tkf = 82;
                r.mmff = 90;
            }
            r.mm3 = 12;
            r.opls = filled == 0 ? OPLSAA_CHLORIDE_ION : OPLSAA_CHLORINE;
            r.oplsua = filled == 0 ? OPLSUA_CHLORIDE_ION : OPLSUA_CHLORINE;
            if (filled == 2)
                r.tkf = 74;
            break;
        }
        case 13: {
            r.tkf = T;
            if (T == 44) {
                r.mm3 = 12;
                r.mmff = 112;
                r.opls = 30;
                r.oplsua = 0;
            } else if (T == 58) {
                r.set(58, 12, 113, 30, 0);
            } else {
                r.mm3 = r.mmff = 0;
            }
            break;
        }
        case 14: r.set(19, 19, 19, 88, 0); break;
        case 50: r.set(T, 32, 104, 0, 0); break;
        case 9:
            r.tkf = T;
            r.mm3 = r.mmff = 11;
            r.opls = OPLSAA_FLUORINE;
            r.oplsua = OPLSUA_FLUORINE;
            if (T == 81) {
                r.set(81, 11, 89, 0, 0);  // fluoride: no OPLS type
            }
            break;
        case 35:
            r.tkf = T;
            r.mm3 = 13;
            r.mmff = (T == 83) ? 91 : 13;
            r.opls = (T == 83) ? OPLSAA_BROMIDE_ION : OPLSAA_BROMINE;
            r.oplsua = (T == 83) ? OPLSUA_BROMIDE_ION : OPLSUA_BROMINE;
            break;
        case 53:
            r.tkf = T;
            r.mm3 = 14;
            r.mmff = (T == 84) ? 103 : 14;
            r.opls = (T == 84) ? OPLSAA_IODIDE_ION : OPLSAA_IODINE;
            r.oplsua = (T == 84) ? OPLSUA_IODIDE_ION : OPLSUA_IODINE;
            break;
        case 26: r.set(312, 312, 87, 312, r.oplsua); break;
        // Metals: their TKF number in MM3 and both OPLS fields too (the
        // ions of the OPLS files).
        case 3: r.set(301, 301, 92, 301, 301); break;
        case 11: r.set(303, 303, 93, 303, 303); break;
        case 19: r.set(305, 305, 94, 305, 305); break;
        case 20: r.set(306, 306, 96, 306, 306); break;
        case 29: r.set(315, 315, 97, 0, 0); break;
        case 12: r.set(304, 304, 99, 304, 304); break;
        default:
            r.tkf = T;
            r.mm3 = T;
            r.mmff = M;
            break;
        }
        atom->set_atomtype(i, r.tkf, r.mm3, r.mmff, r.opls, r.oplsua);
    }
}
