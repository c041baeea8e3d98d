#pragma once
// A store with every term object of one calculation, for the tests of the
// TKF, MM3 and OPLS nonbonded terms, the hydrogen-bond, coordination-bond and
// solvation terms: the bonded objects of BondedFixture, then the
// coordination-bond, hydrogen-bond, nonbonded and solvation objects in the
// driver's order, with the parameters of tests/data/fields/<field>.prm.
//
//   FieldsFixture f;
//   f.add(FieldsFixture::mol("water_dimer"));
//   ASSERT_TRUE(f.build(ffid::TKF));          // lone pairs, parameters, objects
//   f.nb->ebuck();

#include "support/bonded_fixture.h"
#include "terms/cbond.h"
#include "terms/hbond.h"
#include "terms/solvation.h"

#include <functional>
#include <memory>
#include <string>

struct FieldsFixture : BondedFixture {
    std::unique_ptr<CBond> cbond;
    std::unique_ptr<HBond> hbond;
    std::unique_ptr<Solvation> solvation;

    // tests/data/fields/<name>.mol
    static testmol::Mol mol(const std::string& name);
    // The molecule of tests/data/fields, moved by (dx, dy, dz).
    static testmol::Mol moved(const std::string& name, double dx, double dy, double dz);

    // Reads tests/data/fields/<tkf|mm3|oplsaa|oplsua>.prm into the live tables
    // and the field's snapshot (the TKF one too for the lone-pair rules), then
    // adds generic rows for the bonded terms; the file's dielectric stays.
    void parameters(int field);
    // Under TKF the lone pairs of the typed structure, as the driver adds
    // them.
    void add_lone_pairs();
    // parameters(field) (unless `keep`), lone pairs under TKF, the bonded
    // objects, then the coordination-bond, hydrogen-bond, nonbonded and (with
    // gbsa) solvation objects with their parameters; false when the bond
    // parameters or the solvation set-up fail.
    bool build(int field, bool gbsa = false, bool keep = false);

    // The sum of the van der Waals energies (evdw + e14) after `f`.
    double vdw_after(const std::function<void()>& f);
};
