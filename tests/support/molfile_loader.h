#pragma once
// Test helper: adds the molecule of a V2000 MOL file anywhere under tests/data
// to the store (through testmol, in a new molecule), and reads the measurement
// table written beside the geometry fixtures. Fails the test on a bad file.

#include <string>
#include <vector>

class Atom;

// Returns the index of the first atom read, -1 when the file was unusable.
int load_molfile(Atom& atom, const std::string& relpath);

struct RefMeasure {
    std::string mol;
    std::string kind;  // "dist", "angle", "dihedral"
    std::vector<int> atoms;
    double value;
};

std::vector<RefMeasure> load_reference(const std::string& relpath);

// An angle difference brought into (-180, 180].
inline double wrap_degrees(double a)
{
    while (a > 180.0)
        a -= 360.0;
    while (a <= -180.0)
        a += 360.0;
    return a;
}
