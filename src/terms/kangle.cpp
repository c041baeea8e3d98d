// Angle-bending parameters: the table cascade from special tables to the
// general one, with keys stepping down from exact types to wildcards, the
// natural-angle rule for hydrogens on the centre and the small-ring correction.

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>

#include "model/atom.h"
#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "perception/rings.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/keyindex.h"

namespace {

constexpr double coor3[3] = {3.0, 11.0, -10.0};
constexpr double coor4[3] = {0.7, 4.4, -1.8};
constexpr double coor34[3] = {0.0, 6.7, -9.0};
constexpr double coor35[3] = {0.0, 0.0, -4.3};

struct Table {
    int n;
    std::function<double(int)> con;
    std::function<tripleF(int)> ang;
    const terms::KeyIndex* index;
};

// The index of sub-table `sub`, kept from set-up to set-up (an image may
// have made it ahead).
template <class KeyOf>
const terms::KeyIndex* table_index(const Angle_k* t, Angle_k::Sub sub, int n, const KeyOf& key)
{
    thread_local terms::KeyIndex indexes[Angle_k::SUBS];
    indexes[sub].use(t, t->stamp(), n, key, t->first_rows(sub));
    return &indexes[sub];
}

#define ANGLE_TABLE(sub, count, k, c, a)                                                      \
    Table                                                                                     \
    {                                                                                         \
        t->count(), [t](int i) { return t->c(i); }, [t](int i) { return t->a(i); },           \
            table_index(t, Angle_k::sub, t->count(), [t](int i) { return t->k(i); })          \
    }

using Keys = std::initializer_list<const PackedKey*>;

// First row equal to any of the keys (rows decide); -1 when none.
int search_together(const Table& tab, Keys keys) { return tab.index->first_of_any(keys); }

// Each key in turn, each with a full scan; -1 when none matches.
int search_in_turn(const Table& tab, Keys keys) { return tab.index->first_in_turn(keys); }

// Types whose own rows were fitted at small-ring centres (cyclopropane,
// cyclopropene, epoxide, cyclobutane, cyclobutene, cyclobutanone and
// cyclopropanone carbons): their natural angles need no ring correction.
bool small_ring_type(int field, int type)
{
    switch (type) {
    case 22: case 38: case 49: return field == ffid::TKF || field == ffid::MM3;
    case 56: case 57: case 58: case 67: return field == ffid::MM3;
    default: return false;
    }
}

// The OPLS fields have no ring correction of natural angles; TKF and MM3
// correct where their rows are not those of a small-ring type.
bool ring_corrected(int field, int centre_type)
{
    if (field == ffid::OPLSAA || field == ffid::OPLSUA)
        return false;
    return !small_ring_type(field, centre_type);
}

// MMFF94's empirical bending constant (Halgren 1996, part V) from the natural
// angle and the lengths of the two bonds as set up: ka = beta Z_I C_J Z_K /
// ((r1 + r2) theta0^2 exp(2 D)), D = ((r1 - r2) / (r1 + r2))^2, theta0 in
// radians, beta 1.75 (times 0.85 for the angle types of four-rings, 0.05 for
// those of three-rings). Z of the end atoms and C of the centre by element;
// 0 for an element without them.
double mmff_empirical_ka(int angle_type, int zi, int zj, int zk, double r1, double r2,
                         double theta0)
{
    auto end_z = [](int z) {
        switch (z) {
        case 1: return 1.395;
        case 6: return 2.494;
        case 7: return 2.711;
        case 8: return 3.045;
        case 9: return 2.847;
        case 14: return 2.350;
        case 15: return 2.350;
        case 16: return 2.980;
        case 17: return 2.909;
        case 35: return 3.017;
        case 53: return 3.086;
        default: return 0.0;
        }
    };
    auto centre_c = [](int z) {
        switch (z) {
        case 6: return 1.016;
        case 7: return 1.113;
        case 8: return 1.337;
        case 14: return 0.811;
        case 15: return 1.068;
        case 16: return 1.249;
        case 17: return 1.078;
        default: return 0.0;
        }
    };
    double beta = 1.75;
    if (angle_type == 4 || angle_type == 7 || angle_type == 8)
        beta *= 0.85;
    else if (angle_type == 3 || angle_type == 5 || angle_type == 6)
        beta *= 0.05;
    const double sum = r1 + r2;
    if (sum <= 0.0)
        return 0.0;
    const double d = (r1 - r2) / sum;
    constexpr double kPi = 3.14159265358979323846;
    const double th = theta0 * kPi / 180.0;
    if (th <= 0.0)
        return 0.0;
    return beta * end_z(zi) * centre_c(zj) * end_z(zk) / (sum * th * th * std::exp(2.0 * d * d));
}

}  // namespace

double Angles::cycang(int ia, int ib, int ic) const
{
    if (!ring_corrected(field->get_type(), atom->get_type(ib)))
        return 0.0;
    const Rings* r = atom->rings;
    const int ab3 = r->get_num_ring_size2(ia, ib, 3);
    const int ab4 = r->get_num_ring_size2(ia, ib, 4);
    const int ab5 = r->get_num_ring_size2(ia, ib, 5);
    const int bc3 = r->get_num_ring_size2(ic, ib, 3);
    const int bc4 = r->get_num_ring_size2(ic, ib, 4);
    const int bc5 = r->get_num_ring_size2(ic, ib, 5);
    auto is = [&](int a3, int a4, int a5, int c3, int c4, int c5) {
        return ab3 == a3 && ab4 == a4 && ab5 == a5 && bc3 == c3 && bc4 == c4 && bc5 == c5;
    };
    if (ab3 == 1 && ab5 == 1 && bc5 == 1)
        return 0.0;
    if (ab5 == 1 && bc3 == 1 && bc5 == 1)
        return 0.0;
    if (ab3 == 1 && ab5 == 1 && bc4 > 0)
        return 0.0;
    if (bc3 == 1 && bc5 == 1 && ab4 > 0)
        return 0.0;
    if (is(1, 0, 0, 0, 0, 0) || is(0, 0, 0, 1, 0, 0))
        return coor3[0];
    if (is(0, 1, 0, 0, 0, 0) || is(0, 0, 0, 0, 1, 0))
        return coor4[0];
    if (is(1, 0, 0, 1, 0, 0))
        return coor3[2];
    if (is(0, 1, 0, 0, 1, 0))
        return coor4[2];
    if (is(0, 1, 0, 1, 0, 0) || is(1, 0, 0, 0, 1, 0))
        return coor34[2];
    if (is(0, 0, 1, 1, 0, 0) || is(1, 0, 0, 0, 0, 1))
        return coor35[2];
    if (is(0, 0, 0, 1, 0, 1) || is(1, 0, 1, 0, 0, 0))
        return coor35[1];
    if (is(1, 1, 0, 0, 0, 0) || is(0, 0, 0, 1, 1, 0))
        return coor34[1];
    if (ab4 == 1 || ab4 == 2)
        return coor4[ab4 - 1];
    if (bc4 == 1 || bc4 == 2)
        return coor4[bc4 - 1];
    if (ab3 == 1 || ab3 == 2)
        return coor3[ab3 - 1];
    if (bc3 == 1 || bc3 == 2)
        return coor3[bc3 - 1];
    return 0.0;
}

void Angles::kangle()
{
    const Angle_k* t = param->angle_k;
    const Atom_k* ak = param->atom_k;
    const Rings* rings = atom->rings;
    const int ff = field->get_type();
    const bool mmff = ff == ffid::MMFF94;

    const Table piangle = ANGLE_TABLE(PIANGLE, get_npiang, get_kpa, get_pacon, get_panat);
    const Table del31 =
        ANGLE_TABLE(ANGLEDEL31, get_ndel31, get_kdel31, get_condel31, get_angledel31);
    const Table del32 =
        ANGLE_TABLE(ANGLEDEL32, get_ndel32, get_kdel32, get_condel32, get_angledel32);
    const Table ang3 = ANGLE_TABLE(ANGLE3, get_nang3, get_ktype3, get_con3, get_ang3);
    const Table del41 =
        ANGLE_TABLE(ANGLEDEL41, get_ndel41, get_kdel41, get_condel41, get_angledel41);
    const Table del42 =
        ANGLE_TABLE(ANGLEDEL42, get_ndel42, get_kdel42, get_condel42, get_angledel42);
    const Table ang4 = ANGLE_TABLE(ANGLE4, get_nang4, get_ktype4, get_con4, get_ang4);
    const Table ang5 = ANGLE_TABLE(ANGLE5, get_nang5, get_ktype5, get_con5, get_ang5);
    const Table del1 = ANGLE_TABLE(ANGLEDEL1, get_ndel1, get_kdel1, get_condel1, get_angledel1);
    const Table del2 = ANGLE_TABLE(ANGLEDEL2, get_ndel2, get_kdel2, get_condel2, get_angledel2);
    const Table ang = ANGLE_TABLE(ANGLE, get_nang, get_ktype, get_con, get_ang);

    for (std::size_t i = 0; i < i13.size() && i < index.size(); ++i) {
        const int a = i13[i].ia, b = i13[i].ib, c = i13[i].ic;
        int iaa = atom->get_type(a), ibb = atom->get_type(b), icc = atom->get_type(c);
        int cla = atom->get_tclass(a), clc = atom->get_tclass(c);
        const int nb1 = bonds->find_bond(a, b);
        const int nb2 = bonds->find_bond(b, c);
        if (iaa > 299)
            cla = 300;
        if (icc > 299)
            clc = 300;
        if (ff == ffid::TKF) {
            if (iaa == 40)
                iaa = 2;
            if (ibb == 40)
                ibb = 2;
            if (icc == 40)
                icc = 2;
        }
        auto ordered = [ibb](int x, int z) { return x <= z ? PackedKey(x, ibb, z) : PackedKey(z, ibb, x); };
        const PackedKey pt = ordered(iaa, icc);
        const PackedKey pt1 = ordered(cla, clc);
        PackedKey pt2, pt3;
        if (mmff) {
            pt2 = ordered(ak->get_tclass1(iaa), ak->get_tclass1(icc));
            pt3 = pt2;
        } else {
            pt2 = PackedKey(0, ibb, iaa);
            pt3 = PackedKey(0, ibb, icc);
        }
        const PackedKey pt4(0, ibb, 0);

        auto hydrogen_rule = [&](const tripleF& v) {
            if (std::fabs(v.ib) < 1.0 && std::fabs(v.ic) < 1.0)
                return v.ia;
            int nh = 0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int n = atom->get_iat(b, s);
                if (n != -1 && n != a && n != c && atom->get_atomnum(n) == 1)
                    ++nh;
            }
            if (nh == 2)
                return std::fabs(v.ic) > 0.1 ? v.ic : v.ia;
            if (nh == 1)
                return v.ib;
            return v.ia;
        };
        // MMFF94 gives 3- and 4-ring angles their own angle types and takes
        // the natural angle of the row as it stands.
        auto ring_correction = [&]() { return mmff ? 0.0 : cycang(a, b, c); };
        // The MMFF94 types of linear centres (sp carbon, =N= and the
        // isonitrile or diazonium nitrogen) bend by the linear form.
        if (mmff && i < linear.size())
            linear[i] = ibb == 4 || ibb == 53 || ibb == 61;
        bool found = false;
        // MMFF94 marks a constant left to the empirical rule with 0; its
        // wildcard rows (ka 0 in the published tables) give only the natural
        // angle to the published types, so their constant comes from the rule
        // too (the program's own types and the metals keep the row's).
        const bool published = iaa >= 1 && iaa <= 99 && ibb >= 1 && ibb <= 99 && icc >= 1 &&
                               icc <= 99;
        auto take = [&](const Table& tab, int row, double natural, int type) {
            acon[i] = tab.con(row);
            anat[i] = natural;
            index[i] = type;
            found = true;
            if (!mmff || nb1 < 0 || nb2 < 0)
                return;
            if (acon[i] != 0.0 && !(published && search_together(tab, {&pt4}) == row))
                return;
            const double ka =
                mmff_empirical_ka(type, atom->get_atomnum(a), atom->get_atomnum(b),
                                  atom->get_atomnum(c), bonds->get_bl(nb1), bonds->get_bl(nb2),
                                  natural);
            if (ka > 0.0)
                acon[i] = ka;
        };
        auto nbo = [&]() { return bonds->get_index(nb1) + bonds->get_index(nb2); };

        // 1 pi angle
        if (field->get_use_picalc() && (atom->get_flags(b) & 1)) {
            const int r = search_together(piangle, {&pt, &pt1, &pt2, &pt3, &pt4});
            if (r >= 0)
                take(piangle, r, piangle.ang(r).ia, 0);
        }
        // 2 MMFF94 three-ring bond types
        if (!found && mmff && del31.n > 0 && atom->is_bond(a, c)) {
            const int n = nbo();
            const Table* tab = n == 1 ? &del31 : (n == 2 ? &del32 : nullptr);
            if (tab) {
                const int r = search_in_turn(*tab, {&pt, &pt1, &pt2, &pt4});
                if (r >= 0)
                    take(*tab, r, tab->ang(r).ia, n == 1 ? 5 : 6);
            }
        }
        // 3 three-ring
        if (!found && rings->get_nring3() >= 1 && ang3.n > 0 && atom->is_bond(a, c)) {
            int r = search_in_turn(ang3, {&pt, &pt1});
            if (r < 0)
                r = search_together(ang3, {&pt2, &pt3});
            if (r < 0)
                r = search_together(ang3, {&pt4});
            if (r >= 0)
                take(ang3, r, hydrogen_rule(ang3.ang(r)), 3);
        }
        // 4 MMFF94 four-ring bond types
        if (!found && mmff && del41.n > 0 && rings->is_ring43(a, b, c)) {
            const int n = nbo();
            const Table* tab = n == 1 ? &del41 : (n == 2 ? &del42 : nullptr);
            if (tab) {
                const int r = search_in_turn(*tab, {&pt, &pt1, &pt2, &pt4});
                if (r >= 0)
                    take(*tab, r, tab->ang(r).ia, n == 1 ? 7 : 8);
            }
        }
        // 5 four-ring
        if (!found && rings->get_nring4() >= 1 && ang4.n > 0 && rings->is_ring43(a, b, c)) {
            int r = search_in_turn(ang4, {&pt, &pt1});
            if (r < 0)
                r = search_together(ang4, {&pt2, &pt3});
            if (r < 0)
                r = search_together(ang4, {&pt4});
            if (r >= 0)
                take(ang4, r, hydrogen_rule(ang4.ang(r)), 4);
        }
        // 6 five-ring
        if (!found && rings->get_nring5() >= 1 && ang5.n > 0 && rings->is_ring53(a, b, c)) {
            int r = search_together(ang5, {&pt, &pt3, &pt4});
            if (r >= 0) {
                take(ang5, r, hydrogen_rule(ang5.ang(r)) + ring_correction(), 0);
            } else {
                r = search_in_turn(ang5, {&pt1, &pt2});
                if (r >= 0)
                    take(ang5, r, hydrogen_rule(ang5.ang(r)), 0);
            }
        }
        // 7 MMFF94 bond types
        if (!found && mmff && del1.n > 0) {
            const int n = nbo();
            const Table* tab = n == 1 ? &del1 : (n == 2 ? &del2 : nullptr);
            if (tab) {
                const int r = search_in_turn(*tab, {&pt, &pt1, &pt2, &pt4});
                if (r >= 0)
                    take(*tab, r, tab->ang(r).ia, n);
            }
        }
        // 8 exact types
        if (!found) {
            const int r = search_together(ang, {&pt});
            if (r >= 0)
                take(ang, r, hydrogen_rule(ang.ang(r)) + ring_correction(), 0);
        }
        // 9 stepped-down keys
        if (!found) {
            const int r = search_together(ang, {&pt1, &pt2, &pt3, &pt4});
            if (r >= 0)
                take(ang, r, ang.ang(r).ia, 0);
        }
        // 10 default by coordination
        if (!found) {
            const int icount = atom->count_attachments(b);
            const int z = atom->get_atomnum(b);
            double natural = 109.5;
            if (icount == 3)
                natural = 120.0;
            else if (icount == 2)
                natural = z == 8 ? 105.0 : (z <= 10 ? 180.0 : 95.0);
            acon[i] = 0.2;
            anat[i] = natural;
            index[i] = 0;
            char nat[32];
            std::snprintf(nat, sizeof nat, "%.1f", natural);
            defaults.add(atom, "Angle", {a, b, c},
                         "default k " + terms::num3(acon[i]) + ", " + nat + "\u00b0");
        }
    }
}
