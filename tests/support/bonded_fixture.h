#pragma once
// A store with the bonded term objects of one calculation (bond, angle and
// torsion lists with their parameters), set up in the driver's order, for the
// tests of the bonded terms; with the finite-difference checks of the
// nonbonded fixture.
//
//   BondedFixture f;
//   f.add(testmol::load_mol("acetone"));   // typed for all fields
//   f.generic_parameters(ffid::MM3);      // rows for every term of the molecule
//   ASSERT_TRUE(f.setup(ffid::MM3));

#include "model/fix.h"
#include "support/nonbond_fixture.h"
#include "support/testmol.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/torsions.h"

#include <memory>
#include <string>
#include <vector>

struct BondedFixture : NonbondFixture {
    std::unique_ptr<Fixed> fixed = std::make_unique<Fixed>();
    std::unique_ptr<Bonds> bonds;
    std::unique_ptr<Angles> angles;
    std::unique_ptr<Torsions> torsions;
    // The pi-SCF switch as the pi-system objects set it when they find marked
    // pi atoms; setup() turns it on after choosing the field.
    bool pi_calc = false;

    // Appends the molecule and types it for every field; returns the index
    // of its first atom.
    int add(const testmol::Mol& m, bool type = true);
    // Appends the molecule untyped, gives its atom i the type types[i] in
    // every field and finds its rings; returns the index of its first atom.
    int add_typed(const testmol::Mol& m, const std::vector<int>& types);
    // The molecule of tests/data/terms/<name>.mol.
    static testmol::Mol load(const std::string& name);

    // The current-field types of `field` into the store, with the class of
    // each type from the atom table (the type itself beyond its rows).
    void set_types(int field);
    // Makes the field current and builds the term objects as the driver
    // does: lists, then the parameter steps under the field's switches.
    // False when the bond parameters fail.
    bool setup(int field);

    // Rows for every term of the molecules in the store under `field`, keyed
    // by their own types, with natural values from the elements and types
    // only (so that renumbering changes nothing) and the field's unit
    // constants with anharmonic terms switched on.
    void generic_parameters(int field);

    // Moves every atom by a reproducible offset of up to `d` per coordinate.
    void jiggle(double d, unsigned seed = 1);

    std::string logname() const { return finfo.get_zntOutname(); }
    std::string log() const;
    void clear_log() const;
};
