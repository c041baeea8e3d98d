#pragma once
// Shared machinery of the parameter tables: the per-field snapshot dispatch and
// the first-row look-ups. Every table stores a sub-table as a vector of row
// records whose `key` member is the row's key; rows stay in the order in which
// they were added and duplicate keys are allowed (the first row wins).

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "params/field.h"

namespace partable {

// The live rows of a table class: read through get(), changed through edit().
// A restore from the snapshot that the rows already are an unchanged copy of
// copies nothing, so that making a field current for every structure of a
// file costs nothing after the first. The stamp is new after every change
// (unique among all tables), for indexes kept beside the rows.
// A stamp no table state had before.
inline unsigned long next_table_stamp()
{
    static std::atomic<unsigned long> counter{0};
    return ++counter;
}

template <class D>
class Live {
public:
    Live() : state(next_stamp()) {}
    Live(const Live& o) : d(o.d), shared(o.shared), state(next_stamp()) {}
    Live& operator=(const Live& o)
    {
        d = o.d;
        shared = o.shared;
        from = nullptr;
        state = next_stamp();
        return *this;
    }

    const D& get() const { return shared ? *shared : d; }
    D& edit()
    {
        if (shared) {
            d = *shared;
            shared.reset();
        }
        from = nullptr;
        state = next_stamp();
        return d;
    }
    // No rows.
    void clear()
    {
        shared.reset();
        d = D{};
        from = nullptr;
        state = next_stamp();
    }
    // The rows become a copy of `snapshot`.
    void restore(const D& snapshot)
    {
        if (from == &snapshot)
            return;
        shared.reset();
        d = snapshot;
        from = &snapshot;
        state = next_stamp();
    }
    // The rows become those of `snapshot`, held with it instead of copied;
    // the first edit after copies them.
    void share(std::shared_ptr<const D> snapshot)
    {
        if (from == snapshot.get())
            return;
        d = D{};
        from = snapshot.get();
        shared = std::move(snapshot);
        state = next_stamp();
    }
    // The rows become `snapshot` (moved, or the rows already shared, not
    // copied) and stay the live rows, shared with it; the first edit after
    // copies them. The rows are unchanged, and so is the stamp.
    void save_shared(std::shared_ptr<const D>& snapshot)
    {
        if (!shared)
            shared = std::make_shared<const D>(std::move(d));
        d = D{};
        snapshot = shared;
        from = shared.get();
    }
    // A snapshot was written: the next restore copies again.
    void forget() { from = nullptr; }
    // The rows were just copied whole into `snapshot`: restoring it copies
    // nothing.
    void saved_as(const D& snapshot) { from = &snapshot; }
    unsigned long stamp() const { return state; }

private:
    static unsigned long next_stamp() { return next_table_stamp(); }
    D d;
    std::shared_ptr<const D> shared;
    const void* from = nullptr;
    unsigned long state;
};

// The snapshot of field `id` among the five declared in the order TKF, MM3,
// MMFF94, OPLSAA, OPLSUA; nullptr for any other id.
template <class T>
T* field_snapshot(int id, T& tkf, T& mm3, T& mmff, T& oplsaa, T& oplsua)
{
    switch (id) {
    case ffid::TKF: return &tkf;
    case ffid::MM3: return &mm3;
    case ffid::MMFF94: return &mmff;
    case ffid::OPLSUA: return &oplsua;
    case ffid::OPLSAA: return &oplsaa;
    default: return nullptr;
    }
}

// Calls the member of `obj` that belongs to field `id` (the copy-to or the
// copy-from family); nothing for an id other than 1, 3, 7, 8, 9.
template <class C>
void by_field(int id, C& obj, void (C::*tkf)(), void (C::*mm3)(), void (C::*mmff)(),
              void (C::*oplsaa)(), void (C::*oplsua)())
{
    if (auto f = field_snapshot(id, tkf, mm3, mmff, oplsaa, oplsua))
        (obj.**f)();
}

// The save_parameters / get_parameters dispatch of a table class with the
// ten copy members.
template <class C>
void save_by_field(int id, C& table)
{
    by_field(id, table, &C::copy_to_tkf, &C::copy_to_mm3, &C::copy_to_mmff, &C::copy_to_oplsaa,
             &C::copy_to_oplsua);
}

template <class C>
void restore_by_field(int id, C& table)
{
    by_field(id, table, &C::copy_from_tkf, &C::copy_from_mm3, &C::copy_from_mmff,
             &C::copy_from_oplsaa, &C::copy_from_oplsua);
}

template <class Row, class K>
Row* first_row(std::vector<Row>& rows, const K& key)
{
    for (Row& r : rows)
        if (r.key == key)
            return &r;
    return nullptr;
}

template <class Row, class K>
const Row* first_row(const std::vector<Row>& rows, const K& key)
{
    for (const Row& r : rows)
        if (r.key == key)
            return &r;
    return nullptr;
}

template <class Row, class K>
bool has_row(const std::vector<Row>& rows, const K& key)
{
    return first_row(rows, key) != nullptr;
}

// Column `col` of the first row with the key, or `absent` when there is none.
template <class Row, class K, class T>
T column_or(const std::vector<Row>& rows, const K& key, T Row::*col, T absent)
{
    const Row* r = first_row(rows, key);
    return r ? r->*col : absent;
}

// The first row of each key of rows keyed by a type number, for look-ups by
// type that every atom, bond and torsion of a set-up makes: one step instead
// of a scan of the rows, with the same answer. Made on the first look-up
// after the rows changed (another `stamp`, another vector or row count).
template <class Row>
class TypeIndex {
public:
    const Row* find(const std::vector<Row>& rows, unsigned long stamp, int key) const
    {
        if (stamp != state || rows.data() != data || rows.size() != count)
            build(rows, stamp);
        if (key >= 0 && key < kSlots) {
            if (key >= static_cast<int>(slot.size()))
                return nullptr;
            const int j = slot[static_cast<std::size_t>(key)];
            return j < 0 ? nullptr : &rows[static_cast<std::size_t>(j)];
        }
        const auto it = wide.find(key);
        return it == wide.end() ? nullptr : &rows[static_cast<std::size_t>(it->second)];
    }
    template <class T>
    T column_or(const std::vector<Row>& rows, unsigned long stamp, int key, T Row::*col,
                T absent) const
    {
        const Row* r = find(rows, stamp, key);
        return r ? r->*col : absent;
    }

private:
    static constexpr int kSlots = 1 << 12;  // keys from here on are hashed
    void build(const std::vector<Row>& rows, unsigned long stamp) const
    {
        slot.clear();
        wide.clear();
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const int k = rows[j].key;
            if (k < 0 || k >= kSlots) {
                wide.emplace(k, static_cast<int>(j));  // the first row stays
                continue;
            }
            if (k >= static_cast<int>(slot.size()))
                slot.resize(static_cast<std::size_t>(k) + 1, -1);
            if (slot[static_cast<std::size_t>(k)] < 0)
                slot[static_cast<std::size_t>(k)] = static_cast<int>(j);
        }
        data = rows.data();
        count = rows.size();
        state = stamp;
    }
    mutable std::vector<int> slot;                 // row of each small key, -1 for none
    mutable std::unordered_map<int, int> wide;     // row of each other key
    mutable const Row* data = nullptr;
    mutable std::size_t count = 0;
    mutable unsigned long state = 0;
};

// Overwrites the first row with the key of `row`; nothing when there is none.
template <class Row>
void update_first(std::vector<Row>& rows, const Row& row)
{
    if (Row* r = first_row(rows, row.key))
        *r = row;
}

}  // namespace partable
