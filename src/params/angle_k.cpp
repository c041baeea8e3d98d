/*
 * Looks up, changes and saves angle rows in a set of sub-tables, each of which either reads packed
 * records in place or holds its own vector. Lookups work in both states; a change goes through
 * Rows::edit, which first copies the records out. Saving moves the live rows into a snapshot that
 * the live table then shares.
 */
#include "params/angle_k.h"

#include "params/keys.h"
#include "params/tables.h"

#include <cstdint>
#include <cstring>

#include <utility>

int Angle_k::Rows::first(const std::string& k) const
{
    if (!records) {
        for (std::size_t j = 0; j < held.size(); ++j)
            if (held[j].key == k)
                return static_cast<int>(j);
        return -1;
    }
    if (k.size() > kRecordKey)
        return -1;
    std::uint64_t c;
    // Keys that do not pack, and records without an index, fall through to the scan below.
    if (index.at && pack_key_text(k, c))
        return index.find(c);
    for (std::size_t j = 0; j < count; ++j) {
        const char* r = records + j * kRecordBytes;
        // The length byte stands right after the key field; testing it keeps a 6-character key
        // from matching a 9-character one that starts the same.
        if (static_cast<unsigned char>(r[kRecordKey]) == k.size() &&
            std::memcmp(r, k.data(), k.size()) == 0)
            return static_cast<int>(j);
    }
    return -1;
}

// Rows keep their positions in the copy. The index is dropped because later changes could make it
// wrong, and the keeper is released after the copy, which still reads the records.
std::vector<Angle_k::AngleRow>& Angle_k::Rows::edit()
{
    if (records) {
        std::vector<AngleRow> rows(count);
        for (std::size_t j = 0; j < count; ++j)
            rows[j] = {key(j), con(j), ang(j)};
        held = std::move(rows);
        records = nullptr;
        count = 0;
        index = partable::FirstRows{};
        keep.reset();
    }
    return held;
}

void Angle_k::Rows::use_in_place(const char* at, std::size_t n, partable::FirstRows made,
                                 std::shared_ptr<const void> keeper)
{
    std::vector<AngleRow>().swap(held);
    // With n = 0 records stays null, so lookups search the empty held vector and return -1.
    records = n ? at : nullptr;
    count = n;
    index = n ? made : partable::FirstRows{};
    keep = n ? std::move(keeper) : nullptr;
}

const partable::FirstRows* Angle_k::first_rows(Sub s) const
{
    const auto rows = ang_def::subs(live());
    static_assert(rows.size() == SUBS, "one sub-table for each Sub");
    return s >= 0 && s < SUBS ? rows[s]->first_rows() : nullptr;
}

void Angle_k::append(Rows& rows, const std::string& k, double con, double a1, double a2,
                     double a3)
{
    rows.edit().push_back({k, con, {a1, a2, a3}});
}

bool Angle_k::has(const Rows& rows, const std::string& k) { return rows.first(k) >= 0; }

void Angle_k::update(Rows& rows, const std::string& k, double con, double a1, double a2,
                     double a3)
{
    // The position found stays valid after edit(), which keeps the row order. An unknown key
    // changes nothing and forces no copy.
    const int j = rows.first(k);
    if (j >= 0)
        rows.edit()[static_cast<std::size_t>(j)] = {k, con, {a1, a2, a3}};
}

void Angle_k::save_into(std::shared_ptr<const ang_def>& snapshot, bool mmff_types, bool pi)
{
    ang_def& l = edit();
    auto d = std::make_shared<ang_def>();
    d->angle = std::move(l.angle);
    d->angle3 = std::move(l.angle3);
    d->angle4 = std::move(l.angle4);
    d->angle5 = std::move(l.angle5);
    if (mmff_types) {
        d->angledel = std::move(l.angledel);
        d->angledel1 = std::move(l.angledel1);
        d->angledel2 = std::move(l.angledel2);
        d->angledel31 = std::move(l.angledel31);
        d->angledel32 = std::move(l.angledel32);
        d->angledel41 = std::move(l.angledel41);
        d->angledel42 = std::move(l.angledel42);
    }
    if (pi)
        d->piangle = std::move(l.piangle);
    snapshot = std::move(d);
    // What the field does not keep is not kept live either: the live rows
    // become the snapshot's.
    live_.share(snapshot);
}

void Angle_k::reserve(const std::size_t (&n)[12])
{
    const auto rows = ang_def::subs(edit());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::vector<AngleRow>& held = rows[k]->edit();
        // n counts rows beyond those held: 10 held and 5 more reserve room for 15.
        held.reserve(held.size() + n[k]);
    }
}

void Angle_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Angle_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}
