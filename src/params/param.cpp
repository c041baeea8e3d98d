#include "params/param.h"

#include "params/atom_k.h"

Parameters::Parameters(ForceField* field) : field_k(field), atom_k(new Atom_k) {}

Parameters::~Parameters()
{
    delete atom_k;
}
