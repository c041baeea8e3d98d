// The pi-atom test and the automatic marking of conjugated pi atoms.

#include "model/atom.h"

#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"

bool Atom::is_piatom(int ia) const
{
    if (!param || !ffield)
        return false;
    switch (ffield->get_type()) {
    case ffid::TKF: return param->atom_k->is_tkf_piatom(get_tkf_type(ia)) != 0;
    case ffid::MM3: return param->atom_k->is_mm3_piatom(get_mm3_type(ia)) != 0;
    default: return false;
    }
}

bool Atom::bbchk(bool markFlag)
{
    (void)markFlag;
    const int n = get_natom();
    // The chain walk visits up to 15^3 neighbour paths per atom.
    if (n > 1000)
        return false;
    for (int i = 0; i < n; ++i)
        clear_flags(i, atomflag::PI);
    std::vector<char> pi(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        pi[i] = is_piatom(i) ? 1 : 0;
    auto flagged = [&](int i) { return (get_flags(i) & atomflag::PI) != 0; };

    // Aromatic pi atoms other than the aromatic carbon type.
    for (int i = 0; i < n; ++i)
        if (pi[i] && (get_flags(i) & atomflag::AROMATIC) && get_tkf_type(i) != 40)
            set_flags(i, atomflag::PI);
    // Spreading to pi neighbours, one pass in index order.
    for (int i = 0; i < n; ++i) {
        if (!pi[i] || !flagged(i))
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = get_iat(i, s);
            if (j >= 0 && pi[j] && !flagged(j))
                set_flags(j, atomflag::PI);
        }
    }
    // Chains of four pi atoms.
    for (int i = 0; i < n; ++i) {
        if (!pi[i] || flagged(i))
            continue;
        for (int s1 = 0; s1 < MAXNEIGHBOURS; ++s1) {
            const int j = get_iat(i, s1);
            if (j < 0 || !pi[j])
                continue;
            for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                const int k = get_iat(j, s2);
                if (k < 0 || k == i || !pi[k])
                    continue;
                for (int s3 = 0; s3 < MAXNEIGHBOURS; ++s3) {
                    const int l = get_iat(k, s3);
                    if (l < 0 || l == j || l == i || !pi[l])
                        continue;
                    set_flags(i, atomflag::PI);
                    set_flags(j, atomflag::PI);
                    set_flags(k, atomflag::PI);
                    set_flags(l, atomflag::PI);
                }
            }
        }
    }
    // Allene centres and their two neighbours.
    for (int i = 0; i < n; ++i) {
        if (get_tkf_type(i) != 4)
            continue;
        const int a = get_iat(i, 0), b = get_iat(i, 1);
        if (a >= 0 && b >= 0 && get_bo(i, 0) == 2 && get_bo(i, 1) == 2) {
            clear_flags(i, atomflag::PI);
            clear_flags(a, atomflag::PI);
            clear_flags(b, atomflag::PI);
        }
    }
    return true;
}
