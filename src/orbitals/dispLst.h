#pragma once
// The iso-surface builder of the orbital grid: one flat list of vertices with
// a unit normal and a colour each, cut into groups that are triangle strips
// (drawn as strips, or as closed line loops for contours). An orbital gives a
// red surface at +t and a blue one at -t, a density one green surface at t*t.
// A colour map may then recolour the vertices by the square of the selected
// orbital or by the potential of the atoms' partial charges.

#include <vector>

class Atom;
class OrbData;

class DispLst {
public:
    DispLst(Atom* a, OrbData* o);
    ~DispLst();

    // Takes the grid origin from the orbital store, keeps the counts (those
    // of OrbData::get_limits) and empties every list.
    void init_dispLst(int icube, int jcube, int kcube);
    // Appends the surfaces of the current grid at iso-value t.
    void do_draw(double t);
    void calc_surf(double t, bool square);
    // One pass over the whole grid at the level.
    void marching_cube(double level, int interpol, bool square);
    void set_vertex(double x, double y, double z, int c1, int c2, int i, int j, int k);
    void begin_log_new();
    void end_log_new();
    void vert_log_new(double* v, double* n);
    void map_orbital_colors();
    void map_charge_colors();

    void set_contour_display(bool b) { drawContour = b; }
    bool get_contour_display() const { return drawContour; }
    void set_surface_display(bool b) { drawSurface = b; }
    bool get_surface_display() const { return drawSurface; }
    void set_color(int c) { currentColor = c; }
    int get_color() const { return currentColor; }

    // Vertex count of each group; per vertex its position (Å), the last
    // colour map's value, unit normal and colour (components 0 to 1).
    std::vector<int> poly;
    std::vector<double> px, py, pz;
    std::vector<double> pep;
    std::vector<double> ax, ay, az;
    std::vector<double> pr, pg, pb;

    Atom* atom;
    OrbData* curOrb;

    // The colour ramp of the colour maps: vertex q takes its colour (r, g, b)
    // from values[q], red at the smallest through green to blue at the
    // largest; r0 is the red of the upper half of the ramp. Values spanning
    // less than 1e-4 leave the colours as they are.
    static void apply_ramp(const std::vector<double>& values, std::vector<double>& r,
                           std::vector<double>& g, std::vector<double>& b, double r0);

private:
    // The grid gradient at a grid point: central differences inside, one-
    // sided at the border.
    void gradient(int i, int j, int k, double g[3]) const;

    double xmin = 0.0, ymin = 0.0, zmin = 0.0;
    bool drawContour = false;
    bool drawSurface = false;
    int iside = 0, jside = 0, kside = 0;
    int currentColor = 1;
    double cube[8] = {};
    double level = 0.0;
    double xstep = 1.0, ystep = 1.0, zstep = 1.0;
    double v[3] = {}, n[3] = {};
    int interpol = 3;
    int groupCount = 0;
};
