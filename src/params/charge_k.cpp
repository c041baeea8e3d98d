#include "params/charge_k.h"

#include "params/tables.h"

using partable::first_row;
using partable::has_row;
using partable::update_first;

void Charge_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Charge_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}

bool Charge_k::find_charge_constant(int type) const { return has_row(live().charge, type); }
void Charge_k::update_charge_constant(int type, double charge)
{
    update_first(edit().charge, {type, charge});
}

bool Charge_k::find_charge_mmff(int type) const { return has_row(live().mmff, type); }
void Charge_k::update_charge_mmff_constant(int type, double charge, double formchrg,
                                           double typechrg)
{
    update_first(edit().mmff, {type, charge, formchrg, typechrg});
}

bool Charge_k::find_bcharge(int key) const { return has_row(live().bndchrg, key); }
void Charge_k::update_bndchrg_constant(int key, double bcharge)
{
    update_first(edit().bndchrg, {key, bcharge});
}

bool Charge_k::find_charge_deloc(int key) const { return has_row(live().bndchrgdel, key); }
void Charge_k::update_charge_deloc_constant(int key, double bchargedel)
{
    update_first(edit().bndchrgdel, {key, bchargedel});
}

bool Charge_k::find_charge_opls(int type) const { return has_row(live().opls, type); }
void Charge_k::update_charge_opls_constant(int type, double charge, const std::string& label)
{
    update_first(edit().opls, {type, charge, label});
}

double Charge_k::get_formchrg(int t) const
{
    const MmffChargeRow* r = mmff_index.find(live().mmff, stamp(), t);
    return r ? r->formchrg : 0.0;
}

double Charge_k::get_typechrg(int t) const
{
    const MmffChargeRow* r = mmff_index.find(live().mmff, stamp(), t);
    return r ? r->typechrg : 0.0;
}

bool Charge_k::bond_increment(int key, bool delocalised, double& w) const
{
    const BondChargeRow* r = delocalised ? deloc_index.find(live().bndchrgdel, stamp(), key)
                                         : bond_index.find(live().bndchrg, stamp(), key);
    if (r)
        w = r->bcharge;
    return r != nullptr;
}
