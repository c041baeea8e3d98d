#pragma once
// Shared pieces of the quantum-chemistry file tests: fixtures, structures
// with lone pairs, the store snapshot comparison and distance comparison.

#include "formats/hub_fixture.h"
#include "formats/textfile.h"

#include <Eigen/Dense>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> qm_split(const std::string& line)
{
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string t;
    while (in >> t)
        w.push_back(t);
    return w;
}

inline std::string qm_data(const std::string& name)
{
    return std::string(ZIN_TEST_DATA) + "/qm/" + name;
}

struct Point {
    int z;
    double x, y, z3;
};

// The atoms of the store from `from` on, as atomic numbers and positions.
inline std::vector<Point> points(const Atom& a, int from = 0)
{
    std::vector<Point> p;
    for (int i = from; i < a.get_natom(); ++i)
        p.push_back({a.get_atomnum(i), a.get_x(i), a.get_y(i), a.get_z(i)});
    return p;
}

// The largest difference of any interatomic distance between two atom lists
// of the same elements in the same order; a huge value when they differ.
inline double distance_error(const std::vector<Point>& a, const std::vector<Point>& b)
{
    if (a.size() != b.size())
        return 1e9;
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].z != b[i].z)
            return 1e9;
        for (size_t j = i + 1; j < a.size(); ++j) {
            const double da = std::sqrt(std::pow(a[i].x - a[j].x, 2) + std::pow(a[i].y - a[j].y, 2) +
                                        std::pow(a[i].z3 - a[j].z3, 2));
            const double db = std::sqrt(std::pow(b[i].x - b[j].x, 2) + std::pow(b[i].y - b[j].y, 2) +
                                        std::pow(b[i].z3 - b[j].z3, 2));
            worst = std::max(worst, std::fabs(da - db));
        }
    }
    return worst;
}

// Everything of the store a writer must leave alone.
inline bool same_store(const Atom::Snapshot& a, const Atom::Snapshot& b)
{
    return a.natom == b.natom && a.x == b.x && a.y == b.y && a.z == b.z && a.iat == b.iat &&
           a.bo == b.bo && a.atomnum == b.atomnum && a.flags == b.flags && a.type == b.type &&
           a.tkf_type == b.tkf_type && a.mm3_type == b.mm3_type && a.mmff_type == b.mmff_type &&
           a.opls_type == b.opls_type && a.charge == b.charge && a.atom_symbol == b.atom_symbol &&
           a.use == b.use && a.molecule == b.molecule;
}

inline bool have(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Reads record k of the RDKit fixture into the hub's store.
inline void load_rdkit(Hub& h, int k)
{
    ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, k));
}

// A chain of `n` carbons with their hydrogens (n >= 2), zig-zag, bonded, so
// that a structure of more than 100 atoms stays a few Angstrom across
// sideways but long.
inline void alkane(Atom& a, int n)
{
    a.increment_molecule();
    const int first = a.get_natom();
    for (int i = 0; i < n; ++i) {
        const double x = 1.26 * i, y = (i % 2) ? 0.0 : 0.89;
        a.make_atom("C", x, y, 0.0);
    }
    for (int i = 0; i < n; ++i) {
        const int c = first + i;
        const double x = a.get_x(c), y = a.get_y(c);
        const double dy = (i % 2) ? -0.63 : 0.63;
        for (double dz : {0.89, -0.89}) {
            a.make_atom("H", x, y + dy, dz);
        }
        if (i == 0 || i == n - 1)
            a.make_atom("H", x + (i == 0 ? -1.03 : 1.03), y + 0.36 * (i % 2 ? -1 : 1), 0.0);
    }
    a.mopaco(first, a.get_natom());
}

// The z-matrix check set: molecules with atoms on a line and others.
inline std::string zmatrix_set() { return qm_data("zmatrix/zmatrix_set.sdf"); }

// The titles of an SD file's records, in order.
inline std::vector<std::string> sdf_titles(const std::string& path)
{
    std::vector<std::string> titles;
    std::istringstream in(Hub::slurp(path));
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first)
            titles.push_back(line);
        first = line.rfind("$$$$", 0) == 0;
    }
    return titles;
}

// The root-mean-square distance of two atom lists of the same elements in
// the same order after the best rigid fit of one on the other (Kabsch); a
// huge value when they differ in size or elements.
inline double best_fit_rmsd(const std::vector<Point>& a, const std::vector<Point>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    const Eigen::Index n = static_cast<Eigen::Index>(a.size());
    Eigen::Matrix3Xd p(3, n), q(3, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        if (a[i].z != b[i].z)
            return 1e9;
        p.col(i) << a[i].x, a[i].y, a[i].z3;
        q.col(i) << b[i].x, b[i].y, b[i].z3;
    }
    const Eigen::Vector3d cp = p.rowwise().mean(), cq = q.rowwise().mean();
    p.colwise() -= cp;
    q.colwise() -= cq;
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(p * q.transpose(),
                                                Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1.0 : 1.0;
    const Eigen::Matrix3d r = svd.matrixV() * d * svd.matrixU().transpose();
    return std::sqrt((r * p - q).squaredNorm() / static_cast<double>(n));
}
