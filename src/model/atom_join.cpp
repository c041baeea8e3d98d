// Joining two molecules at their end atoms, and the standard torsions of the
// new link (peptide bonds, glycosidic links).

#include "model/atom.h"
#include "model/elements.h"
#include "model/matrix.h"
#include "params/bond_k.h"
#include "params/param.h"
#include "perception/addHydrogen.h"
#include "perception/atomType.h"

#include <cmath>

namespace {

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
    if (A < 0 || D < 0)
        return;
    rotb(A, n, c, D, 0.0);
    type[n] = 9;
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
    if (Proline == 0)
        rotb(E, A, n, c, Y);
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
