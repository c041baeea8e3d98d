#include "terms/termutil.h"

#include "model/atom.h"

namespace terms {

std::string atom_field(const Atom* atom, int i)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2s(%3d)", atom->get_atom_symbol(i).c_str(), i + 1);
    return buf;
}

std::string num8(double v, int decimals)
{
    // The number keeps a blank before it inside its eight characters, so
    // that columns stay apart: a wide one gives up decimals, and one too
    // wide even without them is written with an exponent.
    char buf[64];
    for (int d = decimals; d >= 0; --d) {
        const int n = std::snprintf(buf, sizeof buf, "%8.*f", d, v);
        if (n == 8 && buf[0] == ' ')
            return buf;
    }
    for (int d = 2; d >= 0; --d) {
        const int n = std::snprintf(buf, sizeof buf, "%8.*e", d, v);
        if (n == 8 && buf[0] == ' ')
            return buf;
    }
    std::snprintf(buf, sizeof buf, " %.0e", v);
    return buf;
}

std::string amplitude_phase(double v, int sign)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d", sign < 0 ? 180 : 0);
    return num8(v) + buf;
}

LogAppend::LogAppend(const std::string& name)
{
    if (!name.empty())
        out.open(name, std::ios::out | std::ios::app);
}

void add_atom_energy(Atom* atom, const int* at, int n, double e)
{
    for (int k = 0; k < n; ++k)
        atom->set_energy(at[k], atom->get_energy(at[k]) + e);
}

}  // namespace terms
