#include "params/ehpara_k.h"

#include "params/field.h"

void Eheat_k::save_parameters(int id)
{
    if (id == ffid::TKF)
        copy_to_tkf();
    else if (id == ffid::MM3)
        copy_to_mm3();
}

void Eheat_k::get_parameters(int id)
{
    if (id == ffid::TKF)
        copy_from_tkf();
    else if (id == ffid::MM3)
        copy_from_mm3();
}
