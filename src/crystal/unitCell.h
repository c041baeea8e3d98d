#pragma once
// The crystal of the last CIF file: cell edges and angles (radians), the
// space-group names and number, the atoms of the asymmetric unit in
// fractional coordinates with their occupancies, the symmetry operators as
// 4x4 matrices (rotation in columns 0-2, translation in column 3, row 3
// zero) and the fractional-to-Cartesian matrix. It places the asymmetric
// unit in the structure store and builds unit cells and supercells there,
// resolving disordered sites by a seeded draw so that the same crystal and
// the same repeats always give the same atoms.

#include <Eigen/Core>

#include <QString>

#include <string>
#include <vector>

class Atom;

// One row of the space-group settings table: International Tables number,
// compact Hermann-Mauguin name (the look-up key) and Hall symbol.
struct Table6 {
    int itnum;
    const char* hmname;
    const char* hall_name;
};
constexpr int t6_size = 643;
extern const Table6 t6[t6_size];

class UnitCell {
public:
    struct CIFAtom {
        std::string atomChar;
        double x = 0, y = 0, z = 0;
        double occupancy = 1.0;
    };

    UnitCell();
    ~UnitCell();

    void init();

    void setA(double v) { a = v; }
    void setB(double v) { b = v; }
    void setC(double v) { c = v; }
    void setAlpha(double v) { alpha = v; }
    void setBeta(double v) { beta = v; }
    void setGamma(double v) { gamma = v; }
    double getA() const { return a; }
    double getB() const { return b; }
    double getC() const { return c; }
    double getAlpha() const { return alpha; }
    double getBeta() const { return beta; }
    double getGamma() const { return gamma; }
    void setSpaceGroupNum(int n);
    int getSpaceGroupNum() const { return spaceGroup; }
    void setHMType(const std::string& s) { HM_Type = s; }
    void setHallType(const std::string& s) { Hall_Type = s; }
    std::string getHMName() const { return HM_Type; }
    std::string getHallName() const { return Hall_Type; }

    void make_cifAtom(const std::string& symbol, double x, double y, double z, double occupancy);
    int get_number_cifatoms() const { return static_cast<int>(cifAtom.size()); }
    void get_cifAtom(int i, std::string& symbol, double* x, double* y, double* z,
                     double* occupancy) const;

    // The lattice named from the cell alone; empty while an edge is not
    // positive (no crystal).
    std::string getLatticeName() const;
    // The Hall symbol of the first settings-table row whose compact name is
    // exactly `name` (also stored as the Hall symbol), or "".
    std::string HM_to_Hall(const std::string& name);

    // Whether the edges and angles describe a real parallelepiped (positive
    // edges below max_edge, angles strictly between 0 and 180 degrees, positive
    // volume); `why` says what is wrong otherwise.
    bool cellIsPossible(QString* why = nullptr) const;
    static constexpr double max_edge = 10000.0;
    void buildCifMatrices();
    void f2c(double* x, double* y, double* z) const;
    // One matrix per operator string; an empty list changes nothing.
    void buildTransformMatrices(const std::vector<std::string>& ops);
    // The rotation and translation one operator string gives (either case,
    // fractions or decimals before or after the coordinate).
    static Eigen::Matrix4f parse_operator(const std::string& op);
    int get_number_operators() const { return static_cast<int>(transformMat.size()); }
    const Eigen::Matrix4f& get_operator(int k) const { return transformMat[k]; }
    const Eigen::Matrix3f& get_f2c() const { return cifF2C; }

    // Whether the cell, its operators and its atoms belong together and can
    // be built (set by make_unit_cell, cleared by init and forget_crystal).
    bool has_crystal() const { return crystalReady; }
    // The reader found no operators or an impossible cell: the old operators,
    // matrix and sites go, so nothing of an earlier crystal is built.
    void forget_crystal();

    // ---- building (the store is the caller's)
    void check_cif();
    void make_unit_cell(Atom* atom);
    // Refuses (false, with a message, the store unchanged) when there is no
    // usable crystal or the supercell would exceed max_build_atoms.
    bool buildSuperCell(Atom* atom, int aRepeat, int bRepeat, int cRepeat);
    static void checkFractionalCoordinates(double* x, double* y, double* z);
    bool checkDuplicates(double x, double y, double z) const;
    // Images of one atom of the asymmetric unit nearer than this (Å) are
    // one atom on a special position.
    static constexpr double special_position_tolerance = 0.4;
    bool check_close_coordinates(Atom* atom, double x, double y, double z) const;
    static constexpr long max_build_atoms = 250000;

    int get_number_cellatoms() const { return static_cast<int>(cellAtom.size()); }
    const CIFAtom& get_cellAtom(int i) const { return cellAtom[i]; }
    bool get_fullOccupancy() const { return fullOccupancy; }
    const std::vector<std::vector<int>>& get_sites() const { return sites; }
    const std::vector<double>& get_siteOcc() const { return siteOcc; }
    const std::vector<std::vector<double>>& get_siteWt() const { return siteWt; }

private:
    // Fills cellAtom from the asymmetric unit (site members after the first
    // left out; with `placeholders` the first member of a site stands as
    // "site<k>" with the site's total occupancy).
    void expand_cell(bool placeholders);
    // The shortest distance (Å) between an atom of the cell and a
    // fractional position, over the lattice translations.
    double image_distance(const CIFAtom& at, const double* p) const;
    bool skipped_site_member(int i) const;
    int site_of(int i) const;
    void place(Atom* atom, const std::string& symbol, double x, double y, double z) const;
    // The atoms' types, the bond list and the view of a built cell.
    void finish_build(Atom* atom) const;

    bool fullOccupancy = true;
    double a = 0, b = 0, c = 0;
    double alpha = 0, beta = 0, gamma = 0;
    std::string HM_Type;
    std::string Hall_Type;
    int spaceGroup = 1;
    std::vector<CIFAtom> cifAtom;
    std::vector<CIFAtom> cellAtom;
    std::vector<CIFAtom> superAtom;
    Eigen::Matrix3f cifF2C = Eigen::Matrix3f::Zero();
    std::vector<Eigen::Matrix4f, Eigen::aligned_allocator<Eigen::Matrix4f>> transformMat;
    std::vector<int> lsite;
    std::vector<double> siteOcc;
    std::vector<std::vector<double>> siteWt;
    std::vector<std::vector<int>> sites;
    bool crystalReady = false;
};
