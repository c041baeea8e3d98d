#include "terms/termutil.h"

#include "model/atom.h"

namespace terms {

std::string atom_field(const Atom* atom, int i)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2s(%3d)", atom->get_atom_symbol(i).c_str(), i + 1);
    return buf;
}

std::string num8(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.3f", v);
    return buf;
}

std::string amplitude_phase(double v, int sign)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.3f%4d", v, sign < 0 ? 180 : 0);
    return buf;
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
