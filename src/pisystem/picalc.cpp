/*
 * Solves a self-consistent pi-electron problem for each fragment and turns the result into bond
 * and torsion constants and atom charges. piseq drives the work: it resets the per-fragment state,
 * then runs vescf twice, first with the p-orbital axes that dircos takes from the geometry, then
 * with all axes parallel. border must follow each run, because the next one overwrites v, hc and
 * den. picon needs the bond orders of both runs, and piden sets charges after the last fragment.
 * korbit has to come first, since piseq works on copies of the atoms it fills.
 */
#include "pisystem/picalc.h"

#include "model/atom.h"
#include "model/units.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "pisystem/integrals.h"
#include "terms/bonds.h"
#include "terms/nonbond.h"
#include "terms/torsions.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <utility>

using pisys::kHartreeEv;
using pisys::kHartreeKcal;

namespace {

// Reference resonance integral in hartree that border divides by. A bond with hc = -0.03785 and
// bond order 0.8 gives 0.5 * 0.8 = 0.4.
constexpr double kEbeta = -0.0757;

// Mulliken's auxiliary integrals at full double precision, 0-based:
// a[k] = A_k(p), b[k] = B_k(x), k = 0..n.
void auxiliary(double p, double x, int n, double* a, double* b)
{
    // aset and bset leave order k in slot k + 1, hence the shift in the loop. n may not exceed 14
    // here; pair_overlap asks for 6 and receives seven values in its arrays of 8.
    double a1[16], b1[16];
    pisys::aset(p, n, a1);
    pisys::bset(x, n, b1, 1e-17);
    for (int k = 0; k <= n; ++k) {
        a[k] = a1[k + 1];
        b[k] = b1[k + 1];
    }
}

// Pi and sigma overlap of two Slater p orbitals with exponents za, zb and
// principal numbers na, nb at r (the resonance-integral forms of the TKF SCF).
void pair_overlap(int na, double za, int nb, double zb, double r, double* spi, double* ssg)
{
    *spi = *ssg = 0.0;
    // Only the 2-3 order has a formula below. The exponents must be swapped with the principal
    // numbers, because t changes sign with them and the factor K treats 1 + t and 1 - t
    // differently.
    if (na == 3 && nb == 2) {
        std::swap(na, nb);
        std::swap(za, zb);
    }
    const double p = (za + zb) * r;
    // Written as negations so that a NaN distance or exponent also ends here, with both overlaps
    // left at zero. Coincident atoms give p = 0 and leave the same way.
    if (!(p > 1e-6) || !(za + zb > 0.0))
        return;
    const double t = (za - zb) / (za + zb);
    double A[8], B[8];
    // Nearly equal exponents use shorter formulas in which t no longer appears. Exponents 1.6 and
    // 1.5 give t = 0.1 / 3.1 = 0.032 and count as equal; 1.6 and 1.4 give 0.067 and take the
    // general form.
    const bool equal = std::fabs(t) < 0.04;
    auxiliary(p, p * t, 6, A, B);
    const double ep = std::exp(-p);
    // The signs matter to the callers: as p goes to 0 the pi overlap tends to 1 but the sigma
    // overlap to -1. At p = 1 the equal-exponent forms give 0.907 and -0.736; the sigma value
    // turns positive between p = 2 and p = 3.
    if (na == 2 && nb == 2) {
        if (equal) {
            *spi = ep * (1.0 + p + 0.4 * p * p + p * p * p / 15.0);
            *ssg = ep * (-1.0 - p - 0.2 * p * p + 2.0 * p * p * p / 15.0 + std::pow(p, 4) / 15.0);
        } else {
            const double f = std::pow(p, 5) * std::pow(1.0 - t * t, 2.5);
            *spi = f / 32.0 * (A[4] * (B[0] - B[2]) + A[2] * (B[4] - B[0]) + A[0] * (B[2] - B[4]));
            *ssg = f / 16.0 * (A[2] * (B[0] + B[4]) - B[2] * (A[0] + A[4]));
        }
    } else if (na == 2 && nb == 3) {
        if (equal) {
            const double p6 = std::pow(p, 6);
            *spi = 0.00152 * p6 * (5.0 * A[5] - 6.0 * A[3] + A[1]);
            *ssg = 0.00152 * p6 * (5.0 * A[5] - 18.0 * A[3] + 5.0 * A[1]);
        } else {
            // The powers are 2n + 1 for principal number n: 5 goes with the n = 2 orbital, whose
            // exponent is in 1 + t, and 7 with the n = 3 orbital. This holds only after the swap
            // above.
            const double K = std::sqrt(std::pow(1.0 + t, 5) * std::pow(1.0 - t, 7)) * std::pow(p, 6);
            *spi = 0.0057 * K *
                   (A[5] * (B[0] - B[2]) + A[4] * (B[3] - B[1]) + A[3] * (B[4] - B[0]) +
                    A[2] * (B[1] - B[5]) + A[1] * (B[2] - B[4]) + A[0] * (B[5] - B[3]));
            *ssg = 0.0114 * K *
                   (A[2] * (B[1] + B[5]) - A[3] * (B[0] + B[4]) - B[3] * (A[0] + A[4]) +
                    B[2] * (A[1] + A[5]));
        }
    } else {
        const double p7 = std::pow(p, 7);
        if (equal) {
            *spi = p7 * (35.0 * A[6] - 49.0 * A[4] + 17.0 * A[2] - 3.0 * A[0]) / 25200.0;
            *ssg = p7 * (35.0 * A[6] - 147.0 * A[4] + 85.0 * A[2] - 21.0 * A[0]) / 25200.0;
        } else {
            const double L = std::sqrt(std::pow(1.0 - t * t, 7)) * p7;
            *spi = L / 960.0 *
                   (A[6] * (B[0] - B[2]) + A[4] * (2.0 * B[4] - B[0] - B[2]) +
                    A[2] * (2.0 * B[2] - B[4] - B[6]) + A[0] * (B[6] - B[4]));
            *ssg = L / 480.0 *
                   (A[6] * B[2] - A[4] * (2.0 * B[4] + B[0]) + A[2] * (2.0 * B[2] + B[6]) -
                    A[0] * B[4]);
        }
    }
    // An overflow in the powers or auxiliary integrals becomes a zero overlap, so that one bad
    // pair cannot spread NaN through the core matrix.
    if (!std::isfinite(*spi))
        *spi = 0.0;
    if (!std::isfinite(*ssg))
        *ssg = 0.0;
}

}  // namespace

Picalc::Picalc(Atom* a, Bonds* b, Torsions* t, Nonbond* nb, Parameters* p, ForceField* f,
               std::string logname)
    : PiScf(a, b, t, nb, p, f, std::move(logname), -0.09)
{
}

void Picalc::korbit()
{
    // The table energies are in eV and are divided down to hartree here, which the SCF code
    // expects throughout; exponents and electron counts are copied unchanged. An atom without a
    // table row is skipped and keeps the values it had.
    const Atom_k* ak = params->atom_k;
    for (PIFRAG& fr : fraglist) {
        for (PIATOM& pa : fr.atlist) {
            const int t = atom->get_type(pa.ia);
            const int r = pisys::piatom_row(params, t);
            if (r < 0)
                continue;
            pa.zor = ak->get_zor(r);
            pa.zz = ak->get_zz(r);
            pa.emz = ak->get_emz(r) / kHartreeEv;
            pa.w1 = ak->get_ion(r) / kHartreeEv;
            pa.w2 = ak->get_w2(r) / kHartreeEv;
            pa.w3 = ak->get_w3(r) / kHartreeEv;
            pa.q = ak->get_q(r);
            pa.qp = ak->get_qp(r);
            // These types count one electron whatever the table says. With q = 1 the repulsion
            // term in w vanishes and hetero_beta applies no element factor; piseq corrects the
            // electron total by type instead.
            if (t == 30 || t == 42 || t == 48 || t == 66)
                pa.q = 1.0;
        }
    }
    pisys::load_bond_constants(atom, bonds, torsions, params, true, bondlist, torlist);
}

bool Picalc::diag(int n, const Matrix& a, Matrix& vecs, std::vector<double>& e)
{
    return pisys::diag(n, a, vecs, e, 1e8, true);
}

void Picalc::densty(int nocc, Matrix vv, Matrix& p) const
{
    // Row k of vv is orbital k and column i its coefficient on atom i. Each orbital counts one
    // electron, so closed-shell callers double the result: one orbital with coefficients 0.7071 on
    // two atoms gives 0.5 in all four places, or 1.0 after doubling.
    for (int i = 0; i < norb; ++i) {
        for (int j = 0; j <= i; ++j) {
            double s = 0.0;
            for (int k = 0; k < nocc; ++k)
                s += vv[k][i] * vv[k][j];
            p[i][j] = p[j][i] = s;
        }
    }
}

void Picalc::dircos()
{
    // The lists are filled by push_back, one entry per pair with i < k in row order. piseq walks
    // them with a running index in the same order, so the two loops must stay alike.
    riks.clear();
    a1s.clear();
    b1s.clear();
    c1s.clear();
    a2s.clear();
    b2s.clear();
    c2s.clear();
    for (int i = 0; i < norb; ++i) {
        for (int k = i + 1; k < norb; ++k) {
            const int ai = local_atom[i].ia, ak = local_atom[k].ia;
            // Slots 0 and 1 are the pair itself; slots 2 to 4 and 5 to 7 hold the three atoms that
            // define the plane at each end, which is why plane_normal is called with 2 and 5.
            int list[8] = {ai, ak, piperp[ai][0], piperp[ai][1], piperp[ai][2],
                           piperp[ak][0], piperp[ak][1], piperp[ak][2]};
            double xr[8], yr[8], zr[8];
            pisys::rotate(atom, list, xr, yr, zr);
            // The y axis is the fallback direction. It stays when either atom is of type 4 or 10,
            // or when the plane atoms give a normal too short to normalise, as for a nearly
            // straight arrangement.
            double t1[3] = {0.0, 1.0, 0.0}, t2[3] = {0.0, 1.0, 0.0};
            const int ti = atom->get_type(ai), tk = atom->get_type(ak);
            if (!(ti == 4 || ti == 10 || tk == 4 || tk == 10)) {
                double n1[3], n2[3];
                pisys::plane_normal(xr, yr, zr, 2, n1);
                const bool small1 =
                    std::fabs(n1[0]) < 0.001 && std::fabs(n1[1]) < 0.001 && std::fabs(n1[2]) < 0.001;
                const double l1 = std::sqrt(n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2]);
                if (!small1 && l1 > 0.1)
                    for (int c = 0; c < 3; ++c)
                        t1[c] = n1[c] / l1;
                pisys::plane_normal(xr, yr, zr, 5, n2);
                const bool small2 =
                    std::fabs(n2[0]) < 0.001 && std::fabs(n2[1]) < 0.001 && std::fabs(n2[2]) < 0.001;
                if (!small2) {
                    const double l2 = std::sqrt(n2[0] * n2[0] + n2[1] * n2[1] + n2[2] * n2[2]);
                    if (l2 > 0.1) {
                        // The x component is reversed to suit the sigma overlap, which is negative
                        // at short range. Two parallel normals (0.6, 0.8, 0) give an axial product
                        // of -0.36 and a perpendicular one of 0.64; with limiting overlaps of -1
                        // and 1 these add up to 1.
                        t2[0] = -n2[0] / l2;
                        t2[1] = n2[1] / l2;
                        t2[2] = n2[2] / l2;
                    }
                    // The sign of a plane normal depends on the order of its atoms, so the second
                    // axis is turned to make the dot product non-negative.
                    if (t1[0] * t2[0] + t1[1] * t2[1] + t1[2] * t2[2] < 0.0)
                        for (double& c : t2)
                            c = -c;
                }
            }
            // Taking the distance from x alone relies on rotate having placed the pair along the x
            // axis.
            riks.push_back(std::fabs(xr[1]) / BOHR_IN_ANGSTROM);
            a1s.push_back(t1[0]);
            b1s.push_back(t1[1]);
            c1s.push_back(t1[2]);
            a2s.push_back(t2[0]);
            b2s.push_back(t2[1]);
            c2s.push_back(t2[2]);
            // dc is not symmetric: for i < k the upper triangle holds the axial product and the
            // lower one the perpendicular product. nonbonded_core reads them in that arrangement.
            dc[i][k] = t1[0] * t2[0];
            dc[k][i] = t1[1] * t2[1] + t1[2] * t2[2];
        }
    }
}

void Picalc::piseq()
{
    mode = 1;
    uhf = false;
    debug = false;
    // Without fragments this returns before piden, so the atom charges stay as they are.
    if (fraglist.empty())
        return;
    const int natom = atom->get_natom();
    eedd.assign(static_cast<std::size_t>(natom), 0.0);
    all_pbpl.assign(bondlist.size(), 0.0);
    all_pnpl.assign(bondlist.size(), 0.0);
    for (std::size_t fi = 0; fi < fraglist.size(); ++fi) {
        PIFRAG& fr = fraglist[fi];
        nfill = 0;
        uhf = false;
        norb = static_cast<int>(fr.atlist.size());
        fr.epi = fr.esig = 0.0;
        // Work is done on a copy of the atoms, so a change to local_atom does not reach fraglist.
        local_atom = fr.atlist;
        for (const PIATOM& pa : local_atom) {
            const int t = atom->get_tkf_type(pa.ia);
            if (t == 29)
                uhf = true;
            // The sum is cut to an integer after each atom, so a fractional q would lose its
            // fraction every time. At q = 1, type 30 ends up adding 0 electrons and types 42 and
            // 48 add 2.
            nfill = static_cast<int>(nfill + pa.q);
            if (t == 30)
                nfill -= 1;
            else if (t == 48 || t == 42)
                nfill += 1;
        }
        // Charge-sharing oxygens each count one electron: an atom carrying two
        // or more of them in the fragment (a carboxylate carbon, four pi
        // electrons over O-C-O) holds the electron of the shared charge.
        for (const PIATOM& pa : local_atom) {
            // Only neighbours that belong to this fragment count. With q = 1 on all three atoms,
            // O-C-O sums to 3 and gains 1 here.
            int n66 = 0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = atom->get_iat(pa.ia, s);
                if (j < 0 || atom->get_tkf_type(j) != 66)
                    continue;
                for (const PIATOM& pb : local_atom)
                    if (pb.ia == j) {
                        ++n66;
                        break;
                    }
            }
            if (n66 >= 2)
                nfill += 1;
        }
        // vescf fills nfill / 2 orbitals by integer division, so 5 electrons would occupy 2
        // orbitals in pairs; such a count is passed on for a note unless the fragment is
        // unrestricted.
        if (nfill % 2 != 0 && !uhf)
            note_odd_electrons(fi);
        pisys::local_lists(static_cast<int>(fi), bondlist, torlist, local_bond, local_tor);
        const std::size_t n = static_cast<std::size_t>(norb);
        // The matrices must be resized and zeroed for each fragment, since norb changes and
        // core_bonds leaves entries of skipped bonds untouched.
        f = v = hc = g = den = dena = gamma = pen = dc = pisys::zeros(norb);
        if (uhf)
            fb = vb = denb = pisys::zeros(norb);
        else
            fb.clear(), vb.clear(), denb.clear();
        zt.assign(n, 0.0);
        eig.assign(n, 0.0);
        w.assign(n, 0.0);
        eigb.assign(uhf ? n : 0, 0.0);
        pbpl.assign(local_bond.size(), 0.0);
        pnpl.assign(local_bond.size(), 0.0);

        bool allConverged = true;
        mode = 1;
        dircos();
        vescf();
        allConverged = allConverged && converged;
        // Stores the bond orders of the actual geometry in pnpl before the second run replaces v.
        border(1);

        mode = 0;
        // All axes become (0, 1, 0), so each pair gets an axial product of 0 and a perpendicular
        // product of 1: sigma overlap drops out and pi overlap counts in full. Distances are not
        // changed.
        for (std::size_t p = 0; p < riks.size(); ++p) {
            a1s[p] = 0.0;
            b1s[p] = 1.0;
            c1s[p] = 0.0;
            a2s[p] = 0.0;
            b2s[p] = 1.0;
            c2s[p] = 0.0;
        }
        {
            std::size_t p = 0;
            for (int i = 0; i < norb; ++i)
                for (int k = i + 1; k < norb; ++k, ++p) {
                    dc[i][k] = a1s[p] * a2s[p];
                    dc[k][i] = b1s[p] * b2s[p] + c1s[p] * c2s[p];
                }
        }
        vescf();
        allConverged = allConverged && converged;
        // Fills pbpl from the parallel-axis run and also overwrites the populations in eedd, so
        // piden works from this second run.
        border(0);
        picon();
        mode = 2;
        finish_fragment(fi, allConverged);
    }
    piden();
}

void Picalc::integrals(bool exponents, const std::vector<double>& edd)
{
    // I1, I2: one-centre terms, valence-state terms, Ohno integrals.
    std::vector<int> atoms(static_cast<std::size_t>(norb));
    std::vector<double> emz(static_cast<std::size_t>(norb));
    for (int i = 0; i < norb; ++i) {
        atoms[i] = local_atom[i].ia;
        emz[i] = local_atom[i].emz;
    }
    pisys::repulsion(atom, atoms, emz, gamma);
    // For q = 1 this is w1 alone; an atom giving two electrons gets w1 - gamma[i][i].
    for (int i = 0; i < norb; ++i)
        w[i] = local_atom[i].w1 + (1.0 - local_atom[i].q) * gamma[i][i];
    if (exponents) {
        for (int i = 0; i < norb; ++i) {
            const int t = atom->get_type(local_atom[i].ia);
            // Types 15 and 38 keep a fixed exponent. Elsewhere extra pi population shields the
            // nucleus by 0.35 per electron: zor = 3.25, q = 1 and edd = 1.2 give 1.625 - 0.07 =
            // 1.555.
            if (t == 15 || t == 38)
                zt[i] = local_atom[i].zor;
            else
                zt[i] = 0.5 * local_atom[i].zor - 0.35 * (edd[i] - local_atom[i].q);
            // A very large population would turn the exponent round.
            if (!(zt[i] > 0.1))
                zt[i] = 0.1;
        }
    }
}

void Picalc::core_bonds(bool sigma)
{
    // The sum restarts on each sigma call, so repeating it in every SCF iteration does not
    // accumulate. gamma and w must already be current, which is why integrals runs first.
    if (sigma)
        totsb = 0.0;
    for (const PIBOND& b : local_bond) {
        const int i = b.ii, k = b.kk;
        if (i < 0 || k < 0 || i >= norb || k >= norb)
            continue;
        const double r = pisys::distance(atom, b.ia, b.ib);
        if (!(r > 0.0))
            continue;
        const pisys::BondBeta bb = pisys::bond_beta(r, gamma[i][i], gamma[k][k], gamma[i][k]);
        if (sigma)
            totsb += bb.esb;
        const int za = atom->get_atomnum(local_atom[i].ia), zb = atom->get_atomnum(local_atom[k].ia);
        const double beta =
            pisys::hetero_beta(bb.beta_cc, za, zb, r, w[i], local_atom[i].q, w[k], local_atom[k].q);
        hc[i][k] = hc[k][i] = beta;
    }
}

void Picalc::nonbonded_core()
{
    for (int i = 0; i < norb; ++i) {
        for (int j = i + 1; j < norb; ++j) {
            const int ai = local_atom[i].ia, aj = local_atom[j].ia;
            // Bonded pairs already have their resonance integral from core_bonds, which this loop
            // would otherwise overwrite.
            if (atom->is_bond(ai, aj))
                continue;
            const double r = pisys::distance(atom, ai, aj);
            double spi = 0.0, ssg = 0.0;
            pair_overlap(pisys::principal_number(atom->get_atomnum(ai)), zt[i],
                         pisys::principal_number(atom->get_atomnum(aj)), zt[j], r, &spi, &ssg);
            // Two tilted p orbitals overlap by (axial product) S_sigma +
            // (perpendicular product) S_pi.
            const double h = nonbonded_beta(w[i], w[j], dc[i][j], dc[j][i], spi, ssg);
            hc[i][j] = hc[j][i] = h;
        }
    }
}

void Picalc::vescf()
{
    std::ofstream out;
    const bool log = open_log(out);
    const int maxiter = 50;
    const double converge = 1e-4;
    int nocca = 0, noccb = 0;
    // The unrestricted split gives alpha the surplus: 5 electrons become 3 alpha and 2 beta, while
    // 6 become 4 and 2.
    if (uhf) {
        noccb = (nfill - 1) / 2;
        nocca = nfill - noccb;
    } else {
        nocca = nfill / 2;
    }
    const std::size_t n = static_cast<std::size_t>(norb);
    std::vector<double> ed1(n, 0.0), ed2(n, 0.0), ed3(n, 0.0), ed4(n, 0.0), ed5(n, 0.0), edd(n, 0.0);

    // edd is still all zero here, so the exponents must not be derived from it; they are first set
    // inside the loop, once a density exists.
    integrals(false, edd);
    core_bonds(false);
    f = hc;
    for (int i = 0; i < norb; ++i)
        f[i][i] = 0.5 * w[i];

    const int nclosed = nfill / 2;
    Matrix P = pisys::zeros(norb);
    double E = 0.0, Eprev = 0.0, diff = 0.0, dE = 0.0;
    double Ec = 0.0, EJ = 0.0, EK = 0.0, EN = 0.0;
    converged = false;
    for (int nctr = 0; nctr < maxiter; ++nctr) {
        // From the second iteration on the previous orbitals nearly
        // diagonalise the new Fock matrix.
        if (nctr > 0) {
            // The old orbitals are copied because v is both the starting point and the output.
            const Matrix prev = v;
            pisys::diag_from(norb, f, prev, v, eig, 1e8, true);
        } else {
            diag(norb, f, v, eig);
        }
        // Beta orbitals do not exist in iteration 0, where den is simply twice the alpha density.
        // They start as a copy of the alpha set in iteration 1, stay fixed through iteration 10,
        // and are solved from fb from iteration 11 on.
        if (uhf) {
            if (nctr == 1)
                vb = v;
            if (nctr >= 11)
                diag(norb, fb, vb, eigb);
        }
        densty(nocca, v, dena);
        if (uhf && nctr >= 1) {
            densty(noccb, vb, denb);
            for (int i = 0; i < norb; ++i)
                for (int j = 0; j < norb; ++j)
                    den[i][j] = dena[i][j] + denb[i][j];
        } else {
            for (int i = 0; i < norb; ++i)
                for (int j = 0; j < norb; ++j)
                    den[i][j] = 2.0 * dena[i][j];
        }
        // Damps oscillation by averaging up to five populations, with the newest weighted most.
        // For 1.2 followed by 0.9, iteration 1 gives (2 * 0.9 + 1.2) / 3 = 1.0. The history must
        // take the raw den[i][i] before the average replaces it below.
        for (int i = 0; i < norb; ++i) {
            ed5[i] = ed4[i];
            ed4[i] = ed3[i];
            ed3[i] = ed2[i];
            ed2[i] = ed1[i];
            ed1[i] = den[i][i];
            switch (nctr) {
            case 0: edd[i] = den[i][i]; break;
            case 1: edd[i] = (2.0 * ed1[i] + ed2[i]) / 3.0; break;
            case 2: edd[i] = (3.0 * ed1[i] + 2.0 * ed2[i] + ed3[i]) / 6.0; break;
            case 3: edd[i] = (4.0 * ed1[i] + 3.0 * ed2[i] + 2.0 * ed3[i] + ed4[i]) / 10.0; break;
            default:
                edd[i] = (5.0 * ed1[i] + 4.0 * ed2[i] + 3.0 * ed3[i] + 2.0 * ed4[i] + ed5[i]) / 15.0;
            }
            den[i][i] = edd[i];
        }
        g = den;
        // A fresh core matrix: valence terms, repulsion, core diagonal, bonds
        // with the sigma energy, non-bonded pairs with the new exponents.
        for (auto& row : hc)
            std::fill(row.begin(), row.end(), 0.0);
        integrals(true, edd);
        for (int i = 0; i < norb; ++i) {
            double s = 0.0;
            for (int j = 0; j < norb; ++j)
                if (j != i)
                    s += local_atom[j].q * gamma[i][j];
            // Subtracts the attraction to the other cores. When each den[j][j] equals its q, this
            // cancels the repulsion sum that fock adds.
            hc[i][i] = w[i] - s;
        }
        core_bonds(true);
        nonbonded_core();
        // D is the density of one spin, so den - D on the diagonal is the population of the other
        // spin, which alone repels on the same atom. Off the diagonal only exchange with the same
        // spin remains.
        auto fock = [&](Matrix& F, const Matrix& D) {
            for (int i = 0; i < norb; ++i) {
                double s = 0.0;
                for (int j = 0; j < norb; ++j)
                    if (j != i)
                        s += den[j][j] * gamma[i][j];
                F[i][i] = hc[i][i] + gamma[i][i] * (den[i][i] - D[i][i]) + s;
                for (int j = 0; j < norb; ++j)
                    if (j != i)
                        F[i][j] = hc[i][j] - D[i][j] * gamma[i][j];
            }
        };
        fock(f, dena);
        if (uhf)
            fock(fb, denb);

        // Energy of the closed-shell density of the n lowest orbitals, from
        // the density matrix: core, Coulomb and exchange sums in norb^2.
        densty(nclosed, v, P);
        Ec = EJ = EK = EN = 0.0;
        for (int j = 0; j < norb; ++j) {
            for (int l = 0; l < norb; ++l) {
                // P holds one electron per orbital, hence the factor 2 in the core and Coulomb
                // sums. Both indices run over all atoms, so each pair is met twice, unlike the
                // core-core sum below.
                const double pjl = 2.0 * P[j][l];
                Ec += pjl * hc[l][j];
                EJ += 2.0 * P[j][j] * P[l][l] * gamma[j][l];
                EK -= P[j][l] * P[j][l] * gamma[j][l];
            }
        }
        for (int i = 0; i < norb; ++i)
            for (int j = i + 1; j < norb; ++j)
                EN += local_atom[i].q * local_atom[j].q * gamma[i][j];
        E = Ec + EJ + EK + EN;
        // In the first iteration dE is the whole energy, so the loop can stop there only if that
        // is itself below 1e-4 hartree. A NaN energy fails the test each time and uses up all 50
        // iterations.
        dE = E - (nctr == 0 ? 0.0 : Eprev);
        diff = nctr == 0 ? 0.0 : std::fabs(dE);
        if (nctr == 0)
            dE = E;
        Eprev = E;
        if (log)
            out << "Pi Iteration " << nctr << " V0 " << E << "  Diff = " << dE << "\n";
        if (std::fabs(dE) < converge) {
            converged = true;
            break;
        }
    }
    // The pi energy is measured against the valence terms weighted by the averaged populations,
    // then converted to kcal/mol.
    double sw = 0.0;
    for (int i = 0; i < norb; ++i)
        sw += w[i] * den[i][i];
    // Without convergence the last iteration's orbitals stand, as they do for
    // the bond orders.
    tepi = std::isfinite(E - sw) ? kHartreeKcal * (E - sw) : 0.0;
    if (!converged) {
        if (log)
            out << "System did not converge " << diff << " " << converge << " " << (diff - converge)
                << "\n";
        return;
    }
    if (!log)
        return;
    pisys::write_scf_report(out, mode == 1, norb, {E, Ec, EJ, EK, EN}, eig, v, f, den);
    out << "Tepi " << tepi << "\n";
    pisys::write_core_matrices(out, norb, hc, gamma);
    out << "\nSystem converged " << diff << "  " << converge << "\n";
}

void Picalc::border(int m)
{
    // Uses v and hc as the last vescf left them, and doubly filled orbitals even for an
    // unrestricted fragment. Skipped bonds keep the zero that piseq assigned.
    const int nocc = nfill / 2;
    for (std::size_t b = 0; b < local_bond.size(); ++b) {
        const int i = local_bond[b].ii, k = local_bond[b].kk;
        if (i < 0 || k < 0 || i >= norb || k >= norb)
            continue;
        double P = 0.0;
        for (int o = 0; o < nocc; ++o)
            P += 2.0 * v[o][i] * v[o][k];
        if (m == 0)
            pbpl[b] = hc[i][k] * P / kEbeta;
        else if (m == 1)
            pnpl[b] = P;
    }
    for (int i = 0; i < norb; ++i)
        eedd[local_atom[i].ia] = den[i][i];
}

void Picalc::picon()
{
    std::ofstream out;
    const bool log = open_log(out);
    if (log && !local_tor.empty()) {
        out << "\nAltered 2-Fold Torsional Parameters \n";
        out << "Atom Numbers      Initial      Final   Bond Order\n";
    }
    for (const PITOR& t : local_tor) {
        const bool ok = t.ibpi >= 0 && t.ibpi < static_cast<int>(pbpl.size());
        const double order = ok ? pbpl[t.ibpi] : 0.0;
        // The constant is always scaled from the stored tc, so repeated calls do not compound. An
        // order of 0.5 with pivA = 0 halves tc; a torsion without a valid bond index keeps tc.
        const double v2 = ok ? (order + t.pivA) * t.tc : t.tc;
        torsions->set_v2(t.nt, v2);
        if (log)
            out << "Torsion " << std::setw(6) << t.ia << std::setw(6) << t.ib << std::fixed
                << std::setprecision(3) << std::setw(8) << t.tc << std::setw(8) << v2
                << std::setprecision(4) << std::setw(8) << order << "\n";
    }
    if (log && !local_bond.empty()) {
        out << "\nAltered Bond Stretching Parameters \n";
        out << " Atom Numbers         Initial          Final \n";
    }
    for (std::size_t b = 0; b < local_bond.size(); ++b) {
        const PIBOND& pb = local_bond[b];
        double k = 0.0, l = 0.0;
        // Stretching takes the order from the actual geometry, while the torsions above take the
        // parallel-axis one. The stored bk and bl are left unchanged.
        altered_bond(pb, pnpl[b], &k, &l);
        bonds->set_bk(pb.nb, k);
        bonds->set_bl(pb.nb, l);
        if (log)
            out << "Bond  " << std::setw(6) << pb.ia << std::setw(6) << pb.ib << std::setprecision(3)
                << std::setw(9) << pb.bk << std::setprecision(4) << std::setw(8) << pb.bl
                << std::setprecision(3) << std::setw(9) << k << std::setprecision(4) << std::setw(8)
                << l << std::setw(8) << pb.pk << std::setw(8) << pb.pl << "\n";
    }
}

// At P = 1 both constants equal their stored values. With bl = 1.33, pl = 0.17 and P = 0.5, the
// length becomes 1.33 + 0.17 * (1 - 0.650) = 1.389.
void Picalc::altered_bond(const PIBOND& pb, double P, double* k, double* l)
{
    *k = pb.bk + pb.pk * (P - 1.0);
    // A result below 1.0 is replaced by 1.2, not by the limit itself; the length below follows the
    // same rule.
    if (*k < 1.0)
        *k = 1.2;
    // pow of a negative base with a fractional exponent is NaN, so a negative order is replaced by
    // 0.1 for the length only.
    const double Pl = P < 0.0 ? 0.1 : P;
    *l = pb.bl + pb.pl * (1.0 - std::pow(Pl, 0.6206));
    if (*l < 1.0)
        *l = 1.2;
}

void Picalc::piden()
{
    if (!nonbond)
        return;
    const int natom = atom->get_natom();
    for (int i = 0; i < natom && i < static_cast<int>(eedd.size()); ++i) {
        // Atoms outside the fragments have a population of 0 and keep their charge, as does a pi
        // atom whose orbital is practically empty.
        if (!(std::fabs(eedd[i]) > 0.01))
            continue;
        double q = 0.0;
        for (const PIFRAG& fr : fraglist)
            for (const PIATOM& pa : fr.atlist)
                if (pa.ia == i)
                    q = pa.q;
        // Core electrons minus pi population is added to the sigma charge: sigma 0.1, q = 1 and a
        // population of 1.2 give -0.1.
        atom->set_charge(i, nonbond->get_sigma_charge(i) + q - eedd[i]);
    }
}
