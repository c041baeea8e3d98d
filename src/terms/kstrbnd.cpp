// Stretch-bend parameters: MMFF94 rows by types and stretch-bend type with the
// default table by periodic-table rows; rows chosen by hydrogen ends elsewhere.

#include <algorithm>
#include <cmath>

#include "model/atom.h"
#include "params/atom_k.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/keyindex.h"

namespace {

struct stbndat {
    int irow, krow, lrow;
    double con1, con2;
};

constexpr stbndat stbn[30] = {
    {0, 1, 0, 0.15, 0.15}, {0, 1, 1, 0.10, 0.30}, {0, 1, 2, 0.05, 0.35}, {0, 1, 3, 0.05, 0.35},
    {0, 1, 4, 0.05, 0.35}, {0, 2, 0, 0.00, 0.00}, {0, 2, 1, 0.00, 0.15}, {0, 2, 2, 0.00, 0.15},
    {0, 2, 3, 0.00, 0.15}, {0, 2, 4, 0.00, 0.15}, {1, 1, 1, 0.30, 0.30}, {1, 1, 2, 0.30, 0.50},
    {1, 1, 3, 0.30, 0.50}, {1, 1, 4, 0.30, 0.50}, {2, 1, 2, 0.50, 0.50}, {2, 1, 3, 0.50, 0.50},
    {2, 1, 4, 0.50, 0.50}, {3, 1, 3, 0.50, 0.50}, {3, 1, 4, 0.50, 0.50}, {4, 1, 4, 0.50, 0.50},
    {1, 2, 1, 0.30, 0.30}, {1, 2, 2, 0.25, 0.25}, {1, 2, 3, 0.25, 0.25}, {1, 2, 4, 0.25, 0.25},
    {2, 2, 2, 0.25, 0.25}, {2, 2, 3, 0.25, 0.25}, {2, 2, 4, 0.25, 0.25}, {3, 2, 3, 0.25, 0.25},
    {3, 2, 4, 0.25, 0.25}, {4, 2, 4, 0.25, 0.25},
};

int periodic_row(int z)
{
    if (z <= 1)
        return 0;
    if (z <= 10)
        return 1;
    if (z <= 18)
        return 2;
    if (z <= 36)
        return 3;
    if (z <= 54)
        return 4;
    return 0;
}

int strbnd_type(int angle_type, bool first_delocalised)
{
    switch (angle_type) {
    case 1: return first_delocalised ? 1 : 2;
    case 2: return 3;
    case 3: return 5;
    case 4: return 4;
    case 5: return first_delocalised ? 6 : 7;
    case 6: return 8;
    case 7: return first_delocalised ? 9 : 10;
    case 8: return 11;
    default: return 0;
    }
}

}  // namespace

void Angles::kstrbnd()
{
    isb.clear();
    ksb1.clear();
    ksb2.clear();
    const Crossterm_k* t = param->crossterm_k;
    const int ff = field->get_type();
    thread_local terms::KeyIndex rows, typed_rows;
    const auto key_of = [t](int r) { return t->get_stbn(r); };
    if (ff == ffid::MMFF94)
        typed_rows.use(t, t->stamp(), t->get_nstrbnd(), key_of, [t](int r) { return t->get_stbnindex(r); });
    else
        rows.use(t, t->stamp(), t->get_nstrbnd(), key_of);
    for (int n = 0; n < get_nang(); ++n) {
        const int a = i13[n].ia, b = i13[n].ib, c = i13[n].ic;
        const int ta = atom->get_type(a), tb = atom->get_type(b), tc = atom->get_type(c);
        const bool metal = ta > 299 || tb > 299 || tc > 299;
        if (ff == ffid::TKF && (metal || ta == 20 || tc == 20))
            continue;
        if ((ff == ffid::MM3 || ff == ffid::MMFF94 || ff == ffid::OPLSUA || ff == ffid::OPLSAA) &&
            metal)
            continue;
        // A straight natural angle gives the bend no sign: such an angle
        // has no stretch-bend (MMFF94's linear centres below likewise), or
        // its energy would have a kink at the straight geometry.
        if (ff != ffid::MMFF94 && n < static_cast<int>(anat.size()) && anat[n] > 179.9)
            continue;
        const PackedKey tkey(std::min(ta, tc), tb, std::max(ta, tc));
        const PackedKey ckey(0, param->atom_k->get_tclass(tb), 0);
        int nb1 = bonds->find_bond(a, b);
        int nb2 = bonds->find_bond(b, c);

        int sbt = 0;
        if (ff == ffid::MMFF94 && n < static_cast<int>(index.size())) {
            // The stretch-bend type asks whether the first bond of the angle,
            // read from its end of lower type, is delocalised, so that the
            // atom numbering never changes the type; equal end types keep the
            // angle's own order.
            const int first = ta > tc ? nb2 : nb1;
            sbt = strbnd_type(index[n], bonds->get_index(first) == 1);
        }
        // The first row of the key (of the stretch-bend type too under MMFF94).
        auto find_row = [&](const PackedKey& key) {
            return ff == ffid::MMFF94 ? typed_rows.first(key, sbt) : rows.first(key);
        };
        int row = find_row(tkey);
        if (row < 0)
            row = find_row(ckey);

        if (ff == ffid::MMFF94) {
            // Linear centres have no stretch-bend.
            if (is_linear(n))
                continue;
            if (row >= 0) {
                const tripleF k = t->get_stbncon(row);
                isb.push_back({n, nb1, nb2});
                ksb1.push_back(ta < tc ? k.ia : k.ib);
                ksb2.push_back(ta < tc ? k.ib : k.ia);
                continue;
            }
            const int ra = periodic_row(atom->get_atomnum(a));
            const int rb = periodic_row(atom->get_atomnum(b));
            const int rc = periodic_row(atom->get_atomnum(c));
            for (const stbndat& s : stbn) {
                if (s.irow == ra && s.krow == rb && s.lrow == rc) {
                    isb.push_back({n, nb1, nb2});
                    ksb1.push_back(s.con1);
                    ksb2.push_back(s.con2);
                    break;
                }
                if (s.irow == rc && s.krow == rb && s.lrow == ra) {
                    isb.push_back({n, nb1, nb2});
                    ksb1.push_back(s.con2);
                    ksb2.push_back(s.con1);
                    break;
                }
            }
            continue;
        }
        if (row < 0)
            continue;
        const tripleF k = t->get_stbncon(row);
        const bool ha = atom->get_atomnum(a) <= 1;
        const bool hc = atom->get_atomnum(c) <= 1;
        if (ha && std::fabs(k.ic) > 0.01)
            nb1 = -1;
        if (hc && std::fabs(k.ic) > 0.01)
            nb2 = -1;
        const int nh = (ha ? 1 : 0) + (hc ? 1 : 0);
        const double con = nh == 0 ? k.ia : (nh == 1 ? k.ib : k.ic);
        if (std::fabs(con) > 0.01) {
            isb.push_back({n, nb1, nb2});
            ksb1.push_back(con);
            ksb2.push_back(con);
        }
    }
}
