// Grid placement, the choice of evaluator, the Gaussian orbital and the
// electron densities of the orbital store.
#include "orbitals/orbData.h"

#include "model/atom.h"
#include "model/prompt.h"

#include <algorithm>
#include <cmath>

namespace {

// Lays a grid over the atoms, fills it with a molecular orbital or an electron density, and
// records the range of the values found. calculate first asks check_evaluation for an obstacle,
// then picks the Gaussian, Slater or semi-empirical evaluator from the kind of basis held.
// Densities are built as lists of weighted orbitals, which gauss_grid squares in one pass and
// squares_by_evaluator handles one orbital at a time. The evaluators share the grid origin,
// increments, side counts and array, so the grid must be laid and array sized before they run.
// Positions are in angstrom and are converted to bohr for the basis functions.
const QString kTitle = QStringLiteral("Processing Orbital Data");


}  // namespace

// ---------------------------------------------------------------- grid

bool OrbData::set_limits(double spacing)
{
    const int n = atom ? atom->get_natom() : 0;
    if (n < 1) {
        prompt::information(kTitle, QStringLiteral("There is no structure to lay a grid over."));
        return false;
    }
    // Written as a negated comparison so that a NaN spacing is refused along with zero and
    // negative ones.
    if (!(spacing > 0.0)) {
        prompt::information(kTitle, QStringLiteral("The grid spacing must be greater than 0."));
        return false;
    }
    double lo[3] = {atom->get_x(0), atom->get_y(0), atom->get_z(0)};
    double hi[3] = {lo[0], lo[1], lo[2]};
    for (int i = 1; i < n; ++i) {
        const double p[3] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    int count[3];
    long long points = 1;
    // Each side gets 2.5 angstrom of margin, and the count is truncated. Atoms spanning 3 angstrom
    // at a spacing of 0.5 give (3 + 5) / 0.5 = 16 points, the last one 7.5 above the origin and so
    // one step short of the upper edge.
    for (int a = 0; a < 3; ++a) {
        lo[a] -= 2.5;
        hi[a] += 2.5;
        count[a] = static_cast<int>((hi[a] - lo[a]) / spacing);
        points *= std::max(count[a], 0);
    }
    if (points > kMaxGridPoints) {
        prompt::information(kTitle,
                            QStringLiteral("A grid of %1 x %2 x %3 points needs more memory than "
                                           "the %4 points allowed. Choose a coarser resolution.")
                                .arg(count[0])
                                .arg(count[1])
                                .arg(count[2])
                                .arg(kMaxGridPoints));
        return false;
    }
    // The members are written only after every check has passed, so a refused request leaves the
    // previous grid description as it was. The array itself is not resized here.
    iside = count[0];
    jside = count[1];
    kside = count[2];
    xinc = yinc = zinc = spacing;
    xori = lo[0];
    yori = lo[1];
    zori = lo[2];
    return true;
}

// Moves only the origin. The values in array still belong to the old position until the grid is
// evaluated again.
void OrbData::shift_grid(double dx, double dy, double dz)
{
    xori += dx;
    yori += dy;
    zori += dz;
}

// Finds the extremes of the stored values. The loops stop at the smaller of the side count and the
// real array size, so a grid not yet allocated is harmless; the range then stays inverted, with
// maxval -100 and minval 100.
void OrbData::scan_grid()
{
    maxval = -100.0;
    minval = 100.0;
    for (int i = 0; i < iside && i < static_cast<int>(array.size()); ++i)
        for (int j = 0; j < jside && j < static_cast<int>(array[i].size()); ++j)
            for (int k = 0; k < kside && k < static_cast<int>(array[i][j].size()); ++k) {
                const double v = array[i][j][k];
                if (v > maxval)
                    maxval = v;
                if (v < minval)
                    minval = v;
            }
}

// ---------------------------------------------------------------- checks

QString OrbData::check_evaluation(bool needGrid) const
{
    // Returns an empty string when evaluation can go ahead, otherwise the message for the user.
    // The order matters: later tests index coef[0], array[0][0] and the atoms, which the earlier
    // ones have shown to exist.
    const int n = atom ? atom->get_natom() : 0;
    if (n < 1)
        return QStringLiteral("There is no structure on screen.");
    if (norb < 1 || nbasis < 1) {
        if (iside > 0 && jside > 0 && kside > 0 && !array.empty())
            return QStringLiteral("The grid was read from a cube file without a basis; it "
                                  "cannot be evaluated again. Use Display -> Plot Cube Data.");
        return QStringLiteral("No molecular orbital data were read. Open the output of a "
                              "quantum-chemistry calculation (formatted checkpoint, GAMESS log, "
                              "MOPAC aux or output) first.");
    }
    // Gaussian and semi-empirical coefficients are indexed as coef[function][orbital]. Only the
    // first row is measured, so the rows have to be of equal length.
    if (static_cast<int>(coef.size()) < nbasis ||
        static_cast<int>(coef[0].size()) < norb)
        return QStringLiteral("The orbital coefficients are incomplete.");
    if (needGrid && (iside < 1 || jside < 1 || kside < 1 || static_cast<int>(array.size()) < iside ||
        static_cast<int>(array[0].size()) < jside ||
        static_cast<int>(array[0][0].size()) < kside))
        return QStringLiteral("The grid has not been laid over the structure.");
    if (abInitio) {
        if (static_cast<int>(shell.size()) < nbasis)
            return QStringLiteral("The basis of the orbitals is incomplete.");
        double at[3];
        // mocoeff is the row of coef that a record reads, so it is range-checked together with the
        // atom; the evaluators index with it unchecked.
        for (int b = 0; b < nbasis; ++b)
            if (!centre_of(shell[b].iatom, at) || shell[b].mocoeff < 0 ||
                shell[b].mocoeff >= nbasis)
                return QStringLiteral("The orbital data belong to another structure (basis "
                                      "function %1 on atom %2 of %3).")
                    .arg(b + 1)
                    .arg(shell[b].iatom + 1)
                    .arg(n);
    } else if (nslater > 0) {
        for (int s = 0; s < nslater; ++s) {
            const SLATTER& r = slater[s];
            const int f = static_cast<int>(r.coef);
            if (r.iatom < 0 || r.iatom >= n || f < 0 || f >= nbasis)
                return QStringLiteral("The orbital data belong to another structure (atomic "
                                      "orbital %1 on atom %2 of %3).")
                    .arg(s + 1)
                    .arg(r.iatom + 1)
                    .arg(n);
        }
        // Slater orbitals are indexed the other way round, coef[orbital][function], so the matrix
        // must also be large enough in that orientation.
        if (static_cast<int>(coef.size()) < norb || static_cast<int>(coef[0].size()) < nbasis)
            return QStringLiteral("The orbital coefficients are incomplete.");
    } else {
        // The semi-empirical basis has no records of its own: its functions are counted off atom
        // by atom. The total must equal nbasis exactly, or the coefficients would be assigned to
        // the wrong atoms.
        int f = 0;
        for (int i = 0; i < n; ++i)
            f += OrbData::semi_functions(atom->get_atomnum(i));
        if (static_cast<int>(zs.size()) < n || static_cast<int>(zp.size()) < n || f != nbasis)
            return QStringLiteral("The orbital data belong to another structure (%1 basis "
                                  "functions for %2 atoms).")
                .arg(nbasis)
                .arg(n);
        // One positive exponent is enough. An atom whose exponents are zero adds nothing, because
        // its normalisation contains a power of the exponent.
        bool any = false;
        for (int i = 0; i < n; ++i)
            any = any || zs[i] > 0.0;
        if (!any)
            return QStringLiteral("No Slater exponents are known for the method of these "
                                  "orbitals. Read the MOPAC aux file of the run (keyword AUX) "
                                  "instead.");
    }
    if (nelec < 1)
        return QStringLiteral("The orbital data hold no electrons.");
    // A density sums over occupied orbitals and does not use currentMO, so the selection matters
    // only when a single orbital is plotted.
    if (!Density && (currentMO < 0 || currentMO >= norb))
        return QStringLiteral("Orbital %1 is not among the %2 orbitals read.")
            .arg(currentMO + 1)
            .arg(norb);
    return QString();
}

// Returns false, after telling the user why, when the check finds an obstacle. The three
// single-orbital evaluators rescan the value range themselves.
bool OrbData::calculate()
{
    const QString problem = check_evaluation();
    if (!problem.isEmpty()) {
        prompt::information(kTitle, problem);
        return false;
    }
    if (Density) {
        compute_density();
        evaluate_array();
    } else if (abInitio) {
        compute_gauss(currentMO);
    } else if (nslater > 0) {
        compute_slater(currentMO);
    } else {
        mosemi(currentMO);
    }
    return true;
}

// Value of orbital currentMO at one point given in angstrom, independent of the grid. The
// evaluator is chosen by the same precedence as in calculate, so both use the same basis.
double OrbData::orbital_value(double x, double y, double z)
{
    if (abInitio)
        return compute_gauss_value(x, y, z);
    if (nslater < 1)
        return mosemi_value(x, y, z);
    return compute_slater_value(x, y, z);
}

// Fills array with orbital mo of the set c, unsquared. The set is recognised by its address, so
// callers must pass the member itself and not a copy; a matrix other than a_coef or b_coef leaves
// coef in use.
void OrbData::fill_orbital(const std::vector<std::vector<double>>& c, int mo)
{
    if (abInitio) {
        gauss_grid({{&c, mo, 1.0}}, false);
        return;
    }
    // The Slater and semi-empirical evaluators read coef: lend them the set
    // asked for and give coef back afterwards.
    std::vector<std::vector<double>>* lent =
        &c == &a_coef ? &a_coef : (&c == &b_coef ? &b_coef : nullptr);
    // Swapping exchanges the matrices without copying their contents. Until the second swap c
    // refers to the contents of coef, so it must not be read in between, and an early return here
    // would leave the sets exchanged.
    if (lent)
        std::swap(coef, *lent);
    if (nslater > 0)
        compute_slater(mo);
    else
        mosemi(mo);
    if (lent)
        std::swap(coef, *lent);
}

// Puts the weighted sum of squared orbitals into array. Each fill_orbital call overwrites array,
// hence the separate sum. With weight 2 an orbital value of 0.3 adds 0.18. Afterwards maxval and
// minval still describe the last single orbital, so they need a fresh scan.
void OrbData::squares_by_evaluator(const std::vector<OrbTerm>& terms)
{
    std::vector<std::vector<std::vector<double>>> sum(
        iside, std::vector<std::vector<double>>(jside, std::vector<double>(kside, 0.0)));
    for (const OrbTerm& t : terms) {
        fill_orbital(*t.c, t.mo);
        for (int i = 0; i < iside; ++i)
            for (int j = 0; j < jside; ++j)
                for (int k = 0; k < kside; ++k)
                    sum[i][j][k] += t.w * array[i][j][k] * array[i][j][k];
    }
    for (int i = 0; i < iside; ++i)
        for (int j = 0; j < jside; ++j)
            std::copy(sum[i][j].begin(), sum[i][j].end(), array[i][j].begin());
}

// ---------------------------------------------------------------- Gaussian

void OrbData::compute_gauss(int mo)
{
    // All centres are tested before the grid is touched, because gauss_grid ignores the result of
    // centre_of and would place a record with a bad atom at the origin.
    double at[3];
    for (int b = 0; b < nbasis; ++b)
        if (!centre_of(shell[b].iatom, at)) {
            prompt::information(kTitle, QStringLiteral("Bad Atom number in compute  gauss."));
            clear();
            return;
        }
    gauss_grid({{&coef, mo, 1.0}}, false);
    scan_grid();
}

// Sums coefficient times radial times angular part over the basis at one point. An orbital number
// out of range gives 0, and a bad atom number clears the store.
double OrbData::compute_gauss_value(double x, double y, double z)
{
    const int mo = currentMO;
    if (mo < 0 || mo >= norb)
        return 0.0;
    double sum = 0.0;
    for (int b = 0; b < nbasis && b < static_cast<int>(shell.size()); ++b) {
        const SHELL& s = shell[b];
        double at[3];
        if (!centre_of(s.iatom, at)) {
            prompt::information(kTitle, QStringLiteral("Bad Atom number in compute  gauss."));
            clear();
            return 0.0;
        }
        const double dx = (x - at[0]) * ANGSTROM_TO_BOHR;
        const double dy = (y - at[1]) * ANGSTROM_TO_BOHR;
        const double dz = (z - at[2]) * ANGSTROM_TO_BOHR;
        const double d2 = dx * dx + dy * dy + dz * dz;
        double radial = 0.0;
        for (int m = 0; m < s.nprim; ++m) {
            // Primitives are dropped once the exponent reaches 20, where exp(-20) is about 2e-9.
            // gauss_grid applies the same limit, so point and grid values agree.
            const double e = d2 * s.expon[m];
            if (e < 20.0)
                radial += s.nGTO[m] * std::exp(-e);
        }
        if (radial == 0.0)
            continue;
        double angular = 0.0;
        for (int t = 0; t < s.nterm; ++t)
            angular += s.tw[t] * std::pow(dx, s.tx[t]) * std::pow(dy, s.ty[t]) *
                       std::pow(dz, s.tz[t]);
        sum += coef[s.mocoeff][mo] * radial * angular;
    }
    return sum;
}

namespace {

// Whole-number power by repeated multiplication. A power of 0 gives 1 even for x = 0, which s
// functions need on rows passing through their atom.
double ipow(double x, int p)
{
    double r = 1.0;
    for (int i = 0; i < p; ++i)
        r *= x;
    return r;
}

}  // namespace

// Evaluates all terms in one sweep, relying on exp(-a r^2) being the product of one factor per
// axis: exponentials are tabulated per axis, then only multiplied on the grid. With square set,
// each orbital is squared before weighting. It does not update maxval and minval.
void OrbData::gauss_grid(const std::vector<OrbTerm>& terms, bool square)
{
    const int nb = std::min(nbasis, static_cast<int>(shell.size()));
    const int nt = static_cast<int>(terms.size());
    const int K = kside;
    // Records of one atom with the same exponents share their exponential
    // tables: one group per run of such records.
    struct Group {
        int first, last, atom, nprim;
        // Borrowed from the shell record, so shell must not change while the groups are in use.
        const double* expon;
        std::vector<double> ex, ey, ez;  // exp(-a d^2) per primitive and axis
        std::vector<double> dx2, dy2, dz2, dx, dy, dz;
    };
    std::vector<Group> groups;
    for (int b = 0; b < nb;) {
        const SHELL& s = shell[b];
        int e = b + 1;
        // Exponents must match exactly and the records must be adjacent. A matching record further
        // on starts a group of its own, which costs extra tables but gives the same values.
        while (e < nb && shell[e].iatom == s.iatom && shell[e].nprim == s.nprim &&
               std::equal(s.expon, s.expon + s.nprim, shell[e].expon))
            ++e;
        Group g;
        g.first = b;
        g.last = e;
        g.atom = s.iatom;
        g.nprim = s.nprim;
        g.expon = s.expon;
        groups.push_back(std::move(g));
        b = e;
    }
    const int sides[3] = {iside, jside, kside};
    const double ori[3] = {xori, yori, zori};
    const double inc[3] = {xinc, yinc, zinc};
    for (Group& g : groups) {
        double at[3] = {0.0, 0.0, 0.0};
        centre_of(g.atom, at);
        std::vector<double>* d[3] = {&g.dx, &g.dy, &g.dz};
        std::vector<double>* d2[3] = {&g.dx2, &g.dy2, &g.dz2};
        std::vector<double>* ex[3] = {&g.ex, &g.ey, &g.ez};
        for (int a = 0; a < 3; ++a) {
            d[a]->resize(sides[a]);
            d2[a]->resize(sides[a]);
            // One block of sides[a] values per primitive: primitive m at grid index i is at m *
            // sides[a] + i.
            ex[a]->resize(static_cast<size_t>(sides[a]) * g.nprim);
            for (int i = 0; i < sides[a]; ++i) {
                const double v = (inc[a] * i + ori[a] - at[a]) * ANGSTROM_TO_BOHR;
                (*d[a])[i] = v;
                (*d2[a])[i] = v * v;
                for (int m = 0; m < g.nprim; ++m) {
                    const double e = g.expon[m] * v * v;
                    (*ex[a])[static_cast<size_t>(m) * sides[a] + i] = e < 20.0 ? std::exp(-e) : 0.0;
                }
            }
        }
    }
    // Work space for one row along z. psi holds K values for each term, and dzp the powers 0 to 3
    // of dz in four blocks of K.
    std::vector<double> rad(K), ang(K), phi(K), psi(static_cast<size_t>(nt) * K);
    std::vector<double> dzp(4 * static_cast<size_t>(K));
    for (int i = 0; i < iside; ++i)
        for (int j = 0; j < jside; ++j) {
            std::fill(psi.begin(), psi.end(), 0.0);
            for (const Group& g : groups) {
                const double dx = g.dx[i], dy = g.dy[j], dxy2 = g.dx2[i] + g.dy2[j];
                // The primitives that reach this row.
                double amin = 1e300;
                // The smallest exponent reaches furthest, so if it fails, the whole group does.
                // With 0.2 the row is skipped from dxy2 = 100 on, that is 10 bohr from the atom.
                for (int m = 0; m < g.nprim; ++m)
                    amin = std::min(amin, g.expon[m]);
                if (amin * dxy2 >= 20.0)
                    continue;
                for (int k = 0; k < K; ++k) {
                    const double z = g.dz[k];
                    dzp[k] = 1.0;
                    dzp[K + k] = z;
                    dzp[2 * K + k] = z * z;
                    dzp[3 * K + k] = z * z * z;
                }
                for (int b = g.first; b < g.last; ++b) {
                    const SHELL& s = shell[b];
                    std::fill(rad.begin(), rad.end(), 0.0);
                    bool reach = false;
                    for (int m = 0; m < s.nprim; ++m) {
                        const double a = s.expon[m];
                        if (a * dxy2 >= 20.0)
                            continue;
                        reach = true;
                        const double w = s.nGTO[m] * g.ex[static_cast<size_t>(m) * iside + i] *
                                         g.ey[static_cast<size_t>(m) * jside + j];
                        // Keeps the cutoff spherical: a * (dxy2 + dz2) < 20 rearranged for dz2.
                        // For a = 0.5 and dxy2 = 30 the limit is 10, so only points within about
                        // 3.2 bohr along z count. The axis tables alone would cut at a box.
                        const double lim = 20.0 / a - dxy2;
                        const double* ez = &g.ez[static_cast<size_t>(m) * K];
                        const double* dz2 = g.dz2.data();
                        for (int k = 0; k < K; ++k)
                            rad[k] += dz2[k] < lim ? w * ez[k] : 0.0;
                    }
                    if (!reach)
                        continue;
                    std::fill(ang.begin(), ang.end(), 0.0);
                    for (int t = 0; t < s.nterm; ++t) {
                        const double c = s.tw[t] * ipow(dx, s.tx[t]) * ipow(dy, s.ty[t]);
                        const double* zp = &dzp[static_cast<size_t>(std::min(s.tz[t], 3)) * K];
                        for (int k = 0; k < K; ++k)
                            ang[k] += c * zp[k];
                    }
                    for (int k = 0; k < K; ++k)
                        phi[k] = rad[k] * ang[k];
                    // The same basis function feeds every orbital in turn, so the costly radial
                    // and angular parts are computed once however many terms there are.
                    for (int q = 0; q < nt; ++q) {
                        const double c = (*terms[q].c)[s.mocoeff][terms[q].mo];
                        if (c == 0.0)
                            continue;
                        double* p = &psi[static_cast<size_t>(q) * K];
                        for (int k = 0; k < K; ++k)
                            p[k] += c * phi[k];
                    }
                }
            }
            std::vector<double>& row = array[i][j];
            // Squaring has to wait until the whole basis is summed. Contributions of 0.3 and -0.1
            // make an orbital value of 0.2 and a density of 0.04, not 0.10.
            for (int k = 0; k < K; ++k) {
                double v = 0.0;
                for (int q = 0; q < nt; ++q) {
                    const double p = psi[static_cast<size_t>(q) * K + k];
                    v += terms[q].w * (square ? p * p : p);
                }
                row[k] = v;
            }
        }
}

// ---------------------------------------------------------------- densities

const std::vector<std::vector<double>>& OrbData::alpha_set() const
{
    // Falls back to coef when no alpha set was read or it has fewer than nbasis rows. The
    // reference is to the member itself, which fill_orbital needs to recognise the set.
    return alphaRead && static_cast<int>(a_coef.size()) >= nbasis ? a_coef : coef;
}

const std::vector<std::vector<double>>& OrbData::beta_set() const
{
    return betaRead && static_cast<int>(b_coef.size()) >= nbasis ? b_coef : coef;
}

// Fills array with the total density when core is set, otherwise with the alpha, beta or spin
// density, tested in that order. With none of the flags set the term list is empty and the grid
// becomes zero.
void OrbData::compute_density()
{
    if (core) {
        compute_gauss_density();
        return;
    }
    // Spin densities: the alpha electrons in the alpha set, the beta
    // electrons in the beta set (the one set of a closed shell serves both).
    const int na = naelecs > 0 || nbelecs > 0 ? naelecs : (nelec + 1) / 2;
    const int nb = naelecs > 0 || nbelecs > 0 ? nbelecs : nelec / 2;
    std::vector<OrbTerm> terms;
    if (aspin) {
        for (int m = 0; m < na && m < norb; ++m)
            terms.push_back({&alpha_set(), m, 1.0});
    } else if (bspin) {
        for (int m = 0; m < nb && m < norb; ++m)
            terms.push_back({&beta_set(), m, 1.0});
    } else if (spinden) {
        for (int m = 0; m < na && m < norb; ++m)
            terms.push_back({&alpha_set(), m, 1.0});
        // The weight of -1 subtracts the beta density, so the result can be negative where beta
        // electrons prevail.
        for (int m = 0; m < nb && m < norb; ++m)
            terms.push_back({&beta_set(), m, -1.0});
    }
    if (abInitio)
        gauss_grid(terms, true);
    else
        squares_by_evaluator(terms);
}

// Serves all three kinds of basis despite its name. An empty grid returns at once and leaves the
// value range untouched.
void OrbData::compute_gauss_density()
{
    if (iside == 0 || jside == 0 || kside == 0) {
        return;
    }
    // The total density of the occupied spin orbitals: twice each doubly
    // occupied orbital of a closed shell, the singly occupied once, and the
    // alpha and beta sets each with their own electrons where both were read.
    const bool split = betaRead || naelecs != nbelecs;
    const int na = naelecs > 0 || nbelecs > 0 ? naelecs : (nelec + 1) / 2;
    const int nb = naelecs > 0 || nbelecs > 0 ? nbelecs : nelec / 2;
    std::vector<OrbTerm> terms;
    if (!split) {
        // For 7 electrons, orbitals 0 to 2 enter with weight 2 and orbital 3 with weight 1, which
        // adds up to 7. Orbitals beyond norb are left out.
        for (int m = 0; m < nelec / 2 && m < norb; ++m)
            terms.push_back({&coef, m, 2.0});
        if (nelec % 2 && nelec / 2 < norb)
            terms.push_back({&coef, nelec / 2, 1.0});
    } else {
        for (int m = 0; m < na && m < norb; ++m)
            terms.push_back({&alpha_set(), m, 1.0});
        for (int m = 0; m < nb && m < norb; ++m)
            terms.push_back({&beta_set(), m, 1.0});
    }
    if (abInitio)
        gauss_grid(terms, true);
    else
        squares_by_evaluator(terms);
    // Needed on both paths: gauss_grid does not scan, and squares_by_evaluator leaves the range of
    // its last orbital.
    scan_grid();
}
