// OPLS improper torsions at trigonal centres, matched by the types of the
// centre and its three outer atoms in any order; each centre once.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/atom.h"
#include "params/crossterm_k.h"
#include "params/keys.h"
#include "params/param.h"
#include "terms/angles.h"

void Angles::kimptor()
{
    const Crossterm_k* t = param->crossterm_k;
    if (t->get_nimptor() <= 0)
        return;
    iiprop.clear();
    vimp1.clear();
    vimp2.clear();
    vimp3.clear();
    phimp1.clear();
    phimp2.clear();
    phimp3.clear();
    std::unordered_map<std::string, std::vector<int>> rows_of;
    for (int j = 0; j < t->get_nimptor(); ++j)
        rows_of[t->get_kv(j)].push_back(j);
    // The angle list holds each trigonal centre once per angle; its
    // impropers are taken once, at its first angle.
    std::vector<char> done(atom->get_natom(), 0);
    for (int i = 0; i < get_nang(); ++i) {
        const QUAD q = i13[i];
        if (q.id == -1 || done[q.ib])
            continue;
        done[q.ib] = 1;
        const int m = q.ib, x = q.ia, y = q.ic, z = q.id;
        const std::string tm = type_key(atom->get_type(m));
        const int order[6][3] = {{x, y, z}, {x, z, y}, {y, x, z}, {y, z, x}, {z, x, y}, {z, y, x}};
        std::string cand[6];
        for (int o = 0; o < 6; ++o)
            cand[o] = type_key(atom->get_type(order[o][0])) + type_key(atom->get_type(order[o][1])) +
                      tm + type_key(atom->get_type(order[o][2]));
        // Every row whose key is one of the orders, in row order; each in the
        // first order its key equals.
        std::vector<int> hits;
        for (int o = 0; o < 6; ++o) {
            if (std::find(cand, cand + o, cand[o]) != cand + o)
                continue;
            const auto it = rows_of.find(cand[o]);
            if (it != rows_of.end())
                hits.insert(hits.end(), it->second.begin(), it->second.end());
        }
        std::sort(hits.begin(), hits.end());
        for (int j : hits) {
            const std::string key = t->get_kv(j);
            for (int o = 0; o < 6; ++o) {
                if (key != cand[o])
                    continue;
                iiprop.push_back({m, order[o][0], order[o][1], order[o][2]});
                vimp1.push_back(t->get_v1(j));
                vimp2.push_back(t->get_v2(j));
                vimp3.push_back(t->get_v3(j));
                phimp1.push_back(t->get_ph1(j));
                phimp2.push_back(t->get_ph2(j));
                phimp3.push_back(t->get_ph3(j));
                break;
            }
        }
    }
}
