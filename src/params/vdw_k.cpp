#include "params/vdw_k.h"

#include <cmath>
#include <limits>

#include "params/tables.h"

using partable::column_or;
using partable::first_row;
using partable::has_row;
using partable::update_first;

namespace {

// Toward zero, kept inside the int range (a non-number gives 0).
int whole(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (t <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

}  // namespace

void Vdw_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Vdw_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}

void Vdw_k::copy_to_mmff()
{
    mmff_vdw_def = live();
    live_.forget();
    mmff_vdw_def.pair.clear();
}

Vdw_k::VdwRow Vdw_k::vdw_row(int type, double rad, double eps, double lpd, double ihdon,
                             double ihtyp)
{
    return {type, rad, eps, whole(lpd), whole(ihdon), whole(ihtyp)};
}

void Vdw_k::make_vdw_constant(int type, double rad, double eps, double lpd, double ihdon,
                              double ihtyp)
{
    edit().vdw.push_back(vdw_row(type, rad, eps, lpd, ihdon, ihtyp));
}

void Vdw_k::make_vdw_mmff_constant(int type, double alpha, double n, double a, double g,
                                   const std::string& da)
{
    edit().mmff.push_back({type, alpha, n, a, g, da});
}

void Vdw_k::make_vdw_pair_constant(const std::string& key, int type1, int type2, double radius,
                                   double epsilon)
{
    edit().pair.push_back({key, type1, type2, radius, epsilon});
}

bool Vdw_k::find_vdw(int type) const { return has_row(live().vdw, type); }
bool Vdw_k::find_vdw_mmff(int type) const { return has_row(live().mmff, type); }
bool Vdw_k::find_vdwpr(const std::string& key) const { return has_row(live().pair, key); }

void Vdw_k::update_vdw(int type, double rad, double eps, double lpd, double ihdon, double ihtyp)
{
    update_first(edit().vdw, vdw_row(type, rad, eps, lpd, ihdon, ihtyp));
}

void Vdw_k::update_vdw_mmff(int type, double alpha, double n, double a, double g,
                            const std::string& da)
{
    update_first(edit().mmff, {type, alpha, n, a, g, da});
}

void Vdw_k::update_vdwpr(const std::string& key, int type1, int type2, double radius,
                         double epsilon)
{
    update_first(edit().pair, {key, type1, type2, radius, epsilon});
}

template <class T>
T Vdw_k::vdw_column(int type, T VdwRow::*col, T absent) const
{
    return vdw_index.column_or(live().vdw, stamp(), type, col, absent);
}
template <class T>
T Vdw_k::mmff_column(int type, T VdwMmffRow::*col, T absent) const
{
    return mmff_index.column_or(live().mmff, stamp(), type, col, absent);
}

double Vdw_k::get_rad(int type) const { return vdw_column(type, &VdwRow::rad, 0.0); }
double Vdw_k::get_eps(int type) const { return vdw_column(type, &VdwRow::eps, 0.0); }
int Vdw_k::get_lpd(int type) const { return vdw_column(type, &VdwRow::lpd, 0); }
int Vdw_k::get_ihtyp(int type) const { return vdw_column(type, &VdwRow::ihtyp, 0); }
int Vdw_k::get_ihdon(int type) const { return vdw_column(type, &VdwRow::ihdon, 0); }
double Vdw_k::get_alpha(int type) const { return mmff_column(type, &VdwMmffRow::alpha, 0.0); }
double Vdw_k::get_n(int type) const { return mmff_column(type, &VdwMmffRow::n, 0.0); }
double Vdw_k::get_a(int type) const { return mmff_column(type, &VdwMmffRow::a, 0.0); }
double Vdw_k::get_g(int type) const { return mmff_column(type, &VdwMmffRow::g, 0.0); }
std::string Vdw_k::get_da(int type) const
{
    return mmff_column(type, &VdwMmffRow::da, std::string());
}
