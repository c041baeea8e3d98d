// TKF Buckingham van der Waals term:
//   E = eps (a exp(-b r/R) - c pif (R/r)^6)        for (R/r)^2 < 14,
//   E = eps M (R/r)^12,  M = (a exp(-b/2) - 64 c)/4096, closer than that,
// between the van der Waals centres of every pair that is not 1-2, 1-3, a
// hydrogen-bond pair of the TKF hydrogen-bond term, in one metal triple or
// coordination-bonded; hydrogens (types 5, 36) act from 0.915 of their bond.
// 1-4 pairs take the 1-4 tables, the well depth divided by vdw-14-scale and
// full dispersion.

#include "params/field.h"
#include "terms/nbscan.h"
#include "terms/termutil.h"


namespace {

bool donor_hydrogen(int t) { return t == 21 || t == 23 || t == 24 || t == 28; }

// Fraction of the bond at which a hydrogen's centre sits. The 1.0 for other fields makes
// make_centres leave every centre on its atom.
double tkf_rdn(int field)
{
    return field == ffid::TKF ? 0.915 : field == ffid::MM3 ? 0.923 : 1.0;
}

}  // namespace

// Returns 1 when one atom has a donor hydrogen type and the other is type 20, in either order. An
// ib bonded to ia's first neighbour gives 0 whatever the types; an ia without a neighbour skips
// that test.
int Nonbond::ishbond(int ia, int ib) const
{
    const int parent = atom->get_iat(ia, 0);
    if (parent >= 0 && atom->is_bond(ib, parent))
        return 0;
    const int ta = atom->get_tkf_type(ia);
    const int tb = atom->get_tkf_type(ib);
    return ((donor_hydrogen(ta) && tb == 20) || (donor_hydrogen(tb) && ta == 20)) ? 1 : 0;
}

// Overwrites the skip entries of i's hydrogen-bond partners with the excluded mark, so a mark set
// earlier, such as a 1-4 one, gives way. With every_atom false only k > i is visited, which is
// enough when pairs are taken from their lower atom.
void Nonbond::mark_hbond_partners(int i, bool every_atom)
{
    const int t = atom->get_tkf_type(i);
    if (t != 20 && !donor_hydrogen(t))
        return;
    const int excl = mark_excluded();
    for (int k = every_atom ? 0 : i + 1; k < natom; ++k) {
        if (k == i || !ishbond(i, k))
            continue;
        // Only an entry that was still unmarked is added to touched, so re-marking k does not list
        // it again.
        if (skip[k] == MARK_NONE)
            touched.push_back(k);
        skip[k] = excl;
    }
}

// Ties each centre to the atoms: centre = cweight * own position + (1 - cweight) * position of
// cparent. Unreduced atoms keep parent -1 and weight 1. The scans and the helpers below read these
// arrays, so this has to run again after the coordinates change and before they are used.
void Nonbond::make_centres(double rdn, bool by_atomic_number)
{
    const auto n = static_cast<std::size_t>(natom);
    cparent.assign(n, -1);
    cweight.assign(n, 1.0);
    cx.resize(n);
    cy.resize(n);
    cz.resize(n);
    centre_shift = 0.0;
    for (int i = 0; i < natom; ++i) {
        cx[i] = atom->get_x(i);
        cy[i] = atom->get_y(i);
        cz[i] = atom->get_z(i);
        const bool reduced = by_atomic_number
                                 ? atom->get_atomnum(i) == 1
                                 : (atom->get_type(i) == 5 || atom->get_type(i) == 36);
        const int h = atom->get_iat(i, 0);
        // A hydrogen without a bonded atom has no bond to pull its centre along.
        if (!reduced || h < 0 || rdn == 1.0)
            continue;
        cparent[i] = h;
        cweight[i] = rdn;
        const double x = atom->get_x(h) + (cx[i] - atom->get_x(h)) * rdn;
        const double y = atom->get_y(h) + (cy[i] - atom->get_y(h)) * rdn;
        const double z = atom->get_z(h) + (cz[i] - atom->get_z(h)) * rdn;
        // Largest distance between a centre and its atom. buck_scan hands twice this to scan_upper
        // because both centres of a pair may be displaced: with bonds of 1.0 and a factor of 0.915
        // the shift is 0.085, and two hydrogens' centres can be up to 0.17 nearer than the atoms.
        centre_shift = std::max(centre_shift, std::sqrt((x - cx[i]) * (x - cx[i]) +
                                                        (y - cy[i]) * (y - cy[i]) +
                                                        (z - cz[i]) * (z - cz[i])));
        cx[i] = x;
        cy[i] = y;
        cz[i] = z;
    }
}

// Chain rule for a centre: the gradient f * v goes to atom k by its weight and to the parent by
// the rest, for example 0.915 and 0.085. The shares add up to 1, so the net force is unchanged.
void Nonbond::spread_centre(std::vector<std::array<double, 3>>& g, int k, const double v[3],
                            double f) const
{
    nbscan::add_gradient(g, k, v, f * cweight[k]);
    if (cparent[k] >= 0)
        nbscan::add_gradient(g, cparent[k], v, f * (1.0 - cweight[k]));
}

// Collects the centres that move with atom a: its own and those of bonded atoms drawn toward it.
// It reads cparent, so make_centres must have run.
std::vector<int> Nonbond::centre_owners(int a) const
{
    std::vector<int> owners{a};
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int k = atom->get_iat(a, s);
        if (k >= 0 && cparent[k] == a)
            owners.push_back(k);
    }
    return owners;
}

// The pair energy depends on centre i minus centre j, so j's shares are negative and the four
// weights sum to zero. The factor s is the moving atom's share in that same difference. A centre
// without a parent has -1 in parts and is passed over.
void Nonbond::add_centre_block(const double t[3][3], int i, int j, double s)
{
    const int parts[4] = {i, cparent[i], j, cparent[j]};
    const double w[4] = {cweight[i], 1.0 - cweight[i], -cweight[j], -(1.0 - cweight[j])};
    for (int p = 0; p < 4; ++p)
        if (parts[p] >= 0)
            nbscan::add_block(*deriv, parts[p], t, s * w[p]);
}

void Nonbond::ebuck() { buck_scan(NbPass::Energy, nullptr); }

void Nonbond::ebuck1() { buck_scan(NbPass::Gradient, nullptr); }

// If the table cannot be opened, the scan still runs as an energy pass and the totals are added.
void Nonbond::ebuck3()
{
    const auto out = nbscan::open_table(logname, "VDW Terms - Buckingham Potential",
                                        "      At1       At2         Rik     Radius  Eps        Evdw");
    buck_scan(out ? NbPass::Table : NbPass::Energy, out.get());
}

void Nonbond::buck_scan(NbPass pass, std::ostream* out)
{
    const nbscan::BuckForm form(*field, 14.0);
    make_centres(tkf_rdn(field->get_type()), false);
    const double v14 = field->v14scale;
    const bool grad = pass == NbPass::Gradient;
    double sum_vdw = 0.0, sum_14 = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;

    scan_upper(MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL | MARK_COORD, true, cx, cy, cz,
               vdwcut * vdwcut, 2.0 * centre_shift, true,
               [&](int i, int j, const double d[3], double r2, bool is14) {
                   const std::size_t t = tp(atom->get_type(i), atom->get_type(j));
                   const double rv = is14 ? vrad14[t] : vrad[t];
                   const double eps = is14 ? veps14[t] / v14 : veps[t];
                   const double pif = is14 ? 1.0 : ipif[t];
                   // A type pair without a positive radius adds nothing to sums, gradient or
                   // table.
                   if (rv <= 0.0)
                       return;
                   double de = 0.0;
                   const double e = form.pair(r2, rv, eps, pif, grad ? &de : nullptr, nullptr);
                   (is14 ? sum_14 : sum_vdw) += e;
                   if (grad) {
                       // de is dE/dr; dividing by r lets it scale the separation d into a
                       // Cartesian gradient, positive on centre i and negative on centre j. The
                       // virial uses the same centre separation.
                       const double g = de / std::sqrt(r2);
                       const double gv[3] = {g * d[0], g * d[1], g * d[2]};
                       Derivs::Rows& rows = is14 ? deriv->de14 : deriv->devdw;
                       spread_centre(rows, i, gv, 1.0);
                       spread_centre(rows, j, gv, -1.0);
                       vx += d[0] * gv[0];
                       vy += d[1] * gv[1];
                       vz += d[2] * gv[2];
                       return;
                   }
                   nbscan::add_peratom(*atom, i, e);
                   nbscan::add_peratom(*atom, j, e);
                   // Pairs within 0.1 of zero are left out of the table but are still in the sums.
                   if (out && std::fabs(e) > 0.1) {
                       *out << "VDW: ";
                       nbscan::write_pair(*out, *atom, i, j);
                       *out << terms::num8(std::sqrt(r2)) << terms::num8(rv) << terms::num8(eps)
                            << " = " << terms::num8(e) << "\n";
                   }
               });

    deriv->evdw += sum_vdw;
    deriv->e14 += sum_14;
    if (grad) {
        deriv->virx += vx;
        deriv->viry += vy;
        deriv->virz += vz;
    }
}

// Adds the second derivatives that involve iatom. Moving iatom also moves the centres of hydrogens
// reduced toward it, so their rows are scanned as well as its own.
void Nonbond::ebuck2(int iatom)
{
    const nbscan::BuckForm form(*field, 14.0);
    make_centres(tkf_rdn(field->get_type()), false);
    const double v14 = field->v14scale;
    const double cut2 = vdwcut * vdwcut;

    // The centres iatom takes part in: its own and those of its reduced atoms.
    const std::vector<int> owners = centre_owners(iatom);
    for (int i : owners) {
        scan_row(i, MARK_12_ALL | MARK_13 | MARK_14 | MARK_METAL | MARK_COORD, true, cx, cy, cz,
                 cut2, [&](int j, const double d[3], double r2, bool is14) {
                     // A pair whose two centres both move with iatom is taken
                     // once, from the lower atom.
                     const double wj = centre_weight(iatom, j);
                     if (wj != 0.0 && j < i)
                         return;
                     const std::size_t t = tp(atom->get_type(i), atom->get_type(j));
                     const double rv = is14 ? vrad14[t] : vrad[t];
                     const double eps = is14 ? veps14[t] / v14 : veps[t];
                     const double pif = is14 ? 1.0 : ipif[t];
                     if (rv <= 0.0)
                         return;
                     double de = 0.0, d2e = 0.0;
                     form.pair(r2, rv, eps, pif, &de, &d2e);
                     de /= std::sqrt(r2);
                     // Uses de after its division by r: the block needs E'/r and (E'' - E'/r)/r^2,
                     // so these two steps cannot be swapped.
                     d2e = (d2e - de) / r2;
                     const nbscan::Block T(d, de, d2e);
                     add_centre_block(T.t, i, j, centre_weight(iatom, i) - wj);
                 });
    }
}
