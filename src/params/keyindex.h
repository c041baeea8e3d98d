#pragma once

// The first row of each key of a parameter table. The tables hold up to tens
// of thousands of rows, and every bond, angle or torsion of a structure looks
// several keys up, so the index is made once for a table's contents and kept
// across set-ups: `use` names the table and its state (its stamp, which
// changes whenever its rows are replaced, and its row count, which changes
// when rows are added) and rebuilds only when these differ from the last
// call. Keys are packed integers in an open-addressing table; a look-up
// answers exactly what a scan of the rows' key texts from the first would.

#include "params/keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace partable {

// The first row of each key of a table made ahead (kept in a parameter
// image): entries of kFirstRowBytes bytes, the packed key (8 bytes) and the
// row (4 bytes), in ascending order of key, every row's key among them. Only
// tables whose every key packs have one.
constexpr std::size_t kFirstRowBytes = 12;
struct FirstRows {
    const char* at = nullptr;
    std::size_t n = 0;
    // Row of the packed key c, -1 when none.
    int find(std::uint64_t c) const
    {
        std::size_t lo = 0, hi = n;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            std::uint64_t k;
            std::memcpy(&k, at + mid * kFirstRowBytes, 8);
            if (k < c)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == n)
            return -1;
        std::uint64_t k;
        std::memcpy(&k, at + lo * kFirstRowBytes, 8);
        if (k != c)
            return -1;
        std::int32_t row;
        std::memcpy(&row, at + lo * kFirstRowBytes + 8, 4);
        return row;
    }
};

class KeyIndex {
public:
    // Makes the index answer for the n rows of `owner` in state `stamp`;
    // `key(j)` gives the key text of row j. The index is made on the first
    // look-up after the table or its state changed.
    // `made`, when not null, is the table's index made ahead: it serves the
    // look-ups and nothing is built.
    template <class KeyOf>
    void use(const void* owner, unsigned long stamp, int n, const KeyOf& key,
             const FirstRows* made = nullptr)
    {
        const FirstRows given = made ? *made : FirstRows{};
        if (owner == table && stamp == state && n == rows && !tag_of && given.at == ahead.at &&
            given.n == ahead.n)
            return;
        table = owner;
        state = stamp;
        rows = n;
        key_of = key;
        tag_of = nullptr;
        ahead = given;
        built = false;
        if (ahead.at) {
            // Nothing of an index built before is kept.
            std::vector<Entry>().swap(cells);
            other.clear();
        }
    }
    // The same for rows told apart by a number beside the key as well
    // (`tag(j)`), looked up with first(key, tag).
    template <class KeyOf, class TagOf>
    void use(const void* owner, unsigned long stamp, int n, const KeyOf& key, const TagOf& tag)
    {
        if (owner == table && stamp == state && n == rows && tag_of)
            return;
        use(owner, stamp, n, key);
        tag_of = tag;
        ahead = FirstRows{};
    }

    // Row of the first key equal to k, -1 when none (an empty key matches
    // no row).
    int first(const PackedKey& k) const { return first(k, 0); }
    int first(const PackedKey& k, int tag) const
    {
        if (k.empty())
            return -1;
        std::uint64_t c;
        if (ahead.at && !tag_of) {
            // Every row's key packs: a key that does not matches none.
            if (k.code(c))
                return ahead.find(c);
            return pack_key_text(k.text(), c) ? ahead.find(c) : -1;
        }
        if (!built)
            build();
        if (k.code(c) && tagged(c, tag))
            return find(c);
        const std::string text = k.text();
        if (pack_key_text(text, c) && tagged(c, tag))
            return find(c);
        const auto it = other.find(tag_of ? text + '#' + std::to_string(tag) : text);
        return it == other.end() ? -1 : it->second;
    }

    // The first row equal to any of the keys: the rows decide, not the order
    // of the keys.
    template <class Keys>
    int first_of_any(const Keys& keys) const
    {
        int best = -1;
        for (const PackedKey* k : keys) {
            const int j = first(*k);
            if (j >= 0 && (best < 0 || j < best))
                best = j;
        }
        return best;
    }
    int first_of_any(std::initializer_list<const PackedKey*> keys) const
    {
        return first_of_any<std::initializer_list<const PackedKey*>>(keys);
    }

    // Each key in turn, as a full scan of its own: the first key that finds
    // a row decides.
    template <class Keys>
    int first_in_turn(const Keys& keys) const
    {
        for (const PackedKey* k : keys) {
            const int j = first(*k);
            if (j >= 0)
                return j;
        }
        return -1;
    }
    int first_in_turn(std::initializer_list<const PackedKey*> keys) const
    {
        return first_in_turn<std::initializer_list<const PackedKey*>>(keys);
    }

private:
    using Entry = std::pair<std::uint64_t, int>;

    // Adds the tag to a packed key; false when it does not fit.
    bool tagged(std::uint64_t& c, int tag) const
    {
        if (!tag_of)
            return true;
        if (tag < 0 || tag >= (1 << 20))
            return false;
        c |= static_cast<std::uint64_t>(tag) << 43;
        return true;
    }

    void build() const
    {
        other.clear();
        // An open-addressing table at most two thirds full however many rows
        // share a key; the rows go in in their order, so the first of each
        // key stays.
        const std::size_t n = static_cast<std::size_t>(rows > 0 ? rows : 0);
        std::size_t size = 16;
        while (size < n + n / 2)
            size *= 2;
        cells.assign(size, Entry{kNoKey, -1});
        mask = size - 1;
        for (int j = 0; j < rows; ++j) {
            const std::string k = key_of(j);
            const int tag = tag_of ? tag_of(j) : 0;
            std::uint64_t c;
            if (pack_key_text(k, c) && tagged(c, tag)) {
                std::size_t h = slot_of(c);
                while (cells[h].first != kNoKey && cells[h].first != c)
                    h = (h + 1) & mask;
                if (cells[h].first == kNoKey)
                    cells[h] = Entry{c, j};
            } else {
                other.emplace(tag_of ? k + '#' + std::to_string(tag) : k, j);  // the first row stays
            }
        }
        built = true;
    }

    // No packed key has every bit set (the tag stops at bit 62).
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
    std::size_t slot_of(std::uint64_t c) const
    {
        return static_cast<std::size_t>((c * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    int find(std::uint64_t c) const
    {
        for (std::size_t h = slot_of(c);; h = (h + 1) & mask) {
            const Entry& e = cells[h];
            if (e.first == c)
                return e.second;
            if (e.first == kNoKey)
                return -1;
        }
    }

    mutable std::vector<Entry> cells;                   // first row of each packed key
    mutable std::size_t mask = 0;
    mutable std::unordered_map<std::string, int> other;  // first row of each other text
    mutable bool built = false;
    std::function<std::string(int)> key_of;
    std::function<int(int)> tag_of;
    const void* table = nullptr;
    unsigned long state = 0;
    int rows = -1;
    FirstRows ahead;
};

}  // namespace partable
