// The duplicate test of the search: the saved-structure file, the comparison of
// two coordinate tables, the least-squares fit and the rotational search, the
// principal moments and the stereocentre check.

#include "confsearch/ctkf.h"
#include "geometry/hqrii.h"
#include "geometry/inertia.h"
#include "geometry/trialfit.h"
#include "model/atom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Atoms of type 20 are dropped along with hydrogen, so they count neither in the centring nor in
// the pairs of the default comparison.
bool is_heavy(const Atom* atom, int i)
{
    return atom->get_atomnum(i) != 1 && atom->get_tkf_type(i) != 20;
}

// Subtracts the plain mean of the heavy atoms' rows from every row.
void centre_heavy(const Atom* atom, Ctkf::Coords& xyz)
{
    double c[3] = {0, 0, 0};
    int n = 0;
    for (std::size_t i = 0; i < xyz.size(); ++i) {
        if (!is_heavy(atom, static_cast<int>(i)))
            continue;
        for (int k = 0; k < 3; ++k)
            c[k] += xyz[i][k];
        ++n;
    }
    // Without heavy atoms the rows stay where they are, and the division by n below is never
    // reached with n = 0.
    if (n == 0)
        return;
    for (auto& row : xyz)
        for (int k = 0; k < 3; ++k)
            row[k] -= c[k] / n;
}

}  // namespace

// Compares the structure in the store with the saved ones and saves it when none matches. Returns
// 1 after saving, with the new count in *retval. Returns 0 otherwise: *retval is then the index of
// the matching record, or -1 when there was no match but the structure could not be stored. If the
// very first save fails, *retval is left untouched, so the caller has to set it beforehand.
int Ctkf::rmsck(int /*mode*/, int* retval)
{
    const int n = atom->get_natom();
    // A record is the energy followed by x, y, z of each atom. Ten atoms give 31 doubles, or 248
    // bytes at 8 bytes each. The fixed size lets record i be found at i * recbytes, so the atom
    // count must not change while the file is in use.
    const std::size_t recbytes = static_cast<std::size_t>(3 * n + 1) * sizeof(double);
    if (nsaved > 0) {
        *retval = -1;
        std::FILE* f = std::fopen(rmsname.c_str(), "rb");
        if (!f) {
            rms_failed = true;
            return 0;
        }
        Coords xyz1(n), xyz2(n);
        for (int i = 0; i < n; ++i)
            xyz1[i] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
        std::vector<double> rec(static_cast<std::size_t>(3 * n + 1));
        for (int i = 0; i < nsaved && i < MAXCONF; ++i) {
            // The energy is a cheap filter ahead of the file access: with ecurrent 12.00 a record
            // at 12.08 is compared and one at 12.15 is skipped. The negated test also skips a
            // difference that is not a number.
            const double d = std::fabs(ecurrent - econf[i]);
            if (!(d < 0.1))
                continue;
            if (std::fseek(f, static_cast<long>(i * recbytes), SEEK_SET) != 0 ||
                std::fread(rec.data(), recbytes, 1, f) != 1) {
                // A record that cannot be read is no evidence of a match.
                continue;
            }
            // Slot 0 holds the energy, so atom 2 comes from slots 7, 8 and 9. The table is
            // refilled for each record because fast_compare centres and turns it in place.
            for (int a = 0; a < n; ++a)
                xyz2[a] = {rec[1 + 3 * a], rec[2 + 3 * a], rec[3 + 3 * a]};
            if (fast_compare(xyz1, xyz2) == 1) {
                *retval = i;
                std::fclose(f);
                return 0;
            }
            // Energies this close earn a second try with the slower rotational search, which
            // fast_compare selects through comp_method. The switch goes back to 0 before the
            // result is examined, so the next record starts with the direct fit again.
            if (d < 0.05) {
                comp_method = 1;
                const int again = fast_compare(xyz1, xyz2);
                comp_method = 0;
                if (again == 1) {
                    *retval = i;
                    std::fclose(f);
                    return 0;
                }
            }
        }
        std::fclose(f);
    }
    // A structure beyond the tables is not stored; the search finishes at its
    // next stop test.
    if (nsaved >= MAXCONF) {
        set_ctkf_abort(97);
        *retval = -1;
        return 0;
    }
    // The first save of a run truncates a file left by an earlier one. Later saves append, which
    // keeps the record number in the file equal to the index in econf.
    std::FILE* f = std::fopen(rmsname.c_str(), nsaved == 0 ? "wb" : "ab+");
    if (!f) {
        rms_failed = true;
        if (nsaved > 0)
            *retval = -1;
        return 0;
    }
    if (nsaved == 0)
        note_made(rmsname);
    std::vector<double> rec;
    rec.reserve(static_cast<std::size_t>(3 * n + 1));
    rec.push_back(ecurrent);
    for (int i = 0; i < n; ++i) {
        rec.push_back(atom->get_x(i));
        rec.push_back(atom->get_y(i));
        rec.push_back(atom->get_z(i));
    }
    const bool written = std::fwrite(rec.data(), recbytes, 1, f) == 1;
    // Buffered data may reach the disk only at the close, so its result counts as much as that of
    // the write. The tables and nsaved change only after both have succeeded.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        rms_failed = true;
        if (nsaved > 0)
            *retval = -1;
        return 0;
    }
    econf[nsaved] = ecurrent;
    // The stop is requested from index 49996 onwards, a few entries before the tables of 50,000
    // are full.
    if (nsaved > 49995)
        set_ctkf_abort(97);
    nsfound[nsaved] = 1;
    // The run of duplicates is broken only by a new structure inside the energy window. With
    // eminim 20.0 and ewindow 3.5, a new one at 23.4 resets ndupl and one at 23.5 does not.
    if (ecurrent < ewindow + eminim)
        ndupl = 0;
    ++nsaved;
    *retval = nsaved;
    return 1;
}

// Returns 1 when the two tables count as the same conformer under the rule chosen by comp, else 0;
// a comp other than 0, 3 or 5 never matches. Both tables are centred in place, and the fit may
// turn xyz2, so callers must pass copies they can lose.
int Ctkf::fast_compare(Coords& xyz1, Coords& xyz2)
{
    const int n = static_cast<int>(xyz1.size());
    Pairs katoms(n, {-1, -1});
    centre_heavy(atom, xyz2);
    centre_heavy(atom, xyz1);

    // Both fits only rotate, which is why the centring has to come first. A result of 0 means the
    // solver did not converge, and the callers treat that as no match.
    auto fit = [&](int npairs, Coords& target) {
        if (comp_method == 0)
            return fndumt(npairs, katoms, xyz1, target);
        return slow_compare(npairs, katoms, xyz1, target);
    };

    // Only the listed atoms enter the fit and the RMS, each paired with itself. The limit keeps
    // the loop inside comp_atoms even if ncompatoms is larger.
    if (comp == 5) {
        const int m = std::min(ncompatoms, MAXCOMP);
        for (int k = 0; k < m; ++k)
            katoms[k] = {comp_atoms[k], comp_atoms[k]};
        if (!fit(m, xyz2))
            return 0;
        if (compute_rms(m, katoms, xyz1, xyz2) <= crmsa) {
            isitdupl = 1;
            return 1;
        }
        return 0;
    }
    // Heavy atoms are paired by number. If the RMS is too large, the structures can still match
    // through equal principal moments and the reference stereochemistry. The copies h1 and h2 are
    // taken before the fit, which does no harm because a rotation leaves the moments unchanged.
    if (comp == 0) {
        int m = 0;
        std::vector<int> iatnum;
        Coords h1, h2;
        for (int i = 0; i < n; ++i) {
            if (!is_heavy(atom, i))
                continue;
            katoms[m++] = {i, i};
            iatnum.push_back(atom->get_atomnum(i));
            h1.push_back(xyz1[i]);
            h2.push_back(xyz2[i]);
        }
        if (!fit(m, xyz2))
            return 0;
        if (compute_rms(m, katoms, xyz1, xyz2) <= crmsa) {
            isitdupl = 1;
            return 1;
        }
        double i1, i2, i3, j1, j2, j3;
        local_mom1(m, iatnum, h1, &i1, &i2, &i3);
        local_mom1(m, iatnum, h2, &j1, &j2, &j3);
        // The three differences are added before the test: 0.1, 0.1 and 0.15 make 0.35 and
        // separate the structures, though each alone would pass.
        if (std::fabs(i1 - j1) + std::fabs(i2 - j2) + std::fabs(i3 - j3) > 0.3) {
            isitdupl = 0;
            return 0;
        }
        if (check_stereochemistry(xyz2)) {
            isitdupl = 1;
            return 1;
        }
        isitdupl = 0;
        return 0;
    }
    // Tries renumberings of the heavy atoms as well, for structures such as a ring numbered in
    // order, where the same shape can start at another atom or run the other way round.
    if (comp == 3) {
        std::vector<int> list;
        for (int i = 0; i < n; ++i)
            if (atom->get_atomnum(i) > 1 && atom->get_tkf_type(i) != 20)
                list.push_back(i);
        const int m = static_cast<int>(list.size());
        const Coords start = xyz2;
        // One numbering: pairs compared atom j of structure 1 with partner(j)
        // of structure 2; the RMS is taken over the fitted paired rows.
        auto matches = [&](auto partner, bool mirror) {
            // Each trial starts from the centred copy, so neither a mirroring nor a rotation
            // carries over to the next one. Negating z gives the mirror image, which makes
            // enantiomeric conformers count as duplicates.
            Coords t = start;
            if (mirror)
                for (auto& row : t)
                    row[2] = -row[2];
            Pairs kp(n, {-1, -1});
            for (int j = 0; j < m; ++j)
                kp[j] = {list[j], list[partner(j)]};
            const int ok = comp_method == 0 ? fndumt(m, kp, xyz1, t)
                                            : slow_compare(m, kp, xyz1, t);
            if (!ok)
                return -1;
            const double r = compute_rms(m, kp, xyz1, t);
            if (r < crmsa) {
                // The fitted partner rows are packed into the first m rows of xyz2 in list order,
                // so a row index there is no longer an atom number.
                for (int j = 0; j < m && j < n; ++j)
                    xyz2[j] = t[list[partner(j)]];
                return 1;
            }
            return 0;
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (int step = 0; step < m; ++step) {
                // Pass 0 shifts the numbering and pass 1 reverses it. With m = 4, pass 0 and r = 1
                // pair 0, 1, 2, 3 with 1, 2, 3, 0; pass 1 and r = 1 pair them with 1, 0, 3, 2. The
                // extra + m is needed because % keeps the sign of a negative r - j.
                const int r = pass == 0 ? step : m - 1 - step;
                auto partner = [&](int j) {
                    return pass == 0 ? (j + r) % m : ((r - j) % m + m) % m;
                };
                for (bool mirror : {false, true}) {
                    const int res = matches(partner, mirror);
                    if (res < 0)
                        return 0;
                    if (res == 1) {
                        isitdupl = (pass == 0 && r == 0) ? 1 : 7;
                        return 1;
                    }
                }
            }
        }
        return 0;
    }
    return 0;
}

// Four pairs each 0.1 apart give s = 0.04 and an RMS of 0.1. The sum can end early: with crmsa
// 0.25, a pair 0.3 apart returns 0.3 at once, so the result is then one distance and not a mean.
// It serves to test against crmsa, not to report a fit.
double Ctkf::compute_rms(int maxca, const Pairs& katoms, const Coords& xyz1,
                         const Coords& xyz2) const
{
    double s = 0.0;
    for (int p = 0; p < maxca; ++p) {
        const auto& a = xyz1[katoms[p][0]];
        const auto& b = xyz2[katoms[p][1]];
        const double q = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                         (a[2] - b[2]) * (a[2] - b[2]);
        s += q;
        const double d = (q < 1e-5 || q > 1e4) ? 0.0 : std::sqrt(q);
        if (d > crmsa)
            return d;
    }
    if (maxca == 0 || s < 1e-5 || s > 1e4)
        return 0.0;
    return std::sqrt(s / maxca);
}

double Ctkf::compute_rmsa(int maxca, const Coords& xyz1, const Coords& xyz2) const
{
    Pairs k(maxca);
    for (int i = 0; i < maxca; ++i)
        k[i] = {i, i};
    return compute_rms(maxca, k, xyz1, xyz2);
}

// Twice the atomic number stands in for the mass, 12 for carbon and 16 for oxygen. The table is
// passed by value, so the centring does not reach the caller. Sorting the moments lets two
// structures be compared value by value, whatever order the solver gave them.
void Ctkf::local_mom1(int niatm, const std::vector<int>& iatnum, Coords xyz, double* xi,
                      double* yi, double* zi) const
{
    xyz.resize(static_cast<std::size_t>(niatm));
    std::vector<double> w(static_cast<std::size_t>(niatm));
    for (int i = 0; i < niatm; ++i)
        w[i] = 2.0 * iatnum[i];
    inertia::centre(xyz, w);
    const inertia::Principal p = inertia::principal(inertia::tensor(xyz, w));
    double e[3] = {p.moment[0], p.moment[1], p.moment[2]};
    std::sort(e, e + 3);
    *xi = e[0] / 6.0228;
    *yi = e[1] / 6.0228;
    *zi = e[2] / 6.0228;
}

bool Ctkf::check_stereochemistry(const Coords& xyz) const
{
    for (std::size_t i = 0; i < iest.size(); ++i) {
        if (iest[i] == 0)
            continue;
        const int ia = static_cast<int>(i);
        const double a = dihdrl(atom->get_iat(ia, 0), atom->get_iat(ia, 1), atom->get_iat(ia, 2),
                                atom->get_iat(ia, 3), xyz);
        // The cut to a whole number puts angles below 1 degree on the negative side: 0.7 becomes 0
        // and gives -1. A neighbour index outside the table makes dihdrl return 0, which also ends
        // as -1.
        const int k = static_cast<int>(a);
        const int s = k > 0 ? 1 : -1;
        if (s != iest[i])
            return false;
    }
    return true;
}

// Signed angle in degrees between the planes i1-i2-i3 and i2-i3-i4. With i2 at the origin, i3 at
// (0,0,1), i1 at (1,0,0) and i4 at (0,1,1), the result is +90.
double Ctkf::dihdrl(int i1, int i2, int i3, int i4, const Coords& xyz) const
{
    if (i1 < 0 || i2 < 0 || i3 < 0 || i4 < 0)
        return 0.0;
    const int last = static_cast<int>(xyz.size()) - 1;
    if (i1 > last || i2 > last || i3 > last || i4 > last) {
        return 0.0;
    }
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = xyz[i1][k] - xyz[i2][k];
        b[k] = xyz[i3][k] - xyz[i2][k];
        // Measuring i4 from i2 instead of i3 changes nothing, since the difference is b itself and
        // drops out of the cross product with b.
        c[k] = xyz[i4][k] - xyz[i2][k];
    }
    const double p1[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                          a[0] * b[1] - a[1] * b[0]};
    const double p2[3] = {c[1] * b[2] - c[2] * b[1], c[2] * b[0] - c[0] * b[2],
                          c[0] * b[1] - c[1] * b[0]};
    const double l1 = std::sqrt(p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2]);
    const double l2 = std::sqrt(p2[0] * p2[0] + p2[1] * p2[1] + p2[2] * p2[2]);
    double cs = 0.0;
    // Nearly collinear atoms define no plane; cs then stays 0 and the angle comes out as 90 or
    // -90.
    if (l1 > 0.1 && l2 > 0.1)
        cs = (p1[0] * p2[0] + p1[1] * p2[1] + p1[2] * p2[2]) / (l1 * l2);
    // Rounding can push the cosine just past 1, where acos would return no number.
    if (std::fabs(cs) > 1.0)
        cs = cs > 0 ? 1.0 : -1.0;
    const double phi = 57.29578 * std::acos(cs);
    const double s = a[0] * p2[0] + a[1] * p2[1] + a[2] * p2[2];
    return s < 0 ? -phi : phi;
}

// Least-squares rotation of xyz2 onto xyz1 from the eigenvectors of the product of the correlation
// matrix with its own transpose. Both tables must already be centred. Returns 0 only when the
// eigenvalue solver fails.
int Ctkf::fndumt(int npnt, const Pairs& katoms, Coords xyz1, Coords& xyz2) const
{
    double r[3][3] = {};
    for (int n = 0; n < npnt; ++n) {
        const auto& p = xyz1[katoms[n][0]];
        const auto& q = xyz2[katoms[n][1]];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] += 0.1 * p[i] * q[j];
    }
    double s[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            s[i][j] = 0.0;
            for (int m = 0; m < 3; ++m)
                s[i][j] += r[m][i] * r[m][j];
        }
    double d[3];
    double a[3][3];  // a[k] = eigenvector k
    if (!jacobi(s, d, a, kFitJacobi).converged)
        return 0;
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (d[i] < d[j]) {
                // Eigenvalue and eigenvector move together; the two largest must come first
                // because only they are mapped through r below.
                std::swap(d[i], d[j]);
                std::swap(a[i], a[j]);
            }
    // Building the third axis of both sets as a cross product makes them right-handed, so u is a
    // pure rotation and cannot turn a structure into its mirror image.
    a[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    a[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    a[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    double b[3][3];
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 3; ++i)
            b[k][i] = r[i][0] * a[k][0] + r[i][1] * a[k][1] + r[i][2] * a[k][2];
        const double f = std::sqrt(b[k][0] * b[k][0] + b[k][1] * b[k][1] + b[k][2] * b[k][2]);
        // Points on one line, or no pairs at all, leave the rotation undetermined. xyz2 then stays
        // unturned and the call still succeeds, leaving the verdict to the RMS.
        if (f < 0.01)
            return 1;
        for (int i = 0; i < 3; ++i)
            b[k][i] /= f;
    }
    b[2][0] = b[0][1] * b[1][2] - b[0][2] * b[1][1];
    b[2][1] = b[0][2] * b[1][0] - b[0][0] * b[1][2];
    b[2][2] = b[0][0] * b[1][1] - b[0][1] * b[1][0];
    double u[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            u[i][j] = b[0][i] * a[0][j] + b[1][i] * a[1][j] + b[2][i] * a[2][j];
    // All rows turn, paired or not, so that the stereocentre check can read neighbours outside the
    // pair list from the same rigid structure.
    for (auto& row : xyz2) {
        const double x = row[0], y = row[1], z = row[2];
        for (int i = 0; i < 3; ++i)
            row[i] = u[i][0] * x + u[i][1] * y + u[i][2] * z;
    }
    return 1;
}

int Ctkf::slow_compare(int npts, const Pairs& katoms, const Coords& xyz1, Coords& xyz2) const
{
    // Measures a trial turn without applying it; xyz2 changes only through the turn function
    // below.
    auto misfit = [&](const trialfit::Turn& t) {
        double s = 0.0;
        for (int p = 0; p < npts; ++p) {
            const auto& a = xyz1[katoms[p][0]];
            const std::array<double, 3> b = trialfit::turned(xyz2[katoms[p][1]], t);
            for (int k = 0; k < 3; ++k)
                s += (a[k] - b[k]) * (a[k] - b[k]);
        }
        return s;
    };
    auto turn = [&](const trialfit::Turn& t) {
        for (int p = 0; p < npts; ++p) {
            auto& b = xyz2[katoms[p][1]];
            b = trialfit::turned(b, t);
        }
    };
    // The first value is 0.174532925, which is 10 degrees in radians.
    trialfit::search({1.74532925 * 0.1, 0.1, 0.001, 1000.0}, misfit, turn);
    return 1;
}
