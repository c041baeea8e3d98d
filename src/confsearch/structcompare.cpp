// The comparison panel's fit and moments.

#include "confsearch/structcompare.h"

#include "geometry/inertia.h"
#include "geometry/trialfit.h"
#include "model/atom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace structcompare {

namespace {
using Row = std::array<double, 3>;

// Superposes one molecule on another, or turns a set of atoms into its principal-axis frame,
// writing the new coordinates straight back to the atom store. The fit centres both molecules,
// then hands the search two callbacks: one scores a trial turn without moving anything, the other
// applies a turn to the second molecule. Pair distances are measured only after the search has
// finished.
Row get(const Atom* a, int i) { return {a->get_x(i), a->get_y(i), a->get_z(i)}; }
void put(Atom* a, int i, const Row& r)
{
    a->set_x(i, r[0]);
    a->set_y(i, r[1]);
    a->set_z(i, r[2]);
}
}  // namespace

std::vector<double> fit(Atom* atom, int isub, const std::vector<int>& main,
                        const std::vector<int>& sub)
{
    // Pairs go by position and the tail of a longer list is ignored. With no pairs the function
    // leaves before dividing by n, and no atom has moved.
    const std::size_t n = std::min(main.size(), sub.size());
    std::vector<double> dist;
    if (n == 0)
        return dist;
    auto mean = [&](const std::vector<int>& l) {
        Row c{0, 0, 0};
        for (std::size_t k = 0; k < n; ++k)
            for (int j = 0; j < 3; ++j)
                c[j] += get(atom, l[k])[j] / n;
        return c;
    };
    // Both means must be taken before the loop below starts to overwrite the coordinates they are
    // read from.
    const Row c1 = mean(main), c2 = mean(sub);
    for (int i = 0; i < atom->get_natom(); ++i) {
        Row r = get(atom, i);
        const Row& c = atom->get_molecule(i) == isub ? c2 : c1;
        for (int j = 0; j < 3; ++j)
            r[j] -= c[j];
        put(atom, i, r);
    }
    auto misfit = [&](const trialfit::Turn& t) {
        double s = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const Row a = get(atom, main[k]);
            const Row b = trialfit::turned(get(atom, sub[k]), t);
            for (int j = 0; j < 3; ++j)
                s += (a[j] - b[j]) * (a[j] - b[j]);
        }
        return s;
    };
    // Turns add up, since each starts from the coordinates the last one stored; misfit then scores
    // from that new position.
    auto turn = [&](const trialfit::Turn& t) {
        for (int i = 0; i < atom->get_natom(); ++i)
            if (atom->get_molecule(i) == isub)
                put(atom, i, trialfit::turned(get(atom, i), t));
    };
    trialfit::search({1.74532925 * 0.5, 0.5, 0.001, 10000.0}, misfit, turn);
    for (std::size_t k = 0; k < n; ++k)
        dist.push_back(atom->distjm(main[k], sub[k]));
    return dist;
}

void moments(Atom* atom, const std::vector<int>& atoms, double* xi, double* yi, double* zi)
{
    std::vector<Row> xyz;
    std::vector<double> w;
    for (int i : atoms) {
        xyz.push_back(get(atom, i));
        w.push_back(atom->get_atomwt(i));
    }
    // Centring comes first so that the tensor is taken about the centre of mass.
    inertia::centre(xyz, w);
    const inertia::Principal p = inertia::principal(inertia::tensor(xyz, w));
    // Indices are sorted instead of values so that each axis stays with its moment: moments 30,
    // 10, 20 give the order 1, 2, 0.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return p.moment[a] < p.moment[b]; });
    *xi = p.moment[order[0]] / 6.0228;
    *yi = p.moment[order[1]] / 6.0228;
    *zi = p.moment[order[2]] / 6.0228;
    const Row axes[3] = {p.axis[order[0]], p.axis[order[1]], p.axis[order[2]]};
    inertia::into_frame(xyz, axes);
    for (std::size_t k = 0; k < atoms.size(); ++k)
        put(atom, atoms[k], xyz[k]);
}

}  // namespace structcompare
