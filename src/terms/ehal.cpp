// MMFF94 buffered 14-7 van der Waals term:
//   E = eps (1.07 R*/(r + 0.07 R*))^7 (1.12 R*^7/(r^7 + 0.12 R*^7) - 2)
// over every pair that is neither 1-2 (any filled neighbour slot) nor 1-3, the
// well depth of 1-4 pairs divided by the field's vdw-14-scale.

#include "model/atom.h"
#include "params/field.h"
#include "terms/derivs.h"
#include "terms/nonbond.h"
#include "terms/rowparts.h"
#include "terms/termutil.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>

namespace {

// The constants of the formula, with 1.07^7 worked out once when a Hal is built, so the scans make
// one before their loops and not one per pair.
struct Hal {
    const double kappa = 1.07;
    const double sigma = 1.12;
    const double kappa7 = std::pow(1.07, 7);
    // km1 and sm1 are the buffer factors 0.07 and 0.12. Members are initialised in order of
    // declaration, so these two must stay below kappa and sigma.
    const double km1 = kappa - 1.0;
    const double sm1 = sigma - 1.0;
};

inline double pow7(double v)
{
    // Four multiplications in place of std::pow: for v = 2, v2 is 4 and 4 * 4 * 4 * 2 = 128.
    const double v2 = v * v;
    return v2 * v2 * v2 * v;
}

// Energy of one pair and, when de is given, its radial derivative dE/dr.
inline double hal_pair(const Hal& h, double r, double rv, double eps, double* de)
{
    // At r = rv the ratio in front becomes 1 and the bracket 1 - 2, so the energy is -eps, the
    // bottom of the well. At r = 0 the buffers keep tau and rho above zero for a positive rv, and
    // the energy stays finite.
    const double rv7 = pow7(rv);
    const double r7 = pow7(r);
    const double rho = h.sm1 * rv7 + r7;
    const double tau = h.km1 * rv + r;
    const double tau7 = pow7(tau);
    const double bracket = h.sigma * rv7 / rho - 2.0;
    const double e = eps * h.kappa7 * (rv7 / tau7) * bracket;
    if (de) {
        // Product rule over the 1/tau^7 factor and the bracket. r7 / r is 0/0 at r = 0, so a
        // caller that passes de must have r > 0.
        const double r6 = r7 / r;
        *de = -7.0 * eps * h.kappa7 * (rv7 / (tau7 * tau)) * bracket -
              7.0 * eps * h.kappa7 * h.sigma * rv7 * rv7 * r6 / (tau7 * rho * rho);
    }
    return e;
}

void write_pair_atoms(std::ostream& out, const Atom* atom, int i, int j)
{
    // Atoms are numbered from 0 inside and from 1 in the log. setw holds for the next item only,
    // hence its repetition.
    out << std::setw(2) << atom->get_atom_symbol(i) << "(" << std::setw(3) << i + 1 << ") - "
        << std::setw(2) << atom->get_atom_symbol(j) << "(" << std::setw(3) << j + 1 << ") : ";
}

}  // namespace

// Energy mode adds to evdw and e14 and to the energies of the single atoms, but leaves gradient
// and virial alone.
void Nonbond::ehal() { hal_scan(HalMode::Energy, nullptr); }

// Gradient mode adds the same totals plus devdw, de14 and the virial; the energies of the single
// atoms are not touched.
void Nonbond::ehal1() { hal_scan(HalMode::Gradient, nullptr); }

void Nonbond::ehal3()
{
    // The table goes to the log; when the log cannot be opened the energy is
    // still added, only the table is lost.
    std::ofstream out(logname, std::ios::app);
    if (!out.is_open()) {
        hal_scan(HalMode::Energy, nullptr);
        return;
    }
    out << "\n"
        << "VDW Terms - MMFF Buffered 14-7 Potential \n"
        << "       At1       At2         Rik     Radius  Eps        Evdw\n";
    out << std::fixed << std::setprecision(3);
    hal_table(out);
}

// Plain double loop that reads coordinates and types straight from the atoms, so it needs neither
// the pair list nor update_vdw_list. It adds to the same totals and atom energies as the energy
// mode of hal_scan, and must not be run on top of it for one evaluation.
void Nonbond::hal_table(std::ostream& out)
{
    const Hal h;
    const double cut2 = vdwcut * vdwcut;
    const double v14 = field->v14scale;
    // These two values are what skip[j] is compared with after mark_partners has marked the
    // neighbours of a row atom.
    const int excl = mark_excluded();
    const int m14 = mark_14();
    double sum_vdw = 0.0, sum_14 = 0.0;
    for (int i = 0; i + 1 < natom; ++i) {
        mark_partners(i, MARK_12_ALL | MARK_13 | MARK_14);
        const bool usei = atom->get_use(i);
        const double xi = atom->get_x(i), yi = atom->get_y(i), zi = atom->get_z(i);
        for (int j = i + 1; j < natom; ++j) {
            // A pair is dropped when neither atom is active; one active atom is enough to keep it.
            if ((!usei && !atom->get_use(j)) || skip[j] == excl)
                continue;
            const double dx = xi - atom->get_x(j);
            const double dy = yi - atom->get_y(j);
            const double dz = zi - atom->get_z(j);
            const double r2 = dx * dx + dy * dy + dz * dz;
            if (r2 >= cut2)
                continue;
            const bool is14 = skip[j] == m14;
            const std::size_t t = tp(atom->get_type(i), atom->get_type(j));
            const double rv = vrad[t];
            // Only the well depth is scaled, not the radius: with v14 = 2 a depth of 0.06 becomes
            // 0.03. v14 must not be zero.
            const double eps = is14 ? veps[t] / v14 : veps[t];
            const double r = std::sqrt(r2);
            const double e = hal_pair(h, r, rv, eps, nullptr);
            (is14 ? sum_14 : sum_vdw) += e;
            // Both atoms are credited with the full pair energy, so the atom energies add up to
            // twice the total of the pairs.
            atom->set_energy(i, atom->get_energy(i) + e);
            atom->set_energy(j, atom->get_energy(j) + e);
            out << "VDW: ";
            write_pair_atoms(out, atom, i, j);
            out << terms::num8(r) << terms::num8(rv) << terms::num8(eps) << " = "
                << terms::num8(e) << "\n";
        }
        // The marks belong to row atom i; left in place they would exclude or rescale pairs of the
        // next row.
        clear_marks();
    }
    deriv->evdw += sum_vdw;
    deriv->e14 += sum_14;
}

void Nonbond::hal_scan(HalMode mode, std::ostream* out)
{
    if (mode == HalMode::Table) {
        hal_table(*out);
        return;
    }
    // Must come before the pointers below are taken: it refills px, py, pz and, on a rebuild,
    // ptype and the kernel tables, and resizing can move their storage.
    update_vdw_list();
    const Hal h;
    const double cut2 = vdwcut * vdwcut;
    const double v14 = field->v14scale;
    const bool grad = mode == HalMode::Gradient;
    const auto n = static_cast<std::size_t>(natom);
    // Ordinary and 1-4 pairs keep separate gradient arrays because they end in devdw and de14.
    // Energy mode needs just one array, since an atom has a single energy.
    if (grad) {
        gxs.assign(n, 0.0);
        gys.assign(n, 0.0);
        gzs.assign(n, 0.0);
        gx14.assign(n, 0.0);
        gy14.assign(n, 0.0);
        gz14.assign(n, 0.0);
    } else {
        eacc.assign(n, 0.0);
    }
    // sums[0] collects the ordinary pairs, sums[1] the 1-4 pairs.
    double sums[2] = {0.0, 0.0};
    double vx = 0.0, vy = 0.0, vz = 0.0;

    // The sums of one row atom over its partners.
    struct RowSum {
        double gx = 0.0, gy = 0.0, gz = 0.0, e = 0.0;
    };
    const double* x = px.data();
    const double* y = py.data();
    const double* z = pz.data();
    const int* type = ptype.data();
    // One pair (i, j), j > i, into the row sums of i and the arrays of j.
    auto pair = [&](int i, int j, std::size_t row, double epsdiv, double* gx, double* gy,
                    double* gz, double& sum, RowSum& rs) {
        const double xi = x[i], yi = y[i], zi = z[i];
        {
            {
                const double dx = xi - x[j], dy = yi - y[j], dz = zi - z[j];
                const double r2 = dx * dx + dy * dy + dz * dz;
                // The list reaches out to vdwcut + skin, so listed pairs can lie beyond the
                // cut-off and have to be tested again at the present positions.
                if (r2 >= cut2)
                    return;
                // row is already type[i] * nslot, so adding the slot of j gives the entry in the
                // pair tables.
                const std::size_t t = row + static_cast<std::size_t>(type[j]);
                const double rv = vrad[t];
                const double eps = veps[t] / epsdiv;
                // Has to branch off before the shared division below, whose denominator contains
                // r.
                if (r2 <= 0.0) {
                    // Two atoms on one spot: the energy is finite, the
                    // direction of the gradient is not; it is left out.
                    const double e = hal_pair(h, 0.0, rv, eps, nullptr);
                    sum += e;
                    if (!grad) {
                        rs.e += e;
                        eacc[static_cast<std::size_t>(j)] += e;
                    }
                    return;
                }
                const double r = std::sqrt(r2);
                const double rv7 = pow7(rv);
                const double r7 = r2 * r2 * r2 * r;
                const double rho = h.sm1 * rv7 + r7;
                const double tau = h.km1 * rv + r;
                // One division gives 1/tau, 1/rho and 1/r.
                const double inv = 1.0 / (tau * rho * r);
                const double itau = rho * r * inv;
                const double irho = tau * r * inv;
                const double ir = tau * rho * inv;
                const double itau2 = itau * itau;
                const double itau7 = itau2 * itau2 * itau2 * itau;
                // Common factor of the energy and of both parts of the derivative; this is
                // hal_pair written out so that its powers are shared.
                const double a = eps * h.kappa7 * rv7 * itau7;
                const double bracket = h.sigma * rv7 * irho - 2.0;
                const double e = a * bracket;
                sum += e;
                if (grad) {
                    {
                        const double de =
                            -7.0 * a * (itau * bracket + h.sigma * rv7 * (r7 * ir) * irho * irho);
                        // dE/dr over r, so that multiplying by dx, dy, dz gives the gradient on i
                        // directly. Atom j receives the opposite, which keeps the total gradient
                        // at zero.
                        const double g = de * ir;
                        const double ax = g * dx, ay = g * dy, az = g * dz;
                        rs.gx += ax;
                        rs.gy += ay;
                        rs.gz += az;
                        gx[j] -= ax;
                        gy[j] -= ay;
                        gz[j] -= az;
                        vx += dx * ax;
                        vy += dy * ay;
                        vz += dz * az;
                    }
                } else {
                    rs.e += e;
                    eacc[static_cast<std::size_t>(j)] += e;
                }
            }
        }
    };
    auto close_row = [&](int i, const RowSum& rs, double* gx, double* gy, double* gz) {
        if (grad) {
            gx[i] += rs.gx;
            gy[i] += rs.gy;
            gz[i] += rs.gz;
        } else {
            eacc[static_cast<std::size_t>(i)] += rs.e;
        }
    };
    // One pass over a list: the ordinary pairs or the 1-4 pairs.
    auto pass = [&](const std::vector<int>& first, const std::vector<int>& jl, double epsdiv,
                    double* gx, double* gy, double* gz, double& sum) {
        const int* jj = jl.data();
        for (int i = 0; i < natom; ++i) {
            // first holds natom + 1 offsets: the partners of i are jl[first[i]] up to, but not
            // including, jl[first[i + 1]]. Equal offsets mean an empty row.
            const int k0 = first[i], k1 = first[i + 1];
            if (k0 == k1)
                continue;
            const std::size_t row = static_cast<std::size_t>(type[i]) * nslot;
            RowSum rs;
            for (int k = k0; k < k1; ++k)
                pair(i, jj[k], row, epsdiv, gx, gy, gz, sum, rs);
            close_row(i, rs, gx, gy, gz);
        }
    };
    if (vdwlist.all_pairs) {
        // The cut-off reaches over the whole structure: every pair above the
        // row atom through the row kernel, the marked partners weighted out
        // and their 1-4 pairs taken one by one.
        const int nt = hal_nt;
        const int* lt = hal_ltype.data();
        // Rows i0 .. i1-1 into one set of sums: w starts all 1 and is left
        // so, wrow is scratch.
        struct Part {
            double* gx;
            double* gy;
            double* gz;
            double* gx14;
            double* gy14;
            double* gz14;
            double* eacc;
            double* w;
            double* wrow;
            double e = 0.0, e14 = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
        };
        // Adds rows i0 to i1-1 to the sums in o. A row writes to arrays of atoms above i as well,
        // so two parts running at once must not share arrays.
        auto rows = [&](int i0, int i1, Part& o) {
            for (int i = i0; i < i1; ++i) {
                const bool usei = vdwlist.use0[i] != 0;
                double* w = o.w;
                // An active i interacts with both active and inactive partners and can use the
                // shared all-ones weights. An inactive i needs weights of its own that let only
                // active partners through.
                if (!usei) {
                    w = o.wrow;
                    for (int j = i + 1; j < natom; ++j)
                        w[j] = vdwlist.use0[j] ? 1.0 : 0.0;
                }
                // Zeroes 1-2, 1-3 and 1-4 partners alike; the 1-4 pairs come back below with their
                // own constants, so they are not counted twice.
                const int p0 = hal_part_first[i], p1 = hal_part_first[i + 1];
                for (int p = p0; p < p1; ++p)
                    w[hal_part[p]] = 0.0;
                const int row = lt[i] * nt;
                halkernel::RowSums rs, rs14;
                halkernel::row(grad, x, y, z, lt, w, i + 1, natom, x[i], y[i], z[i], row,
                               hal_pc.data(), cut2, o.gx, o.gy, o.gz, o.eacc, rs);
                for (int p = p0; p < p1; ++p) {
                    const int k = hal_part[p];
                    // The weights do not apply in this loop, so the activity test has to be
                    // repeated here.
                    if (!hal_part14[p] || (!usei && !vdwlist.use0[k]))
                        continue;
                    const double dx = x[i] - x[k], dy = y[i] - y[k], dz = z[i] - z[k];
                    const double r2 = dx * dx + dy * dy + dz * dz;
                    if (!(r2 < cut2))
                        continue;
                    halkernel::add_pair(grad, k, dx, dy, dz, r2, hal_pc14[row + lt[k]], o.gx14,
                                        o.gy14, o.gz14, o.eacc, rs14);
                }
                // Puts the shared weights back to 1 for the next row. An inactive row wrote its
                // zeros into wrow, which is refilled on each use and needs no repair.
                if (usei)
                    for (int p = p0; p < p1; ++p)
                        w[hal_part[p]] = 1.0;
                o.e += rs.e;
                o.e14 += rs14.e;
                if (grad) {
                    o.gx[i] += rs.gx;
                    o.gy[i] += rs.gy;
                    o.gz[i] += rs.gz;
                    o.gx14[i] += rs14.gx;
                    o.gy14[i] += rs14.gy;
                    o.gz14[i] += rs14.gz;
                    o.vx += rs.vx + rs14.vx;
                    o.vy += rs.vy + rs14.vy;
                    o.vz += rs.vz + rs14.vz;
                } else {
                    o.eacc[static_cast<std::size_t>(i)] += rs.e + rs14.e;
                }
            }
        };
        // Apart from the single-thread case the number of parts follows from natom and not from
        // threads, as the ordered summing below requires.
        const int parts = threads == 1 ? 1 : rowparts::parts_for(natom);
        if (parts <= 1) {
            // Filled by position, so the order here must follow the member order of Part. With one
            // part the rows add straight into the arrays of the class, and hal_w must be all 1 on
            // entry.
            Part o{gxs.data(),  gys.data(),  gzs.data(), gx14.data(),    gy14.data(),
                   gz14.data(), grad ? nullptr : eacc.data(), hal_w.data(), hal_wrow.data()};
            // The last atom has no partner above it, so its row is left out.
            rows(0, natom - 1, o);
            sums[0] += o.e;
            sums[1] += o.e14;
            vx += o.vx;
            vy += o.vy;
            vz += o.vz;
        } else {
            // A fixed partition of the rows, each part with sums of its own,
            // added up in the order of the parts: the same bits however many
            // threads share the parts.
            const int arrays = grad ? 8 : 3;  // six gradients or one energy, two weights
            rowparts::PartArrays store(parts, arrays, n);
            std::vector<Part> part(static_cast<std::size_t>(parts));
            for (int c = 0; c < parts; ++c) {
                Part& o = part[static_cast<std::size_t>(c)];
                // The order in which k hands out arrays is a contract with the merge below: 0 to 5
                // are the six gradients, or 0 is the energy, and the weights come last so that
                // they are not merged.
                int k = 0;
                if (grad) {
                    o.gx = store.get(c, k++);
                    o.gy = store.get(c, k++);
                    o.gz = store.get(c, k++);
                    o.gx14 = store.get(c, k++);
                    o.gy14 = store.get(c, k++);
                    o.gz14 = store.get(c, k++);
                    o.eacc = nullptr;
                } else {
                    o.gx = o.gy = o.gz = o.gx14 = o.gy14 = o.gz14 = nullptr;
                    o.eacc = store.get(c, k++);
                }
                o.w = store.get(c, k++);
                std::fill(o.w, o.w + n, 1.0);
                o.wrow = store.get(c, k++);
            }
            rowparts::scan(
                natom, parts, threads,
                [&](int c, int i0, int i1) { rows(i0, i1, part[static_cast<std::size_t>(c)]); },
                [&](int c) {
                    // This step writes to sums, the virial and the class arrays without a lock, so
                    // it relies on being run for one part at a time.
                    const Part& o = part[static_cast<std::size_t>(c)];
                    sums[0] += o.e;
                    sums[1] += o.e14;
                    vx += o.vx;
                    vy += o.vy;
                    vz += o.vz;
                    if (grad) {
                        double* into[6] = {gxs.data(),  gys.data(),  gzs.data(),
                                           gx14.data(), gy14.data(), gz14.data()};
                        for (int k = 0; k < 6; ++k)
                            store.add_into(c, k, into[k]);
                    } else {
                        store.add_into(c, 0, eacc.data());
                    }
                });
        }
    } else {
        // In energy mode the gradient pointers are passed along but never followed, because pair
        // and close_row test grad first.
        pass(vdwlist.first, vdwlist.j, 1.0, gxs.data(), gys.data(), gzs.data(), sums[0]);
        pass(vdwlist.first14, vdwlist.j14, v14, gx14.data(), gy14.data(), gz14.data(), sums[1]);
    }

    deriv->evdw += sums[0];
    deriv->e14 += sums[1];
    if (grad) {
        for (int i = 0; i < natom; ++i) {
            auto& d = deriv->devdw[i];
            d[0] += gxs[i];
            d[1] += gys[i];
            d[2] += gzs[i];
            auto& d14 = deriv->de14[i];
            d14[0] += gx14[i];
            d14[1] += gy14[i];
            d14[2] += gz14[i];
        }
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    } else {
        // As in hal_table, both atoms of a pair carry its full energy, ordinary and 1-4 pairs
        // together.
        for (int i = 0; i < natom; ++i)
            if (eacc[i] != 0.0)
                atom->set_energy(i, atom->get_energy(i) + eacc[i]);
    }
}

void Nonbond::update_vdw_list()
{
    const auto n = static_cast<std::size_t>(natom);
    px.resize(n);
    py.resize(n);
    pz.resize(n);
    for (int i = 0; i < natom; ++i) {
        px[i] = atom->get_x(i);
        py[i] = atom->get_y(i);
        pz[i] = atom->get_z(i);
    }
    // Exact comparison of doubles works here because build_vdw_list stores the same sum in reach.
    // Types, exclusions and parameters are not compared, so a change in them must clear
    // vdwlist.valid.
    bool valid = vdwlist.valid && vdwlist.reach == vdwcut + skin;
    // Square of half the skin. Two atoms that have each moved at most skin/2 have come closer by
    // at most skin, so a pair left out beyond vdwcut + skin is still outside vdwcut. A skin of 2
    // gives 0.25 * 4 = 1.
    const double half2 = 0.25 * skin * skin;
    for (int i = 0; valid && i < natom; ++i) {
        const double dx = px[i] - vdwlist.x0[i], dy = py[i] - vdwlist.y0[i],
                     dz = pz[i] - vdwlist.z0[i];
        // The activity flags count too, since pairs of two inactive atoms were never put into the
        // list.
        if (dx * dx + dy * dy + dz * dz > half2 || vdwlist.use0[i] != atom->get_use(i))
            valid = false;
    }
    if (!valid)
        build_vdw_list();
}

void Nonbond::build_vdw_list()
{
    const auto n = static_cast<std::size_t>(natom);
    PairList& L = vdwlist;
    L.first.assign(n + 1, 0);
    L.first14.assign(n + 1, 0);
    L.j.clear();
    L.j14.clear();
    // Snapshot of the positions the list is built from; update_vdw_list measures later movement
    // against it.
    L.x0 = px;
    L.y0 = py;
    L.z0 = pz;
    L.use0.resize(n);
    ptype.resize(n);
    for (int i = 0; i < natom; ++i) {
        L.use0[i] = atom->get_use(i) ? 1 : 0;
        ptype[i] = tslot[static_cast<std::size_t>(atom->get_type(i))];
    }
    const double reach_cut = vdwcut + skin;
    L.reach = reach_cut;
    const double cut2 = reach_cut * reach_cut;
    // When the reach spans half the structure's bounding box or more, the
    // list would prune few pairs: the scan then takes every pair through the
    // row kernel, which tests the cut-off itself.
    double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < natom; ++i) {
        const double p[3] = {px[i], py[i], pz[i]};
        for (int c = 0; c < 3; ++c) {
            // Starting from the first atom and not from zero keeps the origin out of the box when
            // the structure lies far from it.
            lo[c] = i == 0 ? p[c] : std::min(lo[c], p[c]);
            hi[c] = i == 0 ? p[c] : std::max(hi[c], p[c]);
        }
    }
    const double ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
    // The same as diagonal / 2 < reach without a root. With a reach of 10 the limit is 400: a box
    // of 12 x 12 x 10 has 388 and takes every pair, one of 12 x 12 x 12 has 432 and gets a list.
    L.all_pairs = ex * ex + ey * ey + ez * ez < 4.0 * cut2;
    if (L.all_pairs) {
        build_hal_constants();
        // The lists stay empty in this mode; hal_scan looks at all_pairs and goes to the row
        // kernel.
        L.first[n] = L.first14[n] = 0;
        L.valid = true;
        return;
    }
    const int excl = mark_excluded();
    const int m14 = mark_14();
    const bool cells = use_cells();
    int reach = 0;
    if (cells) {
        build_cells(reach_cut / 2.0);
        // Number of cells to search outwards. The 1e-12 absorbs rounding: a quotient of
        // 2.0000000000000004 would otherwise be taken up to 3 and widen the search for nothing.
        reach = static_cast<int>(std::ceil(reach_cut / cell_size - 1e-12));
    }
    for (int i = 0; i < natom; ++i) {
        // Offsets are written before the early exit, so the last atom also gets its empty row.
        L.first[i] = static_cast<int>(L.j.size());
        L.first14[i] = static_cast<int>(L.j14.size());
        if (i + 1 >= natom)
            continue;
        mark_partners(i, MARK_12_ALL | MARK_13 | MARK_14);
        const bool usei = L.use0[i] != 0;
        // Sorts a candidate into the ordinary or the 1-4 list. It does not test j > i, so whoever
        // calls it must offer a pair from its lower atom only.
        auto visit = [&](int j) {
            if ((!usei && !L.use0[j]) || skip[j] == excl)
                return;
            const double dx = px[i] - px[j], dy = py[i] - py[j], dz = pz[i] - pz[j];
            if (dx * dx + dy * dy + dz * dz >= cut2)
                return;
            (skip[j] == m14 ? L.j14 : L.j).push_back(j);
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
    // Closing offsets, without which the end of the last row could not be read.
    L.first[n] = static_cast<int>(L.j.size());
    L.first14[n] = static_cast<int>(L.j14.size());
    L.valid = true;
}

// Prepares what the row kernel needs: small type numbers, pair constants for them, the weights and
// the marked partners. The 1-4 scale is already worked into hal_pc14, so a new scale takes effect
// in this mode only after a rebuild.
void Nonbond::build_hal_constants()
{
    const auto n = static_cast<std::size_t>(natom);
    hq_plan_ok = false;
    // Number the types present in order of first appearance (ptype holds
    // each atom's row of the pair tables).
    std::vector<int> local(nslot, -1);
    std::vector<int> present;
    hal_ltype.resize(n);
    for (int i = 0; i < natom; ++i) {
        const int t = ptype[i];
        if (local[t] < 0) {
            local[t] = static_cast<int>(present.size());
            present.push_back(t);
        }
        hal_ltype[i] = local[t];
    }
    const int nt = static_cast<int>(present.size());
    hal_nt = nt;
    const double v14 = field->v14scale;
    hal_pc.resize(static_cast<std::size_t>(nt) * nt);
    hal_pc14.resize(static_cast<std::size_t>(nt) * nt);
    for (int a = 0; a < nt; ++a)
        for (int b = 0; b < nt; ++b) {
            const std::size_t t = static_cast<std::size_t>(present[a]) * nslot +
                                  static_cast<std::size_t>(present[b]);
            hal_pc[a * nt + b] = halkernel::pair_const(vrad[t], veps[t]);
            hal_pc14[a * nt + b] = halkernel::pair_const(vrad[t], veps[t] / v14);
        }
    // The rows in hal_scan count on these weights being 1 at the start, and leave them so.
    hal_w.assign(n, 1.0);
    hal_wrow.assign(n, 0.0);
    // The marked partners above each atom, 1-4 pairs flagged.
    const int excl = mark_excluded();
    const int m14 = mark_14();
    hal_part_first.assign(n + 1, 0);
    hal_part.clear();
    hal_part14.clear();
    for (int i = 0; i < natom; ++i) {
        hal_part_first[i] = static_cast<int>(hal_part.size());
        mark_partners(i, MARK_12_ALL | MARK_13 | MARK_14);
        for (int k : touched) {
            // Partners below i are dropped because the pair was already recorded in the row of the
            // lower atom.
            if (k <= i || (skip[k] != excl && skip[k] != m14))
                continue;
            hal_part.push_back(k);
            hal_part14.push_back(skip[k] == m14 ? 1 : 0);
        }
        clear_marks();
    }
    hal_part_first[n] = static_cast<int>(hal_part.size());
}

// Adds the three Hessian rows of iatom. It visits atoms on both sides of iatom and does not use
// the pair list, so it can be called without a scan before it.
void Nonbond::ehal2(int iatom)
{
    const Hal h;
    const double cut2 = vdwcut * vdwcut;
    const double v14 = field->v14scale;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    // MARK_SELF takes iatom out of its own loop.
    mark_partners(iatom, MARK_SELF | MARK_12_ALL | MARK_13 | MARK_14);
    const int ti = atom->get_type(iatom);
    const double xi = atom->get_x(iatom), yi = atom->get_y(iatom), zi = atom->get_z(iatom);
    for (int j = 0; j < natom; ++j) {
        if (skip[j] == excl)
            continue;
        const double d[3] = {xi - atom->get_x(j), yi - atom->get_y(j), zi - atom->get_z(j)};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // At zero distance there is no direction and the divisions by r below would fail, so such
        // a pair adds nothing.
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
        // The factor 56 comes from differentiating 1/tau^7 twice, the first 98 from the two cross
        // terms of 49, and the last two lines from the second derivative of the bracket.
        const double d2e = 56.0 * ek * (rv7 / (tau7 * tau * tau)) * bracket +
                           98.0 * eks * r6 / (tau7 * tau * rho * rho) +
                           98.0 * eks * r6 * r6 / (tau7 * rho * rho * rho) -
                           42.0 * eks * r5 / (tau7 * rho * rho);
        const double g = de / r;
        // The block is g2 * d * d^T plus g on the diagonal. For d = (2, 0, 0) the xx entry is 4 *
        // g2 + g = d2e, the curvature along the pair, and yy is g.
        const double g2 = (d2e - g) / r2;
        Derivs::Row* rows[3] = {&deriv->hessx[iatom], &deriv->hessy[iatom], &deriv->hessz[iatom]};
        Derivs::Row* rowsj[3] = {&deriv->hessx[j], &deriv->hessy[j], &deriv->hessz[j]};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                // The block is added for iatom and subtracted for j, so each row contribution sums
                // to zero when the whole structure is shifted.
                const double v = g2 * d[a] * d[b] + (a == b ? g : 0.0);
                (*rows[a])[b] += v;
                (*rowsj[a])[b] -= v;
            }
    }
    clear_marks();
}
