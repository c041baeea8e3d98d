#include "terms/angles.h"

#include "model/atom.h"
#include "params/field.h"

Angles::Angles(Atom* a, Parameters* p, ForceField* f, Derivs* d, Bonds* b, Fixed* fx,
               std::string log)
    : atom(a), param(p), field(f), deriv(d), bonds(b), fixed(fx), logname(std::move(log))
{
}

void Angles::get_angles()
{
    i13.clear();
    imetal13.clear();
    field->set_use_highcoord(0);
    const int natom = atom->get_natom();
    for (int i = 0; i < natom; ++i) {
        std::vector<int> nb;
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = atom->get_iat(i, j);
            if (n != -1 && atom->get_bo(i, j) != 9)
                nb.push_back(n);
        }
        const int n = static_cast<int>(nb.size());
        const bool metal = atom->get_type(i) > 299;
        std::vector<QUAD>& pairs = metal ? imetal13 : i13;
        if (n == 2) {
            pairs.push_back({nb[0], i, nb[1], -1});
        } else if (n == 3 && !metal) {
            i13.push_back({nb[0], i, nb[1], nb[2]});
            i13.push_back({nb[0], i, nb[2], nb[1]});
            i13.push_back({nb[1], i, nb[2], nb[0]});
        } else if (n == 3 || n == 4 || n > 4) {
            std::vector<QUAD>& out = n > 4 ? imetal13 : pairs;
            for (int a = 0; a < n - 1; ++a)
                for (int c = a + 1; c < n; ++c)
                    out.push_back({nb[a], i, nb[c], -1});
        }
    }
    const std::size_t m = i13.size();
    angin.assign(m, 0);
    index.assign(m, 0);
    angtype.assign(m, 0);
    linear.assign(m, 0);
    acon.assign(m, 0.0);
    anat.assign(m, 0.0);
    copb.assign(m, 0.0);
    if (!imetal13.empty())
        field->set_use_highcoord(1);
}

bool Angles::is_inplane(int k) const
{
    return angin[k] != 0 && field->get_type() != ffid::MMFF94;
}

void Angles::get_angle_atoms(int i, int* ia, int* ib, int* ic) const
{
    if (i < 0 || i >= get_nang()) {
        *ia = *ib = *ic = -1;
        return;
    }
    *ia = i13[i].ia;
    *ib = i13[i].ib;
    *ic = i13[i].ic;
}

void Angles::get_angle_constants(int i, double* ac, double* an) const
{
    if (i < 0 || i >= get_nang()) {
        *ac = *an = 0.0;
        return;
    }
    *ac = acon[i];
    *an = anat[i];
}

void Angles::get_angle_constants(int ta, int tb, int tc, double* ac, double* an) const
{
    for (std::size_t i = 0; i < i13.size(); ++i) {
        const QUAD& q = i13[i];
        if (atom->get_type(q.ib) != tb)
            continue;
        const int a = atom->get_type(q.ia), c = atom->get_type(q.ic);
        if ((a == ta && c == tc) || (a == tc && c == ta)) {
            *ac = acon[i];
            *an = anat[i];
            return;
        }
    }
    *ac = *an = 0.0;
}

void Angles::get_imptor_atoms(int i, int* ia, int* ib, int* ic, int* id) const
{
    if (i < 0 || i >= get_nimptors()) {
        *ia = *ib = *ic = *id = -1;
        return;
    }
    *ia = iiprop[i].ia;
    *ib = iiprop[i].ib;
    *ic = iiprop[i].ic;
    *id = iiprop[i].id;
}

void Angles::get_imptor_constants(int ta, int tb, int tc, int td, double* v) const
{
    for (std::size_t i = 0; i < iiprop.size(); ++i) {
        const QUAD& q = iiprop[i];
        if (atom->get_type(q.ia) == ta && atom->get_type(q.ib) == tb &&
            atom->get_type(q.ic) == tc && atom->get_type(q.id) == td) {
            *v = vimp2[i];
            return;
        }
    }
    *v = 0.0;
}
