// MM3 stretch-torsion parameters, keyed by the two central types.

#include <algorithm>

#include "model/atom.h"
#include "params/crossterm_k.h"
#include "params/keys.h"
#include "params/param.h"
#include "terms/bonds.h"
#include "terms/torsions.h"

void Torsions::kstrtor()
{
    ist.clear();
    stcon.clear();
    const Crossterm_k* t = param->crossterm_k;
    auto sp2 = [](int x) { return x == 2 || x == 57; };
    auto outer_excl = [](int x) { return x == 2 || x == 57 || x == 3 || x == 9; };
    for (int i = 0; i < get_ntor(); ++i) {
        const QUAD q = i14[i];
        const int ta = atom->get_type(q.ia), tb = atom->get_type(q.ib);
        const int tc = atom->get_type(q.ic), td = atom->get_type(q.id);
        if ((sp2(tb) && outer_excl(ta)) || (sp2(tc) && outer_excl(td)) || (tb == 3 && ta == 7) ||
            (tc == 3 && td == 7))
            continue;
        // Allene pseudo-torsions have no central bond to stretch.
        const int bond = bonds->find_bond(q.ib, q.ic);
        if (bond < 0)
            continue;
        const std::string key = make_key(std::min(tb, tc), std::max(tb, tc));
        for (int j = 0; j < t->get_nstrtor(); ++j)
            if (t->get_str_tor(j) == key) {
                stcon.push_back(t->get_str_torcon(j));
                ist.push_back({i, bond});
                break;
            }
    }
}
