#pragma once
// Charged molecules minimised without solvent: two or more molecules of the
// store with a net negative charge (nucleic-acid strands with their
// phosphates) under a dielectric of 1 and no GB/SA push each other apart,
// and a duplex comes unpaired.

#include <QString>

class Atom;
class ForceField;

// What to tell the user before such a minimisation starts; empty when the
// store holds fewer than two negatively charged molecules, or GB/SA is on,
// or the dielectric is above 1.
QString charged_strands_in_vacuum(const Atom& atom, const ForceField& field);
