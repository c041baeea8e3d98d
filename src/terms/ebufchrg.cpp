// MMFF94 buffered charge-charge term:
//   E = 332.0716 / dielec * qi qj / (r + 0.05)
// over every pair of charged atoms that are not 1-2 (ordinary bonds), 1-3, in
// one metal triple or coordination-bonded, however small the charges; 1-4
// pairs multiplied by the field's chg-14-scale.

#include "model/atom.h"
#include "model/coordbonds.h"
#include "params/field.h"
#include "terms/angles.h"
#include "terms/derivs.h"
#include "terms/hqkernel.h"
#include "terms/nonbond.h"
#include "terms/qqkernel.h"
#include "terms/rowparts.h"
#include "terms/termutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <vector>

namespace {
constexpr double kCC = 332.0716;     // kcal A / (mol e^2) of this term
constexpr double kBuffer = 0.05;     // A added to every distance
// An atom without charge adds nothing to any pair and is left out.
bool takes_part(double q) { return q != 0.0; }
}  // namespace

void Nonbond::ebufcharge() { bufcharge_scan(false, nullptr); }

void Nonbond::ebufcharge1() { bufcharge_scan(true, nullptr); }

void Nonbond::ebufcharge3()
{
    // As for every table: no log, no table, but the energy still counts.
    std::ofstream out(logname, std::ios::app);
    if (!out.is_open()) {
        bufcharge_scan(false, nullptr);
        return;
    }
    out << "\n"
        << "Buffered Charge-Charge Interactions\n"
        << "     At1       At2           q1      q2     Rik       Eqq\n";
    out << std::fixed << std::setprecision(3);
    bufcharge_scan(false, &out);
}

unsigned Nonbond::bufcharge_steps() const
{
    unsigned steps = MARK_12_BONDED | MARK_13 | MARK_14;
    if (angles && angles->get_nmetal_ang() > 0)
        steps |= MARK_METAL;
    if (atom->cbonds && atom->cbonds->get_ncoord() > 0)
        steps |= MARK_COORD;
    return steps;
}

void Nonbond::make_bufcharge_partners(unsigned steps)
{
    // The marked partners above each atom depend on the bonding only: made
    // at the first scan with these marks.
    if (qq_part_steps == steps)
        return;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    qq_part_steps = steps;
    hq_plan_ok = false;
    qq_part_first.assign(static_cast<std::size_t>(natom) + 1, 0);
    qq_part.clear();
    qq_part14.clear();
    for (int a = 0; a < natom; ++a) {
        qq_part_first[a] = static_cast<int>(qq_part.size());
        mark_partners(a, steps);
        for (int k : touched) {
            if (k <= a || (skip[k] != excl && skip[k] != m14))
                continue;
            qq_part.push_back(k);
            qq_part14.push_back(skip[k] == m14 ? 1 : 0);
        }
        clear_marks();
    }
    qq_part_first[natom] = static_cast<int>(qq_part.size());
}

void Nonbond::bufcharge_scan(bool gradient, std::ostream* out)
{
    const double rdielc = 1.0 / field->dielec;
    const double cut2 = chrgcut * chrgcut;
    const double scale14 = field->chgscale;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    const unsigned steps = bufcharge_steps();

    // The atoms that take part, in index order, with their coordinates.
    qidx.clear();
    qx.clear();
    qy.clear();
    qz.clear();
    qq.clear();
    quse.clear();
    std::vector<int>& idx = qidx;
    for (int i = 0; i < natom; ++i) {
        const double q = atom->get_charge(i);
        if (!takes_part(q))
            continue;
        idx.push_back(i);
        qx.push_back(atom->get_x(i));
        qy.push_back(atom->get_y(i));
        qz.push_back(atom->get_z(i));
        qq.push_back(q);
        quse.push_back(atom->get_use(i) ? 1 : 0);
    }
    const int nq = static_cast<int>(idx.size());
    if (gradient) {
        gxs.assign(static_cast<std::size_t>(nq), 0.0);
        gys.assign(static_cast<std::size_t>(nq), 0.0);
        gzs.assign(static_cast<std::size_t>(nq), 0.0);
    } else {
        eacc.assign(static_cast<std::size_t>(nq), 0.0);
    }
    bool all_active = true;
    for (char u : quse)
        all_active = all_active && u != 0;

    double sum = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
    if (all_active && !out) {
        // Every pair at full weight through the row kernel, then the marked
        // partners corrected: excluded pairs taken out again, 1-4 pairs
        // brought to their factor. The kernel and the corrections share their
        // arithmetic, so a correction cancels its pair exactly.
        qpos.assign(static_cast<std::size_t>(natom), -1);
        for (int k = 0; k < nq; ++k)
            qpos[idx[k]] = k;
        make_bufcharge_partners(steps);
        // Rows i0 .. i1-1 into one set of sums.
        struct Part {
            double* gx;
            double* gy;
            double* gz;
            double* eacc;
            double e = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
        };
        auto rows = [&](int i0, int i1, Part& o) {
            for (int ii = i0; ii < i1; ++ii) {
                const int i = idx[ii];
                const double fi = kCC * rdielc * qq[ii];
                qqkernel::RowSums row;
                qqkernel::row(gradient, qx.data(), qy.data(), qz.data(), qq.data(), ii + 1, nq,
                              qx[ii], qy[ii], qz[ii], fi, cut2, o.gx, o.gy, o.gz, o.eacc, row);
                for (int p = qq_part_first[i]; p < qq_part_first[i + 1]; ++p) {
                    const int jj = qpos[qq_part[p]];
                    if (jj <= ii)
                        continue;
                    const double w = qq_part14[p] ? scale14 - 1.0 : -1.0;
                    if (w == 0.0)
                        continue;
                    const double dx = qx[ii] - qx[jj], dy = qy[ii] - qy[jj],
                                 dz = qz[ii] - qz[jj];
                    const double r2 = dx * dx + dy * dy + dz * dz;
                    if (!(r2 < cut2))
                        continue;
                    double g;
                    const double e = qqkernel::pair_qq(r2, fi * qq[jj], &g);
                    rowkernel::add_weighted_pair(gradient, jj, dx, dy, dz, w, e, g, o.gx, o.gy,
                                                 o.gz, o.eacc, row);
                }
                o.e += row.e;
                if (gradient) {
                    o.gx[ii] += row.gx;
                    o.gy[ii] += row.gy;
                    o.gz[ii] += row.gz;
                    o.vx += row.vx;
                    o.vy += row.vy;
                    o.vz += row.vz;
                } else {
                    // The row atom's share: its whole row (the kernel and the
                    // corrections gave the partners theirs).
                    o.eacc[ii] += row.e;
                }
            }
        };
        auto add_part = [&](const Part& o) {
            sum += o.e;
            vx += o.vx;
            vy += o.vy;
            vz += o.vz;
        };
        const int parts = threads == 1 ? 1 : rowparts::parts_for(nq);
        if (parts <= 1) {
            Part o{gxs.data(), gys.data(), gzs.data(), eacc.data()};
            rows(0, nq - 1, o);
            add_part(o);
        } else {
            // A fixed partition of the rows, each part with sums of its own,
            // added up in the order of the parts: the same bits however many
            // threads share the parts.
            const auto n = static_cast<std::size_t>(nq);
            rowparts::PartArrays store(parts, gradient ? 3 : 1, n);
            if (hq_rowsums.size() < static_cast<std::size_t>(parts))
        hq_rowsums.resize(static_cast<std::size_t>(parts));
    std::vector<Part> part(static_cast<std::size_t>(parts));
            for (int c = 0; c < parts; ++c) {
                Part& o = part[static_cast<std::size_t>(c)];
                if (gradient) {
                    o.gx = store.get(c, 0);
                    o.gy = store.get(c, 1);
                    o.gz = store.get(c, 2);
                    o.eacc = nullptr;
                } else {
                    o.gx = o.gy = o.gz = nullptr;
                    o.eacc = store.get(c, 0);
                }
            }
            rowparts::scan(
                nq, parts, threads,
                [&](int c, int i0, int i1) { rows(i0, i1, part[static_cast<std::size_t>(c)]); },
                [&](int c) {
                    add_part(part[static_cast<std::size_t>(c)]);
                    if (gradient) {
                        store.add_into(c, 0, gxs.data());
                        store.add_into(c, 1, gys.data());
                        store.add_into(c, 2, gzs.data());
                    } else {
                        store.add_into(c, 0, eacc.data());
                    }
                });
        }
    } else {
        for (int ii = 0; ii + 1 < nq; ++ii) {
            const int i = idx[ii];
            if (i + 1 >= natom)
                break;
            mark_partners(i, steps);
            const double fi = kCC * rdielc * qq[ii];
            const bool usei = quse[ii] != 0;
            const double xi = qx[ii], yi = qy[ii], zi = qz[ii];
            double gix = 0.0, giy = 0.0, giz = 0.0, ei = 0.0;
            for (int jj = ii + 1; jj < nq; ++jj) {
                if (!usei && !quse[jj])
                    continue;
                const int j = idx[jj];
                const int m = skip[j];
                if (m == excl)
                    continue;
                const double dx = xi - qx[jj], dy = yi - qy[jj], dz = zi - qz[jj];
                const double r2 = dx * dx + dy * dy + dz * dz;
                if (!(r2 < cut2))
                    continue;
                double g;
                const double e0 = qqkernel::pair_qq(r2, fi * qq[jj], &g);
                const double w = m == m14 ? scale14 : 1.0;
                const double e = w * e0;
                sum += e;
                if (gradient) {
                    const double ax = w * (g * dx), ay = w * (g * dy), az = w * (g * dz);
                    gix += ax;
                    giy += ay;
                    giz += az;
                    gxs[jj] -= ax;
                    gys[jj] -= ay;
                    gzs[jj] -= az;
                    vx += dx * ax;
                    vy += dy * ay;
                    vz += dz * az;
                } else {
                    ei += e;
                    eacc[jj] += e;
                }
                if (out) {
                    *out << "QQ: " << std::setw(2) << atom->get_atom_symbol(i) << "("
                         << std::setw(3) << i + 1 << ") - " << std::setw(2)
                         << atom->get_atom_symbol(j) << "(" << std::setw(3) << j + 1 << ") : "
                         << terms::num8(qq[ii]) << terms::num8(qq[jj]) << terms::num8(std::sqrt(r2))
                              << " = " << terms::num8(e) << "\n";
                }
            }
            clear_marks();
            if (gradient) {
                gxs[ii] += gix;
                gys[ii] += giy;
                gzs[ii] += giz;
            } else {
                eacc[ii] += ei;
            }
        }
    }
    deriv->eu += sum;
    if (gradient) {
        for (int k = 0; k < nq; ++k) {
            auto& d = deriv->deqq[idx[k]];
            d[0] += gxs[k];
            d[1] += gys[k];
            d[2] += gzs[k];
        }
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    } else {
        for (int k = 0; k < nq; ++k)
            if (eacc[k] != 0.0)
                atom->set_energy(idx[k], atom->get_energy(idx[k]) + eacc[k]);
    }
}

void Nonbond::ebufcharge2(int iatom)
{
    const double qi = atom->get_charge(iatom);
    if (!takes_part(qi))
        return;
    const double rdielc = 1.0 / field->dielec;
    const double cut2 = chrgcut * chrgcut;
    const int excl = mark_excluded();
    const int m14 = mark_14();
    mark_partners(iatom, bufcharge_steps() | MARK_SELF);
    const double xi = atom->get_x(iatom), yi = atom->get_y(iatom), zi = atom->get_z(iatom);
    for (int k = 0; k < natom; ++k) {
        if (skip[k] == excl)
            continue;
        const double qk = atom->get_charge(k);
        if (!takes_part(qk))
            continue;
        const double d[3] = {xi - atom->get_x(k), yi - atom->get_y(k), zi - atom->get_z(k)};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (r2 >= cut2 || r2 <= 0.0)
            continue;
        double fik = kCC * rdielc * qi * qk;
        if (skip[k] == m14)
            fik *= field->chgscale;
        const double r = std::sqrt(r2);
        const double rb = r + kBuffer;
        const double de = -fik / (rb * rb);
        const double d2e = -2.0 * de / rb;
        const double g = de / r;
        const double g2 = (d2e - g) / r2;
        Derivs::Row* rows[3] = {&deriv->hessx[iatom], &deriv->hessy[iatom], &deriv->hessz[iatom]};
        Derivs::Row* rowsk[3] = {&deriv->hessx[k], &deriv->hessy[k], &deriv->hessz[k]};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                const double v = g2 * d[a] * d[b] + (a == b ? g : 0.0);
                (*rows[a])[b] += v;
                (*rowsk[a])[b] -= v;
            }
    }
    clear_marks();
}

void Nonbond::ehal_bufcharge() { hal_bufcharge_scan(false); }

void Nonbond::ehal_bufcharge1() { hal_bufcharge_scan(true); }

void Nonbond::hal_bufcharge_scan(bool gradient)
{
    // Both terms in one pass need the 14-7 scan over every pair, one cut-off
    // for both and every atom free to move; otherwise each term on its own.
    update_vdw_list();
    bool together = vdwlist.all_pairs && vdwcut == chrgcut;
    for (int i = 0; together && i < natom; ++i)
        together = vdwlist.use0[static_cast<std::size_t>(i)] != 0;
    if (!together) {
        hal_scan(gradient ? HalMode::Gradient : HalMode::Energy, nullptr);
        bufcharge_scan(gradient, nullptr);
        return;
    }
    make_bufcharge_partners(bufcharge_steps());

    const auto n = static_cast<std::size_t>(natom);
    const double fcc = kCC * (1.0 / field->dielec);
    const double scale14 = field->chgscale;
    const double cut2 = vdwcut * vdwcut;
    // The scan takes the charged atoms first: a pair with an atom without
    // charge then needs the 14-7 term only, and those pairs lie apart.
    // (The scratch vectors of the charge term's own scan serve here too.)
    std::vector<char>& charged = quse;
    charged.resize(n);
    for (int i = 0; i < natom; ++i)
        charged[static_cast<std::size_t>(i)] = takes_part(atom->get_charge(i)) ? 1 : 0;
    if (charged != hq_charged)
        make_joint_order(charged);
    const std::vector<int>& ord = hq_order;
    const int nq = hq_ncharged;
    std::vector<double>& q = qq;
    std::vector<double>& xs = qx;
    std::vector<double>& ys = qy;
    std::vector<double>& zs = qz;
    std::vector<int>& lts = qidx;
    for (auto* v : {&q, &xs, &ys, &zs})
        v->resize(n);
    lts.resize(n);
    for (std::size_t s = 0; s < n; ++s) {
        const int a = ord[s];
        q[s] = atom->get_charge(a);
        xs[s] = px[static_cast<std::size_t>(a)];
        ys[s] = py[static_cast<std::size_t>(a)];
        zs[s] = pz[static_cast<std::size_t>(a)];
        lts[s] = hal_ltype[static_cast<std::size_t>(a)];
    }
    const double* x = xs.data();
    const double* y = ys.data();
    const double* z = zs.data();
    const int nt = hal_nt;
    const int* lt = lts.data();
    const std::vector<int>& hal_part_first = hq_hpart_first;
    const std::vector<int>& hal_part = hq_hpart;
    const std::vector<char>& hal_part14 = hq_hpart14;
    const std::vector<int>& qq_part_first = hq_qpart_first;
    const std::vector<int>& qq_part = hq_qpart;
    const std::vector<char>& qq_part14 = hq_qpart14;

    // The sums of one part of the rows, with its own arrays: the gradients of
    // the ordinary, the 1-4 and the charge pairs (or the per-atom energies),
    // the 14-7 weights (all 1 between rows) and the charges the pairs count
    // with (the atoms' own between rows).
    struct Part {
        hqkernel::Arrays a;
        double* gx14 = nullptr;
        double* gy14 = nullptr;
        double* gz14 = nullptr;
        double* w = nullptr;
        double* qw = nullptr;
        double e = 0.0, e14 = 0.0, eq = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
    };
    // Row i's sums (its partners, its 1-4 pairs, its charges) into its part.
    auto add_row = [gradient](Part& o, int i, const hqkernel::RowSums& rs,
                              const hqkernel::RowSums& rs14, const hqkernel::RowSums& rq) {
        o.e += rs.e;
        o.e14 += rs14.e;
        o.eq += rq.e;
        if (gradient) {
                o.a.gx[i] += rs.gx;
                o.a.gy[i] += rs.gy;
                o.a.gz[i] += rs.gz;
                o.gx14[i] += rs14.gx;
                o.gy14[i] += rs14.gy;
                o.gz14[i] += rs14.gz;
                o.a.qgx[i] += rq.gx;
                o.a.qgy[i] += rq.gy;
                o.a.qgz[i] += rq.gz;
                o.vx += rs.vx + rs14.vx;
                o.vy += rs.vy + rs14.vy;
                o.vz += rs.vz + rs14.vz;
        } else {
            o.a.eacc[i] += rs.e + rs14.e + rq.e;
        }
    };
    // The rows of a part meet their partners a block of columns at a time:
    // the block's coordinates, weights and gradients stay in the cache while
    // every row takes its share of it, where a whole row's would not.
    constexpr int kColumns = 2048;
    auto rows = [&](int i0, int i1, Part& o, int c) {
        double* w = o.w;
        double* qw = o.qw;
        const auto nrows = static_cast<std::size_t>(std::max(0, i1 - i0));
        std::vector<hqkernel::RowSums>& sums = hq_rowsums[static_cast<std::size_t>(c)];
        sums.assign(2 * nrows, hqkernel::RowSums{});
        hqkernel::RowSums* rowh = sums.data();
        hqkernel::RowSums* rowq = rowh + nrows;
        for (int c0 = i0 + 1; c0 < natom; c0 += kColumns) {
            const int c1 = std::min(natom, c0 + kColumns);
            for (int i = i0; i < i1 && i + 1 < c1; ++i) {
                const int h0 = hal_part_first[i], h1 = hal_part_first[i + 1];
                const int q0 = qq_part_first[i], q1 = qq_part_first[i + 1];
                for (int p = h0; p < h1; ++p)
                    w[hal_part[p]] = 0.0;
                for (int p = q0; p < q1; ++p) {
                    const int k = qq_part[p];
                    qw[k] = qq_part14[p] ? q[k] * scale14 : 0.0;
                }
                // The charged partners with both terms, the others with the
                // 14-7 term alone.
                const int j0 = std::max(i + 1, c0);
                const int jq = std::max(j0, std::min(c1, nq));
                hqkernel::RowSums& rh = rowh[i - i0];
                hqkernel::RowSums& rc = rowq[i - i0];
                if (j0 < jq)
                    hqkernel::row(gradient, x, y, z, lt, w, qw, j0, jq, x[i], y[i], z[i],
                                  fcc * q[i], lt[i] * nt, hal_pc.data(), cut2, o.a, rh, rc);
                if (jq < c1)
                    hqkernel::row(gradient, x, y, z, lt, w, qw, jq, c1, x[i], y[i], z[i], 0.0,
                                  lt[i] * nt, hal_pc.data(), cut2, o.a, rh, rc);
                for (int p = h0; p < h1; ++p)
                    w[hal_part[p]] = 1.0;
                for (int p = q0; p < q1; ++p)
                    qw[qq_part[p]] = q[qq_part[p]];
            }
        }
        for (int i = i0; i < i1; ++i) {
            const int h0 = hal_part_first[i], h1 = hal_part_first[i + 1];
            const int row = lt[i] * nt;
            const hqkernel::RowSums& rs = rowh[i - i0];
            const hqkernel::RowSums& rq = rowq[i - i0];
            hqkernel::RowSums rs14;
            // The 1-4 pairs of the 14-7 term, with their own constants.
            double* eacc = o.a.eacc;
            for (int p = h0; p < h1; ++p) {
                const int k = hal_part[p];
                if (!hal_part14[p])
                    continue;
                const double dx = x[i] - x[k], dy = y[i] - y[k], dz = z[i] - z[k];
                const double r2 = dx * dx + dy * dy + dz * dz;
                if (!(r2 < cut2))
                    continue;
                halkernel::add_pair(gradient, k, dx, dy, dz, r2, hal_pc14[row + lt[k]], o.gx14,
                                    o.gy14, o.gz14, eacc, rs14);
            }
            add_row(o, i, rs, rs14, rq);
        }
    };

    // A fixed partition of the rows, each part with sums of its own, added up
    // in the order of the parts: the same bits however many threads share
    // the parts. A part's rows reach only the atoms from its first row on, so
    // only that much of its arrays is cleared and added up; the arrays are
    // kept from one scan to the next.
    const int parts = std::max(1, threads == 1 ? 1 : rowparts::parts_for(natom));
    const int arrays = gradient ? 11 : 3;
    const int out_arrays = gradient ? 9 : 1;
    const std::size_t need = static_cast<std::size_t>(parts) * static_cast<std::size_t>(arrays) * n;
    if (hq_store.size() < need)
        hq_store.resize(need);
    auto array = [&](int c, int k) {
        return hq_store.data() +
               (static_cast<std::size_t>(c) * static_cast<std::size_t>(arrays) +
                static_cast<std::size_t>(k)) *
                   n;
    };
    if (hq_rowsums.size() < static_cast<std::size_t>(parts))
        hq_rowsums.resize(static_cast<std::size_t>(parts));
    std::vector<Part> part(static_cast<std::size_t>(parts));
    for (int c = 0; c < parts; ++c) {
        Part& o = part[static_cast<std::size_t>(c)];
        int k = 0;
        if (gradient) {
            o.a.gx = array(c, k++);
            o.a.gy = array(c, k++);
            o.a.gz = array(c, k++);
            o.gx14 = array(c, k++);
            o.gy14 = array(c, k++);
            o.gz14 = array(c, k++);
            o.a.qgx = array(c, k++);
            o.a.qgy = array(c, k++);
            o.a.qgz = array(c, k++);
        } else {
            o.a.eacc = array(c, k++);
        }
        o.w = array(c, k++);
        o.qw = array(c, k++);
    }
    const std::vector<int> first = rowparts::bounds(natom, parts);
    // A small structure's gradient: the rows as above, each with its 1-4
    // pairs and sums right after its partners (no row touches an earlier
    // row's entries, so every entry takes its additions in the same order),
    // the partners' constants from the plan.
    const bool planned =
        gradient && parts == 1 && natom <= plan_max_atoms && hqkernel::planned_rows();
    if (planned) {
        if (!hq_plan_ok || hq_plan_fcc != fcc || hq_plan_s14 != scale14 ||
            hq_plan_q.size() != n || std::memcmp(hq_plan_q.data(), q.data(), n * sizeof(double)) != 0)
            make_joint_plan(q, fcc, scale14);
        Part& o = part[0];
        for (int k = 0; k < out_arrays; ++k)
            std::fill(array(0, k), array(0, k) + n, 0.0);
        // The pairs taken one at a time, all at once: their distances,
        // then their terms.
        // The separations of `count` pairs (ia[t], ja[t]) and their squared
        // lengths, in four runs of `stride` entries from s.
        const auto separations = [&](std::size_t count, const int* ia, const int* ja,
                                     std::size_t stride, double* s) {
            for (std::size_t t = 0; t < count; ++t) {
                const int i = ia[t], j = ja[t];
                const double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
                s[t] = dx;
                s[stride + t] = dy;
                s[2 * stride + t] = dz;
                s[3 * stride + t] = dx * dx + dy * dy + dz * dz;
            }
        };
        const auto mt = static_cast<std::size_t>(hq_tail_n);
        double* ts = hq_tail_s.data();
        separations(hq_tail_j.size(), hq_tail_i.data(), hq_tail_j.data(), mt, ts);
        const double* tc = hq_tail.data();
        hqkernel::both_many(hq_tail_n, ts + 3 * mt, tc, tc + mt, tc + 2 * mt, tc + 3 * mt,
                            tc + 5 * mt, ts + 4 * mt, ts + 5 * mt, ts + 6 * mt, ts + 7 * mt);
        const auto m14 = static_cast<std::size_t>(hq_t14_n);
        double* fs = hq_t14_s.data();
        separations(hq_plan14.size(), hq_t14_i.data(), hq_plan14.data(), m14, fs);
        const double* fc = hq_t14.data();
        halkernel::hal_many(hq_t14_n, fs + 3 * m14, fc, fc + m14, fc + 2 * m14, fc + 3 * m14,
                            fs + 4 * m14, fs + 5 * m14);
        std::size_t tail = 0;
        // The next `count` pairs of the one-at-a-time list into the row's
        // sums, as hqkernel::row takes its last pairs.
        auto tails = [&](int count, hqkernel::RowSums& rs, hqkernel::RowSums& rq) {
            for (int c = 0; c < count; ++c, ++tail) {
                const double r2 = ts[3 * mt + tail];
                if (!(r2 < cut2))
                    continue;
                double eh, gh, eq, gq;
                if (r2 > 0.0) {
                    eh = ts[4 * mt + tail];
                    gh = ts[5 * mt + tail];
                    eq = ts[6 * mt + tail];
                    gq = ts[7 * mt + tail];
                } else {
                    hqkernel::pair_both(r2,
                                        {tc[tail], tc[mt + tail], tc[2 * mt + tail],
                                         tc[3 * mt + tail]},
                                        tc[5 * mt + tail], eh, gh, eq, gq);
                }
                if (tc[4 * mt + tail] == 0.0)
                    eh = gh = 0.0;
                hqkernel::add_both(true, hq_tail_j[tail], ts[tail], ts[mt + tail],
                                   ts[2 * mt + tail], eh, gh, eq, gq, o.a, rs, rq);
            }
        };
        const std::size_t np = hq_plan_pairs;
        const double* pa = hq_plan.data();
        for (int i = 0; i + 1 < natom; ++i) {
            const int j0 = i + 1;
            const int jq = std::max(j0, std::min(natom, nq));
            const double* at = pa + hq_plan_row[static_cast<std::size_t>(i)];
            const hqkernel::PlanRow pr{at, at + np, at + 2 * np, at + 3 * np, at + 4 * np,
                                       at + 5 * np};
            hqkernel::RowSums rs, rq, rs14;
            if (j0 < jq) {
                hqkernel::planned_row(x, y, z, pr, j0, jq, x[i], y[i], z[i], fcc * q[i], cut2,
                                      o.a, rs, rq, false);
                tails((jq - j0) & 3, rs, rq);
            }
            if (jq < natom) {
                const int off = jq - j0;
                const hqkernel::PlanRow pu{pr.a + off, pr.b + off, pr.c + off,
                                           pr.d + off, pr.w + off, pr.f + off};
                hqkernel::planned_row(x, y, z, pu, jq, natom, x[i], y[i], z[i], 0.0, cut2, o.a,
                                      rs, rq, false);
                tails((natom - jq) & 3, rs, rq);
            }
            for (int p = hq_plan14_first[i]; p < hq_plan14_first[i + 1]; ++p) {
                const auto t = static_cast<std::size_t>(p);
                const double r2 = fs[3 * m14 + t];
                if (!(r2 < cut2))
                    continue;
                // halkernel::add_pair's gradient mode.
                if (!(r2 > 0.0)) {
                    rs14.e += halkernel::pair_hal_at_zero(fc[t], fc[m14 + t], fc[2 * m14 + t],
                                                          fc[3 * m14 + t]);
                    continue;
                }
                rowkernel::add_pair(true, hq_plan14[t], fs[t], fs[m14 + t], fs[2 * m14 + t],
                                    fs[4 * m14 + t], fs[5 * m14 + t], o.gx14, o.gy14, o.gz14,
                                    nullptr, rs14);
            }
            add_row(o, i, rs, rs14, rq);
        }
    }
    auto part_job = [&](int c) {
        Part& o = part[static_cast<std::size_t>(c)];
        const auto i0 = static_cast<std::size_t>(first[static_cast<std::size_t>(c)]);
        for (int k = 0; k < out_arrays; ++k)
            std::fill(array(c, k) + i0, array(c, k) + n, 0.0);
        std::fill(o.w + i0, o.w + n, 1.0);
        std::copy(q.begin() + static_cast<std::ptrdiff_t>(i0), q.end(), o.qw + i0);
        rows(first[static_cast<std::size_t>(c)], first[static_cast<std::size_t>(c) + 1], o, c);
    };
    if (planned) {
    } else if (parts == 1) {
        part_job(0);
    } else {
        rowparts::run(parts, threads, part_job);
    }
    double sum = 0.0, sum14 = 0.0, sumq = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
    for (const Part& o : part) {
        sum += o.e;
        sum14 += o.e14;
        sumq += o.eq;
        vx += o.vx;
        vy += o.vy;
        vz += o.vz;
    }
    // Every atom's entries added up over the parts in their order, the atoms
    // shared out in fixed runs. One part's arrays (whole, as its rows start
    // at the first atom) are the sums themselves: the output arrays of part
    // 0 lie one after another as the sums' would, and an entry added to 0
    // is the entry (a -0 becomes +0, which the term arrays, +0 before the
    // scan, take alike).
    const double* sums = hq_store.data();
    if (parts > 1) {
        std::vector<double>& total = gxs;
        total.assign(static_cast<std::size_t>(out_arrays) * n, 0.0);
        sums = total.data();
        constexpr std::size_t kRun = 2048;
        const int runs = static_cast<int>((n + kRun - 1) / kRun);
        rowparts::run(runs, threads, [&](int r) {
            const std::size_t a0 = static_cast<std::size_t>(r) * kRun;
            const std::size_t a1 = std::min(n, a0 + kRun);
            for (int k = 0; k < out_arrays; ++k) {
                double* t = total.data() + static_cast<std::size_t>(k) * n;
                for (int c = 0; c < parts; ++c) {
                    const double* from = array(c, k);
                    const std::size_t lo =
                        std::max(a0, static_cast<std::size_t>(first[static_cast<std::size_t>(c)]));
                    for (std::size_t i = lo; i < a1; ++i)
                        t[i] += from[i];
                }
            }
        });
    }

    deriv->evdw += sum;
    deriv->e14 += sum14;
    deriv->eu += sumq;
    if (gradient) {
        const double* t = sums;
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = static_cast<std::size_t>(ord[i]);
            auto& d = deriv->devdw[a];
            d[0] += t[i];
            d[1] += t[n + i];
            d[2] += t[2 * n + i];
            auto& d14 = deriv->de14[a];
            d14[0] += t[3 * n + i];
            d14[1] += t[4 * n + i];
            d14[2] += t[5 * n + i];
            auto& dq = deriv->deqq[a];
            dq[0] += t[6 * n + i];
            dq[1] += t[7 * n + i];
            dq[2] += t[8 * n + i];
        }
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            if (sums[i] != 0.0)
                atom->set_energy(ord[i], atom->get_energy(ord[i]) + sums[i]);
    }
}

void Nonbond::make_joint_plan(const std::vector<double>& q, double fcc, double scale14)
{
    // The weights and charges the scan would hold while it takes row i,
    // and from them every pair's constants, as hqkernel::row would gather
    // and multiply them.
    const auto n = static_cast<std::size_t>(natom);
    hq_plan_q = q;
    hq_plan_fcc = fcc;
    hq_plan_s14 = scale14;
    const std::size_t np = n * (n > 0 ? n - 1 : 0) / 2;
    hq_plan_pairs = np;
    hq_plan.assign(6 * np, 0.0);
    hq_plan_row.assign(n, 0);
    hq_plan14_first.assign(n + 1, 0);
    hq_plan14.clear();
    hq_plan14_pc.clear();
    std::vector<double> w(n, 1.0), qw(q);
    const int nt = hal_nt;
    const int nq = hq_ncharged;
    std::size_t at = 0;
    for (int i = 0; i < natom; ++i) {
        hq_plan_row[static_cast<std::size_t>(i)] = at;
        hq_plan14_first[static_cast<std::size_t>(i)] = static_cast<int>(hq_plan14.size());
        if (i + 1 >= natom)
            continue;
        const int h0 = hq_hpart_first[i], h1 = hq_hpart_first[i + 1];
        const int q0 = hq_qpart_first[i], q1 = hq_qpart_first[i + 1];
        for (int p = h0; p < h1; ++p)
            w[static_cast<std::size_t>(hq_hpart[p])] = 0.0;
        for (int p = q0; p < q1; ++p) {
            const int k = hq_qpart[p];
            qw[k] = hq_qpart14[p] ? q[k] * scale14 : 0.0;
        }
        const int row = hal_ltype[static_cast<std::size_t>(hq_order[i])] * nt;
        const int j0 = i + 1;
        const int jq = std::max(j0, std::min(natom, nq));
        const double fi = fcc * q[i];
        for (int j = j0; j < natom; ++j, ++at) {
            const halkernel::PairConst& pc =
                hal_pc[static_cast<std::size_t>(row + hal_ltype[static_cast<std::size_t>(hq_order[j])])];
            hq_plan[at] = pc.a;
            hq_plan[np + at] = pc.b;
            hq_plan[2 * np + at] = pc.c;
            hq_plan[3 * np + at] = pc.d;
            hq_plan[4 * np + at] = w[static_cast<std::size_t>(j)];
            hq_plan[5 * np + at] = (j < jq ? fi : 0.0) * qw[static_cast<std::size_t>(j)];
        }
        for (int p = h0; p < h1; ++p)
            w[static_cast<std::size_t>(hq_hpart[p])] = 1.0;
        for (int p = q0; p < q1; ++p)
            qw[hq_qpart[p]] = q[hq_qpart[p]];
        for (int p = h0; p < h1; ++p) {
            if (!hq_hpart14[p])
                continue;
            const int k = hq_hpart[p];
            hq_plan14.push_back(k);
            hq_plan14_pc.push_back(
                hal_pc14[static_cast<std::size_t>(row + hal_ltype[static_cast<std::size_t>(hq_order[k])])]);
        }
    }
    hq_plan14_first[n] = static_cast<int>(hq_plan14.size());
    // The lists of pairs taken one at a time, padded to groups of four
    // (the padding at r2 = 1 with constants 0).
    std::vector<std::size_t> tail_at;
    hq_tail_i.clear();
    hq_tail_j.clear();
    for (int i = 0; i + 1 < natom; ++i) {
        const int j0 = i + 1;
        const int jq = std::max(j0, std::min(natom, nq));
        const int seg[2][2] = {{j0, jq}, {jq, natom}};
        for (const auto& sg : seg)
            for (int j = sg[0] + ((sg[1] - sg[0]) & ~3); j < sg[1]; ++j) {
                hq_tail_i.push_back(i);
                hq_tail_j.push_back(j);
                tail_at.push_back(hq_plan_row[static_cast<std::size_t>(i)] +
                                  static_cast<std::size_t>(j - j0));
            }
    }
    const auto pad4 = [](std::size_t m) { return (m + 3) / 4 * 4; };
    const std::size_t mt = pad4(hq_tail_j.size());
    hq_tail_n = static_cast<int>(mt);
    hq_tail.assign(6 * mt, 0.0);
    for (std::size_t t = 0; t < tail_at.size(); ++t)
        for (std::size_t k = 0; k < 6; ++k)
            hq_tail[k * mt + t] = hq_plan[k * np + tail_at[t]];
    hq_tail_s.assign(8 * mt, 0.0);
    std::fill(hq_tail_s.begin() + static_cast<std::ptrdiff_t>(3 * mt),
              hq_tail_s.begin() + static_cast<std::ptrdiff_t>(4 * mt), 1.0);
    const std::size_t m14 = pad4(hq_plan14.size());
    hq_t14_n = static_cast<int>(m14);
    hq_t14_i.assign(hq_plan14.size(), 0);
    for (int i = 0; i < natom; ++i)
        for (int p = hq_plan14_first[i]; p < hq_plan14_first[i + 1]; ++p)
            hq_t14_i[static_cast<std::size_t>(p)] = i;
    hq_t14.assign(4 * m14, 0.0);
    for (std::size_t t = 0; t < hq_plan14.size(); ++t) {
        const halkernel::PairConst& pc = hq_plan14_pc[t];
        hq_t14[t] = pc.a;
        hq_t14[m14 + t] = pc.b;
        hq_t14[2 * m14 + t] = pc.c;
        hq_t14[3 * m14 + t] = pc.d;
    }
    hq_t14_s.assign(6 * m14, 0.0);
    std::fill(hq_t14_s.begin() + static_cast<std::ptrdiff_t>(3 * m14),
              hq_t14_s.begin() + static_cast<std::ptrdiff_t>(4 * m14), 1.0);
    hq_plan_ok = true;
}

void Nonbond::make_joint_order(const std::vector<char>& charged)
{
    const auto n = static_cast<std::size_t>(natom);
    hq_plan_ok = false;
    hq_charged = charged;
    hq_order.clear();
    for (int pass = 1; pass >= 0; --pass)
        for (int i = 0; i < natom; ++i)
            if (charged[static_cast<std::size_t>(i)] == pass)
                hq_order.push_back(i);
    hq_ncharged = static_cast<int>(std::count(charged.begin(), charged.end(), 1));
    std::vector<int> pos(n);
    for (std::size_t s = 0; s < n; ++s)
        pos[static_cast<std::size_t>(hq_order[s])] = static_cast<int>(s);
    // The partner lists by the scan's order: a pair goes to the list of the
    // one of its two atoms that comes first.
    auto reorder = [&](const std::vector<int>& first, const std::vector<int>& part,
                       const std::vector<char>& is14, std::vector<int>& pfirst,
                       std::vector<int>& ppart, std::vector<char>& p14) {
        pfirst.assign(n + 1, 0);
        for (int a = 0; a < natom; ++a)
            for (int p = first[a]; p < first[a + 1]; ++p)
                ++pfirst[static_cast<std::size_t>(std::min(pos[a], pos[part[p]])) + 1];
        for (std::size_t s = 0; s < n; ++s)
            pfirst[s + 1] += pfirst[s];
        ppart.assign(part.size(), 0);
        p14.assign(part.size(), 0);
        std::vector<int> fill(pfirst.begin(), pfirst.end() - 1);
        for (int a = 0; a < natom; ++a)
            for (int p = first[a]; p < first[a + 1]; ++p) {
                const int u = pos[a], v = pos[part[p]];
                const int at = fill[static_cast<std::size_t>(std::min(u, v))]++;
                ppart[at] = std::max(u, v);
                p14[at] = is14[p];
            }
    };
    reorder(hal_part_first, hal_part, hal_part14, hq_hpart_first, hq_hpart, hq_hpart14);
    reorder(qq_part_first, qq_part, qq_part14, hq_qpart_first, hq_qpart, hq_qpart14);
}
