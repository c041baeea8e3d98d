#include "model/elements.h"

#include <array>
#include <cctype>
#include <cmath>

namespace {

// Row of the element whose symbol is the one or two characters [s, s + n),
// exactly as written; -1 for none. Symbols are at most two ASCII characters,
// so a table by the two bytes finds every one at once.
int symbol_row(const char* s, size_t n)
{
    static const std::array<signed char, 128 * 128> table = [] {
        std::array<signed char, 128 * 128> t;
        t.fill(-1);
        for (int r = NELEMENTS - 1; r >= 0; --r) {  // the first row of a symbol wins
            const std::string& sym = Elements[r].symbol;
            if (sym.empty() || sym.size() > 2)
                continue;
            const auto a = static_cast<unsigned char>(sym[0]);
            const auto b = sym.size() == 2 ? static_cast<unsigned char>(sym[1]) : 0u;
            if (a < 128 && b < 128)
                t[a * 128 + b] = static_cast<signed char>(r);
        }
        return t;
    }();
    if (n == 0 || n > 2)
        return -1;
    const auto a = static_cast<unsigned char>(s[0]);
    const auto b = n == 2 ? static_cast<unsigned char>(s[1]) : 0u;
    if (a >= 128 || b >= 128 || (n == 2 && b == 0))
        return -1;
    return table[a * 128 + b];
}

}  // namespace

int get_element_data(std::string symbol, int& atnum, double& weight, int& type)
{
    if (symbol.size() == 2) {
        symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[1])));
        if (symbol[1] == '+' || symbol[1] == '-')
            symbol.resize(1);
    }
    const int r = symbol_row(symbol.data(), symbol.size());
    if (r < 0)
        return 0;
    const ElementType& e = Elements[r];
    atnum = e.atnum;
    weight = e.weight;
    type = e.type;
    return 1;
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
    const int r = symbol_row(symbol.data(), symbol.size());
    return r < 0 ? -1 : Elements[r].atnum;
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
