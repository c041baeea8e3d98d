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
    partable::by_field(id, *this, &Torsion_k::copy_to_tkf, &Torsion_k::copy_to_mm3,
                       &Torsion_k::copy_to_mmff, &Torsion_k::copy_to_oplsaa,
                       &Torsion_k::copy_to_oplsua);
}

void Torsion_k::get_parameters(int id)
{
    partable::by_field(id, *this, &Torsion_k::copy_from_tkf, &Torsion_k::copy_from_mm3,
                       &Torsion_k::copy_from_mmff, &Torsion_k::copy_from_oplsaa,
                       &Torsion_k::copy_from_oplsua);
}
