#include "terms/bonds.h"

#include <iostream>

#include "model/atom.h"
#include "params/bond_k.h"
#include "params/keys.h"
#include "params/param.h"

Bonds::Bonds(Atom* a, Parameters* p, ForceField* f, Derivs* d, Fixed* fx, std::string log)
    : atom(a), param(p), field(f), deriv(d), fixed(fx), logname(std::move(log))
{
}

void Bonds::get_bonds()
{
    const int natom = atom->get_natom();
    for (int i = 0; i < natom - 1; ++i)
        for (int j = i + 1; j < natom; ++j)
            if (atom->is_bond(i, j))
                i12.push_back({i, j});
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
        std::cout << "bad bond index " << k << "\n";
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

int Bonds::find_bond(int ia, int ib) const
{
    for (std::size_t k = 0; k < i12.size(); ++k)
        if ((i12[k].ia == ia && i12[k].ib == ib) || (i12[k].ia == ib && i12[k].ib == ia))
            return static_cast<int>(k);
    return -1;
}

double Bonds::get_bondlength(int ia, int ib) const
{
    const int ta = atom->get_type(ia);
    const int tb = atom->get_type(ib);
    const std::string key = ta <= tb ? make_key(ta, tb) : make_key(tb, ta);
    const Bond_k* t = param->bond_k;
    for (int j = 0; j < t->get_nbnd(); ++j)
        if (t->get_kb(j) == key)
            return t->get_t(j);
    return 1.53;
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
