// MM3 angle-angle parameters: pairs of angles at one centre with the product of
// their constants chosen by the number of hydrogen ends.

#include "model/atom.h"
#include "params/crossterm_k.h"
#include "params/param.h"
#include "terms/angles.h"

void Angles::kangang()
{
    const Crossterm_k* t = param->crossterm_k;
    const int n = get_nang();
    auto hydrogens = [this](const QUAD& q) {
        return (atom->get_atomnum(q.ia) <= 1 ? 1 : 0) + (atom->get_atomnum(q.ic) <= 1 ? 1 : 0);
    };
    auto ends_ok = [this](const QUAD& q) {
        return atom->get_type(q.ia) < 200 && atom->get_type(q.ic) < 200;
    };
    auto constant = [t](int type, int cls, int m) {
        for (int r = 0; r < t->get_nangang(); ++r) {
            const int key = t->get_angang(r);
            if (key == type || key == cls) {
                const tripleF c = t->get_aacon(r);
                return m == 0 ? c.ia : (m == 1 ? c.ib : c.ic);
            }
        }
        return 0.0;
    };
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->count_attachments(i) < 2)
            continue;
        const int type = atom->get_type(i);
        const int cls = atom->get_tclass(i);
        for (int j = 0; j < n - 1; ++j) {
            if (i13[j].ib != i || !ends_ok(i13[j]))
                continue;
            const double f1 = constant(type, cls, hydrogens(i13[j]));
            for (int k = j + 1; k < n; ++k) {
                if (i13[k].ib != i)
                    continue;
                const double f2 = ends_ok(i13[k]) ? constant(type, cls, hydrogens(i13[k])) : 0.0;
                if (f1 * f2 != 0.0) {
                    iaa.push_back({j, k});
                    fa.push_back(f1 * f2);
                }
            }
        }
    }
}
