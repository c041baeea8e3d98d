// OPLS-AA charges from atom environments: each atom's bonded surroundings are
// written as a short text of element symbols and bond marks, which is looked
// up with the atom's OPLS-AA type among the parameter file's "oplschrg"
// records; an atom without a match takes the per-type "charge" record.
//
// The grammar of the texts is shared with the parameter file:
//   ring atoms        pre[ring atoms]outside     (six-rings mark "=" outside)
//   triple bond       pre#X...
//   double bond       pre=X...
//   otherwise         preX(Y...)Z(...)... and then preXZ...
// with hydrogens never written except as the prefix of their own keys.

#include "model/atom.h"
#include "model/elements.h"
#include "params/charge_k.h"
#include "params/param.h"
#include "perception/rings.h"
#include "terms/nonbond.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <string>
#include <vector>

namespace {

std::string sym(const Atom& a, int i)
{
    const int z = a.get_atomnum(i);
    const std::string s = get_element_name(z);
    return s.empty() ? a.get_atom_symbol(i) : s;
}

struct Level {
    std::vector<int> at, num, mark;
    int size() const { return static_cast<int>(at.size()); }
};

}  // namespace

void Nonbond::ksortr(std::vector<int>& array, std::vector<int>& array1, std::vector<int>& array2)
{
    const std::size_t n = array.size();
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t k = 0; k + 1 < n; ++k) {
            if (array[k] < array[k + 1]) {
                std::swap(array[k], array[k + 1]);
                if (k + 1 < array1.size())
                    std::swap(array1[k], array1[k + 1]);
                if (k + 1 < array2.size())
                    std::swap(array2[k], array2[k + 1]);
                swapped = true;
            }
        }
    }
}

void Nonbond::get_first_level(int i, int* icount, std::vector<int>& atnum, std::vector<int>& atype,
                              std::vector<int>& multi) const
{
    atnum.clear();
    atype.clear();
    multi.clear();
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int k = atom->get_iat(i, s);
        if (k < 0 || atom->get_atomnum(k) == 1)
            continue;
        const int bo = atom->get_bo(i, s);
        atnum.push_back(k);
        atype.push_back(atom->get_atomnum(k));
        multi.push_back(bo == 2 ? 2 : bo == 3 ? 3 : 1);
    }
    ksortr(atype, atnum, multi);
    *icount = static_cast<int>(atnum.size());
}

void Nonbond::get_second_level(int i, int jatm, int* icount, std::vector<int>& atnum,
                               std::vector<int>& atype, std::vector<int>& amulti) const
{
    atnum.clear();
    atype.clear();
    amulti.clear();
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int k = atom->get_iat(jatm, s);
        if (k < 0 || k == i || atom->get_atomnum(k) == 1)
            continue;
        atnum.push_back(k);
        atype.push_back(atom->get_atomnum(k));
        amulti.push_back(atom->get_bo(jatm, s));
    }
    ksortr(atype, atnum, amulti);
    *icount = static_cast<int>(atnum.size());
}

void Nonbond::check_pistatus(int i, std::string& isym) const
{
    if (atom->get_flags(i) & 1)
        for (char& c : isym)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool Nonbond::get_oplsconst(int i, int itype, const std::string& min)
{
    const Charge_k* chg = param->charge_k;
    if (min == "ALL") {
        for (int k = 0; k < chg->get_ncharge(); ++k)
            if (chg->get_type(k) == itype) {
                atom->set_charge(i, chg->get_charge(k));
                return true;
            }
        return false;
    }
    for (int k = 0; k < chg->get_nchrgopls(); ++k)
        if (chg->get_typeopls(k) == itype && chg->get_chrgstring(k) == min) {
            atom->set_charge(i, chg->get_chrgopls(k));
            return true;
        }
    return false;
}

void Nonbond::compute_opls()
{
    for (int i = 0; i < natom; ++i) {
        const int t = atom->get_type(i);
        bool found = false;
        for (const std::string& key : opls_keys(i))
            if (get_oplsconst(i, t, key)) {
                found = true;
                break;
            }
        if (!found)
            get_oplsconst(i, t, "ALL");
    }
    // Environment charges come from the molecules that define each
    // environment; a molecule whose atoms take them from several can miss
    // its formal charge.
    keep_formal_charges();
}

std::vector<std::string> Nonbond::opls_keys(int i) const
{
    // Symbols of pi atoms would be written in lower case (check_pistatus);
    // the pi perception marks no pi atom under OPLS-AA, so every key is
    // written in upper case.
    const Rings* rings = atom->rings;
    auto first_level = [this](int i) {
        Level l;
        int n = 0;
        get_first_level(i, &n, l.at, l.num, l.mark);
        return l;
    };
    auto second_level = [this](int from, int x) {
        Level l;
        int n = 0;
        get_second_level(from, x, &n, l.at, l.num, l.mark);
        return l;
    };
    // The ring of size n holding c, in the ring store's order; empty when none.
    auto ring_of = [&](int c, int n) {
        std::vector<int> r;
        if (!rings)
            return r;
        const bool in = n == 3 ? rings->is_ring31(c) : n == 5 ? rings->is_ring51(c)
                                                             : rings->is_ring61(c);
        if (!in)
            return r;
        r.assign(static_cast<std::size_t>(n), -1);
        if (n == 3)
            rings->get_ring31(c, r.data());
        else if (n == 5)
            rings->get_ring51(c, r.data());
        else
            rings->get_ring61(c, r.data());
        return r;
    };
    auto ring_key = [&](const std::string& pre, int c, const std::vector<int>& ring, int charged) {
        const int n = static_cast<int>(ring.size());
        std::string key = pre + "[";
        for (int r : ring)
            if (r != charged && r >= 0)
                key += sym(*atom, r);
        key += "]";
        const Level l = first_level(c);
        for (int k = 0; k < l.size(); ++k) {
            if (std::find(ring.begin(), ring.end(), l.at[k]) != ring.end())
                continue;
            if (n == 6 && l.mark[k] == 2)
                key += "=";
            key += sym(*atom, l.at[k]);
        }
        return key;
    };
    auto has_mark = [](const Level& l, int m) {
        return std::find(l.mark.begin(), l.mark.end(), m) != l.mark.end();
    };
    // pre + marked neighbours after the mark, then (with more than one
    // neighbour) the others.
    auto multiple_key = [&](const std::string& pre, const Level& l, int m) {
        std::string key = pre + (m == 3 ? "#" : "=");
        if (m == 3) {
            for (int k = 0; k < l.size(); ++k)
                if (l.mark[k] == 3) {
                    key += sym(*atom, l.at[k]);
                    break;
                }
        } else {
            for (int k = 0; k < l.size(); ++k)
                if (l.mark[k] == 2)
                    key += sym(*atom, l.at[k]);
        }
        if (l.size() > 1)
            for (int k = 0; k < l.size(); ++k)
                if (l.mark[k] != m)
                    key += sym(*atom, l.at[k]);
        return key;
    };
    auto bond_mark = [](int bo) { return bo == 2 ? "=" : bo == 3 ? "#" : ""; };
    auto short_key = [&](const std::string& pre, const Level& l) {
        std::string key = pre;
        for (int k = 0; k < l.size(); ++k)
            key += sym(*atom, l.at[k]);
        return key;
    };

    {
        const int z = atom->get_atomnum(i);
        std::vector<std::string> keys;
        if (z == 6 || z == 7) {
            const std::string pre = z == 6 ? "C" : "N";
            const Level l = first_level(i);
            std::vector<int> ring;
            if (z == 6)
                ring = ring_of(i, 3);
            if (ring.empty())
                ring = ring_of(i, 5);
            if (ring.empty())
                ring = ring_of(i, 6);
            if (!ring.empty()) {
                keys.push_back(ring_key(pre, i, ring, i));
            } else if (has_mark(l, 3)) {
                keys.push_back(multiple_key(pre, l, 3));
            } else if (has_mark(l, 2)) {
                keys.push_back(multiple_key(pre, l, 2));
            } else {
                std::string key = pre;
                for (int k = 0; k < l.size() && k < 4; ++k) {
                    key += sym(*atom, l.at[k]);
                    const Level s = second_level(i, l.at[k]);
                    if (s.size() == 0)
                        continue;
                    key += "(";
                    for (int m = 0; m < s.size(); ++m)
                        key += bond_mark(s.mark[m]) + sym(*atom, s.at[m]);
                    key += ")";
                }
                keys.push_back(key);
                keys.push_back(short_key(pre, l));
            }
        } else if (z == 8) {
            const std::string pre = "O";
            const Level l = first_level(i);
            std::vector<int> ring = ring_of(i, 5);
            if (ring.empty())
                ring = ring_of(i, 6);
            if (!ring.empty()) {
                keys.push_back(ring_key(pre, i, ring, i));
            } else if (has_mark(l, 3)) {
                keys.push_back(multiple_key(pre, l, 3));
            } else if (has_mark(l, 2)) {
                std::string key = pre + "=";
                for (int k = 0; k < l.size(); ++k)
                    if (l.mark[k] == 2)
                        key += sym(*atom, l.at[k]);
                const int j = atom->get_iat(i, 0);
                if (j >= 0) {
                    const Level s = second_level(i, j);
                    for (int m = 0; m < s.size(); ++m)
                        key += "(" + sym(*atom, s.at[m]) + ")";
                }
                keys.push_back(key);
            } else {
                std::string key = pre;
                for (int k = 0; k < l.size() && k < 4; ++k) {
                    key += sym(*atom, l.at[k]);
                    const Level s = second_level(i, l.at[k]);
                    for (int m = 0; m < s.size(); ++m)
                        key += "(" + std::string(bond_mark(s.mark[m])) + sym(*atom, s.at[m]) + ")";
                }
                keys.push_back(key);
                keys.push_back(short_key(pre, l));
            }
        } else if (z == 1) {
            const int n = atom->get_iat(i, 0);
            if (n >= 0) {
                const std::string pre = "H" + sym(*atom, n);
                const Level l = first_level(n);
                std::vector<int> ring = ring_of(n, 3);
                if (ring.empty())
                    ring = ring_of(n, 5);
                if (ring.empty())
                    ring = ring_of(n, 6);
                if (!ring.empty())
                    keys.push_back(ring_key(pre, n, ring, i));
                else if (has_mark(l, 3))
                    keys.push_back(pre + "#" + sym(*atom, l.at[0]));
                else if (has_mark(l, 2))
                    keys.push_back(multiple_key(pre, l, 2));
                else
                    keys.push_back(short_key(pre, l));
            }
        } else if (z == 16 || z == 15 || z == 14) {
            keys.push_back(short_key(z == 16 ? "S" : z == 15 ? "P" : "Si", first_level(i)));
        }
        return keys;
    }
}
