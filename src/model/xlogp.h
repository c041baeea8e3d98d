#pragma once
// The terms of the atom-additive octanol/water logP (atom_xlogp.cpp): how
// many atoms of each class the store holds and how often each correction
// applies. Atom::xlogp() sums them with their coefficients; the coefficient
// fit (tools/xlogpfit) reads the counts.

#include <array>
#include <string>
#include <vector>

class Atom;

constexpr int kXlogpClasses = 100;

struct XlogpCounts {
    std::array<int, kXlogpClasses> classes{};  // atoms of each class
    int hydrophobic = 0;   // hydrophobic carbons
    int halogen13FX = 0;   // carbons with a fluorine and a second halogen
    int halogen13XX = 0;   // carbons with two or more of Cl, Br, I and no F
    int hydrogenBonds = 0; // intramolecular hydrogen bonds
    int orthoOxygens = 0;  // pairs of sp3 oxygens on neighbouring aromatic carbons
    int dioxyKetones = 0;  // ketones between two oxygen-bearing sp3 carbons
    int unclassified = -1; // the first atom that no class takes, or -1
};

XlogpCounts xlogp_counts(const Atom& a);

// The class of every atom of the store, -1 for an atom that no class takes.
std::vector<int> xlogp_atom_classes(const Atom& a);

// logP from the counts: NaN when an atom has no class.
double xlogp_value(const XlogpCounts& c);

// Why the store has no logP ("" when it has one): names the first atom that
// no class takes.
std::string xlogp_problem(const Atom& a);
