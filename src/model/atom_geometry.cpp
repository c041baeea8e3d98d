// Internal coordinates of the store: distances, angles, signed dihedrals, the
// side of a bond, bond rotation, the ring-corner flip and vicinal H-H coupling.

#include "model/atom.h"
#include "model/matrix.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Measures distances, angles and signed torsions from the stored coordinates, turns part of a
// structure about a bond, and estimates vicinal couplings from torsion and atom types. A rotation
// takes two steps whose order matters: mark_side flags the atoms to move, then matxbondrot gets
// the composed matrix and the bit number 26. The flags live in the atom store, so each walk wipes
// what an earlier one left under the same mask. dihdrl feeds both rotb and couple, so a change to
// its sign or its fallback values reaches both.
constexpr double RAD_TO_DEG = 57.29578;

bool valid(int ia, int natom)
{
    return ia >= 0 && ia < natom;
}



// Marks with `mask` the atom `start` and everything reachable from it without
// passing through the stop atoms, after clearing the mask on every atom. With
// `first_slots` only an atom's first count_attachments slots are followed. A
// queue visits the same atoms as repeated sweeps over the store would.
void mark_side(Atom& a, int start, int stop1, int stop2, int mask, bool first_slots)
{
    const int natom = a.get_natom();
    // Clearing comes before the check on start, so an out-of-range start leaves an empty side
    // instead of the previous walk's marks.
    for (int i = 0; i < natom; ++i)
        a.clear_flags(i, mask);
    if (!valid(start, natom))
        return;
    std::vector<int> queue{start};
    a.set_flags(start, mask);
    for (size_t q = 0; q < queue.size(); ++q) {
        const int at = queue[q];
        const int slots = first_slots ? std::min(a.count_attachments(at), MAXNEIGHBOURS)
                                      : MAXNEIGHBOURS;
        for (int s = 0; s < slots; ++s) {
            const int n = a.get_iat(at, s);
            // The mask doubles as the visited mark: an atom is flagged as it is queued, so rings
            // cannot keep the walk going. Stop atoms met here are neither flagged nor walked
            // through.
            if (n < 0 || n >= natom || n == stop1 || n == stop2 || (a.get_flags(n) & mask))
                continue;
            a.set_flags(n, mask);
            queue.push_back(n);
        }
    }
}

// Electronegativity by TKF type (1 to 60), single-precision as tabulated;
// 0 where a type has none.
constexpr float ELECTRONEG[61] = {
    0.0f,                                            // 0
    2.60f, 2.60f, 2.60f, 2.60f, 2.20f,               // 1-5
    3.50f, 3.50f, 3.05f, 3.05f, 3.05f,               // 6-10
    3.90f, 3.15f, 2.95f, 2.65f, 2.60f,               // 11-15
    2.44f, 2.44f, 2.44f, 1.90f, 0.0f,                // 16-20
    2.20f, 2.60f, 2.20f, 2.20f, 2.15f,               // 21-25
    2.05f, 2.05f, 2.20f, 2.60f, 2.60f,               // 26-30
    1.90f, 1.90f, 1.55f, 2.55f, 2.30f,               // 31-35
    2.20f, 3.05f, 2.44f, 2.48f, 2.60f,               // 36-40
    3.05f, 3.50f, 0.0f, 1.47f, 0.0f,                 // 41-45
    3.50f, 2.06f, 2.60f, 0.0f, 0.0f,                 // 46-50
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,                    // 51-55
    2.60f, 2.60f, 0.0f, 0.0f, 0.0f,                  // 56-60
};

bool has_electroneg(int t)
{
    return t >= 1 && t <= 60 && ELECTRONEG[t] != 0.0f;
}

// Indexes the table without a range check, so has_electroneg must have accepted t first.
double electroneg(int t)
{
    return static_cast<double>(ELECTRONEG[t]);
}

// Generalised Karplus coefficients P1..P7 for 2, 3 and 4 non-hydrogen
// substituents.
constexpr float KARPLUS[3][7] = {
    {13.70f, -0.73f, 0.0f, 0.56f, -2.47f, 16.9f, 0.14f},
    {13.22f, -0.99f, 0.0f, 0.87f, -2.46f, 19.9f, 0.0f},
    {13.24f, -0.91f, 0.0f, 0.53f, -2.41f, 15.5f, 0.19f},
};

}  // namespace

// An out-of-range index gives 0.0, the same answer as two coincident atoms.
double Atom::distjm(int id1, int id2) const
{
    if (!valid(id1, natom) || !valid(id2, natom))
        return 0.0;
    return (get_coord(id1) - get_coord(id2)).norm();
}

double Atom::angljm(int ia1, int ia2, int ia3) const
{
    if (!valid(ia1, natom) || !valid(ia2, natom) || !valid(ia3, natom))
        return 0.0;
    const Vec3 a = get_coord(ia1) - get_coord(ia2);
    const Vec3 b = get_coord(ia3) - get_coord(ia2);
    const double la = a.norm();
    const double lb = b.norm();
    if (la <= 0.01 || lb <= 0.01) {
        return 0.0;
    }
    // Rounding can push the cosine of a straight or zero angle just past 1 in size, where acos
    // would give NaN.
    const double c = std::clamp(a.dot(b) / (la * lb), -1.0, 1.0);
    return RAD_TO_DEG * std::acos(c);
}

double Atom::dihdrl(int i1, int i2, int i3, int i4) const
{
    if (!valid(i1, natom) || !valid(i2, natom) || !valid(i3, natom) || !valid(i4, natom))
        return 0.0;
    const Vec3 r1 = get_coord(i1) - get_coord(i2);
    const Vec3 r3 = get_coord(i3) - get_coord(i2);
    // Measured from i2, not i3: the difference lies along r3 and drops out of the cross product.
    const Vec3 r4 = get_coord(i4) - get_coord(i2);
    const Vec3 p = r1.cross(r3);
    const Vec3 q = r4.cross(r3);
    const double lp = p.norm();
    const double lq = q.norm();
    double k = 0.0;
    // When i1 or i4 lies nearly in line with the i2-i3 axis its normal is too short to give a
    // direction; k then stays 0 and the result is 90 degrees in size, not 0.
    if (lp > 0.1 && lq > 0.1) {
        k = p.dot(q) / (lp * lq);
        if (std::fabs(k) > 1.0)
            k = k > 0 ? 1.0 : -1.0;
    }
    const double e = RAD_TO_DEG * std::acos(k);
    // With r3 = (1,0,0), r1 = (0,1,0) and r4 = (1,0,1), q is (0,1,0) and the result is +90; r4 =
    // (1,0,-1) reverses q and gives -90.
    return r1.dot(q) < 0.0 ? -e : e;
}

// Flags ia's side of the bond to ib. If the bond is in a ring, the walk comes round and flags ib's
// other ring neighbour too, which flatten_amide uses to detect a ring.
void Atom::chain(int ia, int ib, int issnum)
{
    mark_side(*this, ia, ib, ib, 1 << issnum, false);
}

// Brings the torsion ia1-n1-n2-ia4 to degree by moving n1's side. If ia1 or ia4 is out of range,
// dihdrl returns 0 and the turn is the full degree.
void Atom::rotb(int ia1, int n1, int n2, int ia4, double degree)
{
    if (!valid(n1, natom) || !valid(n2, natom) || n1 == n2)
        return;
    chain(n1, n2, 26);
    const Vec3 p1 = get_coord(n1);
    const Vec3 d = get_coord(n2) - p1;
    double sin1, cos1, sin2, cos2;
    axis_turns(d, 0.0001, 0.0001, sin1, cos1, sin2, cos2);
    // The turn is relative: going from 170 to -170 gives -340, the same rotation as 20.
    const double aa = degree - dihdrl(ia1, n1, n2, ia4);

    Matrix<double> acc(4, 4, 0.0), step(4, 4, 0.0);
    mattrans(acc, -p1.x(), -p1.y(), -p1.z());
    matrotsc(step, 3, sin1, cos1);
    matthen(acc, step);
    matrotsc(step, 2, sin2, cos2);
    matthen(acc, step);
    matrotat(step, 1, aa);
    matthen(acc, step);
    // The alignment turns are undone in reverse order with negated sines, before the shift back to
    // n1, so the bond returns to its own line.
    matrotsc(step, 2, -sin2, cos2);
    matthen(acc, step);
    matrotsc(step, 3, -sin1, cos1);
    matthen(acc, step);
    mattrans(step, p1.x(), p1.y(), p1.z());
    matthen(acc, step);
    matxbondrot(acc, 26, this);
}

void Atom::corner_flap(const Vec3& a1, const Vec3& a2, const Vec3& a3, const Vec3& a4, int ia2,
                       int ia3, int ia4, double angle)
{
    (void)a1;
    (void)a2;
    (void)a4;
    // Both ring neighbours of the corner are stops, so the walk takes the corner and its
    // substituents without running along the ring through them.
    mark_side(*this, ia3, ia2, ia4, atomflag::ROTATION_SIDE, true);
    Matrix<double> acc(4, 4, 0.0), step(4, 4, 0.0);
    mattrans(acc, -a3.x(), -a3.y(), -a3.z());
    matrotat(step, 1, angle);
    matthen(acc, step);
    mattrans(step, a3.x(), a3.y(), a3.z());
    matthen(acc, step);
    matxbondrot(acc, 26, this);
}

// Values near -999 are refusals, not couplings, and callers must test for them: -999.9 for bad
// indices or middle atom types, -999.99 for no non-hydrogen substituent, -999.0 for a type without
// electronegativity or too many substituents.
double Atom::couple(int ia1, int ia2, int ia3, int ia4) const
{
    if (!valid(ia1, natom) || !valid(ia2, natom) || !valid(ia3, natom) || !valid(ia4, natom))
        return -999.9;
    const double phi = dihdrl(ia1, ia2, ia3, ia4);
    const double phir = phi * 0.01745329052209854;
    auto carbon_type = [this](int ia) {
        const int t = tkf_type[ia];
        return (t == 56 || t == 57) ? 1 : t;
    };
    const int t2 = carbon_type(ia2);
    const int t3 = carbon_type(ia3);
    if ((t2 != 1 && t2 != 2 && t2 != 22) || (t2 == 2 && t3 == 2))
        return -999.9;
    const double c = std::cos(phir);
    const double s = std::sin(phir);
    if ((t2 == 1 && t3 == 2) || (t2 == 2 && t3 == 1)) {
        // Gives 6.6 at 0 degrees, 2.6 at 90 and 11.6 at 180.
        const double a = std::fabs(phi) <= 90.0 ? 6.6 : 11.6;
        return a * c * c + 2.6 * s * s;
    }

    // Generalised Karplus equation. Per side: the coupled atom, then up to two
    // further substituents of the middle atom in slot order. A side with fewer
    // substituents (a middle atom with fewer than four neighbours) simply has
    // fewer terms.
    struct Side {
        int coupled, middle, other;
        int sub[2] = {-1, -1};
    };
    Side sides[2] = {{ia1, ia2, ia3}, {ia4, ia3, ia2}};
    for (Side& sd : sides) {
        int k = 0;
        for (int sl = 0; sl < MAXNEIGHBOURS && k < 2; ++sl) {
            const int n = iat[sd.middle][sl];
            if (n < 0 || n == sd.other || n == sd.coupled || bo[sd.middle][sl] == 9)
                continue;
            sd.sub[k++] = n;
        }
    }
    int ns = 0;
    for (const Side& sd : sides) {
        const int all[3] = {sd.coupled, sd.sub[0], sd.sub[1]};
        for (int a : all) {
            if (a < 0)
                continue;
            const int t = tkf_type[a];
            if (!has_electroneg(t))
                return -999.0;
            // Types 5 and 36 do not count as substituents. The coupled atoms are counted as well,
            // so a coupled atom of another type raises ns.
            if (t != 5 && t != 36)
                ++ns;
        }
    }
    if (ns == 0)
        return -999.99;
    if (ns == 1)
        return 7.0;
    if (ns > 4)
        return -999.0;  // no coefficients for more than four substituents
    const float* p = KARPLUS[ns - 2];
    const double P1 = p[0], P2 = p[1], P3 = p[2], P4 = p[3], P5 = p[4], P6 = p[5], P7 = p[6];
    const double chiH = electroneg(5);
    double j = P1 * c * c + P2 * c + P3;
    for (const Side& sd : sides) {
        for (int sub : sd.sub) {
            if (sub < 0)
                continue;
            // For ns = 2, a substituent of 3.50 with one further neighbour of 2.60 gives 1.30 -
            // 0.14 * 0.40 = 1.244. A type 5 substituent starts from 0.
            double dchi = electroneg(tkf_type[sub]) - chiH;
            for (int sl = 0; sl < 4; ++sl) {
                const int b = iat[sub][sl];
                if (b < 0 || b >= natom || b == sd.middle || atomnum[b] == 0)
                    continue;
                if (has_electroneg(tkf_type[b]))
                    dchi += -P7 * (electroneg(tkf_type[b]) - chiH);
            }
            // The sign tells on which side of the plane through the coupled atom and the two
            // middle atoms the substituent lies, and so which way its phase shift acts.
            const double xi = dihdrl(sd.coupled, sd.middle, sd.other, sub) < 0.0 ? -1.0 : 1.0;
            // P6 * |dchi| is in degrees, hence the factor: 16.9 * 1.244 is a shift of about 21
            // degrees.
            const double cc = std::cos(xi * phir + P6 * std::fabs(dchi) * 0.017453);
            j += dchi * (P4 + P5 * cc * cc);
        }
    }
    return j;
}
