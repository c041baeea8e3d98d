#pragma once
// The MMFF94 reference fixtures of tests/data/compute (made once with RDKit by
// make_fixtures.py and make_mmff_writings.py there): molecules as SDF records
// and, per molecule, the MMFF94 types, partial charges and energy terms of an
// independent implementation.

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

// Reads <stem>.sdf and <stem>.ref of tests/data/compute, or the molecules of
// <sdf>.sdf when `sdf` is given; throws on a bad file.
std::vector<Reference> load(const std::string& stem, const std::string& sdf = "");

// The records of <stem>.sdf of tests/data/compute.
std::vector<testmol::Mol> read_sdf(const std::string& stem);

// One line of <stem>.ref from make_mmff_writings.py's table of small molecules
// that each show one rule: name|topic|SMILES|types|total bond angle strbnd oop
// torsion vdw ele.
struct RuleRow {
    std::string name, topic, smiles;
    std::vector<int> types;
    double energy[8] = {};
};
std::vector<RuleRow> read_rule_table(const std::string& stem);

}  // namespace mmffref
