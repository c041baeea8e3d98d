#pragma once
// Length units shared by the readers, writers and integrals: one bohr in Å
// (CODATA 2018) and its inverse.

constexpr double BOHR_IN_ANGSTROM = 0.529177210903;
constexpr double ANGSTROM_IN_BOHR = 1.0 / BOHR_IN_ANGSTROM;
