#include "params/angle_k.h"

#include "params/tables.h"

#include <utility>

void Angle_k::append(std::vector<AngleRow>& rows, const std::string& k, double con, double a1,
                     double a2, double a3)
{
    rows.push_back({k, con, {a1, a2, a3}});
}

bool Angle_k::has(const std::vector<AngleRow>& rows, const std::string& k)
{
    return partable::has_row(rows, k);
}

void Angle_k::update(std::vector<AngleRow>& rows, const std::string& k, double con, double a1,
                     double a2, double a3)
{
    partable::update_first(rows, {k, con, {a1, a2, a3}});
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
    ang_def& l = edit();
    std::vector<AngleRow>* rows[12] = {&l.angle,      &l.angle3,     &l.angle4,     &l.angle5,
                                       &l.angledel,   &l.angledel1,  &l.angledel2,  &l.angledel31,
                                       &l.angledel32, &l.angledel41, &l.angledel42, &l.piangle};
    for (int k = 0; k < 12; ++k)
        rows[k]->reserve(rows[k]->size() + n[k]);
}

void Angle_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Angle_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}
