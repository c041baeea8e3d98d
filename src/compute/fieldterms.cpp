// The terms of the calculation beyond the bonded ones and the MMFF94
// nonbonded pair: the metal ligand-ligand repulsion, the TKF hydrogen bonds,
// the coordination bonds, the TKF and MM3 Buckingham and the OPLS
// Lennard-Jones van der Waals terms, the plain charges, the charge-dipoles and
// GB/SA solvation, each at its place in the term order of the four passes.

#include "compute/compute.h"

#include "model/atom.h"
#include "model/coordbonds.h"
#include "params/field.h"
#include "terms/cbond.h"
#include "terms/derivs.h"
#include "terms/hbond.h"
#include "terms/nonbond.h"
#include "terms/solvation.h"

namespace {

// Calls the routine of a term family that suits the pass.
template <class Obj>
void run(Obj* o, int pass, int iatom, void (Obj::*energy)(), void (Obj::*gradient)(),
         void (Obj::*rows)(int), void (Obj::*print)())
{
    switch (pass) {
    case 0: (o->*energy)(); break;
    case 1: (o->*gradient)(); break;
    case 2: (o->*rows)(iatom); break;
    default: (o->*print)(); break;
    }
}

}  // namespace

void Compute::make_field_objects()
{
    const int field = ffield->get_type();
    if (atom->cbonds && atom->cbonds->get_ncoord() > 0) {
        ffield->set_use_coord_bond(1);
        cbond_own =
            std::make_unique<CBond>(atom->cbonds, atom, ffield, params, deriv, log_name());
        cbond = cbond_own.get();
    } else {
        ffield->set_use_coord_bond(0);
    }
    if (field == ffid::TKF) {
        hbond_own = std::make_unique<HBond>(atom, params, ffield, deriv, log_name());
        hbond = hbond_own.get();
    } else {
        ffield->set_use_hbond(0);
    }
    if (ffield->get_use_gbsa()) {
        solvation_own =
            std::make_unique<Solvation>(atom, bonds, angles, nonbond, params, deriv,
                                        log_name());
        solvation = solvation_own.get();
    }
}

void Compute::field_parameters_before_vdw()
{
    if (hbond && ffield->get_use_hbond())
        hbond->khbond();
    if (cbond && ffield->get_use_coordb())
        cbond->kcoord_bonds();
}

bool Compute::field_parameters_after_charges()
{
    if (solvation && ffield->get_use_gbsa())
        return solvation->ksolv();
    return true;
}

void Compute::end_field_objects()
{
    solvation = nullptr;
    solvation_own.reset();
    hbond = nullptr;
    hbond_own.reset();
    cbond = nullptr;
    cbond_own.reset();
}

void Compute::metal_terms(Pass pass, int iatom)
{
    const int p = static_cast<int>(pass);
    ForceField* f = ffield;
    if (f->get_use_highcoord())
        run(nonbond, p, iatom, &Nonbond::ehigh_coord, &Nonbond::ehigh_coord1,
            &Nonbond::ehigh_coord2, &Nonbond::ehigh_coord3);
    if (pass == Pass::Energy && hbond && f->get_use_hbond())
        hbond->ehbond();
    if (cbond && f->get_use_coordb())
        run(cbond, p, iatom, &CBond::ecoord_bond, &CBond::ecoord_bond1, &CBond::ecoord_bond2,
            &CBond::ecoord_bond3);
}

void Compute::field_vdw_terms(Pass pass, int iatom)
{
    const int p = static_cast<int>(pass);
    ForceField* f = ffield;
    const int field = f->get_type();
    if (f->get_use_buck() && field == ffid::TKF)
        run(nonbond, p, iatom, &Nonbond::ebuck, &Nonbond::ebuck1, &Nonbond::ebuck2,
            &Nonbond::ebuck3);
    if (f->get_use_buck() && field == ffid::MM3)
        run(nonbond, p, iatom, &Nonbond::ebuckmm3, &Nonbond::ebuckmm31, &Nonbond::ebuckmm32,
            &Nonbond::ebuckmm33);
    if (f->get_use_lj())
        run(nonbond, p, iatom, &Nonbond::elj, &Nonbond::elj1, &Nonbond::elj2, &Nonbond::elj3);
    if (pass != Pass::Energy && hbond && f->get_use_hbond())
        run(hbond, p, iatom, &HBond::ehbond, &HBond::ehbond1, &HBond::ehbond2, &HBond::ehbond3);
}

void Compute::charge_terms(Pass pass, int iatom)
{
    if (ffield->get_use_charge())
        run(nonbond, static_cast<int>(pass), iatom, &Nonbond::echarge, &Nonbond::echarge1,
            &Nonbond::echarge2, &Nonbond::echarge3);
}

void Compute::late_terms(Pass pass, int iatom)
{
    const int p = static_cast<int>(pass);
    if (ffield->get_use_dipole())
        run(nonbond, p, iatom, &Nonbond::echrg_dipole, &Nonbond::echrg_dipole1,
            &Nonbond::echrg_dipole2, &Nonbond::echrg_dipole3);
    if (solvation && ffield->get_use_gbsa())
        run(solvation, p, iatom, &Solvation::esolv, &Solvation::esolv1, &Solvation::esolv2,
            &Solvation::esolv3);
}
