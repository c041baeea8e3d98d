#include "params/crossterm_k.h"

#include "params/tables.h"

using partable::has_row;
using partable::update_first;

void Crossterm_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Crossterm_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}

bool Crossterm_k::find_angang(int type) const
{
    return has_row(live().angang, type);
}
void Crossterm_k::update_angang(int type, double f1, double f2, double f3)
{
    update_first(edit().angang, {type, {f1, f2, f3}});
}

bool Crossterm_k::find_strbnd(const std::string& k) const
{
    return has_row(live().strbnd, k);
}
void Crossterm_k::update_strbnd(const std::string& k, double f1, double f2, double f3, int index)
{
    update_first(edit().strbnd, {k, {f1, f2, f3}, index});
}

bool Crossterm_k::find_strtor(const std::string& k) const
{
    return has_row(live().strtor, k);
}
void Crossterm_k::update_strtor(const std::string& k, double c)
{
    update_first(edit().strtor, {k, c});
}

bool Crossterm_k::find_imptor(const std::string& k) const
{
    return has_row(live().imptor, k);
}
void Crossterm_k::update_imptor(const std::string& k, double v1, int ph1, double v2, int ph2,
                                double v3, int ph3)
{
    update_first(edit().imptor, {k, v1, v2, v3, ph1, ph2, ph3});
}

bool Crossterm_k::find_opbend(const std::string& k) const
{
    return has_row(live().opbend, k);
}
void Crossterm_k::update_opbend(const std::string& k, double c)
{
    update_first(edit().opbend, {k, c});
}
