#include "support/nonbond_fixture.h"

#include "model/atom.h"
#include "perception/atomType.h"
#include "support/testmol.h"

#include <algorithm>
#include <cmath>

namespace {
double coord(Atom& a, int i, int c)
{
    return c == 0 ? a.get_x(i) : c == 1 ? a.get_y(i) : a.get_z(i);
}
void set_coord(Atom& a, int i, int c, double v)
{
    if (c == 0)
        a.set_x(i, v);
    else if (c == 1)
        a.set_y(i, v);
    else
        a.set_z(i, v);
}
}  // namespace

double NonbondFixture::gradient_error(const std::function<double()>& energy,
                                      const std::function<void()>& grad, double h)
{
    deriv->zero_energies();
    deriv->zero_gradient();
    grad();
    deriv->compute_total_gradient();
    const Derivs::Rows g = deriv->detotal;
    double worst = 0.0;
    for (int i = 0; i < atom->get_natom(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double x0 = coord(*atom, i, c);
            set_coord(*atom, i, c, x0 + h);
            deriv->zero_energies();
            const double ep = energy();
            set_coord(*atom, i, c, x0 - h);
            deriv->zero_energies();
            const double em = energy();
            set_coord(*atom, i, c, x0);
            worst = std::max(worst, std::fabs((ep - em) / (2 * h) - g[i][c]));
        }
    return worst;
}

double NonbondFixture::hessian_error(const std::function<void()>& grad,
                                     const std::function<void(int)>& rows, double h, bool forward)
{
    const int n = atom->get_natom();
    auto gradient = [&] {
        deriv->zero_gradient();
        grad();
        deriv->compute_total_gradient();
        return deriv->detotal;
    };
    const Derivs::Rows g0 = forward ? gradient() : Derivs::Rows{};
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        deriv->zero_hessian_rows();
        rows(i);
        const Derivs::Rows* hr[3] = {&deriv->hessx, &deriv->hessy, &deriv->hessz};
        for (int c = 0; c < 3; ++c) {
            const Derivs::Rows row = *hr[c];
            const double x0 = coord(*atom, i, c);
            set_coord(*atom, i, c, x0 + h);
            const Derivs::Rows gp = gradient();
            set_coord(*atom, i, c, forward ? x0 : x0 - h);
            const Derivs::Rows gm = forward ? g0 : gradient();
            set_coord(*atom, i, c, x0);
            const double span = forward ? h : 2 * h;
            for (int k = 0; k < n; ++k)
                for (int d = 0; d < 3; ++d)
                    worst = std::max(worst, std::fabs((gp[k][d] - gm[k][d]) / span - row[k][d]));
        }
    }
    return worst;
}

void NonbondFixture::load_nma_grid(int side)
{
    const testmol::Mol m = testmol::load_mol("n_methylacetamide");
    for (int a = 0; a < side; ++a)
        for (int b = 0; b < side; ++b)
            for (int c = 0; c < side; ++c) {
                testmol::Mol copy = m;
                for (auto& at : copy.atoms) {
                    at.x += 4.5 * a;
                    at.y += 4.5 * b;
                    at.z += 4.5 * c;
                }
                testmol::add_to_store(*atom, copy);
            }
    atom->typer->type();
    for (int i = 0; i < atom->get_natom(); ++i)
        atom->set_type(i, atom->get_mmff_type(i));
}
