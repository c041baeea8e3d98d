#include "params/torsion_k.h"

#include "params/tables.h"

bool Torsion_k::has(const std::vector<TorsionRow>& rows, const std::string& k)
{
    return partable::has_row(rows, k);
}

void Torsion_k::update(std::vector<TorsionRow>& rows, const TorsionRow& row)
{
    partable::update_first(rows, row);
}

void Torsion_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Torsion_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}
