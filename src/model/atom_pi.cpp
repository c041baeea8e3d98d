// The pi-atom test and the automatic marking of conjugated pi atoms.

#include "model/atom.h"
#include "model/pimarks.h"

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

std::vector<char> conjugated_pi(const Atom& atom, const std::vector<char>& pi)
{
    const int n = atom.get_natom();
    std::vector<char> mark(static_cast<std::size_t>(n), 0);
    // Aromatic pi atoms other than the aromatic carbon type.
    for (int i = 0; i < n; ++i)
        if (pi[i] && (atom.get_flags(i) & atomflag::AROMATIC) && atom.get_tkf_type(i) != 40)
            mark[i] = 1;
    // Spreading to pi neighbours, one pass in index order.
    for (int i = 0; i < n; ++i) {
        if (!pi[i] || !mark[i])
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            if (j >= 0 && pi[j] && !mark[j])
                mark[j] = 1;
        }
    }
    // Chains of four pi atoms.
    for (int i = 0; i < n; ++i) {
        if (!pi[i] || mark[i])
            continue;
        for (int s1 = 0; s1 < MAXNEIGHBOURS; ++s1) {
            const int j = atom.get_iat(i, s1);
            if (j < 0 || !pi[j])
                continue;
            for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                const int k = atom.get_iat(j, s2);
                if (k < 0 || k == i || !pi[k])
                    continue;
                for (int s3 = 0; s3 < MAXNEIGHBOURS; ++s3) {
                    const int l = atom.get_iat(k, s3);
                    if (l < 0 || l == j || l == i || !pi[l])
                        continue;
                    mark[i] = mark[j] = mark[k] = mark[l] = 1;
                }
            }
        }
    }
    // Allene centres and their two neighbours.
    for (int i = 0; i < n; ++i) {
        if (atom.get_tkf_type(i) != 4)
            continue;
        const int a = atom.get_iat(i, 0), b = atom.get_iat(i, 1);
        if (a >= 0 && b >= 0 && atom.get_bo(i, 0) == 2 && atom.get_bo(i, 1) == 2)
            mark[i] = mark[a] = mark[b] = 0;
    }
    return mark;
}

bool Atom::bbchk(bool markFlag)
{
    (void)markFlag;
    const int n = get_natom();
    // The chain walk visits up to 15^3 neighbour paths per atom.
    if (n > 1000)
        return false;
    std::vector<char> pi(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        pi[i] = is_piatom(i) ? 1 : 0;
    const std::vector<char> mark = conjugated_pi(*this, pi);
    for (int i = 0; i < n; ++i) {
        if (mark[i])
            set_flags(i, atomflag::PI);
        else
            clear_flags(i, atomflag::PI);
    }
    return true;
}

std::vector<char> tkf_conjugated_pi(const Atom& atom)
{
    const int n = atom.get_natom();
    std::vector<char> pi(static_cast<std::size_t>(n), 0);
    if (!atom.param || !atom.param->atom_k)
        return pi;
    for (int i = 0; i < n; ++i)
        pi[i] = atom.param->atom_k->is_tkf_piatom(atom.get_tkf_type(i)) ? 1 : 0;
    return conjugated_pi(atom, pi);
}
