#include "terms/torsions.h"

#include "model/atom.h"
#include "params/field.h"

Torsions::Torsions(Atom* a, Parameters* p, ForceField* f, Derivs* d, Bonds* b, Fixed* fx,
                   std::string log)
    : atom(a), param(p), field(f), deriv(d), bonds(b), fixed(fx), logname(std::move(log))
{
}

int Torsions::is_linear(int ia) const
{
    const int t = atom->get_tkf_type(ia);
    return (t == 4 || t == 10 || atom->get_mmff_type(ia) == 53) ? 1 : 0;
}

void Torsions::get_torsions()
{
    i14.clear();
    const int natom = atom->get_natom();
    for (int a = 0; a < natom; ++a) {
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int b = atom->get_iat(a, j);
            if (b == -1 || !atom->is_bond(a, b) || atom->get_type(b) > 299)
                continue;
            for (int k = 0; k < MAXNEIGHBOURS; ++k) {
                const int c = atom->get_iat(b, k);
                if (c == -1 || c == a || is_linear(c) || !atom->is_bond(b, c) ||
                    atom->get_type(c) > 299)
                    continue;
                for (int l = 0; l < MAXNEIGHBOURS; ++l) {
                    const int d = atom->get_iat(c, l);
                    if (d == -1 || !atom->is_bond(c, d) || d == b || !(a < d) ||
                        atom->get_type(d) > 299)
                        continue;
                    i14.push_back({a, b, c, d});
                }
            }
        }
    }
    // Pseudo-torsions across the central carbon of an allene; MMFF94 has
    // none.
    const bool allenes = field->get_type() != ffid::MMFF94;
    for (int x = 0; allenes && x < natom; ++x) {
        if (atom->get_tkf_type(x) != 4 || atom->get_bo(x, 0) != 2 || atom->get_bo(x, 1) != 2)
            continue;
        const int b = atom->get_iat(x, 0), c = atom->get_iat(x, 1);
        if (b < 0 || c < 0 || atom->get_tkf_type(b) != 2 || atom->get_tkf_type(c) != 2)
            continue;
        auto outer = [this, x](int e, int* out) {
            const int n = atom->count_attachments(e);
            int m = 0;
            if (n > 1)
                for (int s = 0; s < n && m < 3; ++s) {
                    const int o = atom->get_iat(e, s);
                    if (o != x && o != -1)
                        out[m++] = o;
                }
            return n;
        };
        int ob[3] = {-1, -1, -1}, oc[3] = {-1, -1, -1};
        const int nb = outer(b, ob);
        const int nc = outer(c, oc);
        if (nb <= 1 || nc <= 1)
            continue;
        const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& o : order) {
            if (ob[o[0]] < 0 || oc[o[1]] < 0)
                continue;
            index_allene.push_back(static_cast<int>(i14.size()));
            i14.push_back({ob[o[0]], b, c, oc[o[1]]});
        }
    }
    const std::size_t n = i14.size();
    v1.assign(n, 0.0);
    v2.assign(n, 0.0);
    v3.assign(n, 0.0);
    ph1.assign(n, 0);
    ph2.assign(n, 0);
    ph3.assign(n, 0);
}

void Torsions::get_torsion_constants(int ita, int itb, int itc, int itd, double* v1out,
                                     double* v2out, double* v3out) const
{
    for (std::size_t k = 0; k < i14.size(); ++k) {
        const int ta = atom->get_type(i14[k].ia), tb = atom->get_type(i14[k].ib);
        const int tc = atom->get_type(i14[k].ic), td = atom->get_type(i14[k].id);
        if ((ta == ita && tb == itb && tc == itc && td == itd) ||
            (ta == itd && tb == itc && tc == itb && td == ita)) {
            *v1out = v1[k];
            *v2out = v2[k];
            *v3out = v3[k];
            return;
        }
    }
    *v1out = *v2out = *v3out = 0.0;
}
