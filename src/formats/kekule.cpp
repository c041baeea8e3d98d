#include "formats/kekule.h"

#include "model/atom.h"

#include <algorithm>
#include <map>

namespace kekule {

int usual_valence(int atnum, int charge)
{
    switch (atnum) {
    case 5: return charge == -1 ? 4 : 3;                       // B
    case 6: return charge == 0 ? 4 : 3;                        // C
    case 7: case 15: case 33: return 3 + charge;               // N, P, As
    case 8: case 16: case 34: case 52: return 2 + charge;      // O, S, Se, Te
    default: return 0;
    }
}

namespace {

// Valence used by the atom's bonds, aromatic bonds counted as single.
int used_valence(const Atom& atom, int i)
{
    int v = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s)
        if (atom.get_iat(i, s) >= 0 && atom.get_bo(i, s) != 9)
            v += atom.get_bo(i, s);
    return v;
}

struct System {
    std::vector<int> atoms;                // store indices
    std::vector<std::vector<int>> nbr;     // local neighbours over aromatic bonds
    std::vector<bool> candidate, required;
    std::vector<int> mate;
    long steps = 0;
};

constexpr long kStepLimit = 2000000;

// Chooses the unmatched required atom with the fewest free partners and
// tries each; the optional atoms are paired greedily at the end.
bool search(System& s)
{
    if (++s.steps > kStepLimit)
        return false;
    int best = -1, bestCount = 1 << 30;
    for (size_t v = 0; v < s.atoms.size(); ++v) {
        if (!s.required[v] || s.mate[v] >= 0)
            continue;
        int c = 0;
        for (int u : s.nbr[v])
            if (s.candidate[u] && s.mate[u] < 0)
                ++c;
        if (c < bestCount) {
            bestCount = c;
            best = static_cast<int>(v);
        }
        if (c == 0)
            return false;
    }
    if (best < 0)
        return true;
    for (int u : s.nbr[best]) {
        if (!s.candidate[u] || s.mate[u] >= 0)
            continue;
        s.mate[best] = u;
        s.mate[u] = best;
        if (search(s))
            return true;
        s.mate[best] = -1;
        s.mate[u] = -1;
        if (s.steps > kStepLimit)
            return false;
    }
    return false;
}

void greedy(System& s)
{
    for (size_t v = 0; v < s.atoms.size(); ++v) {
        if (!s.candidate[v] || s.mate[v] >= 0)
            continue;
        for (int u : s.nbr[v]) {
            if (s.candidate[u] && s.mate[u] < 0) {
                s.mate[v] = u;
                s.mate[u] = static_cast<int>(v);
                break;
            }
        }
    }
}

}  // namespace

bool assign(Atom& atom, const std::vector<AromaticBond>& bonds,
            const std::vector<int>& formalCharge)
{
    if (bonds.empty())
        return true;
    // Ring systems: connected components over the aromatic bonds.
    std::map<int, int> local;
    std::vector<int> atoms;
    for (const auto& b : bonds)
        for (int a : {b.a, b.b})
            if (local.emplace(a, static_cast<int>(atoms.size())).second)
                atoms.push_back(a);
    std::vector<std::vector<int>> nbr(atoms.size());
    for (const auto& b : bonds) {
        const int u = local[b.a], v = local[b.b];
        nbr[u].push_back(v);
        nbr[v].push_back(u);
    }
    std::vector<int> comp(atoms.size(), -1);
    int ncomp = 0;
    for (size_t start = 0; start < atoms.size(); ++start) {
        if (comp[start] >= 0)
            continue;
        std::vector<int> stack{static_cast<int>(start)};
        comp[start] = ncomp;
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            for (int u : nbr[v])
                if (comp[u] < 0) {
                    comp[u] = ncomp;
                    stack.push_back(u);
                }
        }
        ++ncomp;
    }

    bool allFound = true;
    for (int c = 0; c < ncomp; ++c) {
        System s;
        std::map<int, int> idx;
        for (size_t v = 0; v < atoms.size(); ++v)
            if (comp[v] == c) {
                idx[static_cast<int>(v)] = static_cast<int>(s.atoms.size());
                s.atoms.push_back(atoms[v]);
            }
        s.nbr.resize(s.atoms.size());
        for (const auto& [g, l] : idx)
            for (int u : nbr[g])
                s.nbr[l].push_back(idx[u]);
        // Neutral carbons and the onium atoms must take a double bond.
        // Neutral nitrogens with two bonds and no hydrogen must as well
        // (pyridine-type atoms, as in benzothiadiazole or 2H-triazoles),
        // unless no structure has them all: then such a nitrogen may be of
        // the pyrrole kind with its hydrogen left out of the file.
        bool found = false;
        for (bool strictNitrogen : {true, false}) {
            s.candidate.assign(s.atoms.size(), false);
            s.required.assign(s.atoms.size(), false);
            s.mate.assign(s.atoms.size(), -1);
            s.steps = 0;
            for (size_t v = 0; v < s.atoms.size(); ++v) {
                const int i = s.atoms[v];
                const int q = i < static_cast<int>(formalCharge.size()) ? formalCharge[i] : 0;
                const int z = atom.get_atomnum(i);
                const int free = usual_valence(z, q) - used_valence(atom, i);
                if (free < 1)
                    continue;
                s.candidate[v] = true;
                s.required[v] = (z == 6 && q == 0) || (z != 6 && q > 0)
                    || (strictNitrogen && z == 7 && q == 0 && used_valence(atom, i) == 2
                        && atom.count_attachments(i) == 2);
            }
            if (search(s)) {
                found = true;
                break;
            }
        }
        if (!found) {
            allFound = false;
            std::fill(s.mate.begin(), s.mate.end(), -1);
        }
        greedy(s);
        for (size_t v = 0; v < s.atoms.size(); ++v) {
            const int u = s.mate[v];
            if (u > static_cast<int>(v))
                atom.make_bond(s.atoms[v], s.atoms[u], 1);  // single becomes double
        }
    }
    return allFound;
}

}  // namespace kekule
