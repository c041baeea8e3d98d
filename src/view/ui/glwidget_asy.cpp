// The structure on screen as a source file for Asymptote's three-dimensional
// module: one sphere surface and one pen per element, spheres at the atoms,
// bonds as thick lines and the placed measurements with their labels, all in
// model coordinates times 100.

#include "model/atom.h"
#include "model/runtimefiles.h"
#include "model/elements.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Six significant digits: a scaled coordinate of 1234.567 is written as 1234.57.
std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The value is right-aligned in at least eight characters, so 1.5 with four decimals becomes two
// blanks and 1.5000. Labels that join numbers without a separator rely on this padding.
std::string fixedText(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%8.*f", decimals, v);
    return buf;
}

std::string point(const Eigen::Vector3d& p)
{
    return num(p.x()) + "," + num(p.y()) + "," + num(p.z());
}

std::string rgb(double r, double g, double b)
{
    return "rgb(" + num(r) + "," + num(g) + "," + num(b) + ")";
}

// Returns the first position of x, or -1 when it is absent. The caller uses the -1 to append a
// value only once, which keeps the lists in first-seen order.
template <typename T>
int indexOf(const std::vector<T>& v, const T& x)
{
    const auto it = std::find(v.begin(), v.end(), x);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

}  // namespace

// The scene is built as text in memory and the file is touched only at the end. Definitions go out
// before their uses: spheres and pens first, then atoms, bonds and measurements that refer to them
// by name. The name and pen lambdas must therefore form the same identifiers in both halves.
bool GLWidget::write_asy_file(const QString& fileName)
{
    asyFilename = fileName;
    const int n = atom->get_natom();
    const bool molColours = labelStyle == 12;
    auto lonePair = [this](int i) { return atom->get_tkf_type(i) == 20 || atom->get_atomnum(i) == 104; };
    // Only atomic numbers 1 to 103 that are not lone pairs are drawn. The element list uses the
    // same test, so every sphere or bond written later finds its pen declared.
    auto drawable = [&](int i) {
        const int z = atom->get_atomnum(i);
        return z >= 1 && z <= 103 && !lonePair(i);
    };

    std::vector<int> elements, molColoursUsed;
    // The depth range takes in undrawn atoms too, since it is updated before the test below. An
    // empty store leaves -20000 as the difference, which the minimum of 30 replaces, putting the
    // camera at z = 3000.
    double zlo = 10000.0, zhi = -10000.0;
    for (int i = 0; i < n; ++i) {
        zlo = std::min(zlo, atom->get_z(i));
        zhi = std::max(zhi, atom->get_z(i));
        if (!drawable(i))
            continue;
        if (indexOf(elements, atom->get_atomnum(i)) < 0)
            elements.push_back(atom->get_atomnum(i));
        // Maps a non-negative molecule number to colours 1 to 10, so molecules 2 and 12 share
        // colour 3. penOf repeats this formula and must stay in step, or bonds would name
        // undeclared pens.
        const int k = atom->get_molecule(i) % 10 + 1;
        if (molColours && indexOf(molColoursUsed, k) < 0)
            molColoursUsed.push_back(k);
    }
    double dz = zhi - zlo;
    if (dz < 30.0)
        dz = 30.0;
    const int w = (tubeStyle || bsStyle) ? 12 : 4;
    // Ball-and-stick shrinks the spheres to a fifth so the bonds show between them: a radius of
    // 1.5 is written as 30 instead of 150.
    const double s = bsStyle ? 0.2 : 1.0;
    auto symbol = [](int z) { return get_element_name(z); };
    auto penOf = [&](int i) {
        return molColours ? "Sub" + std::to_string(atom->get_molecule(i) % 10 + 1) + "Pen"
                          : symbol(atom->get_atomnum(i)) + "Pen";
    };

    std::ostringstream out;
    out << "import three;\n";
    out << "currentprojection=perspective(0,0," << num(100 * dz) << ");\n";
    out << "currentlight.background=white;\n\n";
    out << "real bondRadius=" << w << ";\n\n";
    for (int z : elements)
        out << "surface " << symbol(z) << "Sphere=scale3(" << num(get_element_vdwradius(z) * 100 * s)
            << ")*unitsphere;\n";
    out << "\n";
    for (int z : elements) {
        std::string colour;
        // Carbon and hydrogen have fixed colours here; the remaining elements go through the
        // palette.
        if (z == 6) {
            colour = "rgb(0.0,0.0,0.0)";
        } else if (z == 1) {
            colour = "rgb(0.6,0.6,0.6)";
        } else {
            double r, g, b;
            get_icolor(atom->get_atom_color(z), &r, &g, &b);
            colour = rgb(r, g, b);
        }
        out << "pen " << symbol(z) << "Pen=" << colour << ";\n";
    }
    if (nquery > 0)
        out << "pen queryPen=rgb(1.0,0.0,1.0);\n";
    for (int k : molColoursUsed) {
        double r, g, b;
        get_icolor(k, &r, &g, &b);
        out << "pen Sub" << k << "Pen=" << rgb(r, g, b) << ";\n";
    }

    // Building a Vector3d evaluates the product at once; returning the bare Eigen expression could
    // leave it referring to a temporary that is gone.
    auto at100 = [this](int i) { return Eigen::Vector3d(atom->get_coord(i) * 100.0); };
    if (cpkStyle || bsStyle)
        for (int i = 0; i < n; ++i)
            if (drawable(i))
                out << "draw(shift(" << point(at100(i)) << ")*" << symbol(atom->get_atomnum(i))
                    << "Sphere," << symbol(atom->get_atomnum(i)) << "Pen);\n";

    if (bsStyle || stickStyle || tubeStyle) {
        const std::string width = "linewidth(" + std::to_string(w) + ")";
        auto line = [&](const Eigen::Vector3d& a, const Eigen::Vector3d& b, const std::string& pen) {
            out << "draw((" << point(a) << ") -- (" << point(b) << ")," << pen << "+" << width << ");\n";
        };
        for (int k = 0; k < atom->get_nbond(); ++k) {
            const BondList bd = atom->get_bond(k);
            // The end indices are checked before they are used to look up molecules and elements
            // below.
            if (bd.ia1 < 0 || bd.ia1 >= n || bd.ia2 < 0 || bd.ia2 >= n)
                continue;
            if (!atom->get_molecule_visible(atom->get_molecule(bd.ia1)) ||
                !atom->get_molecule_visible(atom->get_molecule(bd.ia2)))
                continue;
            if (!drawable(bd.ia1) || !drawable(bd.ia2))
                continue;
            const std::string pen1 = penOf(bd.ia1);
            // With molecule colours both halves take the first atom's pen, so the bond is written
            // unsplit.
            const std::string pen2 = molColours ? pen1 : penOf(bd.ia2);
            // Orders without their own side offsets (a coordinate bond has
            // order 9) give one line on the bond axis.
            static const double two[] = {0.06, -0.06};
            static const double three[] = {0.12, -0.12, 0.0};
            static const double one[] = {0.0};
            const double* offsets = bd.ibo == 2 ? two : bd.ibo == 3 ? three : one;
            const int lines = (bd.ibo == 2 || bd.ibo == 3) ? bd.ibo : 1;
            const Eigen::Vector3d a = at100(bd.ia1), b = at100(bd.ia2);
            // The bond's x-y part turned by 90 degrees and halved, so the side lines shift across
            // the bond in the plane facing the camera. For a bond from (0,0,0) to (150,0,0) this
            // is (0,-75,0): a double bond lies at y = -4.5 and 4.5, a triple bond at -9, 9 and 0.
            const Eigen::Vector3d v((b.y() - a.y()) / 2, -(b.x() - a.x()) / 2, 0.0);
            for (int l = 0; l < lines; ++l) {
                const Eigen::Vector3d a1 = a + offsets[l] * v, b1 = b + offsets[l] * v;
                // Ends with different pens meet at the midpoint, each half in its own atom's
                // colour.
                if (pen1 == pen2) {
                    line(a1, b1, pen1);
                } else {
                    const Eigen::Vector3d m = (a1 + b1) / 2;
                    line(a1, m, pen1);
                    line(m, b1, pen2);
                }
            }
        }
    }

    if (nquery > 0) {
        // The loop includes slot nquery itself, so the cap at kMaxQuery - 1 is what keeps q inside
        // the arrays when nquery reaches 50.
        const int last = std::min(nquery, kMaxQuery - 1);
        for (int q = 0; q <= last; ++q) {
            // A query is skipped when its x or y lies within 0.01 of zero.
            if (!(std::fabs(qxpos[q]) > 0.01 && std::fabs(qypos[q]) > 0.01))
                continue;
            int a[4];
            int na = 0;
            bool stale = false;
            // Packs the used slots to the front of a. Their count na then decides the kind of
            // measurement: one atom, distance, angle or dihedral.
            for (int k = 0; k < 4; ++k)
                if (qatom[q][k] >= 0) {
                    a[na++] = qatom[q][k];
                    stale = stale || qatom[q][k] >= n;
                }
            if (stale)
                continue;  // names an atom no longer in the store
            const Eigen::Vector3d L(qxpos[q], qypos[q], qzpos[q]);
            const Eigen::Vector3d L100 = L * 100.0;
            out << "pen p=queryPen;\n";
            if (na == 0)
                continue;
            auto qline = [&](const Eigen::Vector3d& from, const Eigen::Vector3d& to) {
                out << "draw((" << point(from) << ") -- (" << point(to) << "),p+linewidth(4));\n";
            };
            // The guide lines run from the first atom to the label and on to the last atom; for an
            // angle or dihedral the inner atoms get no line.
            qline(at100(a[0]), L100);
            if (na > 1)
                qline(L100, at100(a[na - 1]));
            auto hyd = [this](int i) { return atom->get_tkf_type(i) == 5; };
            std::string text;
            if (na == 4) {
                const double phi = atom->dihdrl(a[0], a[1], a[2], a[3]);
                // The coupling is added only if both end atoms have type 5 and the first neighbour
                // of each is the adjacent inner atom; otherwise the dihedral stands alone.
                if (hyd(a[0]) && hyd(a[3]) && atom->get_iat(a[0], 0) == a[1] && atom->get_iat(a[3], 0) == a[2])
                    text = fixedText(atom->couple(a[0], a[1], a[2], a[3]), 4) + " Hz  " + fixedText(phi, 4) + " Deg";
                else
                    text = fixedText(phi, 4) + " Deg";
            } else if (na == 3) {
                text = fixedText(atom->angljm(a[0], a[1], a[2]), 4) + " Deg";
            } else if (na == 2) {
                text = fixedText(atom->distjm(a[0], a[1]), 4) + " A";
                if (hyd(a[0]) && hyd(a[1])) {
                    // For two type 5 atoms the coupling path is found through their first
                    // neighbours. These must exist and be bonded to each other, giving the
                    // four-atom chain that couple and dihdrl take.
                    const int c0 = atom->get_iat(a[0], 0), c1 = atom->get_iat(a[1], 0);
                    if (c0 >= 0 && c1 >= 0 && atom->is_bond(c0, c1))
                        text += fixedText(atom->couple(a[0], c0, c1, a[1]), 3) + "  Hz  " +
                                fixedText(atom->dihdrl(a[0], c0, c1, a[1]), 3) + "  Deg ";
                }
            } else {
                const int c = atom->find_chirality(a[0]);
                text = "XYZ: " + fixedText(atom->get_x(a[0]), 3) + " " + fixedText(atom->get_y(a[0]), 3) + " " +
                       fixedText(atom->get_z(a[0]), 3) + " Chrg: " + fixedText(atom->get_charge(a[0]), 3) +
                       "  Chiral: " + (c == 1 ? "R" : c == -1 ? "S" : "?");
            }
            const Eigen::Vector3d off(0.1, 0.1, 0.1);
            // Moves the label away from the first atom: up if it stands higher, otherwise down. A
            // label at (1,2,0) over an atom at y = 1 is written at (110,210,10). Both branches are
            // made Vector3d because the sum and difference are different Eigen types.
            const Eigen::Vector3d P = (L.y() > atom->get_y(a[0]) ? Eigen::Vector3d(L + off) : Eigen::Vector3d(L - off)) * 100.0;
            out << "label(\"" << text << "\",(" << point(P) << "),queryPen);\n";
        }
    }

    QSaveFile file(fileName);
    const std::string text = out.str();
    // The tests run left to right, so the file is opened only after its target is accepted.
    // QSaveFile replaces an existing file only on commit; a failed or short write returns before
    // that and leaves the old contents in place.
    if (!runtimefiles::plainSaveTarget(fileName) || !file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        prompt::warning(QStringLiteral("Save Graphics File"),
                        QStringLiteral("The file %1 could not be written.").arg(fileName));
        return false;
    }
    return true;
}
