// OPLS improper torsions at trigonal centres, matched by the types of the
// centre and its three outer atoms in any order.
//
// The amplitudes are shared out over the orders of the outer atoms as the
// published OPLS sets define them. Every OPLS-AA row stands for a source row
// with wildcard outer atoms: a matched row gives the three cyclic orders of
// the outer atoms (taken by ascending atom number), each at a third of the
// amplitude. OPLS-UA rows name all four atoms: every order of the outer
// atoms that equals the row gives a term, at the amplitude divided by the
// number of orders that look alike (2 with two equal outer types, 6 with
// three).

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/atom.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "terms/angles.h"

void Angles::kimptor()
{
    const Crossterm_k* t = param->crossterm_k;
    iiprop.clear();
    vimp1.clear();
    vimp2.clear();
    vimp3.clear();
    phimp1.clear();
    phimp2.clear();
    phimp3.clear();
    if (t->get_nimptor() <= 0)
        return;
    const bool wildcard_rows = field->get_type() == ffid::OPLSAA;
    std::unordered_map<std::string, std::vector<int>> rows_of;
    for (int j = 0; j < t->get_nimptor(); ++j)
        rows_of[t->get_kv(j)].push_back(j);
    // One term: outer atoms o0, o1, o2 in the row's order (o0 o1 centre o2).
    // The energy routine measures the dihedral a-m-c-d of a record
    // {m, a, c, d}; the dihedral o0-o1-m-o2 is the same as o2-m-o1-o0.
    auto add = [&](int m, const std::array<int, 3>& o, int j, double share) {
        iiprop.push_back({m, o[2], o[1], o[0]});
        vimp1.push_back(t->get_v1(j) / share);
        vimp2.push_back(t->get_v2(j) / share);
        vimp3.push_back(t->get_v3(j) / share);
        phimp1.push_back(t->get_ph1(j));
        phimp2.push_back(t->get_ph2(j));
        phimp3.push_back(t->get_ph3(j));
    };
    // The angle list holds each trigonal centre once per angle; its
    // impropers are taken once, at its first angle.
    std::vector<char> done(atom->get_natom(), 0);
    for (int i = 0; i < get_nang(); ++i) {
        const QUAD q = i13[i];
        if (q.id == -1 || done[q.ib])
            continue;
        done[q.ib] = 1;
        const int m = q.ib;
        std::array<int, 3> n = {q.ia, q.ic, q.id};
        std::sort(n.begin(), n.end());
        const int a = n[0], b = n[1], d = n[2];
        const std::array<std::array<int, 3>, 6> order = {
            {{a, b, d}, {b, a, d}, {a, d, b}, {d, a, b}, {b, d, a}, {d, b, a}}};
        const std::string tm = type_key(atom->get_type(m));
        std::array<std::string, 6> cand;
        for (int o = 0; o < 6; ++o)
            cand[o] = type_key(atom->get_type(order[o][0])) + type_key(atom->get_type(order[o][1])) +
                      tm + type_key(atom->get_type(order[o][2]));
        // Every row whose key is one of the orders, in row order.
        std::vector<int> hits;
        for (int o = 0; o < 6; ++o) {
            if (std::find(cand.begin(), cand.begin() + o, cand[o]) != cand.begin() + o)
                continue;
            const auto it = rows_of.find(cand[o]);
            if (it != rows_of.end())
                hits.insert(hits.end(), it->second.begin(), it->second.end());
        }
        std::sort(hits.begin(), hits.end());
        if (wildcard_rows) {
            for (int j : hits)
                for (const std::array<int, 3>& o :
                     {std::array<int, 3>{a, b, d}, std::array<int, 3>{b, d, a},
                      std::array<int, 3>{d, a, b}})
                    add(m, o, j, 3.0);
            continue;
        }
        const int ta = atom->get_type(a), tb = atom->get_type(b), td = atom->get_type(d);
        double alike = 1.0;
        if (ta == tb || ta == td || tb == td)
            alike = 2.0;
        if (ta == tb && ta == td)
            alike = 6.0;
        for (int j : hits) {
            const std::string key = t->get_kv(j);
            for (int o = 0; o < 6; ++o)
                if (key == cand[o])
                    add(m, order[o], j, alike);
        }
    }
}
