#include "model/elements.h"

#include <cctype>
#include <cmath>

int get_element_data(std::string symbol, int& atnum, double& weight, int& type)
{
    if (symbol.size() == 2) {
        symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[1])));
        if (symbol[1] == '+' || symbol[1] == '-')
            symbol.resize(1);
    }
    for (const ElementType& e : Elements) {
        if (e.symbol == symbol) {
            atnum = e.atnum;
            weight = e.weight;
            type = e.type;
            return 1;
        }
    }
    return 0;
}

int get_metal_data(int type, int& atnum, double& weight, std::string& symbol)
{
    for (const ElementType& e : Elements) {
        if (e.type == type) {
            atnum = e.atnum;
            weight = e.weight;
            symbol = e.symbol;
            return 1;
        }
    }
    return 0;
}

namespace {
const ElementType* row(int atnum)
{
    return (atnum >= 1 && atnum <= NELEMENTS) ? &Elements[atnum - 1] : nullptr;
}
}  // namespace

std::string get_element_name(int atnum)
{
    const ElementType* e = row(atnum);
    return e ? e->symbol : std::string();
}

int get_element_number(const std::string& symbol)
{
    for (const ElementType& e : Elements)
        if (e.symbol == symbol)
            return e.atnum;
    return -1;
}

double get_element_radius(int atnum)
{
    const ElementType* e = row(atnum);
    return e ? e->covradius : 0.0;
}

double get_element_vdwradius(int atnum)
{
    const ElementType* e = row(atnum);
    return e ? e->vdwradius : 0.0;
}

double get_element_weight(int atnum)
{
    const ElementType* e = row(atnum);
    return e ? e->weight : 0.0;
}

std::string get_element_name_from_mass(double mass)
{
    for (const ElementType& e : Elements)
        if (std::fabs(e.weight - mass) < 0.1)
            return e.symbol;
    return std::string();
}
