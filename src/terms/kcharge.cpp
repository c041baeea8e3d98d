// Partial charges by force field: MMFF94 formal charges, their sharing and the
// bond charge increments; TKF charges from bond dipoles and by type; OPLS-UA
// Gasteiger-Marsili charges on TKF types; per-type records for any other field.

#include "model/atom.h"
#include "model/connected.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/field.h"
#include "params/param.h"
#include "perception/rings.h"
#include "terms/bonds.h"
#include "terms/nonbond.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// One row of coefficients for the orbital electronegativity polynomial. A row whose a, b and c are
// all zero keeps its atom out of the charge exchange in assign_gast_charge.
struct Gastype {
    int type;
    double a, b, c, d;
};

// Gasteiger coefficients of the orbital electronegativity chi(q) = a + b q + c q^2,
// record k for TKF type k + 1.
std::array<Gastype, 103> make_gastchrg()
{
    std::array<Gastype, 103> t{};
    // Every row gets its type number and zeros first, so a type not listed below still has a valid
    // row and simply takes no part.
    for (int k = 0; k < 103; ++k)
        t[k] = {k + 1, 0.0, 0.0, 0.0, 0.0};
    // Writes one set of coefficients to each listed type. Rows are indexed by type - 1, so type 22
    // lands in row 21; a type listed twice would keep the later values.
    auto set = [&t](std::initializer_list<int> types, double a, double b, double c) {
        for (int ty : types)
            t[ty - 1] = {ty, a, b, c, 0.0};
    };
    set({1, 22, 29, 30, 56}, 7.98, 9.18, 1.8);
    set({2, 3, 40, 57}, 8.79, 9.32, 1.51);
    set({4}, 10.39, 9.45, 0.73);
    set({5, 21, 23, 24, 28, 36}, 7.17, 6.24, -0.56);
    set({6, 42, 48, 66}, 14.18, 12.92, 1.39);
    set({7}, 17.07, 13.79, 0.47);
    set({8, 41}, 11.54, 10.82, 1.36);
    set({9, 37}, 12.87, 11.15, 0.85);
    set({10}, 15.68, 11.7, -0.27);
    set({11}, 14.66, 13.85, 2.31);
    set({12}, 11.0, 9.69, 1.35);
    set({13}, 10.08, 8.47, 1.16);
    set({14}, 9.9, 7.96, 0.96);
    set({15, 16, 17, 18, 38}, 10.14, 9.13, 1.38);
    return t;
}

const std::array<Gastype, 103> Gastchrg = make_gastchrg();

// Builds the text key of the bond dipole tables, each type padded to three digits: types 2 and 40
// give "002040". The order of the arguments is kept, so the caller must pass the lower type first.
std::string type_key(int t1, int t2)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d%03d", t1, t2);
    return buf;
}

}  // namespace

// Clears all charges, seeds them with the user's values, lets the branch of the active force field
// add to or replace them, and copies the result to sigma_charge. The clearing matters because the
// MMFF94 and TKF branches accumulate: without it a second call would add to the charges of the
// first.
void Nonbond::kcharge()
{
    for (int i = 0; i < natom; ++i) {
        sigma_charge[i] = 0.0;
        formal_charge[i] = 0.0;
        atom->set_charge(i, 0.0);
    }
    for (int k = 0; k < atom->get_nuser_charge(); ++k) {
        const PAIR uc = atom->get_user_charge(k);
        // An entry naming an atom outside the molecule is ignored; of two entries for one atom the
        // later one wins.
        if (uc.ia >= 0 && uc.ia < natom)
            atom->set_charge(uc.ia, uc.ib);
    }

    Charge_k* chg = param->charge_k;
    Atom_k* atk = param->atom_k;
    auto add = [this](int i, double dq) { atom->set_charge(i, atom->get_charge(i) + dq); };
    // Sets, rather than adds, the charge of each atom whose type has a record. The first matching
    // record counts, and an atom without one keeps what it has so far.
    auto by_type = [this, chg]() {
        for (int i = 0; i < natom; ++i) {
            const int t = atom->get_type(i);
            for (int k = 0; k < chg->get_ncharge(); ++k)
                if (chg->get_type(k) == t) {
                    atom->set_charge(i, chg->get_charge(k));
                    break;
                }
        }
    };

    const int ifield = field->get_type();
    if (ifield == ffid::MMFF94) {
        // Fills formal_charge only and leaves the atoms' charges alone; the sharing loop further
        // down turns those values into partial charges.
        compute_fcharge();
        for (int k = 0; k < bonds->get_nbnd(); ++k) {
            const PAIR b = bonds->get_i12(k);
            const int ta = atom->get_type(b.ia);
            const int tb = atom->get_type(b.ib);
            // The key does not depend on the direction of the bond: types 6 and 1 give 1006 either
            // way round.
            const int key = std::min(ta, tb) * 1000 + std::max(ta, tb);
            double w = 0.0;
            // A pair without an increment contributes nothing, and both atoms keep their charges.
            if (!chg->bond_increment(key, bonds->get_index(k) == 1, w))
                continue;
            // The increment goes with its sign to the higher type and reversed to the lower, so
            // the bond's net charge stays zero. With w = -0.3 between types 1 and 6, the type 1
            // atom gains 0.3 and the type 6 atom loses 0.3.
            if (ta < tb) {
                add(b.ia, -w);
                add(b.ib, w);
            } else {
                add(b.ib, -w);
                add(b.ia, w);
            }
        }
        // Formal charges of phosphorus, and of sulfur other than type 72, are dropped before any
        // sharing. This needs its own loop: the next one reads the neighbours' values too, so
        // clearing them there would make the result depend on atom order.
        for (int i = 0; i < natom; ++i) {
            const int z = atom->get_atomnum(i);
            if (z == 15 || (z == 16 && atom->get_type(i) != 72))
                formal_charge[i] = 0.0;
        }
        // Each atom keeps its formal charge less the part given to its ligands, and takes the
        // matching part from each negatively charged neighbour. For a charge of -1, two ligands
        // and a share of 0.25, the atom keeps (1 - 2 * 0.25) * -1 = -0.5 and each neighbour
        // receives -0.25. Only formal_charge is read, not the charges being built, so the order of
        // atoms does not matter.
        for (int i = 0; i < natom; ++i) {
            const double fi = formal_charge[i];
            const int ti = atom->get_type(i);
            // Types above 299 take their whole formal charge and skip the per-type sharing tables.
            if (ti > 299) {
                add(i, fi);
                continue;
            }
            const double share = chg->get_formchrg(ti);
            add(i, (1.0 - atk->get_ligands(ti) * share) * fi);
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int k = atom->get_iat(i, s);
                if (k >= 0 && formal_charge[k] < 0.0)
                    add(i, chg->get_formchrg(atom->get_type(k)) * formal_charge[k]);
            }
        }
    } else if (ifield == ffid::TKF) {
        Bond_k* bk = param->bond_k;
        for (int k = 0; k < bonds->get_nbnd(); ++k) {
            const PAIR b = bonds->get_i12(k);
            int ta = atom->get_type(b.ia);
            int tb = atom->get_type(b.ib);
            // Types above 299 share one dipole key, 300. Only the local copies change; the atoms
            // keep their types.
            if (ta > 299)
                ta = 300;
            if (tb > 299)
                tb = 300;
            // Type 40 is looked up as type 2 unless its partner is 2, 3, 4 or 40. A 40 to 1 bond
            // therefore uses "001002", while a 40 to 40 bond keeps "040040".
            auto plain = [](int t) { return t == 2 || t == 3 || t == 4 || t == 40; };
            if (ta == 40 && !plain(tb))
                ta = 2;
            if (tb == 40 && !plain(ta))
                tb = 2;
            const std::string key = ta <= tb ? type_key(ta, tb) : type_key(tb, ta);
            double mu = 0.0;
            // The lowest flag bit must be set on both atoms for the pi table to be searched. The
            // two tables do not back each other up: a key absent from the chosen one leaves mu at
            // zero and the bond adds no dipole charge.
            const bool pi = (atom->get_flags(b.ia) & 1) && (atom->get_flags(b.ib) & 1);
            if (pi) {
                for (int r = 0; r < bk->get_npibond(); ++r)
                    if (bk->get_kbpi(r) == key) {
                        mu = bk->get_bmompi(r);
                        break;
                    }
            } else {
                for (int r = 0; r < bk->get_ndipole(); ++r)
                    if (bk->get_kbdip(r) == key) {
                        mu = bk->get_bmom(r);
                        break;
                    }
            }
            if (mu != 0.0) {
                const double l = bonds->get_bl(k);
                // A bond of zero length would divide by zero below, so it adds no dipole charge.
                if (l != 0.0) {
                    const double q = 0.42 * mu / l;
                    // Half of q goes to each end with opposite signs, so the sum is unchanged. A
                    // moment of 1.0 over a length of 1.5 gives q = 0.28, hence +0.14 on the lower
                    // type and -0.14 on the higher. The comparison uses the replaced types because
                    // the key was ordered by them.
                    if (ta > tb) {
                        add(b.ia, -0.5 * q);
                        add(b.ib, 0.5 * q);
                    } else {
                        add(b.ia, 0.5 * q);
                        add(b.ib, -0.5 * q);
                    }
                }
            }
            // These terms are added for each bond of a type 66 atom, whether or not a dipole was
            // found, and only to that atom: two bonds to type 18 give it -0.66.
            if (tb == 66) {
                if (ta == 3)
                    add(b.ib, -0.5);
                else if (ta == 18)
                    add(b.ib, -0.33);
            } else if (ta == 66) {
                if (tb == 3)
                    add(b.ia, -0.5);
                else if (tb == 18)
                    add(b.ia, -0.33);
            }
        }
        for (int i = 0; i < natom; ++i) {
            // Atoms with the lowest flag bit set receive none of the whole charges by type below.
            if (atom->get_flags(i) & 1)
                continue;
            const int t = atom->get_type(i);
            auto has_neighbour_type = [&](std::initializer_list<int> types) {
                for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                    const int k = atom->get_iat(i, s);
                    if (k < 0)
                        continue;
                    for (int ty : types)
                        if (atom->get_type(k) == ty)
                            return true;
                }
                return false;
            };
            switch (t) {
            case 16:
            case 30:
            case 58:
                add(i, 1.0);
                break;
            case 41:
                // The +1 is withheld when a neighbour of type 42, 4 or 66 is present.
                if (!has_neighbour_type({42, 4, 66}))
                    add(i, 1.0);
                break;
            case 46: {
                bool triple = false;
                for (int s = 0; s < MAXNEIGHBOURS; ++s)
                    if (atom->get_iat(i, s) >= 0 && atom->get_bo(i, s) == 3)
                        triple = true;
                if (!triple)
                    add(i, 1.0);
                break;
            }
            case 27:
            case 42:
            case 48:
            case 81:
            case 82:
            case 83:
            case 84:
                add(i, -1.0);
                break;
            case 11:
            case 12:
            case 13:
            case 14:
                // Only an atom with no attachments, a free ion, gets the -1; a bonded one keeps
                // its dipole charge.
                if (atom->count_attachments(i) == 0)
                    add(i, -1.0);
                break;
            case 25:
            case 47:
                if (atom->count_attachments(i) == 6)
                    add(i, -1.0);
                break;
            default:
                break;
            }
        }
        // This must follow the dipole and whole-charge terms: where a type has its own record,
        // that value replaces everything accumulated above.
        by_type();
        // The charges by type (a carboxylate's or nitrate's oxygens -0.5
        // each, a perchlorate's four oxide oxygens) need not add up to the
        // ion's charge.
        keep_formal_charges();
    } else if (ifield == ffid::OPLSUA) {
        assign_gast_charge();
    } else if (ifield == ffid::OPLSAA) {
        compute_opls();  // environment records, then the per-type ones (kopls.cpp)
    } else {
        by_type();
    }

    // Taken after every branch, so sigma_charge holds the final charges, including any correction
    // to the molecular total.
    for (int i = 0; i < natom; ++i)
        sigma_charge[i] = atom->get_charge(i);
}

// Starts from the charge of each type and then overwrites it group by group where several atoms
// share one charge. The array used marks atoms already settled, so a later step does not start
// from them again; the order of the steps therefore decides which rule wins. The atoms' own
// charges are not touched.
void Nonbond::compute_fcharge()
{
    Charge_k* chg = param->charge_k;
    Atom_k* atk = param->atom_k;
    std::vector<char> used(static_cast<std::size_t>(natom), 0);
    for (int i = 0; i < natom; ++i)
        formal_charge[i] = chg->get_typechrg(atom->get_type(i));

    // Terminal oxygens and sulfurs (types 32 and 72) of one centre share its
    // negative charge, counted from types and connectivity alone, however the
    // bonds are written: n of them on carbon share -1, on phosphorus each
    // carries -(n-1)/n, on sulfur -(n-2)/n (a sulfinate, type 73, -1/n), on
    // chlorine -1/n, on nitrogen none but the three of a nitrate -1/3.
    auto terminal = [this](int k) {
        const int t = atom->get_type(k);
        // Requiring a single attachment excludes an oxygen or sulfur of these types that bears
        // anything else.
        return (t == 32 || t == 72) && atom->count_attachments(k) == 1;
    };
    for (int i = 0; i < natom; ++i) {
        if (!terminal(i))
            continue;
        const int j = atom->get_iat(i, 0);
        // With no neighbour in the first slot, or a centre of type above 299, the atom keeps its
        // type charge and stays unmarked.
        if (j < 0 || atom->get_type(j) > 299)
            continue;
        int n = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int k = atom->get_iat(j, s);
            // The count runs over the centre's neighbours and so includes atom i itself;
            // coordination bonds, order 9, are left out.
            if (k >= 0 && atom->get_bo(j, s) != 9 && terminal(k))
                ++n;
        }
        double q = formal_charge[i];
        switch (atom->get_atomnum(j)) {
        case 6: q = -1.0 / n; break;
        case 7: q = n == 3 ? -1.0 / 3.0 : 0.0; break;  // the nitrate ion, not a nitro group
        // The cast avoids integer division. Four terminal atoms on phosphorus get -3/4 each, -3
        // together; a single one gets 0. On sulfur of a type other than 73, four get -1/2 each, -2
        // together, and two get 0.
        case 15: q = -static_cast<double>(n - 1) / n; break;
        case 16: q = atom->get_type(j) == 73 ? -1.0 / n : (n > 2 ? -static_cast<double>(n - 2) / n : 0.0); break;
        case 17: q = -1.0 / n; break;
        default: break;
        }
        formal_charge[i] = q;
        used[i] = 1;
    }
    // The anionic nitrogens of a five-ring (type 76) share -1 equally.
    {
        int ring[5];
        for (int r = 0; r < atom->rings->get_nring5(); ++r) {
            atom->rings->get_ring5(r, ring);
            int n = 0;
            for (int k : ring)
                n += atom->get_type(k) == 76 ? 1 : 0;
            if (n == 0)
                continue;
            // Two type 76 nitrogens in a ring get -0.5 each. One that lies in two rings keeps the
            // share of the first, since used is already set.
            for (int k : ring)
                if (atom->get_type(k) == 76 && !used[k]) {
                    formal_charge[k] = -1.0 / n;
                    used[k] = 1;
                }
        }
    }
    // A cyclopentadienyl on a metal: its five vinylic carbons (type 2) share
    // the -1 of the carbanion (TKF type 48) the drawing puts on one of them.
    for (int i = 0; i < natom; ++i) {
        if (used[i] || atom->get_type(i) != 2 || atom->get_tkf_type(i) != 48)
            continue;
        // The five-ring of such carbons through i, by bonds other than
        // coordination bonds.
        auto ring_carbon = [this](int k) { return atom->get_type(k) == 2; };
        int path[5] = {i, -1, -1, -1, -1};
        // Depth-first search for a closed ring, where depth is the number of atoms already in
        // path. With five placed, the only acceptable next atom is the starting one. The function
        // refers to itself by name, hence std::function rather than a plain lambda.
        std::function<bool(int)> walk = [&](int depth) {
            const int at = path[depth - 1];
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int k = atom->get_iat(at, s);
                if (k < 0 || atom->get_bo(at, s) == 9 || !ring_carbon(k))
                    continue;
                if (depth == 5) {
                    if (k == i)
                        return true;
                    continue;
                }
                // Only the first depth entries are searched, because later ones may be left from
                // an abandoned branch. Refusing atoms already in the path prevents stepping back
                // or closing a smaller ring.
                if (std::find(path, path + depth, k) != path + depth)
                    continue;
                path[depth] = k;
                if (walk(depth + 1))
                    return true;
            }
            return false;
        };
        // Without such a ring the atom keeps its type charge.
        if (!walk(1))
            continue;
        for (int k : path) {
            formal_charge[k] = -0.2;
            used[k] = 1;
        }
    }
    // An sp nitrogen (type 61) bonded to a terminal nitrogen (type 42):
    // the diazonium nitrogen carries +1.
    for (int i = 0; i < natom; ++i) {
        if (atom->get_type(i) != 61)
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int k = atom->get_iat(i, s);
            // This value is not marked in used, but it stands: the loop that follows changes
            // charges only in groups started by types 81, 109 and 110.
            if (k >= 0 && atom->get_type(k) == 42 && atom->count_attachments(k) == 1)
                formal_charge[i] = 1.0;
        }
    }

    for (int i = 0; i < natom; ++i) {
        // Atoms whose type carries no charge never start a group here, though they can still be
        // given a share by one.
        if (used[i] || formal_charge[i] == 0.0)
            continue;
        const int ti = atom->get_type(i);
        if (ti == 81) {
            std::vector<int> S;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int k = atom->get_iat(i, s);
                if (k < 0 || atom->get_type(k) != 80)
                    continue;
                for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                    const int m = atom->get_iat(k, s2);
                    // Every nitrogen on the type 80 carbon is collected, normally including atom i
                    // itself. Two of them get +0.5 each.
                    if (m >= 0 && atom->get_bo(k, s2) != 9 && atom->get_atomnum(m) == 7)
                        S.push_back(m);
                }
            }
            // Without a type-80 carbon between them, the charged nitrogens
            // of one five-ring share the +1 (a pyrazolium, a 1,2,3- or
            // 1,2,4-triazolium with its nitrogens side by side, a
            // tetrazolium), however the drawing places the charge.
            if (S.empty()) {
                const int nr = atom->rings->get_num_ring_size(i, 5);
                int ring[5];
                // The search ends at the first five-ring holding at least two type 81 atoms; a
                // ring where i is the only one leaves S empty.
                for (int r = 0; r < nr && S.empty(); ++r) {
                    atom->rings->get_rsize(i, 5, r, ring);
                    std::vector<int> charged;
                    for (int x : ring)
                        if (atom->get_type(x) == 81)
                            charged.push_back(x);
                    if (charged.size() >= 2)
                        S = charged;
                }
            }
            // A lone charged nitrogen, with nobody to share with, carries the whole +1.
            if (S.empty()) {
                formal_charge[i] = 1.0;
                used[i] = 1;
            } else {
                for (int m : S) {
                    formal_charge[m] = 1.0 / static_cast<double>(S.size());
                    used[m] = 1;
                }
            }
        } else if (ti == 110 || ti == 109) {
            std::vector<int> S;
            const int na = atom->count_attachments(i);
            for (int s = 0; s < na && s < MAXNEIGHBOURS; ++s) {
                const int j = atom->get_iat(i, s);
                // The group is reached through neighbours j of valency 3, and collects the other
                // atoms of valency 3 attached to them.
                if (j < 0 || atk->get_valency(atom->get_type(j)) != 3)
                    continue;
                const int nb = atom->count_attachments(j);
                for (int s2 = 0; s2 < nb && s2 < MAXNEIGHBOURS; ++s2) {
                    const int k = atom->get_iat(j, s2);
                    if (k >= 0 && k != i && atk->get_valency(atom->get_type(k)) == 3)
                        S.push_back(k);
                }
            }
            if (!S.empty()) {
                // S leaves out atom i, hence the + 1. With two partners each of the three atoms
                // gets one third, negative for type 110 and positive for type 109. With no
                // partners the type charge stands.
                const double share = (ti == 110 ? -1.0 : 1.0) / static_cast<double>(S.size() + 1);
                formal_charge[i] = share;
                used[i] = 1;
                for (int k : S) {
                    formal_charge[k] = share;
                    used[k] = 1;
                }
            }
        }
    }
}

// Gasteiger-Marsili iteration: charge flows along each bond towards the more electronegative atom,
// damped more strongly in each pass, and the electronegativities are then recomputed from the new
// charges. It reads the atoms' current charges for types above 299, so the user's charges must be
// set beforehand.
void Nonbond::assign_gast_charge()
{
    const auto n = static_cast<std::size_t>(natom);
    std::vector<double> q(n, 0.0), chi(n, 0.0), chiplus(n, 1.0);
    std::vector<Gastype> rec(n, Gastype{0, 0.0, 0.0, 0.0, 0.0});
    std::vector<char> part(n, 0);
    for (int i = 0; i < natom; ++i) {
        const int t = atom->get_tkf_type(i);
        if (t > 299) {
            q[i] = atom->get_charge(i);
            continue;
        }
        // Types outside the table's 1 to 103 carry no coefficients and take no
        // part, like the table's own zero rows.
        if (t >= 1 && t <= 103)
            rec[i] = Gastchrg[t - 1];
        // The sum is chi(+1), the electronegativity of the cation, which scales the flow: 7.98 +
        // 9.18 + 1.8 = 18.96 for type 1. A sum near zero means a row without coefficients; it
        // becomes 1.0, which doubles as the mark for taking no part and avoids a division by zero.
        const double cp = rec[i].a + rec[i].b + rec[i].c;
        chiplus[i] = std::fabs(cp) < 0.01 ? 1.0 : cp;
        part[i] = chiplus[i] != 1.0;
        if (t == 30 || t == 41)
            q[i] = 1.0;
        else if (t == 42 || t == 48)
            q[i] = -1.0;
        else if (t == 66)
            q[i] = -0.5;
        // Every atom starts at chi(0), even one with a starting charge; that charge affects chi
        // only after the first pass.
        chi[i] = rec[i].a;
    }

    double z = 1.0;
    for (int pass = 0; pass < 6; ++pass) {
        // The damping factor is 1/2 in the first pass, 1/4 in the second and 1/64 in the sixth.
        z /= 2.0;
        double largest = 0.0;
        for (int i = 0; i < natom; ++i) {
            if (!part[i])
                continue;
            const double before = q[i];
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int t = atom->get_iat(i, s);
                if (t < 0 || atom->get_bo(i, s) == 9 || !part[t])
                    continue;
                // The denominator belongs to the less electronegative atom, or is fixed if either
                // is hydrogen, so both ends of the bond compute equal and opposite amounts and the
                // total is preserved. In the first pass a type 1 atom bonded to type 6, neither
                // hydrogen, gains (14.18 - 7.98) / 18.96 * 0.5 = 0.164 and the other loses it.
                double den = chi[t] > chi[i] ? chiplus[i] : chiplus[t];
                if (atom->get_atomnum(i) == 1 || atom->get_atomnum(t) == 1)
                    den = 20.02;
                q[i] += (chi[t] - chi[i]) / den * z;
            }
            largest = std::max(largest, std::fabs(q[i] - before));
        }
        // chi is refreshed only after all atoms have been visited; changing it within the pass
        // would make the two ends of a bond disagree.
        if (largest >= 0.001)
            for (int i = 0; i < natom; ++i)
                if (atom->get_tkf_type(i) <= 299)
                    chi[i] = rec[i].a + rec[i].b * q[i] + rec[i].c * q[i] * q[i];
        if (largest <= 0.001)
            break;
    }
    // The OPLS-UA charges are twice the Gasteiger ones; a metal keeps the
    // user's charge as it is, which the iteration never changes.
    for (int i = 0; i < natom; ++i)
        atom->set_charge(i, atom->get_tkf_type(i) > 299 ? q[i] : 2.0 * q[i]);
    // Doubling, and the starting charges fixed by type, give sums that are
    // not the molecule's charge (an ammonium ion +2).
    keep_formal_charges();
}

// Shifts the charges of each molecule equally so that they add up to its whole formal charge. It
// must run after all other charge terms, since anything added later would upset the sum again.
void Nonbond::keep_formal_charges()
{
    const auto n = static_cast<std::size_t>(natom);
    std::vector<int> formal(n, 0);
    for (int i = 0; i < natom; ++i)
        formal[i] = atom->get_formal_charge(i);
    // A user's charge replaces the atom's formal charge in the target total.
    for (int k = 0; k < atom->get_nuser_charge(); ++k) {
        const PAIR uc = atom->get_user_charge(k);
        if (uc.ia >= 0 && uc.ia < natom)
            formal[uc.ia] = uc.ib;
    }
    // Lone pairs (TKF) count in the sum but keep their charges: the
    // difference is shared by the molecule's atoms.
    auto takes_share = [this](int i) { return atom->get_tkf_type(i) != 20; };
    const connected::Molecules mol = connected::molecules(*atom);
    std::vector<double> sum(static_cast<std::size_t>(mol.count), 0.0);
    std::vector<long> whole(sum.size(), 0), atoms(sum.size(), 0);
    for (int i = 0; i < natom; ++i)
        if (mol.of[i] >= 0) {
            sum[mol.of[i]] += atom->get_charge(i);
            whole[mol.of[i]] += formal[i];
            if (takes_share(i))
                ++atoms[mol.of[i]];
        }
    // A second loop is needed because the sums must be complete first. Five atoms adding up to +2
    // with a formal charge of +1 each lose (2 - 1) / 5 = 0.2. The share comes from the stored
    // sums, so changing charges on the way does not affect later atoms.
    for (int i = 0; i < natom; ++i) {
        const int m = mol.of[i];
        // A molecule with no atom able to take a share is left as it is, which also avoids
        // dividing by zero.
        if (m < 0 || !takes_share(i) || atoms[m] == 0)
            continue;
        const double share = (sum[m] - static_cast<double>(whole[m])) / static_cast<double>(atoms[m]);
        if (share != 0.0)
            atom->set_charge(i, atom->get_charge(i) - share);
    }
}
