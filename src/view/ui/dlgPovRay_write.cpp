// The POV-Ray scene: header and includes, one texture per element (and per
// molecule when atoms are coloured by molecule), camera and lights, an
// optional floor, and the molecule once or as a side-by-side stereo pair, all
// in the view's eye coordinates.

#include "model/atom.h"
#include "model/runtimefiles.h"
#include "model/elements.h"
#include "model/prompt.h"
#include "view/ui/dlgPovRay.h"
#include "view/ui/glwidget.h"
#include "view/ui/povTables.h"

#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// An index outside the table takes the nearest end, so -1 gives the first colour. The table must
// have at least one row, since clamping needs an upper bound of 0 or more.
std::string colourName(int c)
{
    const auto& t = Colors();
    return t[std::clamp(c, 0, static_cast<int>(t.size()) - 1)].color;
}

std::string finishName(int f)
{
    const auto& t = Finish();
    return t[std::clamp(f, 0, static_cast<int>(t.size()) - 1)].type;
}

}  // namespace

// The whole scene is built as text in memory and the file is touched only at the end. The dialog's
// lists are copied before they are extended, so repeated calls for movie frames start from the
// same settings.
bool dlgPovRay::write_pov(const QString& fileName)
{
    const int n = atom->get_natom();
    const bool molColours = molecule_mode();
    auto lonePair = [this](int i) { return atom->get_tkf_type(i) == 20 || atom->get_atomnum(i) == 104; };
    auto drawable = [&](int i) {
        const int z = atom->get_atomnum(i);
        return z >= 1 && z <= 103 && !lonePair(i);
    };
    auto radiusOf = [](int z) { return (z >= 1 && z <= 104) ? get_element_vdwradius(z) : 0.0; };

    // eye coordinates
    const Eigen::Matrix4d M = glwidget->get_modelview();
    std::vector<Eigen::Vector3d> eye(n);
    for (int i = 0; i < n; ++i) {
        const Eigen::Vector4d p(atom->get_x(i), atom->get_y(i), atom->get_z(i), 1.0);
        eye[i] = (M * p).head<3>();
    }

    // bounding box and view distance
    const double s = stick ? 0.0 : atom_factor;
    // Starts inside out so that the first atom sets both ends. An atom at x = 2 with radius 1.5
    // and factor 1 then gives 0.5 to 3.5; in stick mode s is 0 and the box spans the centres only.
    double xmin = 100000, ymin = 100000, zmin = 100000;
    double xmax = -100000, ymax = -100000, zmax = -100000;
    for (int i = 0; i < n; ++i) {
        const double r = radiusOf(atom->get_atomnum(i)) * s;
        xmin = std::min(xmin, eye[i].x() - r);
        xmax = std::max(xmax, eye[i].x() + r);
        ymin = std::min(ymin, eye[i].y() - r);
        ymax = std::max(ymax, eye[i].y() + r);
        zmin = std::min(zmin, eye[i].z() - r);
        zmax = std::max(zmax, eye[i].z() + r);
    }
    // The camera's 20 degree angle shows about 0.35 times the distance, so a molecule 10 wide seen
    // from 40 has about 14 units of picture width. Stereo doubles the horizontal factor because
    // two copies stand side by side.
    const double dx = (stereo ? 8.0 : 4.0) * (xmax - xmin);
    const double dy = 4.0 * (ymax - ymin), dz = 4.0 * (zmax - zmin);
    double D = std::max({dx, dy, dz});
    if (D < 30.0)
        D = 30.0;
    const double w = xmax - xmin;

    // Texture entries: the dialog's, then, with the defaults, any element or
    // molecule present now that the dialog did not see when it was made.
    std::vector<MyTriplet> elements = pov_data, molecules = molColours ? pov_substr : std::vector<MyTriplet>{};
    // Without these additions an atom of a new element would name a texture and radius that are
    // not declared, and POV-Ray would stop with a parse error. Molecule colours are looked up at m
    // + 1, so molecule 0 uses position 1, whereas elements use their atomic number directly.
    for (int i = 0; i < n; ++i) {
        if (!drawable(i))
            continue;
        const int z = atom->get_atomnum(i);
        if (std::none_of(elements.begin(), elements.end(), [z](const MyTriplet& t) { return t.a1 == z; }))
            elements.push_back({z, pigment_at(z), finish_at(z)});
        const int m = atom->get_molecule(i);
        if (molColours &&
            std::none_of(molecules.begin(), molecules.end(), [m](const MyTriplet& t) { return t.a1 == m; }))
            molecules.push_back({m, pigment_at(m + 1), finish_at(m + 1)});
    }

    std::ostringstream o;
    o << "/* \n"
      << "   POV-Ray Scene Description File writen by \n"
      << "   Zintary \n"
      << "*/ \n"
      << "#include \"colors.inc\" \n"
      << "#include \"textures.inc\" \n"
      << "#include \"metals.inc\" \n"
      << "#declare Plastic       = finish { phong 0.4 phong_size 40  } \n"
      << "\n";
    // POV-Ray resolves names as it parses, so declarations must come before the objects that use
    // them. Molecule numbers count from 0 but names from 1: molecule 0 becomes Texture_1, and the
    // object code adds the same 1.
    for (const MyTriplet& t : molecules)
        o << "#declare Texture_" << t.a1 + 1 << "   = texture {\n"
          << "              pigment {color " << colourName(t.a2) << "} \n"
          << "              finish { " << finishName(t.a3) << " }  } \n"
          << "\n";
    // Elements are declared even when colouring by molecule, since the radii and the blob's inner
    // spheres still refer to them. The name ending in b has no transmit value and is used for blob
    // surfaces.
    for (const MyTriplet& t : elements) {
        const std::string el = get_element_name(t.a1);
        const std::string c = colourName(t.a2), f = finishName(t.a3);
        o << "#declare  Texture_" << el << "b   = texture { \n"
          << "                    pigment { color " << c << " } \n"
          << "                    finish { " << f << " }  } \n"
          << "\n"
          << "#declare  Texture_" << el << "   = texture { \n"
          << "                    pigment { color " << c << " transmit " << num(transmit) << " } \n"
          << "                    finish { " << f << " }  } \n"
          << "\n"
          << "#declare  Radius_" << el << "   = " << num(get_element_vdwradius(t.a1)) << "; \n"
          << "\n";
    }
    // Balls are drawn at a fifth of full size: radius 1.7 with factor 1 gives 0.34, and the later
    // .7782 scaling leaves about 0.26. In CPK the same atom ends at about 1.32.
    const double S = (ballstick || stick) ? 0.2 * atom_factor : atom_factor;
    // The camera looks from positive z towards the origin, as in OpenGL eye space. POV-Ray's axes
    // are left-handed, and the negative right vector keeps positive x on the right; a positive one
    // would show the mirror image.
    o << "\n"
      << "#declare  Bond_Radius   = " << num(bond_factor) << ";\n"
      << "#declare  Radius_Scale   = " << num(S) << ";\n"
      << "#declare  Bond_Truncate    =  0 ;\n"
      << "#declare  View_Distance   = " << num(D) << ";\n"
      << "\n"
      << "global_settings  { assumed_gamma 2.2  ambient_light rgb < 1, 1, 1 > } \n"
      << "camera { \n"
      << "         location < 0.0, 0.0, View_Distance > \n"
      << "         angle  20.0 \n"
      << "         up       <  0.00, 1.0, 0.0 > \n"
      << "         right    < -1.33, 0.0, 0.0 > \n"
      << "         look_at  <  0.00, 0.0, 0.0 > \n"
      << "        } \n"
      << "background { color " << colourName(background_color) << " }\n"
      << "light_source { < 0.0, 0.0, 100.0 > \n"
      << "      color red 1.0 green 1.0 blue 1.0 } \n"
      << "light_source { < 100.0, 100.0,  0.0 > \n"
      << "      color red 1.5 green 1.5 blue 1.5 } \n";
    if (blob)
        o << "light_source { < 0.0, 100.0,  0.0 > \n"
          << "      color red 1.5 green 1.5 blue 1.5 } \n";
    o << "\n";
    // The plane lies half a unit under the box: a ymin of -4 puts it at -4.5. As ymin is in eye
    // coordinates, the floor stays level in the picture however the molecule is turned.
    if (floor)
        o << "plane { \n"
          << "       y, " << num(ymin - 0.5) << "\n"
          << "       pigment { White }\n"
          << "       normal { average normal_map { [gradient x] } } \n"
          << " } \n"
          << "\n";
    if (blob)
        o << "\n"
          << "// create a smooth blobby shape \n"
          << "#declare StrengthVal = 1.0; // (+ or -) strength of component's radiating density \n"
          << "\n";

    auto xyz = [&](int i) { return num(eye[i].x()) + ", " + num(eye[i].y()) + ", " + num(eye[i].z()); };
    auto xyzOf = [](const Eigen::Vector3d& p) { return num(p.x()) + ", " + num(p.y()) + ", " + num(p.z()); };
    const int passes = stereo ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        o << "union { \n\n";
        if (blob)
            o << "blob { \n"
              << "threshold 0.35 \n"
              << "// threshold (0.0 < threshold  <= StrengthVal) surface falloff threshold # \n"
              << "// use 0.01 for CPK \n";
        for (int i = 0; i < n; ++i) {
            if (!drawable(i))
                continue;
            const std::string el = get_element_name(atom->get_atomnum(i));
            const std::string mol = std::to_string(atom->get_molecule(i) + 1);
            // Left open because the branches end it differently: the solid styles close the brace
            // at once, whereas a blob component still needs its strength and texture inside.
            const std::string sphere = "           sphere { <0.0, 0.0, 0.0 >, Radius_" + el + " *Radius_Scale";
            if (cpk || ballstick) {
                // Scaling must precede the translation. The sphere is shrunk about the origin and
                // then moved; the other way round, an atom at x = 10 would land at 7.782.
                o << (molColours ? "  object { \n" : "   object { \n") << sphere << " }\n"
                  << "           texture { Texture_" << (molColours ? mol : el) << " } \n"
                  << "           scale  < .7782, .7782, .7782 > \n"
                  << "           translate < " << xyz(i) << " > \n"
                  << (molColours ? "        } \n" : "           } \n") << "\n";
            } else if (blob) {
                o << sphere << ", StrengthVal*Radius_" << el << "\n";
                if (molColours)
                    o << "           texture { Texture_" << mol << " } \n"
                      << "           scale  < .7782, .7782, .7782 > \n"
                      << "           translate < " << xyz(i) << " > } \n";
                else
                    o << "           texture { Texture_" << el << "b } \n"
                      << "           scale  < .7782, .7782, .7782 > \n"
                      << "           translate < " << xyz(i) << " >  }\n"
                      << "\n";
            } else if (molColours) {
                o << sphere << " \n"
                  << "           texture { Texture_" << mol << " } \n"
                  << "           scale  < .7782, .7782, .7782 > \n"
                  << "           translate < " << xyz(i) << " > } \n";
            } else {
                // A sphere as thick as the bonds rounds off the joint; cylinders alone would leave
                // a notch where they meet at an angle.
                o << "   object { \n"
                  << "           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } \n"
                  << "           texture { Texture_" << el << " } \n"
                  << "           scale  < 1.0, 1.0, 1.0 > \n"
                  << "           translate < " << xyz(i) << " > \n"
                  << "           } \n"
                  << "\n";
            }
        }
        // The object entries that follow are not blob components, so the blob has to be closed
        // first.
        if (blob)
            o << " } \n";
        if (ballstick || stick) {
            for (int k = 0; k < atom->get_nbond(); ++k) {
                const BondList b = atom->get_bond(k);
                // The index tests must come first, as drawable and eye would otherwise be used
                // with an atom outside 0 to n - 1. A bond with an undrawn end is dropped too.
                if (b.ia1 < 0 || b.ia1 >= n || b.ia2 < 0 || b.ia2 >= n || !drawable(b.ia1) || !drawable(b.ia2))
                    continue;
                const Eigen::Vector3d& a = eye[b.ia1];
                const Eigen::Vector3d& c = eye[b.ia2];
                if (molColours) {
                    o << "   cylinder { < " << xyzOf(a) << " > \n"
                      << "              < " << xyzOf(c) << " > Bond_Radius \n"
                      << "              texture { Texture_" << atom->get_molecule(b.ia1) + 1 << " }  } \n"
                      << "\n";
                } else {
                    // Splitting at the midpoint lets each half wear its own atom's colour: ends at
                    // x = 0 and 3 give halves from 0 to 1.5 and from 1.5 to 3.
                    const Eigen::Vector3d m = (a + c) / 2;
                    o << "   cylinder { < " << xyzOf(a) << " > \n"
                      << "              < " << xyzOf(m) << " > Bond_Radius \n"
                      << "              texture { Texture_" << get_element_name(atom->get_atomnum(b.ia1))
                      << " }  } \n"
                      << "\n"
                      << "   cylinder { < " << xyzOf(m) << " > \n"
                      << "              < " << xyzOf(c) << " > Bond_Radius \n"
                      << "              texture { Texture_" << get_element_name(atom->get_atomnum(b.ia2))
                      << " }  } \n"
                      << "\n";
                }
            }
        }
        if (blob)
            for (int i = 0; i < n; ++i) {
                if (!drawable(i))
                    continue;
                o << "   object { \n"
                  << "          sphere  { < 0.0, 0.0, 0.0 >, Bond_Radius } \n"
                  << "          texture   { Texture_" << get_element_name(atom->get_atomnum(i)) << " }\n"
                  << "          scale     <     1.0,    1.0,    1.0 > \n"
                  << "          translate <  " << xyz(i) << " > \n"
                  << "   }\n"
                  << "\n";
            }
        // The angles are zero because the coordinates already include the view's rotation; a turn
        // here would be applied on top of it.
        for (int r = 0; r < 3; ++r)
            o << "  rotate    <     0.0000,    0.0000,   0.0000 > \n";
        // For a width of 10 the copies move by -6 and 6, so a centred molecule covers -11 to -1
        // and 1 to 11, leaving a gap of 2.
        if (!stereo)
            o << "  translate <     0.0000,    0.0000,   0.0000 > \n";
        else
            o << "  translate <    " << num(pass == 0 ? -0.6 * w : 0.6 * w) << ",    0.0000,   0.0000 > \n";
        o << " }\n";
    }

    const std::string text = o.str();
    QSaveFile file(fileName);
    // The target check runs before anything is opened. QSaveFile replaces the target only on
    // commit, so a failed or short write leaves an earlier scene intact. Without the Text flag no
    // line ending is translated, so the byte counts can be compared.
    if (!runtimefiles::plainSaveTarget(fileName) || !file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        prompt::warning(QStringLiteral("POV_Ray"), tr("The file %1 could not be written.").arg(fileName));
        return false;
    }
    return true;
}
