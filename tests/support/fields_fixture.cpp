#include "support/fields_fixture.h"

#include "model/atom.h"
#include "model/coordbonds.h"
#include "params/field.h"
#include "params/param.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

testmol::Mol FieldsFixture::mol(const std::string& name)
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/fields/" + name + ".mol");
    if (!in)
        throw std::runtime_error("cannot read fields fixture " + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return testmol::parse_mol(ss.str());
}

testmol::Mol FieldsFixture::moved(const std::string& name, double dx, double dy, double dz)
{
    testmol::Mol m = mol(name);
    for (auto& a : m.atoms) {
        a.x += dx;
        a.y += dy;
        a.z += dz;
    }
    return m;
}

void FieldsFixture::parameters(int field)
{
    const char* file = field == ffid::TKF   ? "tkf.prm"
                       : field == ffid::MM3 ? "mm3.prm"
                       : field == ffid::OPLSUA ? "oplsua.prm"
                                               : "oplsaa.prm";
    const std::string dir = std::string(ZIN_TEST_DATA) + "/fields/";
    if (field != ffid::TKF) {
        // The lone-pair and hydrogen rules read the TKF snapshot.
        if (params->readfile(dir + "tkf.prm") != 1)
            throw std::runtime_error("cannot read tkf.prm");
        params->save_parameters(ffid::TKF);
    }
    if (params->readfile(dir + file) != 1)
        throw std::runtime_error(std::string("cannot read ") + file);
    params->save_parameters(field);
    if (field == ffid::TKF)
        add_lone_pairs();  // before the bonded rows, which cover them too
    const double dielec = ff->dielec;
    generic_parameters(field);
    ff->dielec = dielec;
    params->save_parameters(field);
}

void FieldsFixture::add_lone_pairs()
{
    // As the driver: nothing when lone pairs are there, and only for a
    // structure with hydrogens and an N, O, S or P.
    bool hydrogen = false, hetero = false;
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->get_tkf_type(i) == 20)
            return;
        hydrogen = hydrogen || atom->get_atomnum(i) == 1;
        const int z = atom->get_atomnum(i);
        hetero = hetero || z == 7 || z == 8 || z == 16 || z == 15;
    }
    if (!hydrogen || !hetero)
        return;
    ff->set_field(ffid::TKF);
    atom->hadd();
}

bool FieldsFixture::build(int field, bool gbsa, bool keep)
{
    if (!keep)
        parameters(field);
    params->get_parameters(field);
    if (field == ffid::TKF)
        add_lone_pairs();  // none when the structure has them already
    if (!setup(field))
        return false;
    cbond.reset();
    hbond.reset();
    solvation.reset();
    if (atom->cbonds && atom->cbonds->get_ncoord() > 0) {
        ff->set_use_coord_bond(1);
        cbond = std::make_unique<CBond>(atom->cbonds, atom.get(), ff.get(), params.get(),
                                        deriv.get(), finfo.get_zntOutname());
    } else {
        ff->set_use_coord_bond(0);
    }
    if (field == ffid::TKF)
        hbond = std::make_unique<HBond>(atom.get(), params.get(), ff.get(), deriv.get(),
                                        finfo.get_zntOutname());
    else
        ff->set_use_hbond(0);
    nb = std::make_unique<Nonbond>(atom.get(), params.get(), ff.get(), deriv.get(), bonds.get(),
                                   angles.get(), finfo.get_zntOutname());
    nb->get_attached();
    ff->set_use_gbsa(gbsa ? 1 : 0);
    if (gbsa)
        solvation = std::make_unique<Solvation>(atom.get(), bonds.get(), angles.get(), nb.get(),
                                                params.get(), deriv.get(), finfo.get_zntOutname());
    if (hbond && ff->get_use_hbond())
        hbond->khbond();
    if (cbond)
        cbond->kcoord_bonds();
    if (ff->get_use_buck() || ff->get_use_hal() || ff->get_use_lj())
        nb->kvdw();
    if (ff->get_use_charge() || ff->get_use_bufcharge())
        nb->kcharge();
    if (solvation && !solvation->ksolv())
        return false;
    return true;
}

double FieldsFixture::vdw_after(const std::function<void()>& f)
{
    deriv->zero_energies();
    f();
    return deriv->evdw + deriv->e14;
}
