#include "params/param.h"

#include <vector>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/field.h"

Parameters::Parameters(ForceField* field)
    : atom_own(std::make_unique<Atom_k>()),
      bond_own(std::make_unique<Bond_k>()),
      angle_own(std::make_unique<Angle_k>()),
      field_k(field),
      atom_k(atom_own.get()),
      bond_k(bond_own.get()),
      angle_k(angle_own.get())
{
}

Parameters::~Parameters() = default;

void Parameters::zero_data()
{
    atom_k->clear();
    bond_k->clear();
    angle_k->clear();
}

void Parameters::save_parameters(int id)
{
    if (field_k)
        field_k->save_field_units(id);
    atom_k->save_parameters(id);
    bond_k->save_parameters(id);
    angle_k->save_parameters(id);
}

void Parameters::get_parameters(int id)
{
    if (field_k)
        field_k->get_field_units(id);
    atom_k->get_parameters(id);
    bond_k->get_parameters(id);
    angle_k->get_parameters(id);
}

void Parameters::torphase(int icount, double* v, int* s)
{
    if (icount <= 0)
        return;
    std::vector<double> amp(v, v + icount);
    std::vector<int> per(icount), phase(icount);
    for (int i = 0; i < icount; ++i) {
        per[i] = s[i] < 0 ? -s[i] : s[i];
        phase[i] = s[i] > 0 ? 1 : -1;
        v[i] = 0.0;
        s[i] = 0;
    }
    for (int i = 0; i < icount; ++i) {
        const int k = per[i];
        if (k != 0 && k <= icount) {
            v[k - 1] = amp[i];
            s[k - 1] = phase[i];
        }
    }
}
