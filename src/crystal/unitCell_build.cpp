// From the crystal to atoms of the structure store: the asymmetric unit as
// the file gives it, and unit cells and supercells expanded by the symmetry
// operators, with disordered sites resolved by a seeded draw.
#include "crystal/unitCell.h"

#include "crystal/tiling.h"

#include "model/atom.h"
#include "model/elements.h"
#include "model/prompt.h"
#include "perception/atomType.h"

#include <Eigen/LU>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace {

// Fractional difference folded onto the nearest lattice translation.
double cell_delta(double u, double v)
{
    const double d = u - v;
    return d - std::round(d);
}

bool same_fractional(double x1, double y1, double z1, double x2, double y2, double z2, double tol)
{
    return std::fabs(cell_delta(x1, x2)) < tol && std::fabs(cell_delta(y1, y2)) < tol &&
           std::fabs(cell_delta(z1, z2)) < tol;
}

// The atoms made so far, bucketed by boxes twice as wide as the closeness
// tolerance (0.01 Å), for the closeness test: a point within the tolerance
// of another lies in its box or in the neighbouring box on the side of the
// box's half it lies in, so two boxes along each axis hold every candidate.
// Each box holds the first of its points, each point the next of its box.
class CloseGrid {
public:
    explicit CloseGrid(size_t expected, double within = 0.01) : tol(within), width(2.0 * within)
    {
        first.reserve(expected);
        points.reserve(expected);
    }
    bool near(double x, double y, double z) const
    {
        long lo[3], hi[3];
        const double v[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            const double u = v[k] / width;
            const double b = std::floor(u);
            lo[k] = static_cast<long>(b);
            hi[k] = lo[k];
            if (u - b < 0.5)
                --lo[k];
            else
                ++hi[k];
        }
        for (long ix = lo[0]; ix <= hi[0]; ++ix)
            for (long iy = lo[1]; iy <= hi[1]; ++iy)
                for (long iz = lo[2]; iz <= hi[2]; ++iz) {
                    const auto it = first.find(key(ix, iy, iz));
                    if (it == first.end())
                        continue;
                    for (int k = it->second; k >= 0; k = points[k].next) {
                        const Point& p = points[k];
                        if (std::fabs(p.x - x) < tol && std::fabs(p.y - y) < tol &&
                            std::fabs(p.z - z) < tol)
                            return true;
                    }
                }
        return false;
    }
    void add(double x, double y, double z)
    {
        const int k = static_cast<int>(points.size());
        auto [it, made] = first.emplace(key(box(x), box(y), box(z)), k);
        points.push_back({x, y, z, made ? -1 : it->second});
        if (!made)
            it->second = k;
    }

private:
    struct Point {
        double x, y, z;
        int next;
    };
    long box(double v) const { return static_cast<long>(std::floor(v / width)); }
    static std::uint64_t key(long i, long j, long k)
    {
        auto part = [](long v) { return static_cast<std::uint64_t>(v + (1L << 20)) & 0x1FFFFF; };
        return (part(i) << 42) | (part(j) << 21) | part(k);
    }
    double tol, width;
    std::unordered_map<std::uint64_t, int> first;
    std::vector<Point> points;
};

// Whether two atoms of the cell, or an atom of the cell and an image of one
// moved by one of `shifts` (to the neighbouring cells), lie within `tol` of
// each other along every axis: the points sorted along x, each pair within
// tol along x looked at.
bool any_close_pair(const std::vector<Eigen::Vector3d>& cell,
                    const std::vector<Eigen::Vector3f>& shifts, double tol)
{
    struct Point {
        double x, y, z;
        bool inCell;
    };
    std::vector<Point> pts;
    pts.reserve(cell.size() * (shifts.size() + 1));
    for (const Eigen::Vector3d& p : cell)
        pts.push_back({p.x(), p.y(), p.z(), true});
    for (const Eigen::Vector3f& s : shifts)
        for (const Eigen::Vector3d& p : cell)
            pts.push_back({p.x() + s[0], p.y() + s[1], p.z() + s[2], false});
    std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size() && pts[j].x - pts[i].x < tol; ++j)
            if ((pts[i].inCell || pts[j].inCell) && std::fabs(pts[i].y - pts[j].y) < tol &&
                std::fabs(pts[i].z - pts[j].z) < tol)
                return true;
    return false;
}

double draw()
{
    return static_cast<double>(std::rand()) / 2147483647.0;
}

}  // namespace

void UnitCell::checkFractionalCoordinates(double* x, double* y, double* z)
{
    for (double* v : {x, y, z}) {
        *v -= std::trunc(*v);
        if (*v < 0.0)
            *v += 1.0;
        if (*v >= 1.0)  // -1e-17 + 1 rounds to 1
            *v = 0.0;
    }
}

bool UnitCell::checkDuplicates(double x, double y, double z) const
{
    for (const CIFAtom& at : cellAtom)
        if (same_fractional(at.x, at.y, at.z, x, y, z, 0.001))
            return true;
    return false;
}

bool UnitCell::check_close_coordinates(Atom* atom, double x, double y, double z) const
{
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i)
        if (std::fabs(atom->get_x(i) - x) < 0.01 && std::fabs(atom->get_y(i) - y) < 0.01 &&
            std::fabs(atom->get_z(i) - z) < 0.01)
            return true;
    return false;
}

void UnitCell::check_cif()
{
    sites.clear();
    lsite.clear();
    siteOcc.clear();
    siteWt.clear();
    fullOccupancy = true;
    for (const CIFAtom& at : cifAtom)
        if (at.occupancy < 0.99)
            fullOccupancy = false;
    if (!fullOccupancy) {
        const int n = static_cast<int>(cifAtom.size());
        std::vector<bool> taken(static_cast<size_t>(n), false);
        for (int i = 0; i + 1 < n; ++i) {
            if (taken[i])
                continue;
            lsite.clear();
            for (int j = i + 1; j < n; ++j) {
                if (!same_fractional(cifAtom[i].x, cifAtom[i].y, cifAtom[i].z, cifAtom[j].x,
                                     cifAtom[j].y, cifAtom[j].z, 0.01))
                    continue;
                if (lsite.empty())
                    lsite.push_back(i);
                lsite.push_back(j);
                taken[i] = taken[j] = true;
            }
            if (!lsite.empty())
                sites.push_back(lsite);
        }
    }
    for (const auto& site : sites) {
        std::vector<double> wt;
        double sum = 0.0;
        for (int m : site) {
            sum += cifAtom[m].occupancy;
            wt.push_back(sum);
        }
        siteWt.push_back(wt);
        siteOcc.push_back(sum);
    }
}

bool UnitCell::skipped_site_member(int i) const
{
    for (const auto& site : sites)
        for (size_t k = 1; k < site.size(); ++k)
            if (site[k] == i)
                return true;
    return false;
}

int UnitCell::site_of(int i) const
{
    for (size_t k = 0; k < sites.size(); ++k)
        if (!sites[k].empty() && sites[k][0] == i)
            return static_cast<int>(k);
    return -1;
}

void UnitCell::place(Atom* atom, const std::string& symbol, double x, double y, double z) const
{
    if (symbol == "OH")
        atom->make_typed_atom(42, 1, x, y, z, "O");
    else
        atom->make_atom(symbol, x, y, z);
}

void UnitCell::make_unit_cell(Atom* atom)
{
    check_cif();
    for (int i = 0; i < static_cast<int>(cifAtom.size()); ++i) {
        if (skipped_site_member(i))
            continue;
        const CIFAtom& at = cifAtom[i];
        double x = at.x, y = at.y, z = at.z;
        f2c(&x, &y, &z);
        place(atom, at.atomChar, x, y, z);
    }
    atom->mopaco(0, atom->get_natom());
    crystalReady = !transformMat.empty();
}

double UnitCell::image_distance(const CIFAtom& at, const double* p) const
{
    Eigen::Vector3f d(float(cell_delta(at.x, p[0])), float(cell_delta(at.y, p[1])),
                      float(cell_delta(at.z, p[2])));
    return double((cifF2C * d).norm());
}

void UnitCell::expand_cell(bool placeholders)
{
    cellAtom.clear();
    for (int i = 0; i < static_cast<int>(cifAtom.size()); ++i) {
        if (skipped_site_member(i))
            continue;
        const CIFAtom& at = cifAtom[i];
        const int site = placeholders ? site_of(i) : -1;
        const size_t firstImage = cellAtom.size();
        for (const Eigen::Matrix4f& m : transformMat) {
            double p[3];
            for (int r = 0; r < 3; ++r)
                p[r] = double(m(r, 0)) * at.x + double(m(r, 1)) * at.y + double(m(r, 2)) * at.z +
                       double(m(r, 3));
            checkFractionalCoordinates(&p[0], &p[1], &p[2]);
            if (checkDuplicates(p[0], p[1], p[2]))
                continue;
            // An atom on a special position, its coordinates rounded in the
            // file (0.333 for 1/3), gives images a few thousandths of an Å
            // apart: images of one atom closer than special_position_tolerance
            // are that one atom.
            bool same = false;
            for (size_t k = firstImage; k < cellAtom.size() && !same; ++k)
                same = image_distance(cellAtom[k], p) < special_position_tolerance;
            if (same)
                continue;
            CIFAtom image{at.atomChar, p[0], p[1], p[2], placeholders ? at.occupancy : 1.0};
            if (site >= 0) {
                image.atomChar = "site" + std::to_string(site);
                image.occupancy = siteOcc[site];
            }
            cellAtom.push_back(image);
        }
    }
}

bool UnitCell::buildSuperCell(Atom* atom, int aRepeat, int bRepeat, int cRepeat)
{
    if (!crystalReady || transformMat.empty()) {
        prompt::information(QStringLiteral("Build Cell"),
                            QStringLiteral("There is no crystal to build: read a CIF file with "
                                           "a cell, symmetry operators and atoms first."));
        return false;
    }
    const bool ordered = sites.empty() && fullOccupancy;
    expand_cell(!ordered);
    const bool shifted = aRepeat > 0 && bRepeat > 0 && cRepeat > 0;
    const long cells = shifted ? long(aRepeat) * long(bRepeat) * long(cRepeat) : 1L;
    const long count = static_cast<long>(cellAtom.size()) * cells;
    if (count > max_build_atoms) {
        prompt::warning(QStringLiteral("Build Cell"),
                        QStringLiteral("A %1 x %2 x %3 supercell would hold %4 atoms; at most %5 "
                                       "can be built.")
                            .arg(aRepeat)
                            .arg(bRepeat)
                            .arg(cRepeat)
                            .arg(count)
                            .arg(max_build_atoms));
        return false;
    }

    atom->init();
    atom->increment_molecule();
    // Room for every atom at once, instead of growing the store as they come.
    if (count + 10 > atom->get_maxatom())
        atom->allocate_molecule(static_cast<int>(count) + 10);

    auto shift_of = [this](int i, int j, int k, float s[3]) {
        for (int r = 0; r < 3; ++r)
            s[r] = cifF2C(r, 0) * float(i) + cifF2C(r, 1) * float(j) + cifF2C(r, 2) * float(k);
    };
    // f(translation) for every cell of an A x B x C supercell but (0, 0, 0),
    // in the order the cells' atoms take in the store.
    auto each_other_cell = [&shift_of](int A, int B, int C, auto&& f) {
        for (int i = 0; i < A; ++i)
            for (int j = 0; j < B; ++j)
                for (int k = 0; k < C; ++k) {
                    if (i == 0 && j == 0 && k == 0)
                        continue;
                    float s[3];
                    shift_of(i, j, k, s);
                    f(s);
                }
    };
    std::vector<Eigen::Vector3d> base;
    base.reserve(cellAtom.size());
    for (const CIFAtom& at : cellAtom) {
        double x = at.x, y = at.y, z = at.z;
        f2c(&x, &y, &z);
        base.emplace_back(x, y, z);
    }

    if (ordered) {
        // Whether some atom of the cell lies within twice the closeness
        // tolerance of another or of an image of one in a neighbouring cell;
        // only then can a tiled atom fall on one already made.
        std::vector<Eigen::Vector3f> toNeighbours;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                for (int k = -1; k <= 1; ++k) {
                    if (i == 0 && j == 0 && k == 0)
                        continue;
                    float s[3];
                    shift_of(i, j, k, s);
                    toNeighbours.emplace_back(s[0], s[1], s[2]);
                }
        if (!any_close_pair(base, toNeighbours, 0.02)) {
            // Cell (0, 0, 0) made atom by atom, every other cell a moved copy
            // of it, in the same order as the loop below would make them.
            for (size_t n = 0; n < cellAtom.size(); ++n)
                place(atom, cellAtom[n].atomChar, base[n].x(), base[n].y(), base[n].z());
            const int nt = atom->get_natom();
            const int A = shifted ? aRepeat : 1, B = shifted ? bRepeat : 1,
                      C = shifted ? cRepeat : 1;
            std::vector<Eigen::Vector3d> shifts{Eigen::Vector3d::Zero()};
            shifts.reserve(static_cast<size_t>(cells));
            each_other_cell(A, B, C,
                            [&shifts](const float* s) { shifts.emplace_back(s[0], s[1], s[2]); });
            const Eigen::Matrix3d c2f = cifF2C.cast<double>().inverse();
            const TiledNeighbours around(*atom, nt, A, B, C, c2f,
                                         4.0e6 + 20.0 * double(nt) * double(shifts.size()),
                                         shift_of);
            // A supercell of molecules or ions: one copy of each part
            // perceived and typed, every atom made from it.
            const auto make = [this](Atom& into, int a, double x, double y, double z) {
                place(&into, cellAtom[static_cast<size_t>(a)].atomChar, x, y, z);
            };
            // Else a network (or what the parts do not cover): a block of
            // cells perceived and typed, every atom made from it.
            if (nt == static_cast<int>(cellAtom.size()) && around.usable() &&
                !around.may_be_close() &&
                (tile_by_parts(*atom, around, nt, shifts, make) ||
                 tile_by_block(*atom, around, nt, shifts, make)))
                return true;
            for (size_t c = 1; c < shifts.size(); ++c)
                atom->append_moved_copy(0, nt, shifts[c].x(), shifts[c].y(), shifts[c].z());
            if (nt > 0 && around.usable())
                atom->mopaco_near(
                    0, atom->get_natom(),
                    [&around](int i, std::vector<int>& out) { around.near(i, out); },
                    !around.may_be_close());
            else
                atom->mopaco(0, atom->get_natom());
            finish_build(atom);
            return true;
        }
        CloseGrid grid(static_cast<size_t>(count));
        for (size_t n = 0; n < cellAtom.size(); ++n) {
            place(atom, cellAtom[n].atomChar, base[n].x(), base[n].y(), base[n].z());
            grid.add(base[n].x(), base[n].y(), base[n].z());
        }
        if (shifted)
            each_other_cell(aRepeat, bRepeat, cRepeat, [&](const float* s) {
                for (size_t n = 0; n < cellAtom.size(); ++n) {
                    const double x = base[n].x() + s[0], y = base[n].y() + s[1],
                                 z = base[n].z() + s[2];
                    if (grid.near(x, y, z))
                        continue;
                    grid.add(x, y, z);
                    place(atom, cellAtom[n].atomChar, x, y, z);
                }
            });
    } else {
        // Every image of every cell atom in the order of the cells, drawn
        // as it comes: the name it is made with and its occupancy (a site's
        // image is made as the member its draw picks, or left out).
        superAtom.clear();
        const size_t perCell = cellAtom.size();
        // The site each cell atom stands for, -1 for an atom of its own.
        std::vector<int> siteOf(perCell, -1);
        for (size_t n = 0; n < perCell; ++n) {
            const std::string& symbol = cellAtom[n].atomChar;
            if (symbol.compare(0, 4, "site") != 0 || symbol.size() <= 4)
                continue;
            const int k = std::atoi(symbol.c_str() + 4);
            if (k >= 0 && k < static_cast<int>(sites.size()))
                siteOf[n] = k;
        }
        // The translation of each cell (none for the first).
        std::vector<std::array<float, 3>> cellShift{{0.0f, 0.0f, 0.0f}};
        if (shifted)
            each_other_cell(aRepeat, bRepeat, cRepeat, [&cellShift](const float* s) {
                cellShift.push_back({s[0], s[1], s[2]});
            });
        struct Drawn {
            const std::string* name;
            double occupancy;
        };
        const size_t records = perCell * cellShift.size();
        std::vector<Drawn> drawn(records);
        std::srand(5132467);
        for (size_t k = 0, n = 0; k < records; ++k, n = n + 1 == perCell ? 0 : n + 1) {
            Drawn& d = drawn[k];
            d = {&cellAtom[n].atomChar, cellAtom[n].occupancy};
            const int site = siteOf[n];
            if (site < 0)
                continue;
            const double r = draw();
            if (siteOcc[site] > r) {
                d.occupancy = 1.0;
                size_t member = sites[site].size() - 1;
                for (size_t m = 0; m < siteWt[site].size(); ++m)
                    if (siteWt[site][m] > r) {
                        member = m;
                        break;
                    }
                d.name = &cifAtom[sites[site][member]].atomChar;
            } else {
                d.occupancy = 0.0;
            }
        }
        // Each atom made, and the record it was made from. The first atom
        // of each name is made by it, every later one as a copy of that
        // atom put at its own place (the fields make_atom writes, without
        // the element looked up by name again).
        std::vector<long> madeFrom;
        madeFrom.reserve(records);
        // The cell each made atom lies in, the cells numbered in the order
        // of the records.
        std::vector<int> madeCell;
        madeCell.reserve(records);
        std::vector<std::pair<const std::string*, int>> firstOf;
        auto make = [&](const std::string& name, double x, double y, double z) {
            for (const auto& f : firstOf)
                if (f.first == &name) {
                    const int i = atom->get_natom();
                    atom->append_moved_copy(f.second, 1, 0.0, 0.0, 0.0);
                    atom->set_x(i, x);
                    atom->set_y(i, y);
                    atom->set_z(i, z);
                    return;
                }
            const int before = atom->get_natom();
            place(atom, name, x, y, z);
            if (atom->get_natom() > before && name != "OH")
                firstOf.emplace_back(&name, before);
        };
        for (size_t cell = 0, k = 0; cell < cellShift.size(); ++cell) {
            const std::array<float, 3>& sh = cellShift[cell];
            for (size_t n = 0; n < perCell; ++n, ++k) {
                const Drawn& d = drawn[k];
                // Made when its draw keeps it (the place worked out only then).
                const bool kept = d.occupancy > 0.001 && d.occupancy < 0.99
                                      ? d.occupancy > draw()
                                      : std::fabs(d.occupancy) >= 0.001;
                if (!kept)
                    continue;
                const int before = atom->get_natom();
                if (cell == 0)
                    make(*d.name, base[n].x(), base[n].y(), base[n].z());
                else
                    make(*d.name, base[n].x() + sh[0], base[n].y() + sh[1], base[n].z() + sh[2]);
                if (atom->get_natom() > before) {
                    madeFrom.push_back(static_cast<long>(k));
                    madeCell.push_back(static_cast<int>(cell));
                }
            }
        }
        // The bonding candidates of every site of the cell found once, as
        // for an ordered crystal: each site stands as the member with the
        // widest bonding radius, and an atom's candidates are the atoms made
        // from the sites near its own.
        Atom sitesOfCell(atom->param, atom->ffield);
        sitesOfCell.increment_molecule();
        for (size_t n = 0; n < cellAtom.size(); ++n) {
            std::string symbol = cellAtom[n].atomChar;
            if (symbol.compare(0, 4, "site") == 0 && symbol.size() > 4) {
                const int k = std::atoi(symbol.c_str() + 4);
                if (k < 0 || k >= static_cast<int>(sites.size()))
                    break;
                double widest = -1.0;
                for (const int m : sites[static_cast<size_t>(k)]) {
                    const std::string& name = cifAtom[static_cast<size_t>(m)].atomChar;
                    int num = 0, deftype = 0;
                    double wt = 0.0;
                    if (!get_element_data(name, num, wt, deftype))
                        continue;
                    if (get_element_radius(num) > widest) {
                        widest = get_element_radius(num);
                        symbol = name;
                    }
                }
            }
            place(&sitesOfCell, symbol, base[n].x(), base[n].y(), base[n].z());
        }
        const int nc = static_cast<int>(cellAtom.size());
        const int A = shifted ? aRepeat : 1, B = shifted ? bRepeat : 1, C = shifted ? cRepeat : 1;
        if (nc > 0 && sitesOfCell.get_natom() == nc &&
            atom->get_natom() == static_cast<int>(madeFrom.size()) &&
            static_cast<long>(records) == long(nc) * A * B * C) {
            const Eigen::Matrix3d c2f = cifF2C.cast<double>().inverse();
            const TiledNeighbours around(sitesOfCell, nc, A, B, C, c2f,
                                         4.0e6 + 20.0 * double(records), shift_of);
            if (around.usable()) {
                std::vector<int> madeAs(records, -1);
                for (size_t i = 0; i < madeFrom.size(); ++i)
                    madeAs[static_cast<size_t>(madeFrom[i])] = static_cast<int>(i);
                // The candidates of the record atom i was made from (as
                // TiledNeighbours::near gives them, ascending) that were made;
                // a cell at least `reach` cells inside every face has all of
                // them in the supercell.
                int reach = 0;
                for (int a = 0; a < nc; ++a)
                    for (const TiledNeighbours::Entry& e : around.candidates(a))
                        reach = std::max({reach, std::abs(e.di), std::abs(e.dj), std::abs(e.dk)});
                // Each cell's place along the three axes, and whether it lies
                // at least `reach` cells inside every face.
                struct CellAt {
                    int i, j, k;
                    bool inside;
                };
                std::vector<CellAt> cellAt;
                cellAt.reserve(static_cast<size_t>(A) * size_t(B) * size_t(C));
                for (int ci = 0; ci < A; ++ci)
                    for (int j = 0; j < B; ++j)
                        for (int k = 0; k < C; ++k)
                            cellAt.push_back({ci, j, k,
                                              ci >= reach && ci < A - reach && j >= reach &&
                                                  j < B - reach && k >= reach && k < C - reach});
                atom->mopaco_near(
                    0, atom->get_natom(),
                    [&](int i, std::vector<int>& out) {
                        const long rec = madeFrom[static_cast<size_t>(i)];
                        const int cell = madeCell[static_cast<size_t>(i)];
                        const CellAt& at = cellAt[static_cast<size_t>(cell)];
                        const int k = at.k, j = at.j, ci = at.i;
                        const std::vector<TiledNeighbours::Entry>& entries =
                            around.candidates(int(rec - long(cell) * nc));
                        if (at.inside) {
                            for (const TiledNeighbours::Entry& e : entries) {
                                const int m = madeAs[static_cast<size_t>(rec + e.step)];
                                if (m >= 0)
                                    out.push_back(m);
                            }
                            return;
                        }
                        for (const TiledNeighbours::Entry& e : entries) {
                            const int ii = ci + e.di, jj = j + e.dj, kk = k + e.dk;
                            if (ii >= 0 && ii < A && jj >= 0 && jj < B && kk >= 0 && kk < C) {
                                const int m = madeAs[static_cast<size_t>(rec + e.step)];
                                if (m >= 0)
                                    out.push_back(m);
                            }
                        }
                    },
                    false);
                finish_build(atom);
                return true;
            }
        }
    }
    atom->mopaco(0, atom->get_natom());
    finish_build(atom);
    return true;
}

void UnitCell::finish_build(Atom* atom) const
{
    atom->typer->type();
    // initialTransform lists the bonds when it has centred the atoms.
    atom->initialTransform();
}
