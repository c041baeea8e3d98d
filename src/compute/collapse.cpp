// The watch over a minimisation or dynamics run whose energy has no lower
// bound: two atoms that nothing keeps apart (unlike charges without a
// repulsion between them) fall onto each other and the energy runs away to
// any depth. Such a figure is no result; the run is stopped and the atoms are
// named instead.

#include "compute/compute.h"
#include "compute/unitedatom.h"
#include "model/atom.h"
#include "model/cellgrid.h"
#include "model/contacts.h"
#include "model/elements.h"
#include "terms/rowkernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Nearer than this, two atoms that are not bonded have collapsed.
constexpr double kCollapsed = 0.5;
// Below this energy (kcal/mol) a structure has collapsed; a large one may
// lie lower, by kPerAtom for each atom.
constexpr double kFloor = -1e4;
constexpr double kPerAtom = -20.0;
// Up to this many atoms the closest pair is found without a cell grid.
constexpr std::size_t kDirectPairs = 96;

double distance(const Atom& a, int i, int j)
{
    const double dx = a.get_x(i) - a.get_x(j), dy = a.get_y(i) - a.get_y(j),
                 dz = a.get_z(i) - a.get_z(j);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct Pair {
    int i = -1, j = -1;
    double r = std::numeric_limits<double>::infinity();
};

#ifdef ZIN_ROW_AVX2
// The pairs (k, m), k < m, of points nearer than sqrt(within2) to each
// other, handed to near(k, m) in the order of the plain double loop; the
// partners of k four at a time, with the same products and sums (unfused)
// as one at a time. Returns the number of points done (all of them).
template <class Near>
__attribute__((target("avx2"))) int near_pairs_avx2(const std::vector<CellGrid::Point>& points,
                                                   double within2, Near&& near)
{
    const auto np = static_cast<int>(points.size());
    std::vector<double> xs(points.size()), ys(points.size()), zs(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        xs[k] = points[k].x;
        ys[k] = points[k].y;
        zs[k] = points[k].z;
    }
    const __m256d vw = _mm256_set1_pd(within2);
    for (int k = 0; k < np; ++k) {
        const auto uk = static_cast<std::size_t>(k);
        const double xk = xs[uk], yk = ys[uk], zk = zs[uk];
        const __m256d vx = _mm256_set1_pd(xk), vy = _mm256_set1_pd(yk), vz = _mm256_set1_pd(zk);
        int m = k + 1;
        for (; m + 4 <= np; m += 4) {
            const __m256d dx = _mm256_sub_pd(vx, _mm256_loadu_pd(xs.data() + m));
            const __m256d dy = _mm256_sub_pd(vy, _mm256_loadu_pd(ys.data() + m));
            const __m256d dz = _mm256_sub_pd(vz, _mm256_loadu_pd(zs.data() + m));
            const __m256d r2 = _mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
            int bits = _mm256_movemask_pd(_mm256_cmp_pd(r2, vw, _CMP_LT_OQ));
            for (int b = 0; bits != 0; ++b, bits >>= 1)
                if (bits & 1)
                    near(k, m + b);
        }
        for (; m < np; ++m) {
            const auto um = static_cast<std::size_t>(m);
            const double dx = xk - xs[um], dy = yk - ys[um], dz = zk - zs[um];
            if (dx * dx + dy * dy + dz * dz < within2)
                near(k, m);
        }
    }
    return np;
}
#endif

// The closest two atoms that are neither bonded nor bonded to one atom:
// among those nearer than `within` (a cell grid finds them), or among all
// pairs when `within` is infinite. A coordinate that is not finite puts its
// atom at distance 0 from any other.
Pair closest_unbonded(const Atom& a, double within,
                      const std::vector<std::pair<int, int>>& known = {})
{
    const int n = a.get_natom();
    std::vector<int> members;
    std::vector<CellGrid::Point> points;
    members.reserve(static_cast<std::size_t>(n));
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        if (a.get_atomnum(i) != 0) {
            members.push_back(i);
            points.push_back({a.get_x(i), a.get_y(i), a.get_z(i)});
        }
    Pair best;
    auto consider = [&](int i, int j) {
        double r = distance(a, i, j);
        if (!std::isfinite(r))
            r = 0.0;
        if ((r < best.r || (r == best.r && i < best.i)) && !contacts::within_two_bonds(a, i, j) &&
            !std::binary_search(known.begin(), known.end(), std::make_pair(i, j)))
            best = {i, j, r};
    };
    for (const CellGrid::Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            within = std::numeric_limits<double>::infinity();
    if (!std::isfinite(within)) {
        for (std::size_t k = 0; k < members.size(); ++k)
            for (std::size_t m = k + 1; m < members.size(); ++m)
                consider(members[k], members[m]);
        return best;
    }
    // A few dozen atoms are compared pair by pair sooner than a grid is
    // built for them (the minimiser asks at every iteration).
    if (members.size() <= kDirectPairs) {
        const double within2 = within * within;
        const auto np = static_cast<int>(points.size());
        int k = 0;
#ifdef ZIN_ROW_AVX2
        if (rowkernel::has_avx2())
            k = near_pairs_avx2(points, within2, [&](int u, int v) {
                consider(members[static_cast<std::size_t>(u)], members[static_cast<std::size_t>(v)]);
            });
#endif
        for (; k < np; ++k)
            for (int m = k + 1; m < np; ++m) {
                const auto uk = static_cast<std::size_t>(k), um = static_cast<std::size_t>(m);
                const double dx = points[uk].x - points[um].x, dy = points[uk].y - points[um].y,
                             dz = points[uk].z - points[um].z;
                if (dx * dx + dy * dy + dz * dz < within2)
                    consider(members[uk], members[um]);
            }
        return best;
    }
    const CellGrid grid(points, within);
    for (std::size_t k = 0; k < members.size(); ++k)
        grid.around(points[k], [&](int m) {
            if (m > static_cast<int>(k) && distance(a, members[k], members[m]) < within)
                consider(members[k], members[m]);
        });
    return best;
}

}  // namespace

void Compute::watch_collapse()
{
    collapseText.clear();
    closeAtStart.clear();
    for (;;) {
        const Pair p = closest_unbonded(*atom, kCollapsed, closeAtStart);
        if (p.i < 0)
            break;
        closeAtStart.insert(std::upper_bound(closeAtStart.begin(), closeAtStart.end(),
                                             std::make_pair(p.i, p.j)),
                            std::make_pair(p.i, p.j));
    }
}

bool Compute::check_collapse(double e)
{
    collapseText.clear();
    Pair p = closest_unbonded(*atom, kCollapsed, closeAtStart);
    const bool close = p.i >= 0;
    const bool deep = !std::isfinite(e) || e < std::min(kFloor, kPerAtom * atom->get_natom());
    if (!close && !deep)
        return false;
    if (!close)
        p = closest_unbonded(*atom, std::numeric_limits<double>::infinity());
    // Atoms are named as the user's structure numbers them, also while an
    // OPLS-UA calculation has its plain hydrogens out of the store.
    auto name = [this](int i) {
        const int number = united ? united->kept[static_cast<std::size_t>(i)] : i;
        return QString::fromStdString(get_element_name(atom->get_atomnum(i))) +
               QString::number(number + 1);
    };
    if (p.i < 0) {
        collapseText = QStringLiteral("The energy fell without bound.");
        return true;
    }
    const QString pair = QStringLiteral("%1 and %2").arg(name(p.i), name(p.j));
    collapseText =
        close ? QStringLiteral("%1 are not bonded but came %2 Å apart: nothing keeps them apart "
                               "and the energy has no lower bound.")
                    .arg(pair)
                    .arg(p.r, 0, 'f', 3)
              : QStringLiteral("The energy fell without bound; the nearest atoms that are not "
                               "bonded are %1, %2 Å apart.")
                    .arg(pair)
                    .arg(p.r, 0, 'f', 3);
    return true;
}
