// MM3 angle-angle cross term between two angles at one centre.

#include <cmath>

#include "terms/derivs.h"
#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/anglegeom.h"

namespace {

using terms::V3;

// The five atoms a, b, c, d, e of pair (j, k): angle j is a-b-c, angle k d-b-e.
void pair_atoms(const QUAD& j, const QUAD& k, int* at)
{
    // The centre is taken from j alone and k.ib is never read, so both angles must have the same
    // middle atom. The slot order matters to the callers: slot 1 is the centre, and slots 0, 2, 3
    // and 4 are the arm ends.
    at[0] = j.ia;
    at[1] = j.ib;
    at[2] = j.ic;
    at[3] = k.ia;
    at[4] = k.ic;
}

// One atom in use is enough to keep the pair; it is skipped only when all five are out of use.
bool any_active(const Atom* atom, const int* at)
{
    for (int k = 0; k < 5; ++k)
        if (atom->get_use(at[k]))
            return true;
    return false;
}

// Threshold tests on the four bond vectors from the centre: the product of
// their squared lengths, and the product of the two angles' normals.
void pair_tests(const Atom* atom, const int* at, double* prod, double* rprq)
{
    const V3<double> b = terms::position(atom, at[1]);
    const V3<double> ab = terms::position(atom, at[0]) - b, cb = terms::position(atom, at[2]) - b;
    const V3<double> db = terms::position(atom, at[3]) - b, eb = terms::position(atom, at[4]) - b;
    *prod = dot(ab, ab) * dot(cb, cb) * dot(db, db) * dot(eb, eb);
    // Each normal's length is the product of two arms and the sine of their angle, so rprq falls
    // to zero when either angle is straight or folded. With four arms of 1.5 and both angles at
    // 109.5 degrees, prod is about 25.6 and rprq about 4.5.
    const V3<double> p = cross(cb, ab), q = cross(eb, db);
    *rprq = std::sqrt(dot(p, p)) * std::sqrt(dot(q, q));
}

// A product of two deviations in degrees, so it is negative when one angle opens and the other
// closes: 112 and 108 against natural angles of 109.5 give 2.5 * -1.5 = -3.75 times f. The angles
// go back through t1 and t2 for the table. T is double for the energy and a differentiation number
// for the gradient.
template <class T>
T angang_energy(const V3<T>* p, double a1, double a2, double f, T* t1, T* t2)
{
    *t1 = terms::angle_between(p[0] - p[1], p[2] - p[1]);
    *t2 = terms::angle_between(p[3] - p[1], p[4] - p[1]);
    return f * (*t1 - a1) * (*t2 - a2);
}

}  // namespace

// Pairs count in the energy, the table and the gradient only where both angles are bent
// (their normals are not zero), so that the gradient never divides by zero.
void Angles::eangang()
{
    for (int n = 0; n < get_nangang(); ++n) {
        int at[5];
        pair_atoms(i13[iaa[n].ia], i13[iaa[n].ib], at);
        if (!any_active(atom, at))
            continue;
        double prod = 0.0, rprq = 0.0;
        pair_tests(atom, at, &prod, &rprq);
        // Written as a negated "greater than" so that a NaN from bad coordinates also skips the
        // pair.
        if (!(prod > 0.001 && rprq > 0.01))
            continue;
        V3<double> p[5];
        for (int k = 0; k < 5; ++k)
            p[k] = terms::position(atom, at[k]);
        double t1 = 0.0, t2 = 0.0;
        const double e = angang_energy(p, anat[iaa[n].ia], anat[iaa[n].ib], fa[n] * field->aaunit,
                                       &t1, &t2);
        deriv->eangang += e;
        terms::add_atom_energy(atom, at, 5, e);
    }
}

// Adds to the same energy sums as eangang() and resets nothing, so running both without clearing
// counts the term twice. The sums are still filled when the log cannot be opened; only the
// printing depends on it.
void Angles::eangang3()
{
    terms::LogAppend log(logname);
    if (log.ok())
        log << "\n Angle-Angle Interactions \n"
            << "             Angle 1                     Angle2          Thet1     Thet0      Thet2    Thet0   Const         Eaa\n";
    for (int n = 0; n < get_nangang(); ++n) {
        int at[5];
        pair_atoms(i13[iaa[n].ia], i13[iaa[n].ib], at);
        if (!any_active(atom, at))
            continue;
        double prod = 0.0, rprq = 0.0;
        pair_tests(atom, at, &prod, &rprq);
        // The table's own arm threshold, with the energy's test of bent angles.
        if (!(prod > 0.01 && rprq > 0.01))
            continue;
        V3<double> p[5];
        for (int k = 0; k < 5; ++k)
            p[k] = terms::position(atom, at[k]);
        double t1 = 0.0, t2 = 0.0;
        const double a1 = anat[iaa[n].ia], a2 = anat[iaa[n].ib];
        const double e = angang_energy(p, a1, a2, fa[n] * field->aaunit, &t1, &t2);
        deriv->eangang += e;
        terms::add_atom_energy(atom, at, 5, e);
        // The constant is printed as fa[n], without the aaunit factor that the energy contains.
        // The centre at[1] appears twice, once in each angle.
        if (log.ok())
            log << "AA: " << terms::atom_field(atom, at[0]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[2])
                << " - " << terms::atom_field(atom, at[3]) << " - "
                << terms::atom_field(atom, at[1]) << " - " << terms::atom_field(atom, at[4])
                << " : " << terms::num8(t1) << terms::num8(a1) << "  -  " << terms::num8(t2)
                << terms::num8(a2) << terms::num8(fa[n]) << " = " << terms::num8(e) << "\n";
    }
}

namespace {

// Energy with the gradient of pair n into `de`; false when its test fails.
bool pair_gradient(const Atom* atom, const int* at, double a1, double a2, double f,
                   Derivs::Rows& de, double* e, terms::AD<15, false>* out)
{
    // The test runs on plain numbers before anything is differentiated. When it fails, `de`, `e`
    // and `out` are left as they were.
    double prod = 0.0, rprq = 0.0;
    pair_tests(atom, at, &prod, &rprq);
    if (!(prod > 0.001 && rprq > 0.01))
        return false;
    using G = terms::AD<15, false>;
    // Fifteen variables are three coordinates for each of the five slots, so the derivative for
    // slot k and axis c sits at g[3 * k + c].
    const auto p = terms::variables<15, false>(atom, at);
    G t1, t2;
    *out = angang_energy(p.data(), a1, a2, f, &t1, &t2);
    *e = out->v;
    terms::add_gradient(de, at, *out);
    return true;
}

}  // namespace

void Angles::eangang1()
{
    for (int n = 0; n < get_nangang(); ++n) {
        int at[5];
        pair_atoms(i13[iaa[n].ia], i13[iaa[n].ib], at);
        if (!any_active(atom, at))
            continue;
        double e = 0.0;
        terms::AD<15, false> g;
        if (!pair_gradient(atom, at, anat[iaa[n].ia], anat[iaa[n].ib],
                                   fa[n] * field->aaunit, deriv->deaa, &e, &g))
            continue;
        deriv->eangang += e;
        const V3<double> b = terms::position(atom, at[1]);
        // Arms are measured from the centre, whose own vector is zero, so slot 1 is left out. The
        // slot derivatives in g are used rather than the rows of deaa, because those rows already
        // hold the sums of other pairs.
        for (int k : {0, 2, 3, 4}) {
            const V3<double> r = terms::position(atom, at[k]) - b;
            deriv->virx += r.x * g.g[3 * k];
            deriv->viry += r.y * g.g[3 * k + 1];
            deriv->virz += r.z * g.g[3 * k + 2];
        }
    }
}

// Leaves the gradient of pair n alone in the deaa rows of its atoms, overwriting whatever was
// there. The rows stay zero when the pair fails its test, and the energy is dropped.
void Angles::eangang2b(int n)
{
    int at[5];
    pair_atoms(i13[iaa[n].ia], i13[iaa[n].ib], at);
    for (int s : at)
        deriv->deaa[s] = Derivs::Row{0.0, 0.0, 0.0};
    double e = 0.0;
    terms::AD<15, false> g;
    pair_gradient(atom, at, anat[iaa[n].ia], anat[iaa[n].ib], fa[n] * field->aaunit,
                          deriv->deaa, &e, &g);
}

// Adds the Hessian rows of atom i by forward differences of the pair gradient. It uses deaa as
// scratch space and moves atom i in the shared store for a while, so deaa holds no total gradient
// afterwards and nothing else may read the coordinates meanwhile.
void Angles::eangang2(int i)
{
    const int natom = atom->get_natom();
    Derivs::Rows saved(static_cast<std::size_t>(natom), Derivs::Row{0.0, 0.0, 0.0});
    const double eps = 1e-5;
    auto& de = deriv->deaa;
    Derivs::Rows* rows[3] = {&deriv->hessx, &deriv->hessy, &deriv->hessz};
    for (int n = 0; n < get_nangang(); ++n) {
        int at[5];
        pair_atoms(i13[iaa[n].ia], i13[iaa[n].ib], at);
        if (terms::position_in(at, 5, i) < 0)
            continue;
        // Two angles may share an arm atom, whose gradient row already sums both of its slots;
        // visiting it twice would double its Hessian entries. For atoms {7, 2, 8, 7, 9} the list
        // becomes 7, 2, 8, 9 with nd = 4. When the repeat is in the last slot, shortening the
        // count is enough.
        int distinct[5] = {at[0], at[1], at[2], at[3], at[4]};
        int nd = 5;
        if (at[3] == at[0] || at[3] == at[2]) {
            distinct[3] = at[4];
            nd = 4;
        } else if (at[4] == at[0] || at[4] == at[2]) {
            nd = 4;
        }
        // The unmoved gradient has to be copied out first, since each displaced call overwrites
        // the same rows.
        eangang2b(n);
        for (int k = 0; k < nd; ++k)
            saved[distinct[k]] = de[distinct[k]];
        for (int c = 0; c < 3; ++c) {
            // The original value is kept and written back, since subtracting eps again could leave
            // a rounding error in the coordinate.
            const double v = c == 0 ? atom->get_x(i) : (c == 1 ? atom->get_y(i) : atom->get_z(i));
            auto set = [&](double x) {
                if (c == 0)
                    atom->set_x(i, x);
                else if (c == 1)
                    atom->set_y(i, x);
                else
                    atom->set_z(i, x);
            };
            set(v + eps);
            eangang2b(n);
            set(v);
            // Row c, atom, axis t takes the change of that gradient component per unit move of
            // atom i along c: a change from 2.0 to 2.00003 over 1e-5 adds 3.0.
            for (int t = 0; t < 3; ++t)
                for (int k = 0; k < nd; ++k)
                    (*rows[c])[distinct[k]][t] += (de[distinct[k]][t] - saved[distinct[k]][t]) / eps;
        }
    }
}
