#pragma once
// A store with a nonbonded term object for the tests of the pair terms, with
// MMFF94 van der Waals rows of the types of small organic molecules, and
// finite-difference checks of energies, gradients and Hessian rows.

#include "compute/derivs.h"
#include "formats/files.h"
#include "params/field.h"
#include "params/vdw_k.h"
#include "support/store_fixture.h"
#include "terms/nonbond.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

struct NonbondFixture : StoreFixture {
    QTemporaryDir dir;
    Finfo finfo{atom.get(), ff.get(), params.get(), nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<Derivs> deriv;
    std::unique_ptr<Nonbond> nb;

    NonbondFixture() { finfo.set_zntOutname(dir.filePath("zinta.out").toStdString()); }

    // MMFF94 rows (alpha, N, A, G, donor/acceptor) of the types of alkanes,
    // alcohols, amides, carboxylates and pyridines, as published.
    void add_mmff_vdw_rows()
    {
        struct R {
            int t;
            double alpha, n, a, g;
            const char* da;
        };
        const R rows[] = {
            {1, 1.050, 2.490, 3.890, 1.282, "-"}, {2, 1.350, 2.490, 3.890, 1.282, "-"},
            {3, 1.100, 2.490, 3.890, 1.282, "-"}, {5, 0.250, 0.800, 4.200, 1.209, "-"},
            {6, 0.70, 3.150, 3.890, 1.282, "A"},  {7, 0.65, 3.150, 3.890, 1.282, "A"},
            {10, 1.000, 2.820, 3.890, 1.282, "A"}, {21, 0.150, 0.800, 4.200, 1.209, "D"},
            {28, 0.150, 0.800, 4.200, 1.209, "D"}, {32, 0.75, 3.150, 3.890, 1.282, "A"},
            {34, 1.00, 2.820, 3.890, 1.282, "-"}, {36, 0.150, 0.800, 4.200, 1.209, "D"},
            {37, 1.350, 2.490, 3.890, 1.282, "-"}, {38, 0.85, 2.820, 3.890, 1.282, "A"},
            {41, 1.100, 2.490, 3.890, 1.282, "-"},
        };
        for (const R& r : rows)
            params->vdw_k->make_vdw_mmff_constant(r.t, r.alpha, r.n, r.a, r.g, r.da);
    }

    // A new term object on the store as it stands (field switches of id).
    void make(int field)
    {
        ff->set_field(field);
        deriv = std::make_unique<Derivs>(atom->get_natom());
        nb = std::make_unique<Nonbond>(atom.get(), params.get(), ff.get(), deriv.get(), nullptr,
                                       nullptr, &finfo);
        nb->get_attached();
    }

    // Largest difference between the analytic gradient of `grad` (summed over
    // the gradient arrays) and central differences of `energy`.
    double gradient_error(const std::function<double()>& energy, const std::function<void()>& grad, double h = 1e-5);
    // Largest difference between the Hessian rows of `rows` and central
    // differences of the gradient.
    double hessian_error(const std::function<void()>& grad, const std::function<void(int)>& rows,
                         double h = 1e-5);
};
