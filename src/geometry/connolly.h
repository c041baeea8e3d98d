#pragma once
// Analytical molecular surface area and volume.
//
// The surface of the whole structure in the store is built exactly as a set of
// spherical and toroidal polygons: convex faces on the atom spheres, saddle
// faces on the tori a probe sweeps while rolling around two atoms, and concave
// faces on probe spheres that touch three atoms at once. Area and volume are
// then summed face by face (Gauss-Bonnet on the spheres, closed forms on the
// tori, signed cones and prisms for the volume).
//
// Modes: 1 van der Waals surface (the probe plays no part); 2 solvent-
// accessible surface (every radius grows by the probe and the construction
// runs with a probe of radius 0); 3 molecular surface, the probe of the given
// radius rolled over the atoms. Any other mode computes nothing.
//
// The whole calculation runs in the constructor; the caller reads the two
// result pointers and complete(), then deletes the object. When a step cannot
// finish the surface (degenerate geometry, a non-finite face result) complete()
// is false and the results are left at 0: a partial surface gives no numbers.

#include <array>
#include <cmath>
#include <vector>

class Atom;

class Connolly {
public:
    Connolly(Atom* inA, int mode, double probe, double* ave_area, double* itvol);
    ~Connolly();
    Connolly(const Connolly&) = delete;
    Connolly& operator=(const Connolly&) = delete;

    // Whether the surface was built and measured to the end. False also for an
    // empty structure and for a mode other than 1, 2 or 3.
    bool complete() const { return completed; }

    // What the construction built, for tests and benchmarks.
    struct Counts {
        int tori = 0, probes = 0, saddle_faces = 0, convex_faces = 0, cycles = 0;
        int lens_pairs = 0;        // pairs of overlapping probes treated analytically
        int numerical_faces = 0;   // concave faces checked on points of the probe sphere
        int numerical_used = 0;    // of those, faces whose correction the points replaced
    };
    const Counts& counts() const { return stats; }

    // Test hook: while set, every calculation reports an incomplete surface.
    static void set_force_incomplete(bool on);

    // ---- Geometry on three-component vectors (used by the construction and
    // the measurement; they read nothing but their arguments).
    static void vcross(const double* x, const double* y, double* z)
    {
        const double z0 = x[1] * y[2] - x[2] * y[1];
        const double z1 = x[2] * y[0] - x[0] * y[2];
        const double z2 = x[0] * y[1] - x[1] * y[0];
        z[0] = z0;
        z[1] = z1;
        z[2] = z2;
    }
    static double cdot(const double* x, const double* y)
    {
        return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    }
    // 0 when the sum of squares is negative.
    static double anorm(const double* x)
    {
        const double s = cdot(x, x);
        return s < 0.0 ? 0.0 : std::sqrt(s);
    }
    static void vnorm(const double* x, double* xn);
    static double dist2(const double* x, const double* y)
    {
        const double d0 = x[0] - y[0], d1 = x[1] - y[1], d2 = x[2] - y[2];
        return d0 * d0 + d1 * d1 + d2 * d2;
    }
    static double triple(const double* x, const double* y, const double* z)
    {
        double xy[3];
        vcross(x, y, xy);
        return cdot(xy, z);
    }
    // Oriented angle from first to second about axis, 0 .. 2pi; hand +1 or -1.
    static double vecang(const double* first, const double* second, const double* axis,
                         double hand);
    // Where a circle (centre, radius, unit axis) crosses a plane (point, unit
    // normal): cinsp = circle centre on the far side of the plane from its
    // normal, cintp = the circle meets the plane at xpnt1 and xpnt2.
    static void cirpln(const double* circen, double cirrad, const double* cirvec,
                       const double* plncen, const double* plnvec, int* cinsp, int* cintp,
                       double* xpnt1, double* xpnt2);
    // Up to *ndots points in latitude rings on a sphere; *ndots becomes the
    // number made.
    static void gendot(int* ndots, double (*dots)[3], double radius, double xcen, double ycen,
                       double zcen);
    // Unit edge directions of a projected cycle of nedge points.
    static void epuclc(const double (*spv)[3], int nedge, double (*epu)[3]);
    // Total signed turning angle of a projected cycle about unvect.
    static double rotang(const double (*epu)[3], int nedge, const double* unvect);

private:
    using P3 = std::array<double, 3>;

    // The same calculation on given centres and radii (already grown by the
    // probe in mode 2); the results stay in volume_ and area_.
    Connolly(const std::vector<P3>& coords, const std::vector<double>& radii,
             const std::vector<int>& skip, double probe);
    // Construction and measurement on a, ar, conskip and pr.
    void build(double* volume, double* area);

    void neighbor();
    void torus();
    void place();
    void compress();
    void saddles();
    void contact();
    void vam(double* volume, double* area);

    void gettor(int ia, int ja, int* ttok, double* torcen, double* torad, double* torax) const;
    // The probe base of atoms ia, ja, ka; the torus of (ia, ja) is given (its
    // centre, radius and axis), ik is the temporary torus of (ia, ka) or -1.
    void getprb(int ia, int ja, int ka, const double* tij, double rij, const double* uij, int ik,
                int* prbok, int* tb, double* bijk, double* hijk, double* uijk) const;
    void inedge(int ien, int itt);
    void ipedge(int iep, int ia);
    int ptincy(const double* pnt, const double* unvect, int icy) const;
    void projct(const double* pnt, const double* unvect, int icy, int ia,
                std::vector<P3>& spv, int* nedge, int* fail) const;

    void measpm(int ifn, double* prism) const;
    void measfp(int ifp, double* areap, double* volp) const;
    void measfs(int ifs, double* areas, double* vols, double* areasp, double* volsp) const;
    void measfn(int ifn, double* arean, double* voln) const;
    double depth(int ip, double* alt) const;
    // The overlap corrections of probe spheres; false when they cannot be made.
    bool overlaps(const std::vector<int>& enfs, double* alenst, double* vlenst);

    // Marks the surface as not completed (the later steps still run).
    void fail() { broken = true; }

    Atom* atom = nullptr;
    int n = 0;
    double pr = 0.0;
    bool broken = false;
    bool completed = false;
    bool degenerate = false;  // some probe position touches four or more atoms
    double volume_ = 0.0, area_ = 0.0;
    Counts stats;

    // per atom
    std::vector<P3> a;
    std::vector<double> ar;
    std::vector<int> conskip, nosurf, afree, abur, afe, ale;
    std::vector<std::array<int, 2>> anbr;

    // neighbour entries
    std::vector<int> nbr, nbrt;

    // temporary tori
    int ntt = -1;
    std::vector<std::array<int, 2>> tta;
    std::vector<int> ttfe, ttle, ttbur, ttfree;
    std::vector<P3> ttc, ttax;  // geometry of the temporary tori
    std::vector<double> ttr;

    // kept tori
    int nt = 0;
    std::vector<std::array<int, 2>> ta;
    std::vector<P3> t, tax;
    std::vector<double> tr;
    std::vector<int> tfree, tfe;

    // probes
    int np = 0;
    std::vector<P3> p;
    std::vector<std::array<int, 3>> pa;

    // vertices
    int nv = 0;
    std::vector<P3> v;
    std::vector<int> va, vp;

    // concave edges and faces
    int nen = 0;
    std::vector<std::array<int, 2>> env;
    std::vector<int> enext;
    int nfn = 0;
    std::vector<std::array<int, 3>> fnen;

    // circles
    int nc = 0;
    std::vector<P3> c;
    std::vector<double> cr;
    std::vector<int> ca, ct;

    // convex edges
    int nep = 0;
    std::vector<int> epc, epnext;
    std::vector<std::array<int, 2>> epv;

    // saddle faces
    int nfs = 0;
    std::vector<std::array<int, 2>> fsen, fsep;

    // cycles
    int ncy = 0;
    std::vector<std::vector<int>> cyep;

    // convex faces
    int nfp = 0;
    std::vector<int> fpa;
    std::vector<std::vector<int>> fpcy;
};
