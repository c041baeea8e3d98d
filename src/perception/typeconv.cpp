// Conversions between the force fields' atom types (placeholder bodies until
// the conversion tables land).
#include "perception/atomType.h"

#include "model/atom.h"
#include "params/atom_k.h"
#include "params/param.h"

bool AtomTyper::get_charge_type(const std::string&, int, int& tkf, int& mmff) const
{
    tkf = -1;
    mmff = -1;
    return false;
}

void AtomTyper::tkf_to_other(int t, int& mm3, int& mmff, int& opls, int& oplsua) const
{
    mm3 = mmff = opls = t;
    oplsua = 0;
}

void AtomTyper::mm3_to_other(const std::string& n, int& tkf, int& mmff, int& opls, int& oplsua) const
{
    tkf = get_generic_tkf(n);
    mmff = get_generic_mmff(n);
    opls = get_generic_opls(n);
    oplsua = get_generic_oplsua(n);
}

void AtomTyper::mmff_to_other(const std::string& n, int, int& tkf, int& mm3, int& opls,
                              int& oplsua) const
{
    tkf = get_generic_tkf(n);
    mm3 = get_generic_mm3(n);
    opls = get_generic_opls(n);
    oplsua = get_generic_oplsua(n);
}

void AtomTyper::opls_to_other(const std::string& n, int& tkf, int& mm3, int& mmff, int& oplsua) const
{
    tkf = get_generic_tkf(n);
    mm3 = get_generic_mm3(n);
    mmff = get_generic_mmff(n);
    oplsua = get_generic_oplsua(n);
}

void AtomTyper::oplsua_to_other(const std::string& n, int& tkf, int& mm3, int& mmff, int& opls) const
{
    tkf = get_generic_tkf(n);
    mm3 = get_generic_mm3(n);
    mmff = get_generic_mmff(n);
    opls = get_generic_opls(n);
}

int AtomTyper::get_generic_tkf(const std::string& n) const { return atom->param->atom_k->get_default_tkf_type(n); }
int AtomTyper::get_generic_mm3(const std::string& n) const { return atom->param->atom_k->get_default_mm3_type(n); }
int AtomTyper::get_generic_mmff(const std::string& n) const { return atom->param->atom_k->get_default_mmff_type(n); }
int AtomTyper::get_generic_opls(const std::string& n) const { return atom->param->atom_k->get_default_opls_type(n); }
int AtomTyper::get_generic_oplsua(const std::string& n) const { return atom->param->atom_k->get_default_oplsua_type(n); }
