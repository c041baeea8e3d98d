#pragma once

// The first row of each key of a parameter table, made on the first look-up:
// the tables hold up to tens of thousands of rows, and every bond, angle or
// torsion of a structure looks several keys up. A look-up answers exactly
// what a scan of the rows from the first would.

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
        if (!built) {
            rows.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
            for (int j = 0; j < n; ++j)
                rows.emplace(key(j), j);
            built = true;
        }
        const auto it = rows.find(k);
        return it == rows.end() ? -1 : it->second;
    }

private:
    mutable std::unordered_map<std::string, int> rows;
    mutable bool built = false;
};

}  // namespace terms
