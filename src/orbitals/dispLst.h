#pragma once
// The iso-surface builder of the orbital grid (placeholder: the mesh lists the
// view draws, empty until the orbital display is built).

#include <vector>

class Atom;
class OrbData;

class DispLst {
public:
    DispLst(Atom* a, OrbData* o) : atom(a), orbData(o) {}

    // True: draw the mesh as a solid surface; false: as contour lines.
    bool get_surface_display() const { return surface_display; }

    // Vertex count of each polygon, then per vertex its position, normal and
    // colour (components 0 to 1).
    std::vector<int> poly;
    std::vector<double> px, py, pz, ax, ay, az, pr, pg, pb;

    Atom* atom;
    OrbData* orbData;

private:
    bool surface_display = true;
};
