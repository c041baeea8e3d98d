// Joining two molecules at their end atoms, and the standard torsions of the
// new link (peptide bonds, glycosidic links).

#include "model/atom.h"
#include "model/contacts.h"
#include "model/elements.h"
#include "model/matrix.h"
#include "params/bond_k.h"
#include "params/param.h"
#include "perception/addHydrogen.h"
#include "perception/atomType.h"

#include <Eigen/Geometry>

#include <cmath>
#include <vector>

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// After a join the placement leaves the new bond 0.5 A longer than the moving
// side's leaving bond: the atoms of molecule isub slide along the bond between
// the atoms at at1 (staying) and at2 (moving) until it has the MMFF94 natural
// length of the two atoms' MMFF94 types (the sum of their covalent radii
// without such a row). No angle or torsion changes.
void slide_to_natural_length(Atom& a, const Atom::Vec3& at1, const Atom::Vec3& at2, int isub)
{
    auto find_at = [&a](const Atom::Vec3& p) {
        for (int i = 0; i < a.get_natom(); ++i)
            if (a.get_atomnum(i) != 0 && (a.get_coord(i) - p).squaredNorm() < 1e-12)
                return i;
        return -1;
    };
    const int a1 = find_at(at1);
    const int a2 = find_at(at2);
    if (a1 < 0 || a2 < 0 || a1 == a2)
        return;
    const Atom::Vec3 d = a.get_coord(a2) - a.get_coord(a1);
    const double len = d.norm();
    if (len < 1e-6)
        return;
    double natural = 0.0;
    if (a.param && a.param->bond_k)
        natural = a.param->bond_k->mmff_natural_length(a.get_mmff_type(a1), a.get_mmff_type(a2));
    if (natural <= 0.0)
        natural = get_element_radius(a.get_atomnum(a1)) + get_element_radius(a.get_atomnum(a2));
    if (natural <= 0.0)
        return;
    const Atom::Vec3 shift = d * ((natural - len) / len);
    for (int i = 0; i < a.get_natom(); ++i) {
        if (a.get_atomnum(i) == 0 || a.get_molecule(i) != isub)
            continue;
        a.set_x(i, a.get_x(i) + shift.x());
        a.set_y(i, a.get_y(i) + shift.y());
        a.set_z(i, a.get_z(i) + shift.z());
    }
}

// How far the close pairs of molecules molA and molB fall short of the
// contact bounds with `margin` added, summed. Pairs with a hydroxyl hydrogen
// are left out (the builders turn those afterwards); a hydroxyl oxygen asks
// kHydroxylRoom more, the room its hydrogen needs to turn away.
double contact_shortfall(const Atom& a, int molA, int molB, double margin)
{
    constexpr double kHydroxylRoom = 0.5;
    auto hydroxyl_h = [&a](int i) {
        return a.get_atomnum(i) == 1 && a.get_iat(i, 0) >= 0 &&
               a.get_atomnum(a.get_iat(i, 0)) == 8;
    };
    auto hydroxyl_o = [&a](int i) {
        if (a.get_atomnum(i) != 8)
            return false;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = a.get_iat(i, s);
            if (m >= 0 && a.get_atomnum(m) == 1)
                return true;
        }
        return false;
    };
    auto ours = [&](int i) { return a.get_molecule(i) == molA || a.get_molecule(i) == molB; };
    double sum = 0.0;
    for (const contacts::Contact& c :
         contacts::find(a, 0, a.get_natom(), margin + kHydroxylRoom)) {
        if (!ours(c.i) || !ours(c.j) || hydroxyl_h(c.i) || hydroxyl_h(c.j))
            continue;
        const bool h = a.get_atomnum(c.i) == 1 || a.get_atomnum(c.j) == 1;
        const double limit = (h ? contacts::kHydrogenContact : contacts::kHeavyContact) + margin +
                             (hydroxyl_o(c.i) || hydroxyl_o(c.j) ? kHydroxylRoom : 0.0);
        if (c.r < limit)
            sum += limit - c.r;
    }
    return sum;
}

// The first heavy neighbour of `centre` other than `skip` (-1 for none).
int heavy_neighbour(const Atom& a, int centre, int skip)
{
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int m = a.get_iat(centre, s);
        if (m >= 0 && m != skip && a.get_atomnum(m) > 1)
            return m;
    }
    return -1;
}

// Turns the glycosidic link between the anomeric carbon g and the bridging
// oxygen k (and, when k sits on a CH2, the torsion about that carbon's bond
// to the ring, as in a 1->6 link) through a grid of torsions, nearest the
// eclipsed start first, to the first place where the molecule keeps clear of
// the contact bounds by a margin; with none such, to the place that falls
// least short.
void clear_glycosidic_link(Atom& a, int g, int k)
{
    const int o5 = heavy_neighbour(a, g, k);
    const int cx = heavy_neighbour(a, k, g);
    if (o5 < 0 || cx < 0)
        return;
    // Both sides are one molecule by now only in their bonds; the contacts
    // are counted over the molecule numbers of both.
    const int molA = a.get_molecule(g), molB = a.get_molecule(k);
    // The torsion beyond cx: cx - cy when cx carries two hydrogens.
    int hydrogens = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int m = a.get_iat(cx, s);
        hydrogens += m >= 0 && a.get_atomnum(m) == 1;
    }
    const int cy = hydrogens == 2 ? heavy_neighbour(a, cx, k) : -1;
    const int cz = cy >= 0 ? heavy_neighbour(a, cy, cx) : -1;
    const int psiRef = heavy_neighbour(a, cx, k);
    if (psiRef < 0)
        return;
    const double phi0 = a.dihdrl(o5, g, k, cx), psi0 = a.dihdrl(g, k, cx, psiRef);
    struct Place {
        double phi, psi, omega;
    };
    std::vector<Place> places;
    const double omega0 = cz >= 0 ? a.dihdrl(k, cx, cy, cz) : 0.0;
    for (int dp = -12; dp <= 12; ++dp)
        for (int ds = -12; ds <= 12; ++ds)
            for (double om : cz >= 0 ? std::vector<double>{omega0, 60.0, -60.0, 180.0}
                                     : std::vector<double>{omega0})
                places.push_back({phi0 + 15.0 * dp, psi0 + 15.0 * ds, om});
    std::stable_sort(places.begin(), places.end(), [&](const Place& x, const Place& y) {
        auto off = [&](const Place& p) {
            return std::fabs(std::remainder(p.phi - phi0, 360.0)) +
                   std::fabs(std::remainder(p.psi - psi0, 360.0)) +
                   (std::fabs(std::remainder(p.omega - omega0, 360.0)) > 1.0 ? 30.0 : 0.0);
        };
        return off(x) < off(y);
    });
    auto put = [&](const Place& p) {
        a.rotb(o5, g, k, cx, p.phi);
        a.rotb(g, k, cx, psiRef, p.psi);
        if (cz >= 0)
            a.rotb(k, cx, cy, cz, p.omega);
    };
    constexpr double kMargin = 0.3;
    Place best = places.front();
    double bestShort = 1e30;
    for (const Place& p : places) {
        put(p);
        const double sh = contact_shortfall(a, molA, molB, kMargin);
        if (sh < bestShort - 1e-9) {
            bestShort = sh;
            best = p;
        }
        if (sh == 0.0)
            break;
    }
    put(best);
}

// The unit vector from `centre` at `theta` degrees to the direction of `a`,
// in the plane of a and b on the side away from b: the third bond of a
// planar trigonal centre whose other bonds point to a and b.
Atom::Vec3 trigonal_direction(const Atom::Vec3& centre, const Atom::Vec3& a, const Atom::Vec3& b,
                              double theta)
{
    const Atom::Vec3 e1 = (a - centre).normalized();
    Atom::Vec3 e2 = (b - centre) - (b - centre).dot(e1) * e1;
    if (e2.norm() < 1e-6)
        return Atom::Vec3::Zero();
    e2.normalize();
    const double t = theta * kDegToRad;
    return std::cos(t) * e1 - std::sin(t) * e2;
}

// Bonded neighbours of `centre` other than `skip`, hydrogens last.
std::vector<int> heavy_first_neighbours(const Atom& a, int centre, int skip)
{
    std::vector<int> heavy, light;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int m = a.get_iat(centre, s);
        if (m < 0 || m == skip || a.get_bo(centre, s) == 9)
            continue;
        (a.get_atomnum(m) == 1 ? light : heavy).push_back(m);
    }
    heavy.insert(heavy.end(), light.begin(), light.end());
    return heavy;
}

// Lays the new amide bond c-n out flat: n goes into the plane of c's two
// other neighbours (Calpha-C-N 117.2 degrees) and c into the plane of n's
// two other neighbours, or at 121.7 degrees from n's only heavy neighbour
// (the hydrogen the join re-adds then completes a planar nitrogen). `ca`,
// when set, is the neighbour of n the 121.7 degrees are measured from.
// c's side moves rigidly; the bond keeps its length.
void flatten_amide(Atom& a, int c, int n, int ca)
{
    constexpr double CA_C_N = 117.2;
    constexpr double C_N_CA = 121.7;
    const Atom::Vec3 pc = a.get_coord(c);
    const Atom::Vec3 pn = a.get_coord(n);
    const double len = (pn - pc).norm();
    if (len < 1e-6)
        return;
    // The bond direction c wants.
    Atom::Vec3 dc = (pn - pc) / len;
    const std::vector<int> oc = heavy_first_neighbours(a, c, n);
    if (oc.size() == 2) {
        int carbonyl = oc[1], other = oc[0];
        for (int k = 0; k < 2; ++k)
            if (a.get_atomnum(oc[k]) == 8 && a.bond_order(c, oc[k]) == 2) {
                carbonyl = oc[k];
                other = oc[1 - k];
            }
        const Atom::Vec3 d = trigonal_direction(pc, a.get_coord(other), a.get_coord(carbonyl), CA_C_N);
        if (!d.isZero())
            dc = d;
    }
    // The bond direction n wants (pointing from n to c).
    Atom::Vec3 dn = (pc - pn) / len;
    std::vector<int> on = heavy_first_neighbours(a, n, c);
    if (ca >= 0) {
        for (size_t k = 0; k < on.size(); ++k)
            if (on[k] == ca)
                std::swap(on[k], on[0]);
    }
    std::vector<int> heavy;
    for (int m : on)
        if (a.get_atomnum(m) != 1)
            heavy.push_back(m);
    if (heavy.size() == 2 && on.size() == 2) {
        const Atom::Vec3 d =
            trigonal_direction(pn, a.get_coord(heavy[0]), a.get_coord(heavy[1]), C_N_CA);
        if (!d.isZero())
            dn = d;
    } else if (heavy.size() == 1) {
        // Turned from the current bond about n's heavy neighbour only.
        const Atom::Vec3 e1 = (a.get_coord(heavy[0]) - pn).normalized();
        Atom::Vec3 e2 = dn - dn.dot(e1) * e1;
        if (e2.norm() < 1e-6)
            e2 = e1.unitOrthogonal();
        e2.normalize();
        const double t = C_N_CA * kDegToRad;
        dn = std::cos(t) * e1 + std::sin(t) * e2;
    }
    const Eigen::Quaterniond q = Eigen::Quaterniond::FromTwoVectors(dc, -dn);
    const Atom::Vec3 target = pn + len * dn;
    a.chain(c, n, 26);
    for (int m : on)
        if (a.get_flags(m) & atomflag::ROTATION_SIDE)
            return;  // the bond closes a ring: nothing can move alone
    for (int i = 0; i < a.get_natom(); ++i) {
        if (!(a.get_flags(i) & atomflag::ROTATION_SIDE) || a.get_atomnum(i) == 0)
            continue;
        const Atom::Vec3 p = target + q * (a.get_coord(i) - pc);
        a.set_x(i, p.x());
        a.set_y(i, p.y());
        a.set_z(i, p.z());
    }
}

// True when the bond x-y lies in a ring: y reaches x by another path.
bool ring_bond(const Atom& a, int x, int y)
{
    std::vector<char> seen(static_cast<size_t>(a.get_natom()), 0);
    std::vector<int> todo;
    seen[static_cast<size_t>(y)] = 1;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int m = a.get_iat(y, s);
        if (m >= 0 && m != x && a.get_bo(y, s) != 9 && !seen[static_cast<size_t>(m)]) {
            seen[static_cast<size_t>(m)] = 1;
            todo.push_back(m);
        }
    }
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = a.get_iat(i, s);
            if (m < 0 || a.get_bo(i, s) == 9)
                continue;
            if (m == x)
                return true;
            if (!seen[static_cast<size_t>(m)]) {
                seen[static_cast<size_t>(m)] = 1;
                todo.push_back(m);
            }
        }
    }
    return false;
}

}  // namespace

void Atom::molecule_connect(int ia1, int ia2, int imain, int isub, int iturn, int Proline)
{
    if (ia1 < 0 || ia1 >= natom || ia2 < 0 || ia2 >= natom || imain == isub)
        return;
    const int natt1 = iat[ia1][0];
    const int natt2 = iat[ia2][0];
    if (natt1 < 0 || natt2 < 0)
        return;

    const Vec3 u = get_coord(ia1) - get_coord(natt1);
    const Vec3 w = get_coord(natt2) - get_coord(ia2);
    double sin1, cos1, sin2, cos2, sin1w, cos1w, sin2w, cos2w;
    axis_turns(u, 0.00001, 0.0001, sin1, cos1, sin2, cos2);
    axis_turns(w, 0.00001, 0.00001, sin1w, cos1w, sin2w, cos2w);

    Matrix<double> acc(4, 4, 0.0), step(4, 4, 0.0);
    const Vec3 p2 = get_coord(ia2);
    const Vec3 p1 = get_coord(natt1);
    mattrans(acc, -p2.x(), -p2.y(), -p2.z());
    matrotsc(step, 3, sin1w, cos1w);
    matthen(acc, step);
    matrotsc(step, 2, sin2w, cos2w);
    matthen(acc, step);
    mattrans(step, 0.5, 0.0, 0.0);
    matthen(acc, step);
    matrotsc(step, 2, -sin2, cos2);
    matthen(acc, step);
    matrotsc(step, 3, -sin1, cos1);
    matthen(acc, step);
    mattrans(step, p1.x(), p1.y(), p1.z());
    matthen(acc, step);
    matxform(acc, isub, this);

    auto strip_end = [this](int centre, int end) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int n = iat[centre][s];
            if (n < 0)
                continue;
            if (n == end || type[n] == 21 || type[n] == 23 || type[n] == 24)
                delete_atom(n);
        }
    };
    strip_end(natt1, ia1);
    strip_end(natt2, ia2);
    make_bond(natt1, natt2, 1);

    if (iturn >= 0 && iturn <= 10) {
        set_protein_angles(natt1, natt2, iturn, Proline);
    } else if (iturn >= 11 && iturn <= 19) {
        set_sugar_angles(natt1, natt2, iturn, Proline);
    } else {
        auto first_other = [this](int a, int not_this) {
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int n = iat[a][s];
                if (n >= 0 && n != not_this)
                    return n;
            }
            return -1;
        };
        const int x1 = first_other(natt1, natt2);
        const int x2 = first_other(natt2, natt1);
        rotb(x1, natt1, natt2, x2, 2.0);
    }

    // The two join atoms are found again after compaction by their places,
    // which nothing below moves.
    const Vec3 at1 = get_coord(natt1);
    const Vec3 at2 = get_coord(natt2);
    reseq();
    if (addH)
        addH->hdelete(0);
    hadd();
    if (typer)
        typer->type();
    slide_to_natural_length(*this, at1, at2, isub);
    generate_bonds();
    if (iturn >= 11 && iturn <= 19) {
        // The join atom that stayed, and its new neighbour of the moved side.
        int stay = -1, moved = -1;
        for (int i = 0; i < natom && stay < 0; ++i)
            if (atomnum[i] != 0 && (get_coord(i) - at1).squaredNorm() < 1e-12)
                stay = i;
        for (int s = 0; stay >= 0 && s < MAXNEIGHBOURS; ++s) {
            const int m = iat[stay][s];
            if (m >= 0 && molecule[m] == isub)
                moved = m;
        }
        if (stay >= 0 && moved >= 0) {
            const bool stayIsOxygen = atomnum[stay] == 8;
            clear_glycosidic_link(*this, stayIsOxygen ? moved : stay, stayIsOxygen ? stay : moved);
        }
    }
    for (int i = 0; i < natom; ++i)
        if (molecule[i] == isub)
            molecule[i] = imain;
}

void Atom::set_protein_angles(int ia1, int ia2, int iturn, int Proline)
{
    if (ia1 < 0 || ia1 >= natom || ia2 < 0 || ia2 >= natom)
        return;
    int c = -1;
    int n = -1;
    for (int a : {ia1, ia2}) {
        if (type[a] == 3)
            c = a;
        if (type[a] == 8 || type[a] == 9)
            n = a;
    }
    if (c < 0 || n < 0)
        return;
    auto first_typed = [this](int a, int t, auto&& also) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = iat[a][s];
            if (m >= 0 && type[m] == t && also(m))
                return m;
        }
        return -1;
    };
    auto any = [](int) { return true; };
    const int A = first_typed(n, 1, [&](int m) { return first_typed(m, 3, any) >= 0; });
    const int D = first_typed(c, 7, any);
    if (D < 0)
        return;
    // A flat amide, trans: the nitrogen's substituent (its Calpha when it has
    // one) eclipses the carbonyl oxygen.
    flatten_amide(*this, c, n, A);
    const std::vector<int> onN = heavy_first_neighbours(*this, n, c);
    if (A < 0) {
        if (!onN.empty() && atomnum[onN[0]] != 1)
            rotb(onN[0], n, c, D, 0.0);
        return;
    }
    rotb(A, n, c, D, 0.0);
    type[n] = 9;
    // The carbonyl side's residue, when it is the chain's first (its
    // nitrogen carries no acyl group), takes the code's psi as well: no
    // earlier join set it.
    int prevCA = -1, prevN = -1;
    for (int s = 0; s < MAXNEIGHBOURS && prevCA < 0; ++s) {
        const int m = iat[c][s];
        if (m < 0 || m == n || atomnum[m] != 6)
            continue;
        for (int t = 0; t < MAXNEIGHBOURS; ++t) {
            const int k = iat[m][t];
            if (k >= 0 && atomnum[k] == 7) {
                prevCA = m;
                prevN = k;
                break;
            }
        }
    }
    bool prevAcylated = false;
    if (prevN >= 0)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = iat[prevN][s];
            if (m >= 0 && m != prevCA && first_typed(m, 7, any) >= 0)
                prevAcylated = true;
        }
    const int E = first_typed(A, 3, any);
    const int F = E >= 0 ? first_typed(E, 7, any) : -1;
    if (E < 0 || F < 0)
        return;
    double X, Y;
    switch (iturn) {
    case 0:
        X = 134.0;
        Y = -62.0;
        break;
    case 1:
        X = 0.0;
        Y = 180.0;
        break;
    case 2:
        X = 90.0;
        Y = -20.0;
        break;
    case 3:
        X = -90.0;
        Y = -20.0;
        break;
    default:
        return;
    }
    rotb(F, E, A, n, X);
    // A proline's phi is its ring's, whichever side asks (an N-terminal cap
    // passes Proline 0): no turn about a ring bond.
    if (Proline == 0 && !ring_bond(*this, A, n))
        rotb(E, A, n, c, Y);
    // psi of the first residue, N-Calpha-C-N(next) = X - 180, turning its
    // Calpha's side so that the new residue stays.
    if (prevN >= 0 && !prevAcylated)
        rotb(prevN, prevCA, c, n, X - 180.0);
}

void Atom::set_sugar_angles(int ia1, int ia2, int iturn, int Proline)
{
    (void)iturn;
    (void)Proline;
    if (ia1 < 0 || ia1 >= natom || ia2 < 0 || ia2 >= natom)
        return;
    const int G = type[ia1] == 1 ? ia1 : ia2;
    const int K = type[ia1] == 1 ? ia2 : ia1;
    auto first = [this](int a, int not_this, int t) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = iat[a][s];
            if (m >= 0 && m != not_this && type[m] == t)
                return m;
        }
        return -1;
    };
    const int H1 = first(G, K, 5);
    const int C2 = first(K, G, 1);
    if (H1 < 0 || C2 < 0)
        return;
    int H2 = -1;
    int seen = 0;
    for (int s = 0; s < MAXNEIGHBOURS && seen < 2; ++s) {
        const int m = iat[C2][s];
        if (m >= 0 && type[m] == 5) {
            ++seen;
            if (m > H2)
                H2 = m;
        }
    }
    rotb(H1, G, K, C2, 0.0);
    rotb(G, K, C2, H2, 0.0);
}
