// MM3 bond dipoles: a moment and a direction for every bond.

#include "model/atom.h"
#include "params/bond_k.h"
#include "params/keys.h"
#include "params/param.h"
#include "terms/bonds.h"

void Bonds::kdipole()
{
    for (int i = 0; i < atom->get_natom(); ++i)
        atom->set_charge(i, 0.0);
    const Bond_k* t = param->bond_k;
    for (std::size_t k = 0; k < i12.size(); ++k) {
        bmom[k] = 0.0;
        idpl[k] = PAIR{-1, -1};
        const int a = i12[k].ia, b = i12[k].ib;
        const int ta = atom->get_type(a), tb = atom->get_type(b);
        const std::string key = ta <= tb ? make_key(ta, tb) : make_key(tb, ta);
        bool found = false;
        auto search = [&](int n, auto key_of, auto mom_of) {
            for (int j = 0; j < n && !found; ++j)
                if (key_of(j) == key) {
                    bmom[k] = mom_of(j);
                    idpl[k] = ta <= tb ? PAIR{a, b} : PAIR{b, a};
                    found = true;
                }
        };
        if (t->get_npibond() > 0 && (atom->get_flags(a) & 1) && (atom->get_flags(b) & 1))
            search(t->get_npibond(), [t](int j) { return t->get_kbpi(j); },
                   [t](int j) { return t->get_bmompi(j); });
        if (!found && t->get_ndipole5() > 0)
            search(t->get_ndipole5(), [t](int j) { return t->get_kb5dip(j); },
                   [t](int j) { return t->get_bmom5(j); });
        if (!found && t->get_ndipole4() > 0)
            search(t->get_ndipole4(), [t](int j) { return t->get_kb4dip(j); },
                   [t](int j) { return t->get_bmom4(j); });
        if (!found && t->get_ndipole3() > 0)
            search(t->get_ndipole3(), [t](int j) { return t->get_kb3dip(j); },
                   [t](int j) { return t->get_bmom3(j); });
        if (!found)
            search(t->get_ndipole(), [t](int j) { return t->get_kbdip(j); },
                   [t](int j) { return t->get_bmom(j); });
    }
}
