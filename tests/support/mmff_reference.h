#pragma once
// The MMFF94 reference fixtures of tests/data/compute (made once with RDKit by
// make_fixtures.py there): molecules as SDF records and, per molecule, the
// MMFF94 types, partial charges and energy terms of an independent
// implementation.

#include "support/testmol.h"

#include <string>
#include <vector>

namespace mmffref {

struct Reference {
    std::string name;
    int natoms = 0;
    bool within10 = false;  // all atoms within 10 A of each other
    std::vector<int> types;
    std::vector<double> charges;
    // total, bond, angle, stretch-bend, out-of-plane, torsion, vdW, electrostatic
    double energy[8] = {};
    double min_energy = 0.0;  // minimised energy (mmff_min.ref only)
    testmol::Mol mol;
};

// Reads <stem>.sdf and <stem>.ref of tests/data/compute; throws on a bad file.
std::vector<Reference> load(const std::string& stem);

}  // namespace mmffref
