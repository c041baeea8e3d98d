#include "params/angle_k.h"

#include "params/tables.h"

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

void Angle_k::save_into(ang_def& d, bool mmff_types, bool pi) const
{
    d = ang_def{};
    d.angle = live().angle;
    d.angle3 = live().angle3;
    d.angle4 = live().angle4;
    d.angle5 = live().angle5;
    if (mmff_types) {
        d.angledel = live().angledel;
        d.angledel1 = live().angledel1;
        d.angledel2 = live().angledel2;
        d.angledel31 = live().angledel31;
        d.angledel32 = live().angledel32;
        d.angledel41 = live().angledel41;
        d.angledel42 = live().angledel42;
    }
    if (pi)
        d.piangle = live().piangle;
}

void Angle_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Angle_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}
