/*
 * Runs a closed-shell pi-electron SCF on the fragments in fraglist and writes the resulting bond
 * orders back into the stretching and torsion constants. korbit has to come first, because it puts
 * the orbital parameters into the fragment lists that piseq copies. For each fragment piseq counts
 * the electrons into nfill, builds the local lists, then calls piscf and pialter. These hand
 * results on through members: piscf leaves pnpl and pbpl for pialter, and pitilt supplies povlap
 * between the two SCF passes.
 */
#include "pisystem/picalc_mm3.h"

#include "model/atom.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "pisystem/integrals.h"
#include "terms/bonds.h"
#include "terms/torsions.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <utility>

using pisys::kHartreeEv;
using pisys::kHartreeKcal;

namespace {

// Divides resonance integral times bond order in the planar pass, which makes pbpl dimensionless;
// its sign cancels that of a negative resonance integral.
constexpr double kEbeta = -0.075485;

}  // namespace

PicalcMM3::PicalcMM3(Atom* a, Bonds* b, Torsions* t, Nonbond* nb, Parameters* p, ForceField* f,
                     std::string logname)
    : PiScf(a, b, t, nb, p, f, std::move(logname), -0.06)
{
}

// An atom whose type has no parameter row (negative index) keeps the values it already had.
void PicalcMM3::korbit()
{
    const Atom_k* ak = params->atom_k;
    for (PIFRAG& fr : fraglist) {
        for (PIATOM& pa : fr.atlist) {
            const int r = pisys::piatom_row(params, atom->get_type(pa.ia), atom->get_tclass(pa.ia));
            if (r < 0)
                continue;
            pa.qorb = ak->get_q(r);
            // Dividing by kHartreeEv lets the SCF work in hartree; qorb is an electron count and
            // is taken as it stands.
            pa.worb = ak->get_ion(r) / kHartreeEv;
            pa.emorb = ak->get_emz(r) / kHartreeEv;
            pa.zz = ak->get_zz(r);
        }
    }
    pisys::load_bond_constants(atom, bonds, torsions, params, false, bondlist, torlist);
}

// Returns the vectors as columns: v[i][m] is the coefficient of atom i in orbital m, the layout
// piscf relies on.
bool PicalcMM3::diag(int n, const Matrix& a, Matrix& vecs, std::vector<double>& e)
{
    return pisys::diag(n, a, vecs, e, 1e9, false);
}

// Can be called again after the geometry changes: the result arrays are zeroed first, and the
// altered constants are derived from the recorded ones, so repeated calls do not compound.
void PicalcMM3::piseq()
{
    debug = false;
    if (fraglist.empty())
        return;
    all_pnpl.assign(bondlist.size(), 0.0);
    all_pbpl.assign(bondlist.size(), 0.0);
    all_planar.assign(bondlist.size(), 0.0);
    for (std::size_t fi = 0; fi < fraglist.size(); ++fi) {
        PIFRAG& fr = fraglist[fi];
        fr.esig = fr.epi = 0.0;
        nfill = 0;
        norb = static_cast<int>(fr.atlist.size());
        local_atom = fr.atlist;
        // The sum is cut to an integer after each atom, so the contributions are expected to be
        // whole numbers.
        for (const PIATOM& pa : local_atom)
            nfill = static_cast<int>(nfill + pa.qorb);
        if (nfill % 2 != 0)
            note_odd_electrons(fi);
        pisys::local_lists(static_cast<int>(fi), bondlist, torlist, local_bond, local_tor);
        povlap.assign(local_bond.size(), 1.0);
        piscf();
        pialter();
        finish_fragment(fi, converged);
        // j counts in bondlist and k in the fragment's own list, so each local order lands at its
        // global place.
        for_fragment_bonds(fi, [this](std::size_t j, std::size_t k) { all_planar[j] = planar[k]; });
    }
}

// Solves the fragment twice, with orbital i belonging to local_atom[i]. Mode 0 takes hc as
// computed and fills planar and pbpl; mode 1 scales the resonance integrals, goes on from the Fock
// matrix mode 0 left behind, and fills pnpl. v, en, ed and tepi are rewritten in each pass, so the
// non-planar values remain.
void PicalcMM3::piscf()
{
    std::ofstream out;
    const bool log = open_log(out);
    const int maxiter = 50;
    const double converge = 1e-8;
    const std::size_t n = static_cast<std::size_t>(norb);
    const std::size_t nb = local_bond.size();
    en.assign(n, 0.0);
    ip.assign(n, 0.0);
    fock = hc = v = gamma = ed = pisys::zeros(norb);
    pbpl.assign(nb, 0.0);
    pnpl.assign(nb, 0.0);
    planar.assign(nb, 0.0);

    std::vector<int> atoms(n);
    std::vector<double> emz(n);
    for (int i = 0; i < norb; ++i) {
        atoms[i] = local_atom[i].ia;
        emz[i] = local_atom[i].emorb;
    }
    pisys::repulsion(atom, atoms, emz, gamma);
    // With qorb = 1 the level is worb itself; with qorb = 2 it becomes worb - gamma[i][i].
    for (int i = 0; i < norb; ++i)
        ip[i] = local_atom[i].worb + (1.0 - local_atom[i].qorb) * gamma[i][i];
    // From here on nfill counts doubly occupied orbitals instead of electrons. An odd count is
    // rounded down: 5 electrons fill 2 orbitals.
    nfill /= 2;
    // The diagonal core term adds the attraction by the cores of the other atoms, each of charge
    // qorb.
    for (int i = 0; i < norb; ++i) {
        double s = 0.0;
        for (int j = 0; j < norb; ++j)
            if (j != i)
                s += local_atom[j].qorb * gamma[i][j];
        hc[i][i] = ip[i] - s;
    }
    totsb = 0.0;
    for (const PIBOND& b : local_bond) {
        const int i = b.ii, k = b.kk;
        if (i < 0 || k < 0 || i >= norb || k >= norb)
            continue;
        const double r = pisys::distance(atom, b.ia, b.ib);
        // Written as a negation so that a NaN distance is skipped as well; hc then stays zero for
        // the pair.
        if (!(r > 0.0))
            continue;
        const pisys::BondBeta bb = pisys::bond_beta(r, gamma[i][i], gamma[k][k], gamma[i][k]);
        totsb += bb.esb - 0.5 * 0.006;
        const int za = atom->get_atomnum(b.ia < b.ib ? b.ia : b.ib);
        const int zb = atom->get_atomnum(b.ia < b.ib ? b.ib : b.ia);
        hc[i][k] = hc[k][i] = pisys::hetero_beta(bb.beta_cc, za, zb, r, ip[i], local_atom[i].qorb,
                                                 ip[k], local_atom[k].qorb);
    }
    // A starting guess that needs no density: the core resonance integrals, with half of ip on the
    // diagonal.
    fock = hc;
    for (int i = 0; i < norb; ++i)
        fock[i][i] = 0.5 * ip[i];

    converged = true;
    Matrix P = pisys::zeros(norb);
    for (int mode = 0; mode <= 1; ++mode) {
        if (mode == 1) {
            // The scaling changes hc in place, in both triangles to keep it symmetric. pbpl needs
            // the unscaled integral and is therefore taken in mode 0.
            pitilt(povlap);
            for (std::size_t b = 0; b < nb; ++b) {
                const int i = local_bond[b].ii, k = local_bond[b].kk;
                if (i < 0 || k < 0 || i >= norb || k >= norb)
                    continue;
                hc[i][k] *= povlap[b];
                hc[k][i] *= povlap[b];
            }
        }
        double E = 0.0, Eprev = 0.0, delta = 0.0;
        double Ec = 0.0, EJ = 0.0, EK = 0.0, EN = 0.0;
        for (int iter = 1; iter <= maxiter; ++iter) {
            // The previous orbitals nearly diagonalise the new Fock matrix once the SCF settles,
            // so starting from them saves rotations.
            if (iter > 1) {
                const Matrix prev = v;
                pisys::diag_from(norb, fock, prev, v, en, 1e9, false);
            } else {
                diag(norb, fock, v, en);
            }
            // Eigenvalues come in ascending order, so the first nfill columns are the lowest
            // orbitals, with two electrons in each.
            for (int i = 0; i < norb; ++i)
                for (int j = 0; j < norb; ++j) {
                    double s = 0.0;
                    for (int k = 0; k < nfill; ++k)
                        s += v[i][k] * v[j][k];
                    P[i][j] = 2.0 * s;
                }
            // Together with the core attraction in hc, the sum s amounts to (P[j][j] - qorb) *
            // gamma[i][j] over the other atoms: a neighbour whose population equals its core
            // charge cancels out.
            for (int i = 0; i < norb; ++i) {
                double s = 0.0;
                for (int j = 0; j < norb; ++j)
                    if (j != i)
                        s += P[j][j] * gamma[i][j];
                fock[i][i] = hc[i][i] + 0.5 * P[i][i] * gamma[i][i] + s;
                for (int j = 0; j < norb; ++j)
                    if (j != i)
                        fock[i][j] = hc[i][j] - 0.5 * P[i][j] * gamma[i][j];
            }
            // The closed-shell energy from the density matrix.
            Ec = EJ = EK = EN = 0.0;
            // The sums run over ordered pairs, hence the extra halves. For one atom with P = 2, EJ
            // gives 2 gamma and EK takes back 1 gamma, leaving the repulsion of a single electron
            // pair.
            for (int j = 0; j < norb; ++j)
                for (int l = 0; l < norb; ++l) {
                    Ec += P[j][l] * hc[l][j];
                    EJ += 0.5 * P[j][j] * P[l][l] * gamma[j][l];
                    EK -= 0.25 * P[j][l] * P[j][l] * gamma[j][l];
                }
            for (int i = 0; i < norb; ++i)
                for (int j = i + 1; j < norb; ++j)
                    EN += local_atom[i].qorb * local_atom[j].qorb * gamma[i][j];
            E = Ec + EJ + EK + EN;
            // The first iteration has no predecessor, so delta is the size of E itself and
            // normally forces a second round.
            delta = std::fabs(E - (iter == 1 ? 0.0 : Eprev));
            Eprev = E;
            if (log)
                out << "SCF " << iter << " " << E << "  " << delta << "\n";
            if (delta <= converge)
                break;
        }
        // The flag is not set back to true between the passes, so a failure in either one marks
        // the fragment.
        if (delta > converge) {
            converged = false;
            if (log)
                out << "PISCF failed to converge \n";
        }
        ed = P;
        // The pi energy is measured against separate orbitals holding the same populations, then
        // converted to kcal; a non-finite result is stored as 0.
        double sip = 0.0;
        for (int i = 0; i < norb; ++i)
            sip += ip[i] * ed[i][i];
        tepi = std::isfinite(E - sip) ? kHartreeKcal * (E - sip) : 0.0;
        if (log) {
            pisys::write_scf_report(out, mode == 1, norb, {E, Ec, EJ, EK, EN}, en, v, fock, ed);
            pisys::write_core_matrices(out, norb, hc, gamma);
            out << "\n";
            out << "Pisystem Bond Orders \n";
        }
        for (std::size_t b = 0; b < nb; ++b) {
            const int i = local_bond[b].ii, k = local_bond[b].kk;
            if (i < 0 || k < 0 || i >= norb || k >= norb)
                continue;
            // Two equal atoms with one filled orbital have coefficients 0.7071, so p = 2 * 0.7071
            // * 0.7071 = 1, a full pi bond.
            double p = 0.0;
            for (int m = 0; m < nfill; ++m)
                p += 2.0 * v[i][m] * v[k][m];
            if (mode == 0) {
                pbpl[b] = hc[i][k] * p / kEbeta;
                planar[b] = p;
            } else {
                pnpl[b] = p;
            }
            if (log)
                out << std::setw(6) << local_bond[b].ia << std::setw(6) << local_bond[b].ib
                    << std::fixed << std::setw(10) << std::setprecision(4) << p << "\n";
        }
    }
}

// Gives each local bond a factor from the normals of its two end planes. Parallel normals across
// the bond give 1, and a twist of 60 degrees gives 0.5.
void PicalcMM3::pitilt(std::vector<double>& pov)
{
    pov.assign(local_bond.size(), 1.0);
    for (std::size_t b = 0; b < local_bond.size(); ++b) {
        const int a = local_bond[b].ia, c = local_bond[b].ib;
        auto sp = [&](int x) { return atom->get_atomnum(x) == 6 && atom->count_attachments(x) == 2; };
        // The two neighbours of a linear carbon define no plane, so such a bond is not reduced.
        if (sp(a) || sp(c)) {
            pov[b] = 1.0;
            continue;
        }
        // rotate puts a at the origin and c on the x axis. Entries 2 to 4 span the plane of a,
        // entries 5 to 7 that of c.
        int list[8] = {a, c, piperp[a][0], piperp[a][1], piperp[a][2],
                       piperp[c][0], piperp[c][1], piperp[c][2]};
        double xr[8], yr[8], zr[8];
        pisys::rotate(atom, list, xr, yr, zr);
        auto tiny = [](const double* x) {
            return std::fabs(x[0]) < 0.001 && std::fabs(x[1]) < 0.001 && std::fabs(x[2]) < 0.001;
        };
        double na[3], nc[3];
        pisys::plane_normal(xr, yr, zr, 2, na);
        pisys::plane_normal(xr, yr, zr, 5, nc);
        // Has to be tested before unit replaces a vanishing normal by the y axis.
        const bool tinyC = tiny(nc);
        auto unit = [&](double* x, bool flipx) {
            const double l = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
            if (tiny(x) || l <= 0.1) {
                x[0] = 0.0;
                x[1] = 1.0;
                x[2] = 0.0;
                return;
            }
            for (int k = 0; k < 3; ++k)
                x[k] /= l;
            if (flipx)
                x[0] = -x[0];
        };
        unit(na, false);
        unit(nc, true);
        // The sign of a normal depends on the order of its three atoms and has no meaning, so nc
        // is turned to the side of na.
        if (!tinyC && na[0] * nc[0] + na[1] * nc[1] + na[2] * nc[2] < 0.0)
            for (double& x : nc)
                x = -x;
        // The part along the bond is weighted by the Slater overlap at the present distance; the
        // two parts across it count in full.
        const double s = overlap(atom->get_atomnum(a), atom->get_atomnum(c), pisys::distance(atom, a, c));
        pov[b] = s * na[0] * nc[0] + na[1] * nc[1] + na[2] * nc[2];
    }
}

// Stretching follows the non-planar order pnpl, while torsions follow the planar term pbpl.
void PicalcMM3::pialter()
{
    std::ofstream out;
    const bool log = open_log(out);
    if (log && !local_bond.empty()) {
        out << std::defaultfloat;
        out << "\nAltered Bond Stretching Parameters \n";
        out << " Atom Numbers         Initial          Final \n";
    }
    for (std::size_t b = 0; b < local_bond.size(); ++b) {
        const PIBOND& pb = local_bond[b];
        const double P = pnpl[b];
        double k = 0.0, l = 0.0;
        // A bond of order 1 keeps bk and bl; order 0.6 lowers the constant by 0.4 pk and lengthens
        // the bond by 0.4 pl.
        altered_bond(pb, P, &k, &l);
        bonds->set_bk(pb.nb, k);
        bonds->set_bl(pb.nb, l);
        if (log)
            out << "Bond  " << std::setw(6) << pb.ia << std::setw(6) << pb.ib << std::setprecision(3)
                << std::setw(9) << pb.bk << std::setprecision(4) << std::setw(8) << pb.bl
                << std::setprecision(3) << std::setw(9) << k << std::setprecision(4) << std::setw(8)
                << l << "\n";
    }
    if (log && !local_tor.empty()) {
        out << "\nAltered 2-Fold Torsional Parameters \n";
        out << "Atom Numbers      Initial      Final \n";
    }
    for (const PITOR& t : local_tor) {
        // A torsion whose central bond is not in the local list gets its recorded constant tc
        // back.
        const bool ok = t.ibpi >= 0 && t.ibpi < static_cast<int>(pbpl.size());
        const double v2 = ok ? (pbpl[t.ibpi] + t.pivA) * t.tc : t.tc;
        torsions->set_v2(t.nt, v2);
        if (log)
            out << "Torsion " << std::setw(6) << t.ia << std::setw(6) << t.ib << std::fixed
                << std::setprecision(3) << std::setw(8) << t.tc << std::setw(8) << v2 << "\n";
    }
}
