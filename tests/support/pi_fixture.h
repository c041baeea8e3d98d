#pragma once
// A store with all five parameter files, the file hub and the driver, for the
// tests of the pi-SCF: reads a structure of tests/data/pisystem, marks its pi
// atoms and sets up a TKF or MM3 calculation as the minimisation job does.
//
//   PiFixture f;
//   ASSERT_TRUE(f.read("benzene"));
//   ASSERT_TRUE(f.setup(ffid::MM3));        // marks, set-up with the first SCF
//   f.compute->get_picalcMM3()->get_bond_orders();

#include "support/calc_fixture.h"

#include <string>

struct PiFixture : CalcFixture {
    PiFixture();
    // tests/data/pisystem/<name>.sdf into the empty store; false when not read.
    bool read(const std::string& name);
    // Makes the field current, marks the pi atoms (unless mark is false),
    // adds or strips the lone pairs and sets the calculation up.
    bool setup(int field, bool mark = true);
    // Distance of two atoms (0-based) in A.
    double dist(int a, int b) const;
    // Dihedral a-b-c-d in degrees.
    double dihedral(int a, int b, int c, int d) const;
};
