#pragma once
// A store with a nonbonded term object for the tests of the pair terms, and
// finite-difference checks of energies, gradients and Hessian rows.

#include "formats/files.h"
#include "params/field.h"
#include "params/vdw_k.h"
#include "support/mmff_rows.h"
#include "support/store_fixture.h"
#include "terms/derivs.h"
#include "terms/nonbond.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

struct NonbondFixture : StoreFixture {
    QTemporaryDir dir;
    std::unique_ptr<Finfo> hub = std::make_unique<Finfo>(
        atom.get(), ff.get(), params.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
    Finfo& finfo = *hub;
    std::unique_ptr<Derivs> deriv;
    std::unique_ptr<Nonbond> nb;

    NonbondFixture() { finfo.set_zntOutname(dir.filePath("zinta.out").toStdString()); }

    void add_mmff_vdw_rows() { testparams::add_mmff_vdw_rows(*params->vdw_k); }
    // side^3 copies of N-methylacetamide on a grid 4.5 A apart (12 atoms
    // each), typed for MMFF94 and carrying their MMFF94 types.
    void load_nma_grid(int side);

    // A new term object on the store as it stands (field switches of id).
    void make(int field)
    {
        ff->set_field(field);
        deriv = std::make_unique<Derivs>(atom->get_natom());
        nb = std::make_unique<Nonbond>(atom.get(), params.get(), ff.get(), deriv.get(), nullptr,
                                       nullptr, finfo.get_zntOutname());
        nb->get_attached();
    }

    // Largest difference between the analytic gradient of `grad` (summed over
    // the gradient arrays) and central differences of `energy`.
    double gradient_error(const std::function<double()>& energy, const std::function<void()>& grad, double h = 1e-5);
    // Largest difference between the Hessian rows of `rows` and central
    // differences of the gradient (one-sided forward differences with
    // `forward`, for rows that are themselves formed that way).
    double hessian_error(const std::function<void()>& grad, const std::function<void(int)>& rows,
                         double h = 1e-5, bool forward = false);
};
