#pragma once
// Shared pieces of the TKF, MM3 and OPLS nonbonded families: the pair scans
// over the atoms above each atom and over the partners of one Hessian-row
// atom, the 3x3 blocks of a pair term, and the atom labels of the tables.
// Included only by the files of those families.

#include "model/atom.h"
#include "params/field.h"
#include "terms/derivs.h"
#include "terms/nonbond.h"

#include "terms/nbtable.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>

namespace nbscan {

// T = d2e d d^T + de I for a pair at separation d (de = E'/r,
// d2e = (E'' - de)/r^2).
struct Block {
    double t[3][3];
    Block(const double d[3], double de, double d2e)
    {
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                t[a][b] = d2e * d[a] * d[b] + (a == b ? de : 0.0);
    }
};

// Adds f * t into the entries of atom k of the three Hessian rows.
inline void add_block(Derivs& dv, int k, const double t[3][3], double f)
{
    for (int b = 0; b < 3; ++b) {
        dv.hessx[k][b] += f * t[0][b];
        dv.hessy[k][b] += f * t[1][b];
        dv.hessz[k][b] += f * t[2][b];
    }
}

inline void add_gradient(Derivs::Rows& g, int k, const double v[3], double f)
{
    g[k][0] += f * v[0];
    g[k][1] += f * v[1];
    g[k][2] += f * v[2];
}

// "Sy(  n)" with the symbol right-aligned in 2 and the number (from 1) in 3.
inline void write_atom(std::ostream& out, const Atom& atom, int i)
{
    out << std::setw(2) << atom.get_atom_symbol(i) << "(" << std::setw(3) << i + 1 << ")";
}

// The two atoms of a pair line: "Sy(  i) - Sy(  j) : ".
inline void write_pair(std::ostream& out, const Atom& atom, int i, int j)
{
    write_atom(out, atom, i);
    out << " - ";
    write_atom(out, atom, j);
    out << " : ";
}

inline void add_peratom(Atom& atom, int i, double e) { atom.set_energy(i, atom.get_energy(i) + e); }

// The exp-6 form of the Buckingham families with its close-contact wall:
//   E = eps (a exp(-b r/R) - c disp (R/r)^6)   for (R/r)^2 below the switch,
//   E = eps M (R/r)^12,  M = (a exp(-b/2) - 64 c)/4096, from the switch on,
// where disp is the dispersion factor of the pair.
struct BuckForm {
    double a, b, c, merge, sw;
    BuckForm(const ForceField& f, double switch_p2)
        : a(f.aterm), b(f.bterm), c(f.cterm),
          merge((f.aterm * std::exp(-f.bterm / 2.0) - f.cterm * 64.0) / 4096.0), sw(switch_p2)
    {
    }
    bool wall(double r2, double rv) const { return rv * rv / r2 >= sw; }
    // Energy and, through de and d2e, dE/dr and d2E/dr2 at r2 (R > 0, r2 > 0).
    double pair(double r2, double rv, double eps, double disp, double* de, double* d2e) const
    {
        const double p2 = rv * rv / r2;
        const double p6 = p2 * p2 * p2;
        if (p2 < sw) {
            const double p = std::sqrt(p2);
            const double expterm = a * std::exp(-b / p);
            if (de) {
                const double r = std::sqrt(r2);
                const double rvterm = -b / rv;
                *de = eps * (6.0 * c * disp * p6 / r + rvterm * expterm);
                if (d2e)
                    *d2e = eps * (rvterm * rvterm * expterm - 42.0 * c * disp * p6 / r2);
            }
            return eps * (expterm - c * disp * p6);
        }
        const double p12 = p6 * p6;
        if (de) {
            *de = -12.0 * merge * eps * p12 / std::sqrt(r2);
            if (d2e)
                *d2e = 156.0 * merge * eps * p12 / r2;
        }
        return merge * eps * p12;
    }
};

}  // namespace nbscan

template <class Pair>
void Nonbond::scan_upper(unsigned steps, bool hbond, const std::vector<double>& px,
                         const std::vector<double>& py, const std::vector<double>& pz,
                         double cut2, double margin, bool cells, Pair&& pair)
{
    const int excl = mark_excluded();
    const int m14 = mark_14();
    const bool grid = cells && use_cells();
    int reach = 0;
    if (grid) {
        build_cells(vdwcut / 2.0);
        reach = static_cast<int>(std::ceil((std::sqrt(cut2) + margin) / cell_size - 1e-12));
    }
    for (int i = 0; i + 1 < natom; ++i) {
        mark_partners(i, steps);
        if (hbond)
            mark_hbond_partners(i, false);
        const bool usei = atom->get_use(i);
        const double xi = px[i], yi = py[i], zi = pz[i];
        auto visit = [&](int j) {
            if (!usei && !atom->get_use(j))
                return;
            if (skip[j] == excl)
                return;
            const double d[3] = {xi - px[j], yi - py[j], zi - pz[j]};
            const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (r2 < cut2 && r2 > 0.0)
                pair(i, j, d, r2, skip[j] == m14);
        };
        if (grid) {
            cell_candidates(i, reach, cand);
            for (int j : cand)
                visit(j);
        } else {
            for (int j = i + 1; j < natom; ++j)
                visit(j);
        }
        clear_marks();
    }
}

template <class Pair>
void Nonbond::scan_row(int i, unsigned steps, bool hbond, const std::vector<double>& px,
                       const std::vector<double>& py, const std::vector<double>& pz, double cut2,
                       Pair&& pair)
{
    const int excl = mark_excluded();
    const int m14 = mark_14();
    mark_partners(i, steps | MARK_SELF);
    if (hbond)
        mark_hbond_partners(i, true);
    const double xi = px[i], yi = py[i], zi = pz[i];
    for (int j = 0; j < natom; ++j) {
        if (skip[j] == excl)
            continue;
        const double d[3] = {xi - px[j], yi - py[j], zi - pz[j]};
        const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (r2 < cut2 && r2 > 0.0)
            pair(j, d, r2, skip[j] == m14);
    }
    clear_marks();
}
