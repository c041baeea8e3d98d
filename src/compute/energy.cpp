// Energy, gradient and Hessian assembly: every switched-on term of the current
// field, in one fixed order, adds its share to Derivs.

#include "compute/compute.h"
#include "model/atom.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/nonbond.h"
#include "terms/solvation.h"
#include "terms/torsions.h"

#include <algorithm>
#include <cmath>
#include <fstream>

double Compute::energy()
{
    deriv->zero_energies();
    ForceField* f = ffield;
    if (f->get_use_bond())
        bonds->ebond();
    if (f->get_use_angle())
        angles->eangle();
    if (f->get_use_angang())
        angles->eangang();
    if (f->get_use_opbend())
        angles->eopbend();
    if (f->get_use_opbend_wilson())
        angles->eopbend_wilson();
    if (f->get_use_tors())
        torsions->etorsion();
    if (f->get_use_strbnd())
        angles->estrbnd();
    if (f->get_use_strtor())
        torsions->estrtor();
    if (f->get_use_imptor())
        angles->eimptors();
    metal_terms(Pass::Energy, -1);
    // The 14-7 and buffered charge terms share one scan over the pairs.
    const bool hal_and_charges = f->get_use_hal() && f->get_use_bufcharge();
    if (hal_and_charges)
        nonbond->ehal_bufcharge();
    else if (f->get_use_hal())
        nonbond->ehal();
    field_vdw_terms(Pass::Energy, -1);
    if (f->get_use_bufcharge() && !hal_and_charges)
        nonbond->ebufcharge();
    charge_terms(Pass::Energy, -1);
    if (f->get_use_dipole())
        bonds->edipole();
    late_terms(Pass::Energy, -1);
    return deriv->get_total_energy();
}

void Compute::gradient()
{
    ++gradient_count;
    deriv->zero_energies();
    deriv->zero_gradient();
    for (int i = 0; i < atom->get_natom(); ++i)
        atom->set_energy(i, 0.0);
    ForceField* f = ffield;
    if (f->get_use_bond())
        bonds->ebond1();
    if (f->get_use_angle())
        angles->eangle1();
    if (f->get_use_angang())
        angles->eangang1();
    if (f->get_use_opbend())
        angles->eopbend1();
    if (f->get_use_opbend_wilson())
        angles->eopbend_wilson1();
    if (f->get_use_tors())
        torsions->etorsion1();
    if (f->get_use_strbnd())
        angles->estrbnd1();
    if (f->get_use_strtor())
        torsions->estrtor1();
    if (f->get_use_imptor())
        angles->eimptors1();
    metal_terms(Pass::Gradient, -1);
    // The 14-7 and buffered charge terms share one scan over the pairs.
    const bool hal_and_charges = f->get_use_hal() && f->get_use_bufcharge();
    if (hal_and_charges)
        nonbond->ehal_bufcharge1();
    else if (f->get_use_hal())
        nonbond->ehal1();
    field_vdw_terms(Pass::Gradient, -1);
    if (f->get_use_bufcharge() && !hal_and_charges)
        nonbond->ebufcharge1();
    charge_terms(Pass::Gradient, -1);
    if (f->get_use_dipole())
        bonds->edipole1();
    late_terms(Pass::Gradient, -1);
    deriv->compute_total_gradient();
}

void Compute::print_energy()
{
    deriv->zero_energies();
    ForceField* f = ffield;
    if (f->get_use_bond())
        bonds->ebond3();
    if (f->get_use_angle())
        angles->eangle3();
    if (f->get_use_angang())
        angles->eangang3();
    if (f->get_use_opbend())
        angles->eopbend3();
    if (f->get_use_opbend_wilson())
        angles->eopbend_wilson3();
    if (f->get_use_tors())
        torsions->etorsion3();
    if (f->get_use_strbnd())
        angles->estrbnd3();
    if (f->get_use_strtor())
        torsions->estrtor3();
    if (f->get_use_imptor())
        angles->eimptors3();
    metal_terms(Pass::Print, -1);
    if (f->get_use_hal())
        nonbond->ehal3();
    field_vdw_terms(Pass::Print, -1);
    if (f->get_use_bufcharge())
        nonbond->ebufcharge3();
    charge_terms(Pass::Print, -1);
    if (f->get_use_dipole())
        bonds->edipole3();
    late_terms(Pass::Print, -1);
}

void Compute::hessian(std::vector<double>& h, std::vector<int>& hinit, std::vector<int>& hstop,
                      std::vector<int>& hindex, std::vector<double>& hdiag, bool exact)
{
    ++hessian_count;
    if (solvation)
        solvation->exact_hessian = exact;
    const int n = atom->get_natom();
    const std::size_t nc = static_cast<std::size_t>(3 * n);
    if (hinit.size() < nc)
        hinit.resize(nc);
    if (hstop.size() < nc)
        hstop.resize(nc);
    if (hdiag.size() < nc)
        hdiag.resize(nc);
    for (std::size_t r = 0; r < nc; ++r) {
        hinit[r] = hstop[r] = 0;
        hdiag[r] = 0.0;
    }
    std::size_t nhess = 0;
    // The caller's room is a first guess; it grows when the retained blocks
    // need more, so no element is ever written past it.
    auto store = [&](int col, double v) {
        if (nhess >= h.size() || nhess >= hindex.size()) {
            const std::size_t want = std::max<std::size_t>(64, 2 * std::max(h.size(), hindex.size()));
            h.resize(want);
            hindex.resize(want);
        }
        hindex[nhess] = col;
        h[nhess] = v;
        ++nhess;
    };

    ForceField* f = ffield;
    std::vector<int> keep;
    keep.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!atom->get_use(i))
            continue;
        deriv->zero_hessian_rows();
        if (f->get_use_bond())
            bonds->ebond2(i);
        if (f->get_use_angle())
            angles->eangle2(i);
        if (f->get_use_angang())
            angles->eangang2(i);
        if (f->get_use_opbend())
            angles->eopbend2(i);
        if (f->get_use_opbend_wilson())
            angles->eopbend_wilson2(i);
        if (f->get_use_tors())
            torsions->etorsion2(i);
        if (f->get_use_strbnd())
            angles->estrbnd2(i);
        if (f->get_use_strtor())
            torsions->estrtor2(i);
        if (f->get_use_imptor())
            angles->eimptors2(i);
        metal_terms(Pass::Hessian, i);
        if (f->get_use_hal())
            nonbond->ehal2(i);
        field_vdw_terms(Pass::Hessian, i);
        if (f->get_use_bufcharge())
            nonbond->ebufcharge2(i);
        charge_terms(Pass::Hessian, i);
        if (f->get_use_dipole())
            bonds->edipole2(i);
        late_terms(Pass::Hessian, i);

        const auto& hx = deriv->hessx;
        const auto& hy = deriv->hessy;
        const auto& hz = deriv->hessz;
        hdiag[3 * i] += hx[i][0];
        hdiag[3 * i + 1] += hy[i][1];
        hdiag[3 * i + 2] += hz[i][2];

        keep.clear();
        for (int k = i + 1; k < n; ++k) {
            if (!atom->get_use(k))
                continue;
            double big = 0.0;
            for (int j = 0; j < 3; ++j)
                big = std::max({big, std::fabs(hx[k][j]), std::fabs(hy[k][j]), std::fabs(hz[k][j])});
            if (big >= hesscut)
                keep.push_back(k);
        }

        hinit[3 * i] = static_cast<int>(nhess);
        store(3 * i + 1, hx[i][1]);
        store(3 * i + 2, hx[i][2]);
        for (int k : keep)
            for (int j = 0; j < 3; ++j)
                store(3 * k + j, hx[k][j]);
        hstop[3 * i] = static_cast<int>(nhess);

        hinit[3 * i + 1] = static_cast<int>(nhess);
        store(3 * i + 2, hy[i][2]);
        for (int k : keep)
            for (int j = 0; j < 3; ++j)
                store(3 * k + j, hy[k][j]);
        hstop[3 * i + 1] = static_cast<int>(nhess);

        hinit[3 * i + 2] = static_cast<int>(nhess);
        for (int k : keep)
            for (int j = 0; j < 3; ++j)
                store(3 * k + j, hz[k][j]);
        hstop[3 * i + 2] = static_cast<int>(nhess);
    }
}

void Compute::write_energy_block(const std::string& heading)
{
    std::ofstream out(log_name(), std::ios::app);
    if (!out.is_open())
        return;
    out << std::endl;
    out << heading << total_energy << std::endl;
    out << "Str: " << deriv->estr << " Bnd: " << deriv->ebend << " Tor: " << deriv->etor
        << std::endl;
    out << "StrBnd: " << deriv->estrbnd << " VDW: " << deriv->evdw + deriv->e14 + deriv->ehbond
        << " QQ: " << deriv->eu << std::endl;
    out << "OOP: " << deriv->eopb << " AA: " << deriv->eangang << " Strtor: " << deriv->estrtor
        << std::endl;
    if (ffield->get_use_gbsa())
        out << "Solvation: " << deriv->esolv << std::endl << std::endl;
    out << "Dielectric Const: " << ffield->dielec << std::endl << std::endl;
}
