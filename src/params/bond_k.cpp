#include "params/bond_k.h"

#include "params/keys.h"
#include "params/tables.h"

#include <algorithm>

using partable::has_row;
using partable::update_first;

void Bond_k::clear()
{
    edit() = bond_def{};
    use_pibond = false;
}

void Bond_k::save_into(bond_def& d, bool pi_and_dipoles, bool electro) const
{
    d = bond_def{};
    d.bond = live().bond;
    d.bond3 = live().bond3;
    d.bond4 = live().bond4;
    d.bond5 = live().bond5;
    d.bonddel = live().bonddel;
    if (pi_and_dipoles) {
        d.pibond = live().pibond;
        d.dipole = live().dipole;
        d.dipole3 = live().dipole3;
        d.dipole4 = live().dipole4;
        d.dipole5 = live().dipole5;
    }
    if (electro) {
        d.electroi = live().electroi;
        d.electroj = live().electroj;
    }
}

void Bond_k::copy_to_tkf()
{
    save_into(tkf_bond_def, true, false);
    live_.forget();
}
void Bond_k::copy_to_mm3()
{
    save_into(mm3_bond_def, true, true);
    live_.forget();
}
void Bond_k::copy_to_mmff()
{
    save_into(mmff_bond_def, false, false);
    live_.forget();
}
void Bond_k::copy_to_oplsaa()
{
    save_into(oplsaa_bond_def, false, false);
    live_.forget();
}
void Bond_k::copy_to_oplsua()
{
    save_into(oplsua_bond_def, false, false);
    live_.forget();
}

void Bond_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Bond_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}

void Bond_k::make_pibond_constant(const std::string& k, double bk, double bl, double bmompi,
                                  double sslop, double tslop)
{
    edit().pibond.push_back({k, bk, bl, bmompi, sslop, tslop});
    use_pibond = true;
}

double Bond_k::mmff_natural_length(int t1, int t2) const
{
    const std::string k = make_key(std::min(t1, t2), std::max(t1, t2));
    for (const BondRow& r : mmff_bond_def.bond)
        if (r.key == k)
            return r.t;
    return 0.0;
}

bool Bond_k::find_bond(const std::string& k) const
{
    return has_row(live().bond, k);
}
bool Bond_k::find_bond3(const std::string& k) const
{
    return has_row(live().bond3, k);
}
bool Bond_k::find_bond4(const std::string& k) const
{
    return has_row(live().bond4, k);
}
bool Bond_k::find_bond5(const std::string& k) const
{
    return has_row(live().bond5, k);
}
bool Bond_k::find_bonddel(const std::string& k) const
{
    return has_row(live().bonddel, k);
}
bool Bond_k::find_pibond(const std::string& k) const
{
    return has_row(live().pibond, k);
}
bool Bond_k::find_electroi(int itype) const
{
    return has_row(live().electroi, itype);
}
bool Bond_k::find_dipole(const std::string& k) const
{
    return has_row(live().dipole, k);
}
bool Bond_k::find_dipole3(const std::string& k) const
{
    return has_row(live().dipole3, k);
}
bool Bond_k::find_dipole4(const std::string& k) const
{
    return has_row(live().dipole4, k);
}
bool Bond_k::find_dipole5(const std::string& k) const
{
    return has_row(live().dipole5, k);
}

void Bond_k::update_bond(const std::string& k, double s, double t)
{
    update_first(edit().bond, {k, s, t});
}
void Bond_k::update_bond3(const std::string& k, double s, double t)
{
    update_first(edit().bond3, {k, s, t});
}
void Bond_k::update_bond4(const std::string& k, double s, double t)
{
    update_first(edit().bond4, {k, s, t});
}
void Bond_k::update_bond5(const std::string& k, double s, double t)
{
    update_first(edit().bond5, {k, s, t});
}
void Bond_k::update_bonddel(const std::string& k, double s, double t)
{
    update_first(edit().bonddel, {k, s, t});
}
void Bond_k::update_pibond(const std::string& k, double bk, double bl, double bmompi, double sslop,
                           double tslop)
{
    update_first(edit().pibond, {k, bk, bl, bmompi, sslop, tslop});
}
void Bond_k::update_electroi(int itype, int ibond, int iattach, double icorr)
{
    update_first(edit().electroi, {itype, ibond, iattach, icorr});
}
void Bond_k::update_dipole(const std::string& k, double m)
{
    update_first(edit().dipole, {k, m});
}
void Bond_k::update_dipole3(const std::string& k, double m)
{
    update_first(edit().dipole3, {k, m});
}
void Bond_k::update_dipole4(const std::string& k, double m)
{
    update_first(edit().dipole4, {k, m});
}
void Bond_k::update_dipole5(const std::string& k, double m)
{
    update_first(edit().dipole5, {k, m});
}
