/*
 * Builds and holds the basis records, coefficient tables and value grid from which orbitals are
 * evaluated. Counts are set first, the allocate methods size the tables from them, and the element
 * setters then fill them. Gaussian shells reach the same record form by two routes,
 * process_gaussian_data for a whole set of temporaries and add_gshell for one shell at a time;
 * both expand a shell into angular polynomials and normalise them through fill_record. Functions
 * centred away from the atoms carry a negative ghost number, which centre_of turns back into a
 * position.
 */
#include "orbitals/orbData.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/atom.h"
#include "model/prompt.h"

OrbData::OrbData(Atom* inA) : atom(inA) {}

OrbData::~OrbData() = default;

void OrbData::clear()
{
    nshell = nprim = norb = nbasis = nindependent = 0;
    BspinData = 0;
    currentMO = 0;
    Density = abInitio = false;
    completeMO = true;
    // With nslater at 0 the next addSlater call writes record 0 again, although slater keeps its
    // length.
    nelec = nslater = 0;
    core = 1;
    aspin = bspin = spinden = 0;
    naelecs = nbelecs = 0;
    maxval = minval = 0.0;
    old_iside = old_jside = old_kside = 0;
    alphaRead = betaRead = false;
    bEnergy.clear();
    // Shell records that carry a ghost number stop resolving here: centre_of returns false for
    // them until new ghosts take those numbers.
    ghosts.clear();
}

namespace {

using Vec3 = std::array<double, 3>;

Vec3 position(const Atom& atom, int i) { return {atom.get_x(i), atom.get_y(i), atom.get_z(i)}; }
Vec3 minus(const Vec3& p, const Vec3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
Vec3 cross(const Vec3& p, const Vec3& q)
{
    return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
double dot(const Vec3& p, const Vec3& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
double norm(const Vec3& p) { return std::sqrt(dot(p, p)); }

}  // namespace

// Expresses p in the frame e1, e2, e1 x e2 of three atoms. For atoms at (0,0,0), (1,0,0), (0,2,0)
// and p = (0.5,1,3), e3 is (0,0,2) and the result is u = 0.5, v = 0.5, w = 1.5.
int OrbData::add_ghost(const double p[3], int first, int end)
{
    if (!atom || first < 0 || end > atom->get_natom())
        return -1;
    // The first atom, the first one apart from it, and the first one well
    // out of their line.
    int b = -1, c = -1;
    for (int i = first + 1; i < end && b < 0; ++i)
        if (norm(minus(position(*atom, i), position(*atom, first))) > 0.1)
            b = i;
    if (b < 0)
        return -1;
    const Vec3 a0 = position(*atom, first);
    const Vec3 e1 = minus(position(*atom, b), a0);
    for (int i = first + 1; i < end && c < 0; ++i) {
        const Vec3 e2 = minus(position(*atom, i), a0);
        // The cross product over both lengths is the sine of the angle, so atoms within about 6
        // degrees of the line are passed over. An atom on top of the first fails too, as 0 > 0 is
        // false.
        if (i != b && norm(cross(e1, e2)) > 0.1 * norm(e1) * norm(e2))
            c = i;
    }
    if (c < 0)
        return -1;
    const Vec3 e2 = minus(position(*atom, c), a0);
    // With e3 = e1 x e2 the determinant below equals |e3| squared, which the two distance and
    // angle tests above keep from being zero.
    const Vec3 e3 = cross(e1, e2);
    const Vec3 d = minus({p[0], p[1], p[2]}, a0);
    // Cramer's rule for d = u e1 + v e2 + w e3.
    const double det = dot(e1, cross(e2, e3));
    GhostCentre g;
    g.a = first;
    g.b = b;
    g.c = c;
    g.u = dot(d, cross(e2, e3)) / det;
    g.v = dot(e1, cross(d, e3)) / det;
    g.w = dot(e1, cross(e2, d)) / det;
    ghosts.push_back(g);
    // The first ghost gives -2, the second -3, so -1 stays free to mean failure.
    return -1 - static_cast<int>(ghosts.size());
}

// Numbers from 0 up to the atom count are atoms, -2 and below are ghosts, and -1 is neither. When
// the result is false, out has not been written.
bool OrbData::centre_of(int iatom, double out[3]) const
{
    const int n = atom ? atom->get_natom() : 0;
    if (iatom >= 0 && iatom < n) {
        out[0] = atom->get_x(iatom);
        out[1] = atom->get_y(iatom);
        out[2] = atom->get_z(iatom);
        return true;
    }
    // Inverts the numbering of add_ghost: -3 gives ghost 1.
    const int k = -2 - iatom;
    if (iatom > -2 || k >= static_cast<int>(ghosts.size()))
        return false;
    const GhostCentre& g = ghosts[k];
    // A ghost whose frame atoms are no longer all present cannot be placed.
    if (std::max({g.a, g.b, g.c}) >= n)
        return false;
    // The frame is rebuilt from the present positions on each call, so the ghost follows when its
    // three atoms are shifted or rotated together.
    const Vec3 a0 = position(*atom, g.a);
    const Vec3 e1 = minus(position(*atom, g.b), a0);
    const Vec3 e2 = minus(position(*atom, g.c), a0);
    const Vec3 e3 = cross(e1, e2);
    for (int i = 0; i < 3; ++i)
        out[i] = a0[i] + g.u * e1[i] + g.v * e2[i] + g.w * e3[i];
    return true;
}

// Fewer independent functions than basis functions means fewer orbitals: with nbasis 120 and n 118
// the tables become 120 rows by 118 columns. Call it after set_nbasis or set_norb, which make both
// counts equal again, and before the coefficient tables are allocated.
void OrbData::set_nindependent(int n)
{
    nindependent = n;
    if (nbasis != 0 && nbasis != n)
        norb = n;
}

// -5 is a type polys_of_type does not know, so a shell whose type is never set contributes no
// functions.
void OrbData::allocate_tmptype() { tmptype.assign(std::max(nshell, 0), -5); }
void OrbData::allocate_tmpatom() { tmpatom.assign(std::max(nshell, 0), 0); }
void OrbData::allocate_tmpprim() { tmpprim.assign(std::max(nshell, 0), 0); }
void OrbData::allocate_tmpexpon() { tmpexpon.assign(std::max(nprim, 0), 0.0); }
void OrbData::allocate_tmpcoeff() { tmpcoeff.assign(std::max(nprim, 0), 0.0); }
void OrbData::allocate_tmpcoeff_p() { tmpcoeff_p.assign(std::max(nprim, 0), 0.0); }
void OrbData::allocate_mo_energy() { energy.assign(std::max(norb, 0), 0.0); }

// Rows are basis functions and columns are orbitals, so coef[i][j] is the share of function i in
// orbital j. Earlier values are wiped.
void OrbData::allocate_mo_coef()
{
    coef.assign(std::max(nbasis, 0), std::vector<double>(std::max(norb, 0), 0.0));
}

void OrbData::allocate_mo_acoef()
{
    alphaRead = true;
    a_coef.assign(std::max(nbasis, 0), std::vector<double>(std::max(norb, 0), 0.0));
}

void OrbData::allocate_mo_bcoef()
{
    betaRead = true;
    b_coef.assign(std::max(nbasis, 0), std::vector<double>(std::max(norb, 0), 0.0));
}

// The exponents are resized, which keeps values already held for the first nat atoms, while
// energies and coefficients restart at zero from norb and nbasis.
void OrbData::allocate_mopac_data(int nat)
{
    zs.resize(std::max(nat, 0), 0.0);
    zp.resize(std::max(nat, 0), 0.0);
    zd.resize(std::max(nat, 0), 0.0);
    allocate_mo_energy();
    allocate_mo_coef();
}

void OrbData::allocate_slater(int n) { slater.resize(std::max(n, 0)); }

void OrbData::allocate_gshell(int size)
{
    shell.resize(std::max(size, 0));
    // Only the fill position goes back to the start. Existing records keep their contents until
    // add_gshell overwrites them.
    sCount = 0;
}

bool OrbData::allocate_array()
{
    // The cast on the first factor makes the whole product 64-bit; 2000 x 2000 x 2000 is 8e9 and
    // would overflow an int.
    const long long points = static_cast<long long>(std::max(iside, 0)) * std::max(jside, 0) *
                             std::max(kside, 0);
    if (points > kMaxGridPoints) {
        prompt::information(QStringLiteral("Processing Orbital Data"),
                            QStringLiteral("A grid of %1 x %2 x %3 points needs more memory than "
                                           "the %4 points allowed. Choose a coarser resolution.")
                                .arg(iside)
                                .arg(jside)
                                .arg(kside)
                                .arg(kMaxGridPoints));
        // The counts go back to those of the grid held.
        iside = static_cast<int>(array.size());
        jside = array.empty() ? 0 : static_cast<int>(array[0].size());
        kside = jside == 0 ? 0 : static_cast<int>(array[0][0].size());
        return false;
    }
    // Resizing zeroes new points only. Points that were already held keep their old values until
    // something writes them.
    array.resize(std::max(iside, 0));
    for (auto& plane : array) {
        plane.resize(std::max(jside, 0));
        for (auto& row : plane)
            row.resize(std::max(kside, 0), 0.0);
    }
    old_iside = iside;
    old_jside = jside;
    old_kside = kside;
    return true;
}

void OrbData::set_coef(int i, int j, double c)
{
    if (i < 0 || j < 0 || i >= nbasis || j >= norb || i >= static_cast<int>(coef.size()) ||
        j >= static_cast<int>(coef[i].size()))
        return;
    coef[i][j] = c;
}

// Stops at the smaller of the two tables, so a_coef must be allocated and coef filled beforehand,
// otherwise nothing useful is copied.
void OrbData::copy_coef_to_acoef()
{
    for (int i = 0; i < nbasis && i < static_cast<int>(coef.size()) &&
                    i < static_cast<int>(a_coef.size());
         ++i)
        for (int j = 0; j < norb && j < static_cast<int>(coef[i].size()) &&
                        j < static_cast<int>(a_coef[i].size());
             ++j)
            a_coef[i][j] = coef[i][j];
}

void OrbData::addSlater(int ia, int pqn, int type, double expon, int mo)
{
    // Powers of x, y and z by type: 0 is s, 1 to 3 are the p functions, 4 to 8 the d functions.
    // Types 4 and 6 have no single product of powers and carry the -2 mark in b or a instead.
    static const int codes[9][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},  {0, 0, 1}, {0, -2, 0},
                                    {1, 0, 1}, {-2, 0, 0}, {0, 1, 1}, {1, 1, 0}};
    // Records beyond the size given to allocate_slater are dropped without a message, as are
    // unknown types.
    if (nslater >= static_cast<int>(slater.size()) || type < 0 || type > 8)
        return;
    SLATTER& s = slater[nslater];
    s.iatom = ia;
    s.d = pqn;
    s.zeta = expon;
    s.coef = mo;
    s.a = codes[type][0];
    s.b = codes[type][1];
    s.c = codes[type][2];
    ++nslater;
}

// ---------------------------------------------------------------- Gaussian basis

namespace {

// One term w * dx^x * dy^y * dz^z of an angular polynomial.
struct Term {
    int x, y, z;
    double w;
};
using Poly = std::vector<Term>;

// The angular polynomials of one shell type, in the order the files list the
// functions; empty for a type the construction does not know.
const std::vector<Poly>& polys_of_type(int type)
{
    static const std::vector<Poly> s = {{{0, 0, 0, 1}}};
    static const std::vector<Poly> p = {{{1, 0, 0, 1}}, {{0, 1, 0, 1}}, {{0, 0, 1, 1}}};
    // The s function must stay first: both record builders take the p coefficients for every index
    // above 0.
    static const std::vector<Poly> sp = {{{0, 0, 0, 1}}, {{1, 0, 0, 1}}, {{0, 1, 0, 1}},
                                         {{0, 0, 1, 1}}};
    static const std::vector<Poly> d6 = {{{2, 0, 0, 1}}, {{0, 2, 0, 1}}, {{0, 0, 2, 1}},
                                         {{1, 1, 0, 1}}, {{1, 0, 1, 1}}, {{0, 1, 1, 1}}};
    // Real solid harmonics d0, d+1, d-1, d+2, d-2.
    static const std::vector<Poly> d5 = {
        {{0, 0, 2, 2}, {2, 0, 0, -1}, {0, 2, 0, -1}},
        {{1, 0, 1, 1}},
        {{0, 1, 1, 1}},
        {{2, 0, 0, 1}, {0, 2, 0, -1}},
        {{1, 1, 0, 1}}};
    static const std::vector<Poly> f10 = {{{3, 0, 0, 1}}, {{0, 3, 0, 1}}, {{0, 0, 3, 1}},
                                          {{1, 2, 0, 1}}, {{2, 1, 0, 1}}, {{2, 0, 1, 1}},
                                          {{1, 0, 2, 1}}, {{0, 1, 2, 1}}, {{0, 2, 1, 1}},
                                          {{1, 1, 1, 1}}};
    // Real solid harmonics f0, f+1, f-1, f+2, f-2, f+3, f-3.
    static const std::vector<Poly> f7 = {
        {{0, 0, 3, 2}, {2, 0, 1, -3}, {0, 2, 1, -3}},
        {{1, 0, 2, 4}, {3, 0, 0, -1}, {1, 2, 0, -1}},
        {{0, 1, 2, 4}, {2, 1, 0, -1}, {0, 3, 0, -1}},
        {{2, 0, 1, 1}, {0, 2, 1, -1}},
        {{1, 1, 1, 1}},
        {{3, 0, 0, 1}, {1, 2, 0, -3}},
        {{2, 1, 0, 3}, {0, 3, 0, -1}}};
    static const std::vector<Poly> none;
    switch (type) {
    case 0: return s;
    case 1: return p;
    case -1: return sp;
    case 2: return d6;
    case -2: return d5;
    case 3: return f10;
    case -3: return f7;
    default: return none;
    }
}

// The normalisation of a single Cartesian primitive, with the constants the
// program has always used.
double cartesian_factor(int ix, int iy, int iz, double a)
{
    // The constants follow one pattern: each power of a coordinate adds a factor 2 sqrt(a), and a
    // square divides by sqrt(3), a cube by sqrt(15). So 1.645922781 is 2.850821881 / sqrt(3).
    const int l = ix + iy + iz;
    const int highest = std::max(ix, std::max(iy, iz));
    switch (l) {
    case 0: return 0.71270547 * std::pow(a, 0.75);
    case 1: return 1.425410941 * std::pow(a, 1.25);
    case 2: return (highest == 2 ? 1.645922781 : 2.850821881) * std::pow(a, 1.75);
    case 3: {
        const double base = 8.0 * 0.71270547 * std::pow(a, 2.25);
        if (highest == 3)
            return base / std::sqrt(15.0);
        if (highest == 2)
            return base / std::sqrt(3.0);
        return base;
    }
    default: return 0.0;
    }
}

// Integral of x^n exp(-2 a x^2) over the line.
double moment(int n, double a)
{
    // Odd powers cancel by symmetry. For n = 4 the loop gives 3, hence 3 / (4a)^2 * sqrt(pi / 2a).
    if (n % 2)
        return 0.0;
    double dfact = 1.0;
    for (int k = n - 1; k > 1; k -= 2)
        dfact *= k;
    return dfact / std::pow(4.0 * a, n / 2) * std::sqrt(M_PI / (2.0 * a));
}

// The normalisation of a primitive with the angular polynomial p.
double poly_factor(const Poly& p, double a)
{
    if (p.size() == 1 && p[0].w == 1.0)
        return cartesian_factor(p[0].x, p[0].y, p[0].z, a);
    // Self-overlap over all pairs of terms, because x^2 and y^2 are not orthogonal. For x^2 - y^2
    // the pairs give 3 + 3 - 1 - 1 = 4 in units of (4a)^-2 (pi / 2a)^1.5.
    double n2 = 0.0;
    for (const Term& t : p)
        for (const Term& u : p)
            n2 += t.w * u.w * moment(t.x + u.x, a) * moment(t.y + u.y, a) * moment(t.z + u.z, a);
    return n2 > 0.0 ? 1.0 / std::sqrt(n2) : 0.0;
}

// Needs a polynomial with at least one term, since p[0] is read unchecked, and n readable values
// behind both pointers. Primitives past MAXPRIM are cut off.
void fill_record(OrbData::SHELL& r, const Poly& p, int atom, int index, const double* expon,
                 const double* coeff, int n)
{
    r = OrbData::SHELL();
    r.iatom = atom;
    r.mocoeff = index;
    r.nprim = std::min(n, OrbData::MAXPRIM);
    r.ix = p[0].x;
    r.iy = p[0].y;
    r.iz = p[0].z;
    r.nterm = static_cast<int>(std::min<size_t>(p.size(), OrbData::MAXTERM));
    for (int t = 0; t < r.nterm; ++t) {
        r.tx[t] = p[t].x;
        r.ty[t] = p[t].y;
        r.tz[t] = p[t].z;
        r.tw[t] = p[t].w;
    }
    for (int m = 0; m < r.nprim; ++m) {
        r.expon[m] = expon[m];
        r.coeff[m] = coeff[m];
        // Each primitive is normalised by itself; the contraction as a whole is not rescaled. With
        // the factor folded in here, shell_value only has to multiply.
        r.nGTO[m] = coeff[m] * poly_factor(p, expon[m]);
    }
}

}  // namespace

bool OrbData::known_shell_type(int type) { return !polys_of_type(type).empty(); }

int OrbData::functions_of_type(int type) { return static_cast<int>(polys_of_type(type).size()); }

void OrbData::process_gaussian_data()
{
    if (BspinData) {
        aspin = 1;
        copy_coef_to_acoef();
    }
    // Bounded by the shortest list, so a count larger than what was allocated reads nothing past
    // the end.
    const int ns = std::min({nshell, static_cast<int>(tmptype.size()),
                             static_cast<int>(tmpatom.size()), static_cast<int>(tmpprim.size())});
    int count = 0;
    for (int s = 0; s < ns; ++s)
        count += functions_of_type(tmptype[s]);
    shell.assign(count, SHELL());
    // p counts basis functions and q primitives. Shells S with 3 primitives, SP with 2 and
    // spherical D with 1 start at p = 0, 1, 5 and q = 0, 3, 5, giving 10 records.
    int p = 0, q = 0;
    for (int s = 0; s < ns; ++s) {
        const int t = tmptype[s];
        const int n = tmpprim[s];
        const auto& polys = polys_of_type(t);
        // A shell whose primitives lie beyond the lists read gives no records.
        const bool fits = n >= 0 && n <= MAXPRIM && q + n <= static_cast<int>(tmpexpon.size()) &&
                          q + n <= static_cast<int>(tmpcoeff.size()) &&
                          (t != -1 || q + n <= static_cast<int>(tmpcoeff_p.size()));
        // p advances even for a shell that does not fit. Its records stay unfilled with iatom -1,
        // and later shells still point at their own coefficient rows.
        for (size_t k = 0; k < polys.size(); ++k, ++p) {
            if (!fits)
                continue;
            const bool pOfSp = t == -1 && k > 0;
            // tmpatom counts from 1 while records count from 0. The record number p doubles as the
            // coefficient row.
            fill_record(shell[p], polys[k], tmpatom[s] - 1, p, tmpexpon.data() + q,
                        (pOfSp ? tmpcoeff_p.data() : tmpcoeff.data()) + q, n);
        }
        q += std::max(n, 0);
    }
}

// curAtom goes into the records unchanged, so it is a 0-based atom or a number from add_ghost. iMo
// is the row of the shell's first function: an L shell with iMo 5 uses rows 5 to 8.
void OrbData::add_gshell(int curAtom, std::string sType, std::vector<double> Xpoen,
                         std::vector<double> Xcoef, std::vector<double> Xcoef_p, int iMo)
{
    int type;
    if (sType == "S")
        type = 0;
    else if (sType == "P")
        type = 1;
    else if (sType == "L")
        type = -1;
    else if (sType == "D")
        type = 2;
    else if (sType == "F")
        type = 3;
    else
        return;
    // GAMESS and Firefly list Cartesian f functions as XXX YYY ZZZ XXY XXZ
    // YYX YYZ ZZX ZZY XYZ, not in the order of a Gaussian checkpoint.
    static const std::vector<Poly> gamessF = {{{3, 0, 0, 1}}, {{0, 3, 0, 1}}, {{0, 0, 3, 1}},
                                              {{2, 1, 0, 1}}, {{2, 0, 1, 1}}, {{1, 2, 0, 1}},
                                              {{0, 2, 1, 1}}, {{1, 0, 2, 1}}, {{0, 1, 2, 1}},
                                              {{1, 1, 1, 1}}};
    const auto& polys = type == 3 ? gamessF : polys_of_type(type);
    const int n = static_cast<int>(std::min({Xpoen.size(), Xcoef.size(),
                                             static_cast<size_t>(MAXPRIM)}));
    // Missing p coefficients count as 0, which keeps fill_record from reading past the end of the
    // list.
    if (type == -1 && Xcoef_p.size() < static_cast<size_t>(n))
        Xcoef_p.resize(n, 0.0);
    for (size_t k = 0; k < polys.size(); ++k) {
        // Once the records sized by allocate_gshell are used up, the rest of the shell is dropped.
        if (sCount >= static_cast<int>(shell.size()))
            return;
        const bool pOfSp = type == -1 && k > 0;
        fill_record(shell[sCount], polys[k], curAtom, iMo + static_cast<int>(k), Xpoen.data(),
                    pOfSp ? Xcoef_p.data() : Xcoef.data(), n);
        ++sCount;
    }
}

double OrbData::shell_value(const SHELL& s, double dx, double dy, double dz)
{
    // Exponents are in bohr^-2, so displacements in Å must be converted by the caller.
    const double r2 = dx * dx + dy * dy + dz * dz;
    double radial = 0.0;
    for (int m = 0; m < s.nprim; ++m)
        radial += s.nGTO[m] * std::exp(-s.expon[m] * r2);
    double angular = 0.0;
    // All terms share one radial part. At the centre pow(0, 0) is 1, so an s function keeps its
    // value there while higher ones vanish.
    for (int t = 0; t < s.nterm; ++t)
        angular += s.tw[t] * std::pow(dx, s.tx[t]) * std::pow(dy, s.ty[t]) * std::pow(dz, s.tz[t]);
    return radial * angular;
}

// ---------------------------------------------------------------- grid

void OrbData::set_array(int i, int j, int k, double val)
{
    // Both the counts and the real vector sizes are tested, because set_limits can change the
    // counts without resizing the grid. Writes outside are ignored, and get_array reads 0 there.
    if (i < 0 || i >= iside || i >= static_cast<int>(array.size())) {
        return;
    }
    if (j < 0 || j >= jside || j >= static_cast<int>(array[i].size())) {
        return;
    }
    if (k < 0 || k >= kside || k >= static_cast<int>(array[i][j].size())) {
        return;
    }
    array[i][j][k] = val;
}

double OrbData::get_array(int i, int j, int k) const
{
    if (i < 0 || j < 0 || k < 0 || i >= iside || j >= jside || k >= kside ||
        i >= static_cast<int>(array.size()) || j >= static_cast<int>(array[i].size()) ||
        k >= static_cast<int>(array[i][j].size()))
        return 0.0;
    return array[i][j][k];
}

void OrbData::evaluate_array()
{
    // An empty grid leaves these starting values in place, with maxval below minval. The scan
    // covers the held vectors, not the counts, and NaN values fail both comparisons.
    maxval = -100.0;
    minval = 100.0;
    for (const auto& plane : array)
        for (const auto& row : plane)
            for (double v : row) {
                if (v > maxval)
                    maxval = v;
                if (v < minval)
                    minval = v;
            }
}
