#pragma once
// Shared pieces of the typing tests: picking atoms by their chemistry and
// typing a molecule by one of the three paths.

#include "model/atom.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include "model/elements.h"
#include "perception/aromatic.h"
#include "perception/atomType.h"
#include "perception/rings.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace typingtest {

namespace detail {
struct Token {
    int z = 0;
    int order = 0;  // 0 = any
    int att = -1;   // -1 = any
};

inline std::vector<Token> parse(const std::string& nbrs)
{
    std::vector<Token> out;
    std::istringstream in(nbrs);
    for (std::string t; in >> t;) {
        Token k;
        std::string sym = t;
        const auto hash = sym.find('#');
        if (hash != std::string::npos) {
            k.att = std::stoi(sym.substr(hash + 1));
            sym = sym.substr(0, hash);
        }
        const auto eq = sym.find('=');
        if (eq != std::string::npos) {
            k.order = std::stoi(sym.substr(eq + 1));
            sym = sym.substr(0, eq);
        }
        k.z = get_element_number(sym);
        out.push_back(k);
    }
    return out;
}

inline bool matches(const Atom& a, int ia, const std::vector<Token>& want)
{
    std::vector<std::pair<int, int>> have;  // neighbour, order
    for (int s = 0; s < MAXNEIGHBOURS; ++s)
        if (a.get_iat(ia, s) >= 0)
            have.push_back({a.get_iat(ia, s), a.get_bo(ia, s)});
    if (have.size() != want.size())
        return false;
    std::vector<bool> used(have.size(), false);
    // Small lists: simple backtracking assignment of tokens to neighbours.
    std::function<bool(std::size_t)> assign = [&](std::size_t k) {
        if (k == want.size())
            return true;
        for (std::size_t j = 0; j < have.size(); ++j) {
            if (used[j])
                continue;
            const int n = have[j].first;
            if (a.get_atomnum(n) != want[k].z)
                continue;
            if (want[k].order && have[j].second != want[k].order)
                continue;
            if (want[k].att >= 0 && a.count_attachments(n) != want[k].att)
                continue;
            used[j] = true;
            if (assign(k + 1))
                return true;
            used[j] = false;
        }
        return false;
    };
    return assign(0);
}
}  // namespace detail

using Pick = std::function<bool(const Atom&, int)>;

// An atom of element el whose neighbours are exactly the listed ones. Tokens
// are separated by blanks: "O" any oxygen neighbour, "O=2" one bound by a
// double bond, "N#3" a nitrogen with three attachments; "C=2#3" both. An
// empty list accepts any neighbours.
inline Pick env(const std::string& el, const std::string& nbrs = "")
{
    const int z = get_element_number(el);
    const std::vector<detail::Token> want = detail::parse(nbrs);
    const bool any = nbrs.empty();
    return [=](const Atom& a, int ia) {
        return a.get_atomnum(ia) == z && (any || detail::matches(a, ia, want));
    };
}

// An atom of element el bonded to an atom that parent picks.
inline Pick on(const std::string& el, Pick parent)
{
    const int z = get_element_number(el);
    return [=](const Atom& a, int ia) {
        if (a.get_atomnum(ia) != z)
            return false;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int n = a.get_iat(ia, s);
            if (n >= 0 && parent(a, n))
                return true;
        }
        return false;
    };
}

// The atoms of the store that pick accepts.
inline std::vector<int> picked(const Atom& a, const Pick& pick)
{
    std::vector<int> out;
    for (int i = 0; i < a.get_natom(); ++i)
        if (pick(a, i))
            out.push_back(i);
    return out;
}

enum class Path {
    Driver,  // AtomTyper::type
    Full,    // small rings, aromaticity, then full typing alone
    Quick,   // small rings, then quick typing alone
};

inline const char* path_name(Path p)
{
    switch (p) {
    case Path::Driver: return "driver";
    case Path::Full: return "full";
    default: return "quick";
    }
}

inline void run(Atom& a, Path p)
{
    switch (p) {
    case Path::Driver:
        a.typer->type();
        break;
    case Path::Full:
        a.rings->find_small_rings();
        a.aromatic->find_aromaticity();
        a.typer->full_type();
        break;
    case Path::Quick:
        a.rings->find_small_rings();
        a.typer->quick_type();
        break;
    }
}

}  // namespace typingtest
