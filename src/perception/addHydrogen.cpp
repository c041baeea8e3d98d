// Adding and removing hydrogens and TKF lone pairs.

#include "perception/addHydrogen.h"

#include "model/atom.h"
#include "model/elements.h"
#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/keys.h"
#include "perception/atomType.h"
#include "params/field.h"
#include "params/param.h"

#include <Eigen/Geometry>

#include <cmath>
#include <vector>

namespace {

constexpr int TKF_HYDROGEN = 5;
constexpr int TKF_LONE_PAIR = 20;

// Single-precision sum of two single-precision radii.
double bond_length(float a, float b)
{
    return static_cast<double>(a + b);
}

// The TKF types of anions, whose ligand counts leave out the charge's bond:
// the oxide oxygen, the carbanion, the shared-charge oxygen, the anionic
// nitrogen and the halide ions.
bool anion_type(int t)
{
    return t == 42 || t == 48 || t == 66 || t == 77 || (t >= 81 && t <= 84);
}

// MM2's lone pairs stand 0.6 Angstrom from their atom.
constexpr double LONE_PAIR_LENGTH = 0.6;

// A new lone pair goes at the natural length of its bond row, so that it
// starts without strain; MM2's length when the row is not at hand.
double lone_pair_length(const Atom& a, int host_type)
{
    const Bond_k* bk = a.param ? a.param->bond_k : nullptr;
    if (!bk)
        return LONE_PAIR_LENGTH;
    const std::string key = host_type <= TKF_LONE_PAIR ? make_key(host_type, TKF_LONE_PAIR)
                                                       : make_key(TKF_LONE_PAIR, host_type);
    for (int j = 0; j < bk->get_nbnd(); ++j)
        if (bk->get_kb(j) == key && bk->get_t(j) > 0.0)
            return bk->get_t(j);
    return LONE_PAIR_LENGTH;
}


// Constant and natural angle of the TKF row for the angle a-b-c (exact types,
// lower end type first); the term set-up's default for a four-coordinate atom
// when the table has no such row.
struct AngleRow {
    double con = 0.2;
    double natural = 109.5;
};

AngleRow angle_row(const Atom& a, int ta, int tb, int tc)
{
    AngleRow row;
    const Angle_k* ak = a.param ? a.param->angle_k : nullptr;
    if (!ak)
        return row;
    const std::string key = ta <= tc ? make_key(ta, tb, tc) : make_key(tc, tb, ta);
    for (int j = 0; j < ak->get_nang(); ++j)
        if (ak->get_ktype(j) == key && ak->get_con(j) > 0.0) {
            row.con = ak->get_con(j);
            row.natural = ak->get_ang(j).ia;
            break;
        }
    return row;
}

// Two lone pairs on a sulfur with two neighbours go together, mirror images
// of each other in the plane that bisects the X-S-Y angle. Their spread is the
// one that leaves the least angle strain by the rows of the X-S-Lp, Y-S-Lp
// and Lp-S-Lp angles. False (nothing placed) for a linear or collapsed
// X-S-Y, which has no such plane.
bool place_sulfur_pair(const Atom& a, int i, int n0, int n1, double length, AddHydrogen::Vec3 out[2])
{
    using Vec3 = AddHydrogen::Vec3;
    const Vec3 s = a.get_coord(i);
    const Vec3 d0 = s - a.get_coord(n0);
    const Vec3 d1 = s - a.get_coord(n1);
    if (d0.norm() < 1e-6 || d1.norm() < 1e-6)
        return false;
    const Vec3 b0 = d0.normalized();
    const Vec3 b1 = d1.normalized();
    const Vec3 sum = b0 + b1;
    const Vec3 normal = b0.cross(b1);
    if (sum.norm() < 1e-3 || normal.norm() < 1e-3)
        return false;
    const Vec3 u = sum.normalized();  // bisector, away from the neighbours
    const Vec3 w = normal.normalized();

    constexpr double DEG = 57.29577951308232;
    const int t = a.get_tkf_type(i);
    const AngleRow r0 = angle_row(a, a.get_tkf_type(n0), t, TKF_LONE_PAIR);
    const AngleRow r1 = angle_row(a, a.get_tkf_type(n1), t, TKF_LONE_PAIR);
    const AngleRow rl = angle_row(a, TKF_LONE_PAIR, t, TKF_LONE_PAIR);
    // Each lone pair at phi from the bisector: X-S-Lp follows from the
    // neighbour's own angle to the bisector, Lp-S-Lp is 2 phi.
    const double c0 = b0.dot(u);
    const double c1 = b1.dot(u);
    auto strain = [&](double phi) {
        const double e0 = std::acos(std::max(-1.0, std::min(1.0, -std::cos(phi) * c0))) * DEG - r0.natural;
        const double e1 = std::acos(std::max(-1.0, std::min(1.0, -std::cos(phi) * c1))) * DEG - r1.natural;
        const double el = 2.0 * phi * DEG - rl.natural;
        return 2.0 * (r0.con * e0 * e0 + r1.con * e1 * e1) + rl.con * el * el;
    };
    // A fine scan, then golden-section refinement of the best step.
    double best = 0.0;
    double lowest = 0.0;
    constexpr int steps = 1800;  // 0.05 degree steps over 0 to 90 degrees
    for (int k = 1; k < steps; ++k) {
        const double phi = k * (M_PI / 2.0) / steps;
        const double e = strain(phi);
        if (best == 0.0 || e < lowest) {
            best = phi;
            lowest = e;
        }
    }
    double lo = best - (M_PI / 2.0) / steps;
    double hi = best + (M_PI / 2.0) / steps;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int k = 0; k < 60; ++k) {
        const double p = hi - g * (hi - lo);
        const double q = lo + g * (hi - lo);
        if (strain(p) < strain(q))
            hi = q;
        else
            lo = p;
    }
    const double phi = 0.5 * (lo + hi);
    out[0] = s + length * (std::cos(phi) * u + std::sin(phi) * w);
    out[1] = s + length * (std::cos(phi) * u - std::sin(phi) * w);
    return true;
}

}  // namespace

void AddHydrogen::nhadd()
{
    Atom& a = *atom;
    const Atom_k* ak = (a.param && a.param->atom_k) ? a.param->atom_k : nullptr;
    const float rh = static_cast<float>(get_element_radius(1));

    const int n = a.get_natom();
    for (int i = 0; i < n; ++i) {
        a.clear_flags(i, atomflag::FIXED_TYPE);
        const int t = a.get_tkf_type(i);
        if (t <= 0 || t >= 300 || !ak)
            continue;
        const int ligands = ak->get_def_tkf_ligands(t);
        if (ligands < 0)
            continue;  // a type the TKF table does not know gets nothing
        // A carbanion's three bonds are counted by order too: an acetylide
        // or an isocyanide carbon has its three in one triple bond.
        const bool by_order = t == 17 || t == 18 || t == 41 || t == 46 || t == 48 || t == 49
                           || t == 50 || t == 51;
        int nh = ligands - (by_order ? a.count_bond_order(i) : a.count_attachments(i));
        // A sulfoxide or sulfone written with its charges apart (S+ - O-)
        // has a single bond for each S=O: the sulfur's charge stands for
        // the missing bond orders.
        if (by_order && a.get_atomnum(i) == 16 && a.get_formal_charge(i) > 0)
            nh -= a.get_formal_charge(i);
        // An anion the type does not say (a thiolate, an amide or azolide
        // nitrogen, the charged end of an azide or a diazo group, a nitrate's
        // oxide oxygen) has a bond fewer for each negative charge.
        if (a.get_formal_charge(i) < 0 && !anion_type(t))
            nh += a.get_formal_charge(i);
        const int val = ak->get_def_tkf_valency(t);
        const double len =
            bond_length(static_cast<float>(get_element_radius(a.get_atomnum(i))), rh);
        for (int h = 0; h < nh; ++h) {
            const Vec3 p = get_bond(i, val, len);
            if ((p - a.get_coord(i)).norm() < 1e-9) {
                break;
            }
            const int before = a.get_natom();
            if (a.make_atom("H", p.x(), p.y(), p.z()) == before)
                break;
            const int ih = before;
            a.set_atomtype(ih, 5, 5, 5, 29, 21);
            a.make_bond(i, ih, 1);
            a.set_molecule(ih, a.get_molecule(i));
        }
    }

    if (!ffield || ffield->get_type() != 1)
        return;

    const int n2 = a.get_natom();
    for (int i = 0; i < n2; ++i) {
        const int t = a.get_tkf_type(i);
        const int b = a.count_bond_order(i);
        int nlp = 0;
        switch (a.get_atomnum(i)) {
        case 6:
            nlp = t == 48 ? 4 - b : 0;
            break;
        case 7:
            nlp = t == 9 ? 0 : 4 - b;
            break;
        case 8:
            nlp = ((t == 43 || t == 66) && b == 1) ? 2 : 4 - b;
            break;
        case 16:
            nlp = 4 - b + (t == 17 ? 1 : 0);
            break;
        case 15:
            nlp = 4 - b;
            break;
        default:
            break;
        }
        if (nlp <= 0)
            continue;
        const int val = ak ? ak->get_def_tkf_valency(t) : 4;
        const double dist = lone_pair_length(a, t);
        std::vector<Vec3> places;
        if (a.get_atomnum(i) == 16 && nlp == 2 && val == 4 && a.count_attachments(i) == 2) {
            int nb[2];
            int k = 0;
            for (int s = 0; s < MAXNEIGHBOURS && k < 2; ++s) {
                const int j = a.get_iat(i, s);
                if (j >= 0 && a.get_bo(i, s) != 9)
                    nb[k++] = j;
            }
            Vec3 pair[2];
            if (k == 2 && place_sulfur_pair(a, i, nb[0], nb[1], dist, pair))
                places.assign(pair, pair + 2);
        }
        for (const Vec3& p : places) {
            const int ilp = a.get_natom();
            a.make_typed_atom(TKF_LONE_PAIR, 1, p.x(), p.y(), p.z(), "LP");
            a.set_atomtype(ilp, TKF_LONE_PAIR, 0, 0, 0, 0);
            a.make_bond(i, ilp, 1);
            a.set_molecule(ilp, a.get_molecule(i));
        }
        if (!places.empty())
            continue;
        for (int l = 0; l < nlp; ++l) {
            const Vec3 p = get_bond(i, val, dist);
            if ((p - a.get_coord(i)).norm() < 1e-9) {
                break;
            }
            const int ilp = a.get_natom();
            a.make_typed_atom(TKF_LONE_PAIR, 1, p.x(), p.y(), p.z(), "LP");
            a.set_atomtype(ilp, TKF_LONE_PAIR, 0, 0, 0, 0);
            a.make_bond(i, ilp, 1);
            a.set_molecule(ilp, a.get_molecule(i));
        }
    }
}

void AddHydrogen::hdelete(int mode)
{
    Atom& a = *atom;
    const int n = a.get_natom();
    for (int i = 0; i < n; ++i) {
        const int t = a.get_tkf_type(i);
        if (mode == 1) {
            if (t == TKF_LONE_PAIR)
                a.delete_atom(i);
            continue;
        }
        const bool plain_h = a.get_atomnum(i) == 1 && t == TKF_HYDROGEN;
        if (!plain_h && t != TKF_LONE_PAIR)
            continue;
        const int nb = a.get_iat(i, 0);
        if (nb >= 0 && a.get_tkf_type(nb) > 300)
            continue;
        a.delete_atom(i);
    }
    a.reseq();
    a.generate_bonds();
}

void Atom::hadd()
{
    if (ffield && ffield->get_type() == 8)
        return;
    if (typer)
        typer->quick_type();
    if (addH)
        addH->nhadd();
    if (typer)
        typer->type();
}
