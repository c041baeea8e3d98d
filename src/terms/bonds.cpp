#include "terms/bonds.h"

#include <algorithm>

#include "model/atom.h"
#include "params/bond_k.h"
#include "params/keys.h"
#include "params/param.h"

namespace {
long long atom_pair(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (static_cast<long long>(a) << 32) | static_cast<unsigned int>(b);
}
}  // namespace

Bonds::Bonds(Atom* a, Parameters* p, ForceField* f, Derivs* d, Fixed* fx, std::string log)
    : atom(a), param(p), field(f), deriv(d), fixed(fx), logname(std::move(log))
{
}

void Bonds::get_bonds()
{
    // Every pair i < j with an ordinary bond, in the order of i, then j: the
    // higher neighbours of each atom, sorted, instead of testing all pairs.
    const int natom = atom->get_natom();
    std::vector<int> up;
    for (int i = 0; i < natom - 1; ++i) {
        up.clear();
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j > i && j < natom && atom->is_bond(i, j))
                up.push_back(j);
        }
        std::sort(up.begin(), up.end());
        up.erase(std::unique(up.begin(), up.end()), up.end());
        for (int j : up)
            i12.push_back({i, j});
    }
    bond_at.clear();
    for (std::size_t k = 0; k < i12.size(); ++k)
        bond_at.emplace(atom_pair(i12[k].ia, i12[k].ib), static_cast<int>(k));
    const std::size_t n = i12.size();
    idpl.resize(n, PAIR{0, 0});
    bl.resize(n, 0.0);
    bk.resize(n, 0.0);
    index.resize(n, 0);
    bmom.resize(n, 0.0);
}

int Bonds::get_index(int k) const
{
    if (k < 0 || k >= static_cast<int>(index.size())) {
        return -1;
    }
    return index[k];
}

void Bonds::set_bk(int k, double v)
{
    if (k >= 0 && k < static_cast<int>(bk.size()))
        bk[k] = v;
}

void Bonds::set_bl(int k, double v)
{
    if (k >= 0 && k < static_cast<int>(bl.size()))
        bl[k] = v;
}

void Bonds::set_bmom(int k, double v)
{
    if (k >= 0 && k < static_cast<int>(bmom.size()))
        bmom[k] = v;
}

const terms::KeyIndex& Bonds::general_rows(const Bond_k* t)
{
    thread_local terms::KeyIndex index;
    index.use(t, t->stamp(), t->get_nbnd(), [t](int r) { return t->get_kb(r); });
    return index;
}

int Bonds::find_bond(int ia, int ib) const
{
    const auto it = bond_at.find(atom_pair(ia, ib));
    return it == bond_at.end() ? -1 : it->second;
}

double Bonds::get_bondlength(int ia, int ib) const
{
    const int ta = atom->get_type(ia);
    const int tb = atom->get_type(ib);
    const PackedKey key = ta <= tb ? PackedKey(ta, tb) : PackedKey(tb, ta);
    const Bond_k* t = param->bond_k;
    const int j = general_rows(t).first(key);
    return j >= 0 ? t->get_t(j) : 1.53;
}

void Bonds::get_bond_constants(int ita, int itb, double* bkout, double* blout) const
{
    for (std::size_t k = 0; k < i12.size(); ++k) {
        const int ta = atom->get_type(i12[k].ia);
        const int tb = atom->get_type(i12[k].ib);
        if ((ta == ita && tb == itb) || (ta == itb && tb == ita)) {
            *bkout = bk[k];
            *blout = bl[k];
            return;
        }
    }
    *bkout = 0.0;
    *blout = 0.0;
}
