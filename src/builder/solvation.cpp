// Solvent boxes: the solvents file, copies of the structure and mixtures.

#include "builder/solvation.h"

#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "model/zinta.h"
#include "params/atom_k.h"
#include "params/param.h"
#include "perception/atomType.h"
#include "perception/lpe.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <Eigen/Dense>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <utility>

namespace solvation {

namespace {

// Accepts only text that is a whole number from end to end: "12" passes, "12a" and the empty
// string fail. errno is cleared first because strtol reports overflow only through it, and the
// range limit keeps the cast to int exact. *v is written only on success.
bool to_int(const std::string& s, int* v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long r = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || r < -1000000 || r > 1000000)
        return false;
    *v = static_cast<int>(r);
    return true;
}

// The same whole-text rule as to_int. The finite test turns away "inf" and "nan", which strtod
// accepts, and also values such as 1e999 that overflow to infinity.
bool to_double(const std::string& s, double* v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const double r = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(r))
        return false;
    *v = r;
    return true;
}

// The tag must stand as a word of its own: "{ZNT water" is a title, "{ZNTwater" is not. Blanks
// before the tag are allowed.
bool is_title(const QString& line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
    return !words.isEmpty() && words.first() == QLatin1String("{ZNT");
}

QString strip_eol(QString line)
{
    // Removes any run of line-end characters, such as a carriage return left over from a file
    // written on another system.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

std::string symbol_of(Parameters* params, int type)
{
    // Type 20, the lone pair, is answered before the table is looked at, so it is known even
    // without parameters. An empty result means an unknown type, and unknown_type and
    // append_record both rely on that.
    if (type == 20)
        return "LP";
    if (!params || !params->atom_k)
        return std::string();
    return params->atom_k->get_typename(type, 1);
}

// The first type of the record that the TKF table does not know; 0 for none.
int unknown_type(Parameters* params, const SolventRecord& rec)
{
    for (int t : rec.types)
        if (symbol_of(params, t).empty())
            return t;
    return 0;
}

void info(const QString& text)
{
    prompt::information(QStringLiteral("Read Solvents"), text);
}

// A run of atoms that moves as one body: [first, first + count).
struct Unit {
    // Units are index ranges, so the atoms of one molecule must lie next to each other in the
    // store.
    int first = 0;
    int count = 0;
};

Eigen::Vector3d centroid(const std::vector<Eigen::Vector3d>& p, const Unit& u)
{
    Eigen::Vector3d c = Eigen::Vector3d::Zero();
    for (int k = 0; k < u.count; ++k)
        c += p[static_cast<size_t>(u.first + k)];
    // An empty unit gives the origin instead of a division by zero.
    return u.count > 0 ? Eigen::Vector3d(c / u.count) : c;
}

// The proper rotation and translation that take `own` onto `target` in the
// least-squares sense (Kabsch).
void rigid_fit(const std::vector<Eigen::Vector3d>& own, const std::vector<Eigen::Vector3d>& target,
               Eigen::Matrix3d* rot, Eigen::Vector3d* shift)
{
    // Both lists must have the same length and at least one point, because the centroids are
    // divided by n.
    const size_t n = own.size();
    Eigen::Vector3d co = Eigen::Vector3d::Zero(), ct = Eigen::Vector3d::Zero();
    for (size_t k = 0; k < n; ++k) {
        co += own[k];
        ct += target[k];
    }
    co /= static_cast<double>(n);
    ct /= static_cast<double>(n);
    // The covariance of the two centred point sets; its singular vectors give the rotation that
    // best lines them up.
    Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
    for (size_t k = 0; k < n; ++k)
        h += (own[k] - co) * (target[k] - ct).transpose();
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    // A negative determinant means the best orthogonal fit is a mirror image, which would invert
    // every stereocentre of the molecule. Flipping the direction of the smallest singular value,
    // which Eigen puts last, gives the best proper rotation at the least cost in fit.
    if ((svd.matrixV() * svd.matrixU().transpose()).determinant() < 0.0)
        d(2, 2) = -1.0;
    *rot = svd.matrixV() * d * svd.matrixU().transpose();
    *shift = ct - *rot * co;
}

// Moves whole units apart until no two atoms of different units are closer
// than `dmin`: each close pair of units steps apart along the line of their
// centres; when that does not settle, the centres spread out a little.
void push_apart(std::vector<Eigen::Vector3d>& p, const std::vector<Unit>& units, double dmin,
                const std::vector<char>* hydrogen = nullptr)
{
    // With `hydrogen` given, a pair with a hydrogen in it needs only
    // kMinHydrogenContact: what is compared is the distance less the pair's
    // own limit, against 0.
    auto slack = [&](int a, int b, double r) {
        // A negative slack means the two atoms are too close, whichever limit applies to the pair.
        if (hydrogen && ((*hydrogen)[static_cast<size_t>(a)] || (*hydrogen)[static_cast<size_t>(b)]))
            return r - kMinHydrogenContact;
        return r - dmin;
    };
    const size_t nu = units.size();
    if (nu < 2)
        return;
    std::vector<Eigen::Vector3d> c(nu);
    std::vector<double> radius(nu, 0.0);
    // Run once for each unit at the start. Units are only translated afterwards, so the radius
    // stays right and `move` need only carry the centre along.
    auto refresh = [&](size_t u) {
        c[u] = centroid(p, units[u]);
        radius[u] = 0.0;
        for (int k = 0; k < units[u].count; ++k)
            radius[u] = std::max(radius[u], (p[static_cast<size_t>(units[u].first + k)] - c[u]).norm());
    };
    auto move = [&](size_t u, const Eigen::Vector3d& d) {
        for (int k = 0; k < units[u].count; ++k)
            p[static_cast<size_t>(units[u].first + k)] += d;
        c[u] += d;
    };
    for (size_t u = 0; u < nu; ++u)
        refresh(u);
    // The number of rounds is bounded, so the routine ends even when the units cannot be
    // separated; the caller is not told whether they settled.
    for (int round = 0; round < 100000; ++round) {
        bool close = false;
        for (size_t u = 0; u < nu; ++u)
            for (size_t v = u + 1; v < nu; ++v) {
                // A cheap test with enclosing spheres: beyond this distance no atom pair can be
                // within dmin. With radii 2 and 3 and dmin 2.5, centres more than 7.5 apart skip
                // the loop over atom pairs.
                if ((c[u] - c[v]).norm() > radius[u] + radius[v] + dmin)
                    continue;
                double best = 1e300;
                int ba = -1, bb = -1;
                for (int i = 0; i < units[u].count; ++i)
                    for (int j = 0; j < units[v].count; ++j) {
                        const int a = units[u].first + i, b = units[v].first + j;
                        const double r = slack(a, b, (p[static_cast<size_t>(a)] - p[static_cast<size_t>(b)]).norm());
                        // The pair with the smallest slack is kept, as its overlap decides how far
                        // the two units must step and its atoms may have to supply the direction.
                        if (r < best) {
                            best = r;
                            ba = a;
                            bb = b;
                        }
                    }
                if (best >= 0.0)
                    continue;
                close = true;
                Eigen::Vector3d dir = c[v] - c[u];
                // Units whose centres coincide have no line of centres. The closest atom pair then
                // gives the direction, and if those atoms coincide as well, a fixed direction
                // keeps normalize from working on a zero vector.
                if (dir.norm() < 1e-6)
                    dir = p[static_cast<size_t>(bb)] - p[static_cast<size_t>(ba)];
                if (dir.norm() < 1e-6)
                    dir = Eigen::Vector3d(1.0, 0.37, 0.21);
                dir.normalize();
                // The two moves add up to twice this step, the overlap plus 0.1. For an overlap of
                // 0.4 the step is 0.25 and the total 0.5; with 3 atoms in u and 1 in v, wu is 1/4,
                // so u moves 0.125 and v 0.375.
                const double step = 0.5 * (-best) + 0.05;
                // The bigger body moves less.
                const double wu = double(units[v].count) / (units[u].count + units[v].count);
                move(u, -dir * (2.0 * step * wu));
                move(v, dir * (2.0 * step * (1.0 - wu)));
            }
        if (!close)
            return;
        // Pairwise steps can push units back and forth in a crowd. Every twentieth round each
        // centre therefore moves 5% further from the common middle: one 10 Å out moves by 0.5 Å.
        if (round % 20 == 19) {
            Eigen::Vector3d mid = Eigen::Vector3d::Zero();
            for (size_t u = 0; u < nu; ++u)
                mid += c[u];
            mid /= static_cast<double>(nu);
            for (size_t u = 0; u < nu; ++u)
                move(u, (c[u] - mid) * 0.05);
        }
    }
}

constexpr double kPi = 3.14159265358979323846;
// g/cm3 times this is molecules' mass (g/mol) per cubic Angstrom.
constexpr double kAvogadroPerA3 = 0.602214076;

// Draws from the process-wide std::rand sequence, so results depend on its seed and on other users
// of it.
double draw() { return std::rand() / 2147483647.0; }

// Atoms of the units placed so far, hashed by grid cell, for the clearance
// of a new atom: its distance to the nearest of them less the pair's limit
// (kMinContact, kMinHydrogenContact when either is a hydrogen).
struct NearGrid {
    double cell;
    std::map<std::tuple<int, int, int>, std::vector<std::pair<Eigen::Vector3d, bool>>> cells;
    std::tuple<int, int, int> key(const Eigen::Vector3d& v) const
    {
        // floor is needed because a cast rounds towards zero: with a cell of 5, x = -1 belongs to
        // cell -1, while truncation would put it in cell 0 together with x = 1.
        return {int(std::floor(v.x() / cell)), int(std::floor(v.y() / cell)),
                int(std::floor(v.z() / cell))};
    }
    void add(const Eigen::Vector3d& v, bool h) { cells[key(v)].push_back({v, h}); }
    // Capped at `cell` less kMinContact.
    double clearance(const Eigen::Vector3d& v, bool h) const
    {
        // The 27 cells searched are sure to hold only the atoms within one cell edge of v.
        // Anything further off may be missed, so the result is never reported as larger than that
        // distance allows.
        double best = cell - kMinContact;
        const auto [i, j, k] = key(v);
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                for (int c = -1; c <= 1; ++c) {
                    const auto it = cells.find({i + a, j + b, k + c});
                    if (it == cells.end())
                        continue;
                    // The limit is subtracted pair by pair, so the nearest atom is not necessarily
                    // the one that decides: a heavy atom further away can have the smaller slack.
                    for (const auto& [w, wh] : it->second)
                        best = std::min(best, (v - w).norm() -
                                                  (h || wh ? kMinHydrogenContact : kMinContact));
                }
        return best;
    }
};

// Packs the units into a box of the given volume (Å^3): the largest unit at
// the box centre, the others at the sites of a grid of near-cubic cells
// filling the box (sites taken at random, those on the largest unit left
// out), each turned by the first of up to 400 random turns that keeps its
// atoms clear of those placed before it, or by the best of them.
void grid_units(std::vector<Eigen::Vector3d>& p, const std::vector<Unit>& units,
                const std::vector<char>& hydrogen, double volume)
{
    const size_t nu = units.size();
    if (nu == 0)
        return;
    // On equal sizes the first unit stays the largest.
    size_t big = 0;
    for (size_t u = 1; u < nu; ++u)
        if (units[u].count > units[big].count)
            big = u;
    // A unit much larger than the others (the structure among solvent
    // molecules) sits in the middle; otherwise every unit takes a site.
    const bool centred = nu > 1 && units[big].count > 3 * units[(big + 1) % nu].count;
    auto turn_onto = [&](const Unit& u, const Eigen::Matrix3d& rot, const Eigen::Vector3d& at) {
        // The centroid is taken before the loop, which overwrites the same coordinates it was
        // computed from.
        const Eigen::Vector3d mid = centroid(p, u);
        for (int k = 0; k < u.count; ++k) {
            Eigen::Vector3d& v = p[static_cast<size_t>(u.first + k)];
            v = rot * (v - mid) + at;
        }
    };
    // Three uniform numbers give a unit quaternion spread evenly over all rotations; the square
    // roots are what make the spread even. Normalising removes the remaining rounding error before
    // the matrix is formed.
    auto random_turn = []() {
        const double a = draw(), b = 2.0 * kPi * draw(), c = 2.0 * kPi * draw();
        const Eigen::Quaterniond q(std::sqrt(a) * std::cos(c), std::sqrt(1.0 - a) * std::sin(b),
                                   std::sqrt(1.0 - a) * std::cos(b), std::sqrt(a) * std::sin(c));
        return Eigen::Matrix3d(q.normalized().toRotationMatrix());
    };

    const double edge = std::cbrt(volume);
    const Eigen::Vector3d centre = Eigen::Vector3d::Constant(0.5 * edge);
    // With this cell edge the clearance is capped at kMinContact, well above the 0 that the search
    // for a turn asks for.
    NearGrid placed{2.0 * kMinContact, {}};
    auto isH = [&](int i) { return hydrogen[static_cast<size_t>(i)] != 0; };
    std::vector<Eigen::Vector3d> sites;
    const size_t nsite = centred ? nu - 1 : nu;
    if (centred) {
        // The central unit keeps its orientation and is entered into `placed` first, so the sites
        // and the turns of all other units are judged against it.
        turn_onto(units[big], Eigen::Matrix3d::Identity(), centre);
        for (int k = 0; k < units[big].count; ++k)
            placed.add(p[static_cast<size_t>(units[big].first + k)], isH(units[big].first + k));
    }
    // Cells: k^3 near the number of sites the box holds once the centred
    // unit's share is counted, the box volume split evenly among them.
    double share = 0.0;
    if (centred) {
        int total = 0;
        for (const Unit& u : units)
            total += u.count;
        share = double(units[big].count) / total;
    }
    // For a volume of 27000, a central unit of 100 atoms and 300 molecules of 3 atoms, the share
    // is 0.1 and each site gets 81. The spacing is then 4.33 and the edge 30, so k is 7 and the
    // cells are 4.29 wide.
    const double perSite = volume * (1.0 - share) / std::max<size_t>(1, nsite);
    const double spacing = std::cbrt(perSite);
    // The small subtraction keeps an exact fit from being rounded up: 64 equal units give a ratio
    // of 4, which rounding could lift just above 4 and so to 5 cells a side.
    const int k = std::max(1, int(std::ceil(edge / spacing - 1e-9)));
    double cellEdge = edge / k;
    // A box of solvent alone takes the nearly cubic grid (sides within two
    // cells) with the fewest sites over the units: empty sites, drawn at
    // random, widen the span the molecules fill.
    int kx = k, ky = k, kz = k;
    if (!centred) {
        // The k by k by k grid is the starting choice and is replaced only by a smaller grid that
        // still has a site for each unit. For 50 units k is 4 with 64 sites; the search finds 3 by
        // 4 by 5 with 60.
        long fewest = long(k) * k * k;
        for (int a = std::max(1, k - 2); a <= k; ++a)
            for (int b = a; b <= a + 2; ++b)
                for (int c = b; c <= a + 2; ++c) {
                    const long n = long(a) * b * c;
                    if (n >= long(nsite) && n < fewest) {
                        fewest = n;
                        kx = a;
                        ky = b;
                        kz = c;
                    }
                }
        // Cells stay cubes and the total volume stays as given, so a grid with unequal counts
        // makes a box with unequal sides.
        cellEdge = std::cbrt(volume / double(fewest));
    }
    for (int a = 0; a < kx; ++a)
        for (int b = 0; b < ky; ++b)
            for (int c = 0; c < kz; ++c) {
                const Eigen::Vector3d at((a + 0.5) * cellEdge, (b + 0.5) * cellEdge,
                                         (c + 0.5) * cellEdge);
                if (centred && placed.clearance(at, false) + kMinContact < 0.5 * cellEdge)
                    continue;
                sites.push_back(at);
            }
    // Sites in random order; more sites than units leaves the last ones empty.
    for (size_t i = sites.size(); i > 1; --i)
        std::swap(sites[i - 1], sites[static_cast<size_t>(draw() * i) % i]);
    size_t next = 0;
    for (size_t u = 0; u < nu; ++u) {
        if (centred && u == big)
            continue;
        // Leaving out sites near the central unit can leave fewer sites than units. The units left
        // over go to random points in the box, and any overlap is left to push_apart, which
        // embed_units runs next.
        const Eigen::Vector3d at = next < sites.size()
                                       ? sites[next++]
                                       : Eigen::Vector3d(draw() * edge, draw() * edge, draw() * edge);
        const Unit& unit = units[u];
        // Each trial starts from this copy, so rounding does not build up over the turns and the
        // best turn can be repeated exactly.
        const std::vector<Eigen::Vector3d> own(p.begin() + unit.first,
                                               p.begin() + unit.first + unit.count);
        Eigen::Matrix3d best = Eigen::Matrix3d::Identity();
        double bestGap = -1e30;
        // The gap starts at 0 and can only fall, so a result of 0 means that no atom is too close,
        // and the search stops there.
        for (int attempt = 0; attempt < 400 && bestGap < 0.0; ++attempt) {
            const Eigen::Matrix3d rot = random_turn();
            std::copy(own.begin(), own.end(), p.begin() + unit.first);
            turn_onto(unit, rot, at);
            double gap = 0.0;
            // Once the gap is no better than the best so far, this turn cannot win and the
            // remaining atoms are skipped.
            for (int i = 0; i < unit.count && gap > bestGap; ++i)
                gap = std::min(gap, placed.clearance(p[static_cast<size_t>(unit.first + i)],
                                                     isH(unit.first + i)));
            if (gap > bestGap) {
                bestGap = gap;
                best = rot;
            }
        }
        // The last turn tried need not be the best one, so the unit is put back and the best turn
        // applied.
        std::copy(own.begin(), own.end(), p.begin() + unit.first);
        turn_onto(unit, best, at);
        // The unit's atoms are entered only after its position is final; entered earlier, they
        // would clash with its own trial turns.
        for (int i = 0; i < unit.count; ++i)
            placed.add(p[static_cast<size_t>(unit.first + i)], isH(unit.first + i));
    }
}

// Places the units by one embedding of the whole store: each unit's own
// coordinates (those in the store now) are fitted onto its embedded places,
// then units too close are pushed apart. Above kEmbedLimit atoms the
// embedding, whose work grows with the cube of the atom count, is left out:
// the units are packed on a grid into a box of `volume` instead.
void embed_units(Atom& atom, Parameters* params, const std::vector<Unit>& units,
                 const Stereocentres* stereo, double volume)
{
    const int n = atom.get_natom();
    // The coordinates are saved before the embedding runs, because it overwrites those in the
    // store and the molecules' own shapes are needed for the fit.
    std::vector<Eigen::Vector3d> own(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        own[static_cast<size_t>(i)] = atom.get_coord(i);
    if (n > kEmbedLimit) {
        std::vector<char> hydrogen(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i)
            hydrogen[static_cast<size_t>(i)] = atom.get_atomnum(i) == 1;
        grid_units(own, units, hydrogen, volume);
        // Here pairs with a hydrogen use their own limit, the one the grid was packed with. The
        // call after the embedding gives no flags, so kMinContact holds for every pair there.
        push_apart(own, units, kMinContact, &hydrogen);
        for (int i = 0; i < n; ++i) {
            atom.set_x(i, own[static_cast<size_t>(i)].x());
            atom.set_y(i, own[static_cast<size_t>(i)].y());
            atom.set_z(i, own[static_cast<size_t>(i)].z());
        }
        return;
    }
    {
        lpe embed(&atom, params);
        if (stereo && !stereo->centers.empty()) {
            std::vector<QUAD> quads;
            // The neighbours must be listed in slot order 0 to 3, the order in which
            // check_chirality measured the sign; swapping two of them would ask for the opposite
            // handedness.
            for (int c : stereo->centers)
                quads.push_back({atom.get_iat(c, 0), atom.get_iat(c, 1), atom.get_iat(c, 2),
                                 atom.get_iat(c, 3)});
            embed.set_chirality(static_cast<int>(stereo->centers.size()), stereo->centers,
                                stereo->chirality, quads);
        }
        embed.do_lpe();
    }
    std::vector<Eigen::Vector3d> placed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        placed[static_cast<size_t>(i)] = atom.get_coord(i);
    // Starting from the original coordinates means an atom outside every unit would stay where it
    // was.
    std::vector<Eigen::Vector3d> result = own;
    for (const Unit& u : units) {
        std::vector<Eigen::Vector3d> a(own.begin() + u.first, own.begin() + u.first + u.count);
        std::vector<Eigen::Vector3d> b(placed.begin() + u.first,
                                       placed.begin() + u.first + u.count);
        Eigen::Matrix3d rot;
        Eigen::Vector3d shift;
        // Only position and orientation are taken from the embedding. Bond lengths, angles and
        // ring shapes stay those of the unit's own coordinates, since a rigid motion does not
        // change them.
        rigid_fit(a, b, &rot, &shift);
        for (int k = 0; k < u.count; ++k)
            result[static_cast<size_t>(u.first + k)] = rot * a[static_cast<size_t>(k)] + shift;
    }
    push_apart(result, units, kMinContact);
    for (int i = 0; i < n; ++i) {
        atom.set_x(i, result[static_cast<size_t>(i)].x());
        atom.set_y(i, result[static_cast<size_t>(i)].y());
        atom.set_z(i, result[static_cast<size_t>(i)].z());
    }
}

// Every bond of atoms [0, n0) once, lower index first, with its order.
std::vector<SolventRecord::Bond> bonds_below(const Atom& atom, int n0)
{
    std::vector<SolventRecord::Bond> bonds;
    for (int i = 0; i < n0; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            // Both atoms of a bond list each other, so taking only j above i records it once.
            // Bonds that lead to atoms from n0 upwards are dropped.
            if (j > i && j < n0 && atom.get_bo(i, s) > 0)
                bonds.push_back({i, j, atom.get_bo(i, s)});
        }
    return bonds;
}

// Appends one copy of atoms [0, n0) with the given bonds; false when an atom
// could not be copied (then the copy is incomplete).
bool append_copy(Atom& atom, int n0, const std::vector<SolventRecord::Bond>& bonds)
{
    // The copy starts at this index, so a bond between atoms 0 and 3 becomes one between 12 and 15
    // when the store held 12 atoms. The copy is made with the original's coordinates; separating
    // the two is left to the caller.
    const int base = atom.get_natom();
    for (int j = 0; j < n0; ++j) {
        const int before = atom.get_natom();
        const Eigen::Vector3d p = atom.get_coord(j);
        // Atomic number 104 marks a lone pair, which is made by its type and not by an element
        // symbol.
        if (atom.get_atomnum(j) == 104)
            atom.make_typed_atom(20, 1, p.x(), p.y(), p.z(), "LP");
        else
            atom.make_atom(atom.get_atom_symbol(j), p.x(), p.y(), p.z());
        // An unchanged atom count is the sign that the atom was not made. The atoms already added
        // stay, and undoing them is the caller's task.
        if (atom.get_natom() == before)
            return false;
        // The types of every force field are carried over, so the copy is typed like the original
        // from the start.
        atom.set_atomtype(before, atom.get_tkf_type(j), atom.get_mm3_type(j),
                          atom.get_mmff_type(j), atom.get_opls_type(j), atom.get_oplsua_type(j));
    }
    for (const SolventRecord::Bond& b : bonds)
        atom.make_bond(base + b.a, base + b.b, b.order);
    return true;
}

}  // namespace

// Densities are in g/cm3. Names are trimmed because titles read from the file keep the blank after
// the tag, but case counts: "water" gives 0.997, while "Water" falls back to 1.0 like any unlisted
// name.
double liquid_density(const QString& name)
{
    static const std::map<QString, double> rho = {
        {QStringLiteral("water"), 0.997},           {QStringLiteral("methanol"), 0.787},
        {QStringLiteral("ethanol"), 0.785},         {QStringLiteral("acetonitrile"), 0.777},
        {QStringLiteral("acetone"), 0.785},         {QStringLiteral("chloroform"), 1.479},
        {QStringLiteral("dichloromethane"), 1.317}, {QStringLiteral("DMSO"), 1.095},
        {QStringLiteral("DMF"), 0.944},             {QStringLiteral("THF"), 0.883},
        {QStringLiteral("benzene"), 0.874},         {QStringLiteral("toluene"), 0.862},
        {QStringLiteral("n-hexane"), 0.655},        {QStringLiteral("cyclohexane"), 0.774},
        {QStringLiteral("diethyl ether"), 0.708},   {QStringLiteral("pyridine"), 0.978},
        {QStringLiteral("ethyl acetate"), 0.894},
    };
    const auto it = rho.find(name.trimmed());
    return it == rho.end() ? 1.0 : it->second;
}

QString file_path(const QString& dir) { return dir + QStringLiteral("/solvents.znt"); }

// The names come in file order, so the entry at position i is the record that read_record finds
// with n = i + 1. With a null `names` the call only tells whether the file opens.
bool read_names(const QString& path, QStringList* names)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = strip_eol(in.readLine());
        if (is_title(line) && names)
            names->append(line.mid(4));
    }
    return true;
}

// Finds the n-th title, counted from 1, reads its atoms, then resolves the bonds. The result is
// built in a local record and copied to *rec only on success, so a failure leaves the caller's
// record as it was; *detail is written only for Damaged.
ReadResult read_record(const QString& path, int n, SolventRecord* rec, QString* detail)
{
    SolventRecord out;
    auto damaged = [&](int lineNo, const QString& what) {
        if (detail)
            *detail = QStringLiteral("line %1: %2").arg(lineNo).arg(what);
        return ReadResult::Damaged;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return ReadResult::Unreadable;
    if (n < 1)
        return ReadResult::Missing;
    QTextStream in(&f);
    int lineNo = 0, titles = 0;
    // The loop stops right after the wanted title, which leaves the stream at the first line of
    // that record.
    while (titles < n && !in.atEnd()) {
        const QString line = strip_eol(in.readLine());
        ++lineNo;
        if (is_title(line) && ++titles == n)
            out.name = line.mid(4);
    }
    if (titles < n)
        return ReadResult::Missing;

    // Atom records in file order; -1 for a record of type 0, which makes no atom.
    std::vector<int> atomOf;
    // Bonds are held back until all atoms are read, because a partner may come later in the file.
    // The line number is kept so that a message can still point to the source.
    struct Listed {
        int record, partner, order, line;
    };
    std::vector<Listed> listed;
    bool ended = false;
    while (!ended && !in.atEnd()) {
        const QString line = strip_eol(in.readLine());
        ++lineNo;
        Tokenizer tok;
        tok.set(line.toStdString());
        const std::vector<std::string> w = tok.split();
        if (w.empty())
            continue;
        // A record ends at a line that starts with the brace, at a brace closing an atom line, or
        // at the end of the file.
        if (w[0] == "}")
            break;
        if (w[0] != "AT")
            continue;
        if (w.size() < 3)
            return damaged(lineNo, QStringLiteral("an atom record without its type"));
        int type = 0;
        // An atom whose type is not a plain integer is reported as a metal atom and ends the
        // reading.
        if (!to_int(w[2], &type))
            return ReadResult::MetalAtom;
        double xyz[3];
        if (w.size() < 6 || !to_double(w[3], &xyz[0]) || !to_double(w[4], &xyz[1]) ||
            !to_double(w[5], &xyz[2]))
            return damaged(lineNo, QStringLiteral("an atom record without three coordinates"));
        // Type 0 records are counted too, because bond partners in the file are numbered by record
        // and not by atom. Types 1, 0, 5 give the table 0, -1, 1, so a bond to partner 3 leads to
        // atom 1.
        const int record = static_cast<int>(atomOf.size());
        if (type == 0) {
            atomOf.push_back(-1);
        } else {
            if (type < 0)
                return damaged(lineNo, QStringLiteral("atom type %1").arg(type));
            atomOf.push_back(static_cast<int>(out.types.size()));
            out.types.push_back(type);
            out.x.push_back(xyz[0]);
            out.y.push_back(xyz[1]);
            out.z.push_back(xyz[2]);
        }
        size_t k = 6;
        // After each B come pairs of partner and order until a word is not a number: "B 2 1 5 2"
        // is a single bond to record 2 and a double bond to record 5.
        while (k < w.size() && w[k] == "B") {
            ++k;
            int p = 0, o = 0;
            while (k + 1 < w.size() && to_int(w[k], &p) && to_int(w[k + 1], &o)) {
                listed.push_back({record, p, o, lineNo});
                k += 2;
            }
        }
        if (k < w.size() && w[k] == "}")
            ended = true;
    }
    if (out.types.empty())
        return damaged(lineNo, QStringLiteral("a structure without atoms"));
    std::set<std::pair<int, int>> made;
    for (const Listed& l : listed) {
        // The partner is checked against the number of records before it is used as an index,
        // after 1 is taken off.
        if (l.partner < 1 || l.partner > static_cast<int>(atomOf.size()))
            return damaged(l.line, QStringLiteral("a bond to atom %1 of a structure of %2 atoms")
                                       .arg(l.partner)
                                       .arg(atomOf.size()));
        if (l.order < 1 || l.order > 9)
            return damaged(l.line, QStringLiteral("a bond of order %1").arg(l.order));
        const int a = atomOf[static_cast<size_t>(l.record)];
        const int b = atomOf[static_cast<size_t>(l.partner - 1)];
        // Bonds to a type 0 record and bonds of an atom to itself are dropped without an error.
        if (a < 0 || b < 0 || a == b)
            continue;
        // A bond listed from both of its ends is added once, and the order read first is the one
        // kept.
        if (made.insert({std::min(a, b), std::max(a, b)}).second)
            out.bonds.push_back({std::min(a, b), std::max(a, b), l.order});
    }
    if (rec)
        *rec = out;
    return ReadResult::Ok;
}

void report(ReadResult r, const QString& detail)
{
    switch (r) {
    case ReadResult::Unreadable:
        info(QStringLiteral("Unable to read solvents file - solvents.znt ."));
        break;
    case ReadResult::MetalAtom:
        info(QStringLiteral("Error !! Found a metal atom in the solvents file - solvents.znt ."));
        break;
    case ReadResult::Damaged:
        info(QStringLiteral("Error !! The solvents file - solvents.znt - cannot be read (%1).")
                 .arg(detail));
        break;
    // A missing record gives no message, so callers can pass any result here and a position beyond
    // the file stays silent.
    case ReadResult::Ok:
    case ReadResult::Missing:
        break;
    }
}

// Adds the whole record or nothing, and returns the number of atoms added, 0 on failure. Bonds are
// made only after all atoms exist, with the record's indices shifted by the atoms already in the
// store.
int append_record(Atom& atom, Parameters* params, const SolventRecord& rec)
{
    const int base = atom.get_natom();
    for (size_t k = 0; k < rec.types.size(); ++k) {
        const std::string sym = symbol_of(params, rec.types[k]);
        const int before = atom.get_natom();
        if (!sym.empty())
            atom.make_typed_atom(rec.types[k], 1, rec.x[k], rec.y[k], rec.z[k], sym);
        // An unchanged count covers both an unknown type, for which no atom was tried, and an atom
        // the store refused. Deletion then runs from the highest index down, so the indices still
        // to be deleted stay valid.
        if (atom.get_natom() == before) {
            // An atom the store cannot hold: take the record's atoms out again.
            for (int i = atom.get_natom() - 1; i >= base; --i)
                atom.delete_atom(i);
            atom.reseq();
            return 0;
        }
    }
    for (const SolventRecord::Bond& b : rec.bonds)
        atom.make_bond(base + b.a, base + b.b, b.order);
    return atom.get_natom() - base;
}

int read_solvent(Atom& atom, Parameters* params, const QString& path, int n)
{
    SolventRecord rec;
    QString detail;
    ReadResult r = read_record(path, n, &rec, &detail);
    // Types are checked before the store is touched, so an unknown one is reported by number
    // instead of ending as a silent 0 from append_record.
    if (r == ReadResult::Ok && unknown_type(params, rec) != 0) {
        detail = QStringLiteral("%1: TKF type %2 is unknown").arg(rec.name.trimmed()).arg(unknown_type(params, rec));
        r = ReadResult::Damaged;
    }
    if (r != ReadResult::Ok) {
        report(r, detail);
        return 0;
    }
    return append_record(atom, params, rec);
}

// ncopy counts the original, so 3 appends two copies. It stops at the first failed copy without a
// report; build_mixture finds this by comparing the atom count.
void make_copies(Atom& atom, int ncopy)
{
    const int n0 = atom.get_natom();
    if (ncopy <= 1 || n0 == 0)
        return;
    atom.generate_bonds();
    // The bond list is taken once, from the original atoms, and serves for every copy.
    const std::vector<SolventRecord::Bond> bonds = bonds_below(atom, n0);
    for (int c = 1; c < ncopy; ++c)
        if (!append_copy(atom, n0, bonds))
            return;
}

// Takes each carbon with four attachments and at most one hydrogen as a centre, without testing
// whether its substituents differ. A centre that is not truly chiral merely has its present
// arrangement kept by the embedding.
Stereocentres check_chirality(const Atom& atom)
{
    Stereocentres s;
    for (int i = 0; i < atom.get_natom(); ++i) {
        if (atom.get_atomnum(i) != 6 || atom.count_attachments(i) != 4)
            continue;
        int hydrogens = 0;
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            const int j = atom.get_iat(i, k);
            // Neighbours joined by a bond of order 9 are not counted as hydrogens of the carbon.
            if (j >= 0 && atom.get_bo(i, k) != 9 && atom.get_atomnum(j) == 1)
                ++hydrogens;
        }
        if (hydrogens > 1)
            continue;
        // The four attachments in slots 0 to 3.
        bool full = true;
        // The dihedral below and the quads in embed_units read these four slots directly, so a gap
        // among them rules the atom out.
        for (int k = 0; k < 4; ++k)
            full = full && atom.get_iat(i, k) >= 0;
        if (!full)
            continue;
        s.centers.push_back(i);
        // The dihedral through the four neighbours changes sign in a mirror image, so its sign
        // records the handedness. A value of exactly 0 counts as -1.
        s.chirality.push_back(
            atom.dihdrl(atom.get_iat(i, 0), atom.get_iat(i, 1), atom.get_iat(i, 2),
                        atom.get_iat(i, 3)) > 0.0
                ? 1
                : -1);
    }
    return s;
}

// Works in two stages: all records are read and checked first, then atoms are added. Once the
// store has been saved, each failure or stop restores it before returning. `ok` turns true only at
// the end or when there is nothing to add.
Outcome build_mixture(Atom& atom, Parameters* params, const QString& path,
                      const std::vector<Component>& components, Progress* progress)
{
    Outcome out;
    const int n0 = atom.get_natom();
    // Only the first component can stand for the structure in the store; a later one marked
    // current is skipped by the loops below.
    const bool current = !components.empty() && components.front().current;
    int total = 0;
    // Negative copy numbers count as 0.
    for (const Component& c : components)
        total += std::max(0, c.copies);
    const int structureCopies = current ? std::max(0, components.front().copies) : 0;

    // Every solvent is read once before anything is added: a file that cannot
    // be read stops the build with one message.
    std::map<int, SolventRecord> records;
    for (size_t k = current ? 1 : 0; k < components.size(); ++k) {
        const Component& c = components[k];
        // Records are kept by index, so a solvent listed in two components is read once.
        if (c.current || c.copies <= 0 || records.count(c.index))
            continue;
        SolventRecord rec;
        QString detail;
        ReadResult r = read_record(path, c.index + 1, &rec, &detail);
        if (r == ReadResult::Ok && unknown_type(params, rec) != 0) {
            detail = QStringLiteral("%1: TKF type %2 is unknown")
                         .arg(rec.name.trimmed())
                         .arg(unknown_type(params, rec));
            r = ReadResult::Damaged;
        }
        if (r == ReadResult::Missing)
            continue;  // a position beyond the file adds nothing
        if (r != ReadResult::Ok) {
            report(r, detail);
            out.message = r == ReadResult::Unreadable
                              ? QStringLiteral("Unable to read solvents file - solvents.znt .")
                              : QStringLiteral("The solvents file - solvents.znt - cannot be read.");
            return out;
        }
        records[c.index] = rec;
    }
    // The solvent molecules in the order they are added.
    std::vector<const SolventRecord*> solvents;
    for (size_t k = current ? 1 : 0; k < components.size(); ++k) {
        const Component& c = components[k];
        auto it = records.find(c.index);
        if (c.current || it == records.end())
            continue;
        // The pointers stay valid because `records` is not changed from here on.
        for (int m = 0; m < c.copies; ++m)
            solvents.push_back(&it->second);
    }
    // The structure in the store already is the first copy, so 3 copies mean 2 extra. Asking for 0
    // copies does not remove it.
    const int structureExtra = n0 > 0 ? std::max(0, structureCopies - 1) : 0;
    if (solvents.empty() && structureExtra == 0) {
        out.ok = true;  // nothing to add; the structure stays where it is
        return out;
    }

    const Atom::Saved before = atom.save_store();
    const int steps = static_cast<int>(solvents.size()) + structureExtra;
    int done = 0;
    // yield runs first so that a stop request can arrive. On a stop the store is already restored
    // when this returns true, and the caller must return at once. Without a progress object it
    // never stops.
    auto stopped = [&]() {
        if (!progress)
            return false;
        progress->yield();
        if (progress->stop_requested()) {
            atom.restore_store(before);
            out.message = QStringLiteral("The solvent box was stopped; nothing was added.");
            return true;
        }
        return false;
    };
    auto say = [&](const QString& line) {
        if (progress)
            progress->text(line);
    };

    std::vector<Unit> units;
    // The existing atoms form the first unit even when the structure is not a component, so the
    // solvent is packed around them.
    if (n0 > 0)
        units.push_back({0, n0});

    const bool structureAlone = current && components.size() == 1;
    // `total` includes the structure: one copy with 8 waters makes 9 and is built here, while 9
    // waters make 10 and go into the box.
    if (current && !structureAlone && total <= 9 && n0 > 0) {
        // Few molecules: each is set beside the ones before it, in its own
        // coordinates.
        atom.generate_bonds();
        const std::vector<SolventRecord::Bond> bonds = bonds_below(atom, n0);
        for (int c = 0; c < structureExtra; ++c) {
            say(QStringLiteral("Copy %1 of the structure (%2 of %3)")
                    .arg(c + 2).arg(++done).arg(steps));
            // The molecule number goes up before the atoms are added, so that they get a number of
            // their own.
            atom.increment_molecule();
            if (!append_copy(atom, n0, bonds)) {
                atom.restore_store(before);
                out.message = QStringLiteral("The structure could not be copied.");
                return out;
            }
            atom.substr_scale();
            if (stopped())
                return out;
        }
        for (const SolventRecord* rec : solvents) {
            say(QStringLiteral("Solvent%1 (%2 of %3)").arg(rec->name).arg(++done).arg(steps));
            atom.increment_molecule();
            if (append_record(atom, params, *rec) == 0) {
                atom.restore_store(before);
                out.message = QStringLiteral("A solvent could not be added.");
                return out;
            }
            // The typer is optional, so it is tested before each use.
            if (atom.typer)
                atom.typer->type();
            atom.substr_scale();
            atom.generate_bonds();
            if (stopped())
                return out;
        }
        out.path = Path::Placed;
    } else {
        // Many molecules: all of them into one box by the embedding.
        Stereocentres stereo;
        if (structureExtra > 0) {
            make_copies(atom, structureCopies);
            // make_copies returns nothing, so a copy that failed part-way shows only in the atom
            // count.
            if (atom.get_natom() != n0 * structureCopies) {
                atom.restore_store(before);
                out.message = QStringLiteral("The structure could not be copied.");
                return out;
            }
            for (int c = 1; c < structureCopies; ++c)
                units.push_back({c * n0, n0});
            // The copies count as steps already done: with 2 extra copies and 5 solvents, the
            // first solvent line reads 3 of 7.
            done += structureExtra;
        }
        const bool onlyCopies = structureAlone || (current && solvents.empty());
        // Runs before the solvents are added, so only centres of the structure and its copies are
        // held to their handedness.
        if (current && !onlyCopies)
            stereo = check_chirality(atom);
        for (const SolventRecord* rec : solvents) {
            say(QStringLiteral("Solvent%1 (%2 of %3)").arg(rec->name).arg(++done).arg(steps));
            atom.increment_molecule();
            const int first = atom.get_natom();
            const int added = append_record(atom, params, *rec);
            if (added == 0) {
                atom.restore_store(before);
                out.message = QStringLiteral("A solvent could not be added.");
                return out;
            }
            // Solvent units are appended after all structure units and in the order of `solvents`;
            // the density lookup below depends on this.
            units.push_back({first, added});
            if (stopped())
                return out;
        }
        atom.generate_bonds();
        say(QStringLiteral("Packing %1 atoms into one box").arg(atom.get_natom()));
        if (stopped())
            return out;
        // The box holds each solvent molecule at its liquid density, a copy of
        // the structure at 1 g/cm3.
        double volume = 0.0;
        for (size_t u = 0; u < units.size(); ++u) {
            double mass = 0.0;
            for (int k = 0; k < units[u].count; ++k)
                mass += atom.get_atomwt(units[u].first + k);
            // The solvents are the last units, so the offset gives the place in `solvents`: with 3
            // units and 2 solvents, unit 1 gives 0 and unit 2 gives 1. For a structure unit the
            // unsigned subtraction wraps, but the test on the next line keeps the value from being
            // used.
            const size_t solvent = u - (units.size() - solvents.size());
            const double rho = u >= units.size() - solvents.size()
                                   ? liquid_density(solvents[solvent]->name)
                                   : 1.0;
            // A water molecule of 18.015 g/mol at 0.997 g/cm3 adds about 30 cubic Angstrom.
            volume += mass / (rho * kAvogadroPerA3);
        }
        embed_units(atom, params, units, stereo.centers.empty() ? nullptr : &stereo, volume);
        // The last point where a stop is honoured; it undoes the finished packing as well.
        if (stopped())
            return out;
        out.path = onlyCopies ? Path::Copies : Path::Embedded;
    }
    // Copies of the structure keep its molecule number until the molecules
    // are numbered again by connectivity.
    if (atom.typer)
        atom.typer->type();
    // Bonds are generated again after typing, and the view transform is set last, once the atoms
    // have their final positions.
    atom.generate_bonds();
    atom.initialTransform();
    out.ok = true;
    return out;
}

}  // namespace solvation
