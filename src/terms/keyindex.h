#pragma once

// The first row of each key of a parameter table, made on the first look-up:
// the tables hold up to tens of thousands of rows, and every bond, angle or
// torsion of a structure looks several keys up. A look-up answers exactly
// what a scan of the rows from the first would.

#include <initializer_list>
#include <string>
#include <unordered_map>

namespace terms {

class KeyIndex {
public:
    // Row of the first key equal to k, -1 when none; `key(j)` gives the key of
    // row j of the n rows.
    template <class KeyOf>
    int first(int n, const KeyOf& key, const std::string& k) const
    {
        if (k.empty())
            return -1;  // an empty key matches no row
        if (!built) {
            rows.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
            for (int j = 0; j < n; ++j)
                rows.emplace(key(j), j);
            built = true;
        }
        const auto it = rows.find(k);
        return it == rows.end() ? -1 : it->second;
    }

    // The first row equal to any of the keys: the rows decide, not the order
    // of the keys.
    template <class KeyOf, class Keys>
    int first_of_any(int n, const KeyOf& key, const Keys& keys) const
    {
        int best = -1;
        for (const std::string* k : keys) {
            const int j = first(n, key, *k);
            if (j >= 0 && (best < 0 || j < best))
                best = j;
        }
        return best;
    }

    // Each key in turn, as a full scan of its own: the first key that finds
    // a row decides.
    template <class KeyOf, class Keys>
    int first_in_turn(int n, const KeyOf& key, const Keys& keys) const
    {
        for (const std::string* k : keys) {
            const int j = first(n, key, *k);
            if (j >= 0)
                return j;
        }
        return -1;
    }

private:
    mutable std::unordered_map<std::string, int> rows;
    mutable bool built = false;
};

}  // namespace terms
