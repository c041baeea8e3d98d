// Z-matrix conversion, checking and building.
#include "geometry/zmatrix.h"

#include "model/atom.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DPR = 180.0 / M_PI;
// Degrees to the radian as Atom::angljm and Atom::dihdrl measure them, so
// that a row's values are the store's own measures.
constexpr double STORE_DEGREES = 57.29578;

}  // namespace

// Places the rows one after another: the first at the origin, the second on the x axis, the third
// in the xy plane, each later one from the coordinates of its three references. References count
// from 1 and must name rows already placed, the rule first_bad_row checks. Angles are in degrees.
// With nat <= 0 the output vectors keep their old contents.
void z2xyz_2(int nat, std::vector<double> bl, std::vector<double> ang, std::vector<double> dihed,
             std::vector<int> na, std::vector<int> nb, std::vector<int> nc,
             std::vector<double>& xtmp, std::vector<double>& ytmp, std::vector<double>& ztmp)
{
    if (nat <= 0)
        return;
    xtmp.assign(static_cast<size_t>(nat), 0.0);
    ytmp.assign(static_cast<size_t>(nat), 0.0);
    ztmp.assign(static_cast<size_t>(nat), 0.0);
    if (nat >= 2)
        xtmp[1] = bl[1];
    if (nat >= 3) {
        const double theta = ang[2] / DPR;
        // The angle atom is taken to be the other of the first two rows; nb[2] is not read. With
        // na[2] = 2, both bonds 1.0 and an angle of 120, cos is -0.5, so x = 1 + 0.5 = 1.5 and y =
        // 0.866.
        if (na[2] == 1)
            xtmp[2] = xtmp[0] + bl[2] * std::cos(theta);
        else
            xtmp[2] = xtmp[1] - bl[2] * std::cos(theta);
        ytmp[2] = bl[2] * std::sin(theta);
        ztmp[2] = 0.0;
    }
    // The single-precision 0.1 of the projection test.
    const double small = static_cast<double>(0.1f);
    for (int i = 3; i < nat; ++i) {
        const int j = na[i] - 1, k = nb[i] - 1, l = nc[i] - 1;
        const double cosa = std::cos(ang[i] / DPR);
        double xb = xtmp[k] - xtmp[j];
        double yb = ytmp[k] - ytmp[j];
        double zb = ztmp[k] - ztmp[j];
        // Bond and angle atoms at the same point would make this a division by zero.
        const double rbc = 1.0 / std::sqrt(xb * xb + yb * yb + zb * zb);
        // Within about 0.0008 degrees of 0 or 180 the dihedral has no meaning and is not used. For
        // a bond of 1.2, bond and angle atoms 1.5 apart and an angle of 180, f = -0.8, which puts
        // the atom 1.2 from the bond atom on the side away from the angle atom.
        if (std::fabs(cosa) >= 0.9999999999) {
            // On the line through the bond and angle atoms.
            const double f = bl[i] * rbc * cosa;
            xtmp[i] = xtmp[j] + xb * f;
            ytmp[i] = ytmp[j] + yb * f;
            ztmp[i] = ztmp[j] + zb * f;
            continue;
        }
        double xa = xtmp[l] - xtmp[j];
        double ya = ytmp[l] - ytmp[j];
        double za = ztmp[l] - ztmp[j];
        double xyb = std::sqrt(xb * xb + yb * yb);
        bool turned = false;
        // costh and sinth divide by xyb, so it must not be near zero. The turn takes (x, y, z) to
        // (z, y, -x); rbc stays valid because a turn keeps lengths.
        if (xyb <= small) {
            // The bond-angle axis runs almost along z: turn the frame by 90
            // degrees about y first.
            std::swap(xa, za);
            za = -za;
            std::swap(xb, zb);
            zb = -zb;
            xyb = std::sqrt(xb * xb + yb * yb);
            turned = true;
        }
        // Three turns build a local frame at the bond atom: theta about z and phi about y bring
        // the angle atom onto +x, then kh about x brings the dihedral atom into the xy plane on
        // the +y side.
        const double costh = xb / xyb;
        const double sinth = yb / xyb;
        const double xpa = xa * costh + ya * sinth;
        const double ypa = ya * costh - xa * sinth;
        const double sinph = zb * rbc;
        const double cosph = std::sqrt(std::fabs(1.0 - sinph * sinph));
        const double zqa = za * cosph - xpa * sinph;
        const double yza = std::sqrt(ypa * ypa + zqa * zqa);
        double coskh = 1.0, sinkh = 0.0;
        // Below this the dihedral atom lies on the bond-angle line and fixes no direction; the
        // frame's own y axis then serves as the dihedral's zero.
        if (yza >= 0.0001) {
            coskh = ypa / yza;
            sinkh = zqa / yza;
        }
        const double sina = std::sin(ang[i] / DPR);
        const double cosd = std::cos(dihed[i] / DPR);
        // The minus sign gives the dihedral the same sense as torsion() below, so a measured value
        // rebuilds the same hand.
        const double sind = -std::sin(dihed[i] / DPR);
        const double xd = bl[i] * cosa;
        const double yd = bl[i] * sina * cosd;
        const double zd = bl[i] * sina * sind;
        // The local position is turned back in reverse order: kh, then phi, then theta, and last
        // the 90 degree turn if one was made.
        const double ypd = yd * coskh - zd * sinkh;
        const double zpd = zd * coskh + yd * sinkh;
        const double xpd = xd * cosph - zpd * sinph;
        double zqd = zpd * cosph + xd * sinph;
        double xqd = xpd * costh - ypd * sinth;
        const double yqd = ypd * costh + xpd * sinth;
        // Inverse of the turn above: (x, y, z) goes to (-z, y, x).
        if (turned) {
            const double t = xqd;
            xqd = -zqd;
            zqd = t;
        }
        xtmp[i] = xtmp[j] + xqd;
        ytmp[i] = ytmp[j] + yqd;
        ztmp[i] = ztmp[j] + zqd;
    }
}

namespace zmatrix {

// Returns the index, from 0, of the first row whose references break the rules, or -1 when none
// does. The references themselves count from 1, so row index i may name 1 to i. `why` may be null
// and is written only on failure.
int first_bad_row(int nat, const std::vector<int>& na, const std::vector<int>& nb,
                  const std::vector<int>& nc, QString* why)
{
    auto say = [why](const QString& text) {
        if (why)
            *why = text;
    };
    // Rows 2 and 3 use only the references they can have; a reference left
    // 0 is one not given, any other must name an earlier row.
    for (int i = 1; i < std::min(nat, 3); ++i) {
        // For i = 1 the values 0 and 1 pass, 2 is the row itself and 3 a later row.
        const int refs[3] = {na[i], nb[i], nc[i]};
        for (int r : refs)
            if (r < 0 || r > i) {
                say(r < 0 ? QStringLiteral("the reference %1 is no row").arg(r)
                          : r == i + 1 ? QStringLiteral("it refers to itself")
                                       : QStringLiteral("row %1 is not an earlier row").arg(r));
                return i;
            }
    }
    // The loop above lets 0 through as not given, but the third row cannot be placed without a
    // bond atom.
    if (nat >= 3 && na[2] != 1 && na[2] != 2) {
        say(QStringLiteral("its bond atom must be row 1 or 2"));
        return 2;
    }
    // An angle atom left 0 passes, since it can only be the other of the first two rows.
    if (nat >= 3 && nb[2] != 0 && nb[2] == na[2]) {
        say(QStringLiteral("its bond and angle atoms must be different rows"));
        return 2;
    }
    for (int i = 3; i < nat; ++i) {
        const int refs[3] = {na[i], nb[i], nc[i]};
        for (int r : refs) {
            if (r < 1 || r > i) {
                say(r < 1 ? QStringLiteral("it needs bond, angle and dihedral atoms of earlier rows")
                          : QStringLiteral("row %1 is not an earlier row").arg(r));
                return i;
            }
        }
        // Equal bond and angle atoms would give a zero distance in z2xyz_2, and a dihedral atom
        // equal to either lies on their line.
        if (na[i] == nb[i] || na[i] == nc[i] || nb[i] == nc[i]) {
            say(QStringLiteral("its bond, angle and dihedral atoms must be three different rows"));
            return i;
        }
    }
    return -1;
}

namespace {

// The bonds among the written atoms. A position is an index into `atoms`, and `nbrs` holds
// positions too, not store indices.
struct Graph {
    std::vector<int> atoms;              // store index by position
    std::vector<std::vector<int>> nbrs;  // neighbours by position, in slot order
    std::vector<int> atnum;
};

// The file number of store atom i, 0 when it is not written.
int number_of(const std::vector<int>& number, int i)
{
    return i >= 0 && i < static_cast<int>(number.size()) ? number[i] : 0;
}

// Neighbours are turned into positions by number - 1, so the atom at position p of `written` must
// carry the number p + 1. Neighbours that are not written drop out, and bonds of order 9 count
// only with withCoordinate.
Graph graph_of(const Atom& atom, const std::vector<int>& written, const std::vector<int>& number,
               bool withCoordinate)
{
    Graph g;
    g.atoms = written;
    const int m = static_cast<int>(g.atoms.size());
    g.nbrs.resize(static_cast<size_t>(m));
    g.atnum.resize(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
        const int i = g.atoms[k];
        g.atnum[k] = atom.get_atomnum(i);
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            if (j < 0 || number_of(number, j) == 0)
                continue;
            if (!withCoordinate && atom.get_bo(i, s) == 9)
                continue;
            g.nbrs[k].push_back(number_of(number, j) - 1);
        }
    }
    return g;
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Whether l lies on the line through j and k (or on j).
bool collinear(const Atom& atom, int j, int k, int l)
{
    const Atom::Vec3 a = atom.get_coord(k) - atom.get_coord(j);
    const Atom::Vec3 b = atom.get_coord(l) - atom.get_coord(j);
    const double la = a.norm(), lb = b.norm();
    if (la < 1e-6 || lb < 1e-6)
        return true;
    // The absolute value catches both directions; 0.999 means within about 2.6 degrees of the
    // line.
    return std::fabs(a.dot(b) / (la * lb)) > 0.999;
}

// The sine of the angle at b between a and c; 0 when two points coincide.
double sine_at(const Atom::Vec3& a, const Atom::Vec3& b, const Atom::Vec3& c)
{
    const Atom::Vec3 u = a - b, v = c - b;
    const double lu = u.norm(), lv = v.norm();
    if (lu < 1e-6 || lv < 1e-6)
        return 0.0;
    return u.cross(v).norm() / (lu * lv);
}

// The angle a-b-c in degrees, measured as the store measures it.
double bend(const Atom::Vec3& a, const Atom::Vec3& b, const Atom::Vec3& c)
{
    const Atom::Vec3 u = a - b, v = c - b;
    // atan2 of cross and dot product keeps its precision near 0 and 180 degrees, where an
    // arccosine loses it.
    return STORE_DEGREES * std::atan2(u.cross(v).norm(), u.dot(v));
}

// The dihedral a-b-c-d in degrees with the sign of Atom::dihdrl, exact also
// when a lies close to the b-c line.
double torsion(const Atom::Vec3& a, const Atom::Vec3& b, const Atom::Vec3& c, const Atom::Vec3& d)
{
    // p and q are the normals of the planes a-b-c and d-b-c; the angle between them is the size of
    // the dihedral, and the side of the second plane on which a lies gives the sign.
    const Atom::Vec3 r1 = a - b, r3 = c - b, r4 = d - b;
    const Atom::Vec3 p = r1.cross(r3), q = r4.cross(r3);
    const double e = STORE_DEGREES * std::atan2(p.cross(q).norm(), p.dot(q));
    return r1.dot(q) < 0.0 ? -e : e;
}

// A row as the references are settled: its position, store index (-1 for
// the dummy), references and bonded neighbours as row indices (-1: none).
struct Draft {
    Atom::Vec3 at;
    int store;
    int bond, angle, dihedral;
    std::vector<int> nbrs;
};

// A dihedral reference this far off the bond-angle line (the sine of the
// angle at the angle atom) defines the dihedral to the precision written.
constexpr double SOUND_SINE = 0.2;

// Puts a dummy row in third place when the first three rows are on one line
// and gives every row from the fourth on a dihedral reference off the line of
// its bond and angle atoms: the rule's own when it is sound, else a neighbour
// of the angle or bond atom, else any earlier row, the one farthest off the
// line when none is sound.
void settle_references(std::vector<Draft>& rows)
{
    const int m = static_cast<int>(rows.size());
    // Three rows need no dihedral, so a line matters only from four rows on. The distance test
    // keeps out a zero sine that comes from rows 1 and 2 coinciding.
    if (m >= 4 && sine_at(rows[0].at, rows[1].at, rows[2].at) < 1e-3 &&
        (rows[2].at - rows[1].at).norm() > 1e-6) {
        const Atom::Vec3 u = (rows[1].at - rows[0].at).normalized();
        Atom::Vec3 n = Atom::Vec3::Zero();
        // The dummy's direction is the part across the line of the first later row that lies off
        // it, which keeps the dummy in a plane of the structure.
        for (int r = 3; r < m && n.norm() < 1e-3; ++r) {
            const Atom::Vec3 w = rows[r].at - rows[1].at;
            n = w - w.dot(u) * u;
        }
        if (n.norm() < 1e-3) {
            // All on one line: any direction across it.
            const int axis = std::fabs(u.x()) < 0.6 ? 0 : (std::fabs(u.y()) < 0.6 ? 1 : 2);
            n = u.cross(Atom::Vec3::Unit(axis));
        }
        // Inserting at index 2 moves the later rows down by one, so references and neighbours from
        // 2 upward are raised first; 0, 1 and -1 stay.
        for (Draft& d : rows)
            for (int* ref : {&d.bond, &d.angle, &d.dihedral})
                if (*ref >= 2)
                    ++*ref;
        for (Draft& d : rows)
            for (int& nb : d.nbrs)
                if (nb >= 2)
                    ++nb;
        // The dummy sits 1 A from row 1 at a right angle to row 0. The former third row is now the
        // fourth and gets its dihedral reference in the loop below.
        rows.insert(rows.begin() + 2, Draft{rows[1].at + n.normalized(), -1, 1, 0, -1, {}});
    }
    for (int r = 3; r < static_cast<int>(rows.size()); ++r) {
        Draft& d = rows[r];
        const Atom::Vec3& j = rows[d.bond].at;
        const Atom::Vec3& k = rows[d.angle].at;
        auto usable = [&](int c) { return c >= 0 && c < r && c != d.bond && c != d.angle; };
        auto sine = [&](int c) { return sine_at(j, k, rows[c].at); };
        if (usable(d.dihedral) && sine(d.dihedral) >= SOUND_SINE)
            continue;
        // The order is the preference, as the first sound candidate wins. Neighbours may be later
        // rows; usable() drops those.
        std::vector<int> candidates = rows[d.angle].nbrs;
        candidates.insert(candidates.end(), rows[d.bond].nbrs.begin(), rows[d.bond].nbrs.end());
        for (int c = 0; c < r; ++c)
            candidates.push_back(c);
        // From the fourth row on at least three rows are earlier and only two are taken, so `best`
        // ends as a real row.
        int best = usable(d.dihedral) ? d.dihedral : -1;
        for (int c : candidates) {
            if (!usable(c))
                continue;
            if (sine(c) >= SOUND_SINE) {
                best = c;
                break;
            }
            if (best < 0 || sine(c) > sine(best))
                best = c;
        }
        d.dihedral = best;
    }
}

}  // namespace

// Orders the written atoms into rows, gives each its references, settles these and only then
// measures lengths and angles. Three numberings meet here: store index, position in `written`, and
// row. No atoms gives true with an empty `out`; false also leaves `out` empty, and sets `why` if
// it is not null.
bool build(const Atom& atom, const std::vector<int>& written, const std::vector<int>& number,
           bool withCoordinate, std::vector<Row>& out, QString* why)
{
    out.clear();
    const Graph g = graph_of(atom, written, number, withCoordinate);
    const int m = static_cast<int>(g.atoms.size());
    if (m == 0)
        return true;

    // Positions of the picked atoms that are written, each once.
    std::vector<int> picked;
    for (int k = 0; k < atom.get_nselatom(); ++k) {
        const int p = number_of(number, atom.get_selatom(k)) - 1;
        if (p >= 0 && !contains(picked, p))
            picked.push_back(p);
    }
    // Fewer than three different picked atoms are ignored and the rows follow the order of
    // `written`.
    const bool walk = picked.size() >= 3 && m >= 3;
    const int katm1 = walk ? picked[0] : 0;
    const int katm2 = walk ? picked[1] : 1;
    const int katm3 = walk ? picked[2] : 2;

    std::vector<Row> rows;  // by position
    rows.resize(static_cast<size_t>(m));
    // Row number from 1 by position; 0 marks an atom not yet placed.
    std::vector<int> order(static_cast<size_t>(m), 0);
    std::vector<int> sequence;  // positions in row order
    // The references are positions here; they become rows in the drafts and store indices at the
    // end.
    auto give = [&](int k, int b, int a, int d) {
        rows[k] = {k, b, a, d};
        sequence.push_back(k);
        order[k] = static_cast<int>(sequence.size());
    };

    give(katm1, -1, -1, -1);
    if (m >= 2)
        give(katm2, katm1, -1, -1);
    if (m >= 3) {
        if (contains(g.nbrs[katm3], katm1))
            give(katm3, katm1, katm2, -1);
        else
            give(katm3, katm2, katm1, -1);
    }

    if (!walk) {
        // For each atom its highest earlier neighbour, which becomes its bond atom. An atom
        // without one takes that of the atom before it, so from the second atom on the value is an
        // earlier position.
        std::vector<int> maxn(static_cast<size_t>(m), -1);
        for (int i = 0; i < m; ++i) {
            int best = -1;
            for (int j : g.nbrs[i])
                if (j < i)
                    best = std::max(best, j);
            if (best < 0)
                best = i == 0 ? -1 : (i == 1 ? 0 : (i == 2 ? 1 : maxn[i - 1]));
            maxn[i] = best;
        }
        for (int i = 3; i < m; ++i) {
            const int p = maxn[i];
            int q, d = -1;
            if (p == 0) {
                q = 1;
                d = 2;
            } else if (p == 1) {
                q = 0;
                d = 2;
            } else {
                // Follows the bond atoms back: in a chain 0-1-2-3-4, atom 4 gets 3, 2 and 1. d is
                // -1 when q is atom 0, which has no bond atom; an earlier neighbour of q is then
                // sought.
                q = maxn[p];
                d = maxn[q];
                if (d == -1) {
                    for (int c : g.nbrs[q])
                        if (c != p && c != i && c < i) {
                            d = c;
                            break;
                        }
                }
            }
            if (d == -1) {
                // No rule names one: the lowest earlier atom off the bond-angle line.
                for (int c = 0; c < i && d == -1; ++c)
                    if (c != p && c != q && !collinear(atom, g.atoms[p], g.atoms[q], g.atoms[c]))
                        d = c;
                // Accepts even an atom on the line so that each row has a reference;
                // settle_references looks for a better one later.
                for (int c = 0; c < i && d == -1; ++c)
                    if (c != p && c != q)
                        d = c;
            }
            give(i, p, q, d);
        }
    } else {
        // Sweeps over the positions, starting at the third picked atom and wrapping round, and
        // places the unplaced neighbours of placed atoms. Atoms of number 2 and above go first,
        // hydrogens in a second phase, so hydrogens not picked come last.
        int niatm = katm3;
        int ipass = 0;
        bool heavy = true;
        const int last = m - 1;
        while (static_cast<int>(sequence.size()) < m) {
            if (niatm > last)
                niatm = 0;
            if (order[niatm] != 0 && g.nbrs[niatm].size() >= 2) {
                const int iorn = order[niatm];
                for (int nb : g.nbrs[niatm]) {
                    if (order[nb] != 0)
                        continue;
                    if (heavy ? g.atnum[nb] < 2 : g.atnum[nb] != 1)
                        continue;
                    // The first two rows lack a bond or an angle atom to pass on, so their
                    // neighbours take references from the picked atoms.
                    if (iorn == 1) {
                        give(nb, katm1, katm2, katm3);
                    } else if (iorn == 2) {
                        if (g.nbrs[katm3].size() < 2) {
                            give(nb, katm2, katm3, katm1);
                        } else {
                            int d = katm3;
                            if (!g.nbrs[katm1].empty()) {
                                const int c = g.nbrs[katm1].back();
                                if (order[c] != 0 && c != katm2 && c != nb)
                                    d = c;
                            }
                            give(nb, katm2, katm1, d);
                        }
                    } else {
                        // The placed atom's own bond and angle atoms become the angle and dihedral
                        // atoms; they are in earlier rows than it is.
                        give(nb, niatm, rows[niatm].bond, rows[niatm].angle);
                    }
                }
            }
            if (static_cast<int>(sequence.size()) == m)
                break;
            // A phase ends after its sixth arrival at the last position, which bounds the walk
            // when some atoms are not connected to the picked ones.
            if (niatm == last) {
                ++ipass;
                if (ipass >= 6) {
                    if (!heavy)
                        break;
                    heavy = false;
                    ipass = 0;
                    continue;
                }
            }
            ++niatm;
        }
        if (static_cast<int>(sequence.size()) < m) {
            if (why)
                *why = QStringLiteral("%1 of the %2 atoms cannot be reached over the bonds from the "
                                      "picked atoms")
                           .arg(m - static_cast<int>(sequence.size()))
                           .arg(m);
            return false;
        }
    }

    std::vector<Draft> drafts;
    // Each atom has a row by now, so order[p] - 1 is a valid row index for references and
    // neighbours alike.
    for (int k : sequence) {
        const Row& r = rows[k];
        auto row = [&](int p) { return p < 0 ? -1 : order[p] - 1; };
        drafts.push_back({atom.get_coord(g.atoms[k]), g.atoms[k], row(r.bond), row(r.angle),
                          row(r.dihedral), {}});
        for (int nb : g.nbrs[k])
            drafts.back().nbrs.push_back(order[nb] - 1);
    }
    settle_references(drafts);
    for (size_t r = 0; r < drafts.size(); ++r) {
        const Draft& d = drafts[r];
        Row row;
        row.atom = d.store;
        row.dummy = d.store < 0;
        // -1 stands for both a missing reference and the dummy; the row numbers below tell them
        // apart, being 0 only when there is none.
        auto store = [&](int ref) { return ref < 0 ? -1 : drafts[ref].store; };
        row.bond = store(d.bond);
        row.angle = store(d.angle);
        row.dihedral = store(d.dihedral);
        row.bondRow = d.bond + 1;
        row.angleRow = d.angle + 1;
        row.dihedralRow = d.dihedral + 1;
        if (d.bond >= 0)
            row.length = (d.at - drafts[d.bond].at).norm();
        if (d.angle >= 0)
            row.bendAngle = bend(d.at, drafts[d.bond].at, drafts[d.angle].at);
        if (d.dihedral >= 0)
            row.torsion =
                torsion(d.at, drafts[d.bond].at, drafts[d.angle].at, drafts[d.dihedral].at);
        out.push_back(row);
    }
    return true;
}

// The result is indexed by store atom, with 0 for atoms that have no row. A dummy gets no entry
// but uses up a number: with one in third place the real atoms are numbered 1, 2, 4 and on.
std::vector<int> row_numbers(const Atom& atom, const std::vector<Row>& rows)
{
    std::vector<int> number(static_cast<size_t>(atom.get_natom()), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].atom >= 0)
            number[rows[r].atom] = static_cast<int>(r) + 1;
    return number;
}

}  // namespace zmatrix
