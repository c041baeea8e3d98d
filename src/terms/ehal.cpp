// MMFF94 buffered 14-7 van der Waals term:
//   E = eps (1.07 R*/(r + 0.07 R*))^7 (1.12 R*^7/(r^7 + 0.12 R*^7) - 2)
// over every pair that is neither 1-2 (any filled neighbour slot) nor 1-3, the
// well depth of 1-4 pairs divided by the field's vdw-14-scale.

#include "compute/derivs.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"
#include "terms/nonbond.h"

#include <cmath>
#include <fstream>
#include <iomanip>

namespace {

struct Hal {
    const double kappa = 1.07;
    const double sigma = 1.12;
    const double kappa7 = std::pow(1.07, 7);
    const double km1 = kappa - 1.0;
    const double sm1 = sigma - 1.0;
};

inline double pow7(double v)
{
    const double v2 = v * v;
    return v2 * v2 * v2 * v;
}

// Energy of one pair and, when de is given, its radial derivative dE/dr.
inline double hal_pair(const Hal& h, double r, double rv, double eps, double* de)
{
    const double rv7 = pow7(rv);
    const double r7 = pow7(r);
    const double rho = h.sm1 * rv7 + r7;
    const double tau = h.km1 * rv + r;
    const double tau7 = pow7(tau);
    const double bracket = h.sigma * rv7 / rho - 2.0;
    const double e = eps * h.kappa7 * (rv7 / tau7) * bracket;
    if (de) {
        const double r6 = r7 / r;
        *de = -7.0 * eps * h.kappa7 * (rv7 / (tau7 * tau)) * bracket -
              7.0 * eps * h.kappa7 * h.sigma * rv7 * rv7 * r6 / (tau7 * rho * rho);
    }
    return e;
}

void write_pair_atoms(std::ostream& out, const Atom* atom, int i, int j)
{
    out << std::setw(2) << atom->get_atom_symbol(i) << "(" << std::setw(3) << i + 1 << ") - "
        << std::setw(2) << atom->get_atom_symbol(j) << "(" << std::setw(3) << j + 1 << ") : ";
}

}  // namespace

void Nonbond::ehal() { hal_scan(HalMode::Energy, nullptr); }

void Nonbond::ehal1() { hal_scan(HalMode::Gradient, nullptr); }

void Nonbond::ehal3()
{
    // The table goes to the log; when the log cannot be opened the energy is
    // still added, only the table is lost.
    std::ofstream out(finfo ? finfo->get_zntOutname() : std::string(), std::ios::app);
    if (!out.is_open()) {
        hal_scan(HalMode::Energy, nullptr);
        return;
    }
    out << "\n"
        << "VDW Terms - MMFF Buffered 14-7 Potential \n"
        << "       At1       At2         Rik     Radius  Eps        Evdw\n";
    out << std::fixed << std::setprecision(3);
    hal_scan(HalMode::Table, &out);
}

void Nonbond::hal_scan(HalMode mode, std::ostream* out)
{
    const Hal h;
    const double cut2 = vdwcut * vdwcut;
    const double v14 = field->v14scale;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    const bool grad = mode == HalMode::Gradient;
    const bool peratom = mode != HalMode::Gradient;
    double sum_vdw = 0.0, sum_14 = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;

    auto pair = [&](int i, int j, double dx, double dy, double dz, double r2) {
        const bool is14 = skip[j] == m14;
        const std::size_t t = tp(atom->get_type(i), atom->get_type(j));
        const double rv = vrad[t];
        double eps = veps[t];
        if (is14)
            eps /= v14;
        const double r = std::sqrt(r2);
        double de = 0.0;
        const double e = hal_pair(h, r, rv, eps, (grad && r > 0.0) ? &de : nullptr);
        if (is14)
            sum_14 += e;
        else
            sum_vdw += e;
        if (peratom) {
            atom->set_energy(i, atom->get_energy(i) + e);
            atom->set_energy(j, atom->get_energy(j) + e);
        }
        if (grad && r > 0.0) {
            const double g = de / r;
            const double gx = g * dx, gy = g * dy, gz = g * dz;
            auto& dei = is14 ? deriv->de14[i] : deriv->devdw[i];
            auto& dej = is14 ? deriv->de14[j] : deriv->devdw[j];
            dei[0] += gx;
            dei[1] += gy;
            dei[2] += gz;
            dej[0] -= gx;
            dej[1] -= gy;
            dej[2] -= gz;
            vx += dx * gx;
            vy += dy * gy;
            vz += dz * gz;
        }
        if (out) {
            *out << "VDW: ";
            write_pair_atoms(*out, atom, i, j);
            *out << std::setw(8) << r << std::setw(8) << rv << std::setw(8) << eps << " = "
                 << std::setw(8) << e << "\n";
        }
    };

    const bool cells = mode != HalMode::Table && use_cells();
    int reach = 0;
    if (cells) {
        build_cells(vdwcut / 2.0);
        reach = static_cast<int>(std::ceil(vdwcut / cell_size - 1e-12));
    }
    for (int i = 0; i + 1 < natom; ++i) {
        mark_partners(i, MARK_12_ALL | MARK_13 | MARK_14);
        const bool usei = atom->get_use(i);
        const double xi = atom->get_x(i), yi = atom->get_y(i), zi = atom->get_z(i);
        auto visit = [&](int j) {
            if (!usei && !atom->get_use(j))
                return;
            if (skip[j] == excl)
                return;
            const double dx = xi - atom->get_x(j);
            const double dy = yi - atom->get_y(j);
            const double dz = zi - atom->get_z(j);
            const double r2 = dx * dx + dy * dy + dz * dz;
            if (r2 < cut2)
                pair(i, j, dx, dy, dz, r2);
        };
        if (cells) {
            cell_candidates(i, reach, cand);
            for (int j : cand)
                visit(j);
        } else {
            for (int j = i + 1; j < natom; ++j)
                visit(j);
        }
        clear_marks();
    }

    deriv->evdw += sum_vdw;
    deriv->e14 += sum_14;
    if (grad) {
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    }
}

void Nonbond::ehal2(int iatom)
{
    const Hal h;
    const double cut2 = vdwcut * vdwcut;
    const double v14 = field->v14scale;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    mark_partners(iatom, MARK_SELF | MARK_12_ALL | MARK_13 | MARK_14);
    const int ti = atom->get_type(iatom);
    const double xi = atom->get_x(iatom), yi = atom->get_y(iatom), zi = atom->get_z(iatom);
    for (int j = 0; j < natom; ++j) {
        if (skip[j] == excl)
            continue;
        const double d[3] = {xi - atom->get_x(j), yi - atom->get_y(j), zi - atom->get_z(j)};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (r2 >= cut2 || r2 <= 0.0)
            continue;
        const std::size_t t = tp(ti, atom->get_type(j));
        const double rv = vrad[t];
        double eps = veps[t];
        if (skip[j] == m14)
            eps /= v14;
        const double r = std::sqrt(r2);
        const double rv7 = pow7(rv);
        const double r7 = pow7(r);
        const double r6 = r7 / r;
        const double r5 = r6 / r;
        const double rho = h.sm1 * rv7 + r7;
        const double tau = h.km1 * rv + r;
        const double tau7 = pow7(tau);
        const double bracket = h.sigma * rv7 / rho - 2.0;
        const double ek = eps * h.kappa7;
        const double eks = ek * h.sigma * rv7 * rv7;
        const double de = -7.0 * ek * (rv7 / (tau7 * tau)) * bracket -
                          7.0 * eks * r6 / (tau7 * rho * rho);
        const double d2e = 56.0 * ek * (rv7 / (tau7 * tau * tau)) * bracket +
                           98.0 * eks * r6 / (tau7 * tau * rho * rho) +
                           98.0 * eks * r6 * r6 / (tau7 * rho * rho * rho) -
                           42.0 * eks * r5 / (tau7 * rho * rho);
        const double g = de / r;
        const double g2 = (d2e - g) / r2;
        Derivs::Row* rows[3] = {&deriv->hessx[iatom], &deriv->hessy[iatom], &deriv->hessz[iatom]};
        Derivs::Row* rowsj[3] = {&deriv->hessx[j], &deriv->hessy[j], &deriv->hessz[j]};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                const double v = g2 * d[a] * d[b] + (a == b ? g : 0.0);
                (*rows[a])[b] += v;
                (*rowsj[a])[b] -= v;
            }
    }
    clear_marks();
}
