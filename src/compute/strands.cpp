// Whether a minimisation would pull charged strands apart.

#include "compute/strands.h"

#include "model/atom.h"
#include "params/field.h"

#include <map>

QString charged_strands_in_vacuum(const Atom& atom, const ForceField& field)
{
    // Solvent or a higher dielectric ends the check before the atoms are walked.
    if (field.get_use_gbsa() != 0 || field.dielec > 1.0)
        return QString();
    // Formal charges are summed per molecule number; entries with atomic number 0 are left out.
    std::map<int, int> charge;
    for (int i = 0; i < atom.get_natom(); ++i)
        if (atom.get_atomnum(i) != 0)
            charge[atom.get_molecule(i)] += atom.get_formal_charge(i);
    int strands = 0, total = 0;
    // Positive and neutral molecules do not offset the negative ones: net charges of -11, -11 and
    // +1 give 2 strands and a total of -22.
    for (const auto& m : charge)
        if (m.second < 0) {
            ++strands;
            total += m.second;
        }
    if (strands < 2)
        return QString();
    return QStringLiteral("The structure holds %1 molecules with a net negative charge (%2 in "
                          "all), and the minimisation runs without solvent at a dielectric "
                          "constant of 1: the charged strands repel each other and separate, "
                          "and a duplex loses its base pairs.")
        .arg(strands)
        .arg(total);
}
