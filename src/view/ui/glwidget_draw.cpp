// The drawing routines of the view: the four styles, bonds with their
// multiple-bond lines, red-green stereo, hydrogen and coordinate bonds,
// constraint marks, selection and hover marks and the overlays.

#include "model/atom.h"
#include "model/coordbonds.h"
#include "model/elements.h"
#include "model/fix.h"
#include "orbitals/dispLst.h"
#include "orbitals/vdwSurface.h"
#include "params/field.h"
#include "view/ui/glwidget.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

// One GLU quadric for the length of a drawing routine.
class Quadric {
public:
    explicit Quadric(GLenum orientation = GLU_OUTSIDE, bool texture = false)
        : q(gluNewQuadric())
    {
        gluQuadricDrawStyle(q, GLU_FILL);
        gluQuadricOrientation(q, orientation);
        gluQuadricNormals(q, GLU_SMOOTH);
        gluQuadricTexture(q, texture ? GL_TRUE : GL_FALSE);
    }
    ~Quadric() { gluDeleteQuadric(q); }
    // A copy would hand the same GLU object to two destructors and delete it twice, so copying is
    // off; the pointer from get() lives only as long as this object.
    Quadric(const Quadric&) = delete;
    Quadric& operator=(const Quadric&) = delete;
    GLUquadric* get() const { return q; }

private:
    GLUquadric* q;
};

void sphereAt(double x, double y, double z, double r, int slices, int stacks)
{
    Quadric q;
    glPushMatrix();
    glTranslated(x, y, z);
    gluSphere(q.get(), r, slices, stacks);
    glPopMatrix();
}

void lineSegment(double x1, double y1, double z1, double x2, double y2, double z2)
{
    glBegin(GL_LINES);
    glVertex3d(x1, y1, z1);
    glVertex3d(x2, y2, z2);
    glEnd();
}

// Sphere tessellation of the space-filling style and the hover mark.
void fillTessellation(int n, int& slices, int& stacks)
{
    // The finest mesh is kept for small molecules because the cost is atoms times slices times
    // stacks: 49 atoms at 85 by 75 give 312375 patches, while 50 atoms at 25 by 20 give 25000.
    if (n < 50) {
        slices = 85;
        stacks = 75;
    } else if (n <= 400) {
        slices = 25;
        stacks = 20;
    } else if (n <= 800) {
        slices = 25;
        stacks = 15;
    } else {
        slices = 10;
        stacks = 5;
    }
}

}  // namespace

// ---------------------------------------------------------------- helpers

bool GLWidget::valid_atom(int ia) const { return ia >= 0 && ia < atom->get_natom(); }

bool GLWidget::is_lone_pair(int ia) const { return atom->get_tkf_type(ia) == 20; }

bool GLWidget::atom_visible(int ia) { return atom->get_molecule_visible(atom->get_molecule(ia)) != 0; }

// Visibility belongs to whole molecules, and a bond needs both of its ends visible. Neither
// function checks its index, so the bond loops call valid_atom first and rely on the short-circuit
// of the || operator.
bool GLWidget::bond_visible(int ia, int ib) { return atom_visible(ia) && atom_visible(ib); }

double GLWidget::mark_radius() const { return (tubeStyle || bsStyle) ? 0.12 : 0.09; }

// Fills tmat, in OpenGL's column order, with a rotation that carries the z axis onto the direction
// (x, y, z), and returns the vector's length. GLU cylinders grow along z, so this aims them. For
// (3, 0, 4), e is 3 and f is 5, the third column becomes (0.6, 0, 0.8) and 5 is returned. Callers
// write the start point into the fourth column.
float GLWidget::buildRotationMatrix(double x, double y, double z, float tmat[4][4])
{
    const double e = std::sqrt(x * x + y * y);
    double ca, sa, yp;
    if (e != 0.0) {
        ca = y / e;
        sa = x / e;
        yp = e;
    } else {
        // A vector along z has no direction in the xy plane and e cannot be divided by, so the
        // turn about z is left out. A vector pointing down z then gives zp = -1, a half turn about
        // x.
        ca = 1.0;
        sa = 0.0;
        yp = y;
    }
    const double f = std::sqrt(z * z + yp * yp);
    double zp, ypp;
    if (f == 0.0) {
        // A zero vector yields the identity matrix and length 0 instead of a division by zero.
        zp = 1.0;
        ypp = 0.0;
    } else {
        zp = z / f;
        ypp = yp / f;
    }
    const float cols[4][4] = {{float(ca), float(-sa), 0.0f, 0.0f},
                              {float(sa * zp), float(ca * zp), float(-ypp), 0.0f},
                              {float(sa * ypp), float(ca * ypp), float(zp), 0.0f},
                              {0.0f, 0.0f, 0.0f, 1.0f}};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            tmat[c][r] = cols[c][r];
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

void GLWidget::vekx(double h, const double* vect2, const double* vect1, double* o)
{
    for (int k = 0; k < 3; ++k)
        o[k] = vect2[k] + h * (vect1[k] - vect2[k]);
}

// Builds the tube along z and moves it into place with the matrix of buildRotationMatrix; n is the
// number of sides. A non-zero mode closes both ends with spheres, as gluCylinder leaves them open.
void GLWidget::cylinder(double x1, double y1, double z1, double x2, double y2, double z2,
                        double r, int n, unsigned int mode)
{
    float tmat[4][4];
    const float length = buildRotationMatrix(x2 - x1, y2 - y1, z2 - z1, tmat);
    tmat[3][0] = static_cast<float>(x1);
    tmat[3][1] = static_cast<float>(y1);
    tmat[3][2] = static_cast<float>(z1);
    Quadric q(GLU_OUTSIDE, true);
    glPushMatrix();
    glShadeModel(GL_SMOOTH);
    if (mode != 0) {
        // The spheres take world coordinates, so they must be drawn before glMultMatrixf brings in
        // the tube's own rotation and translation.
        sphereAt(x1, y1, z1, r, 10, 5);
        sphereAt(x2, y2, z2, r, 10, 5);
    }
    glMultMatrixf(&tmat[0][0]);
    gluCylinder(q.get(), r, r, length, n, 10);
    glPopMatrix();
}

// ---------------------------------------------------------------- styles

void GLWidget::draw_bond(int ia, int ib, int ibo, int icol1, int icol2, bool byAtom)
{
    // Both indices must be valid atoms; the callers test them. With byAtom set, icol1 and icol2
    // are colour indices for the two halves of the bond; without it they are ignored and each half
    // takes its atom's element colour. Order 9 and bonds to lone pairs are not drawn.
    if (is_lone_pair(ia) || is_lone_pair(ib) || ibo == 9)
        return;
    // Orders above 3 have no offsets of their own; they are drawn as triple.
    static const double one[] = {0.0};
    static const double two[] = {0.06, -0.06};
    static const double three[] = {0.12, -0.12, 0.0};
    const double* offsets = one;
    int nlines = 1;
    if (ibo == 2) {
        offsets = two;
        nlines = 2;
    } else if (ibo >= 3) {
        offsets = three;
        nlines = 3;
    }
    const double xa = atom->get_x(ia), ya = atom->get_y(ia), za = atom->get_z(ia);
    const double xb = atom->get_x(ib), yb = atom->get_y(ib), zb = atom->get_z(ib);
    // (px, py) is half the bond's xy vector turned by a right angle, so the parallel lines lie
    // side by side in the xy plane and their spacing grows with the projected bond length. A bond
    // from (0, 0, 0) to (1.5, 0, 0) gives (0, -0.75), and the double-bond offsets of 0.06 and
    // -0.06 put its lines at y = -0.045 and y = 0.045.
    const double px = (yb - ya) / 2.0, py = -(xb - xa) / 2.0;
    const bool sameElement = atom->get_atomnum(ia) == atom->get_atomnum(ib);
    auto colour = [&](bool first) {
        if (byAtom)
            set_color(first ? icol1 : icol2);
        else
            set_element_color(first ? ia : ib);
    };
    if (stickStyle) {
        // Flat shading gives each segment of the strip the colour of its last vertex, so the
        // colour changes sharply at the midpoint. With smooth shading the second half would fade
        // from one colour into the other.
        glShadeModel(GL_FLAT);
        glDisable(GL_LIGHTING);
        for (int k = 0; k < nlines; ++k) {
            const double f = offsets[k];
            const double sx = xa + f * px, sy = ya + f * py;
            const double ex = xb + f * px, ey = yb + f * py;
            colour(true);
            if (sameElement) {
                lineSegment(sx, sy, za, ex, ey, zb);
            } else {
                glBegin(GL_LINE_STRIP);
                glVertex3d(sx, sy, za);
                glVertex3d((sx + ex) / 2, (sy + ey) / 2, (za + zb) / 2);
                colour(false);
                glVertex3d(ex, ey, zb);
                glEnd();
            }
        }
    }
    if (tubeStyle || bsStyle) {
        glEnable(GL_DEPTH_TEST);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        // Single bonds get open tubes because their ends meet the spheres draw_tubes puts on the
        // atoms. The offset lines of a multiple bond run beside the atom centres, so they are
        // closed with end spheres; cylinder only tests this value for non-zero.
        const unsigned int ends = ibo >= 2 ? static_cast<unsigned int>(ibo - 1) : 0u;
        for (int k = 0; k < nlines; ++k) {
            const double f = offsets[k];
            const double sx = xa + f * px, sy = ya + f * py;
            const double ex = xb + f * px, ey = yb + f * py;
            const double mx = (sx + ex) / 2, my = (sy + ey) / 2, mz = (za + zb) / 2;
            colour(true);
            if (sameElement) {
                cylinder(sx, sy, za, ex, ey, zb, 0.08, 15, ends);
            } else {
                cylinder(sx, sy, za, mx, my, mz, 0.08, 15, ends);
                colour(false);
                cylinder(mx, my, mz, ex, ey, zb, 0.08, 15, ends);
            }
        }
    }
}

// Draws the bonds first, then lays hover and atom marks, labels, selections, coordinate bonds,
// constraints and hydrogen bonds over them. The helpers change colour and lighting as they go, so
// a new step has to set the state it needs.
void GLWidget::draw_molecule()
{
    const int n = atom->get_natom();
    if (n == 0)
        return;
    glLineWidth(2.0f);
    glShadeModel(GL_FLAT);
    for (int i = 0; i < atom->get_nbond(); ++i) {
        const BondList b = atom->get_bond(i);
        if (!valid_atom(b.ia1) || !valid_atom(b.ia2) || !bond_visible(b.ia1, b.ia2))
            continue;
        if (labelStyle == 12) {
            // Molecule colours repeat after ten: the index runs from 1 to 10, so molecules 3 and
            // 13 both get 4 and molecule 10 gets 1.
            const int c = atom->get_molecule(b.ia1) % 10 + 1;
            draw_bond(b.ia1, b.ia2, b.ibo, c, c, true);
        } else {
            draw_bond(b.ia1, b.ia2, b.ibo, 0, 0, false);
        }
    }
    if (Marked_atom != -1 || Marked_bond != 0)
        highlight_atom();
    const int field = ffield->get_type();
    for (int i = 0; i < n; ++i) {
        if (atom->get_atomnum(i) == 0)
            continue;  // an emptied slot awaiting compaction
        if (atom->get_type(i) >= 300)
            label_atom(i, 1);
        // Slot 0 of the neighbour list is the first partner, and -1 there means none. No bond line
        // ends at such an atom, so the mark makes it visible.
        if (atom->get_iat(i, 0) == -1)
            mark_atom(i);
        if ((atom->get_flags(i) & atomflag::PI) && (field == 1 || field == 3)) {
            glDisable(GL_LIGHTING);
            set_color(11);
            renderText(atom->get_x(i) + 0.1, atom->get_y(i) + 0.1, atom->get_z(i) + 0.1,
                       QStringLiteral("~"));
        }
    }
    if (labelStyle != 0 && labelStyle != 12 && labelStyle != 13)
        label_atoms();
    if (atom->get_nselatom() > 0)
        show_selected_atoms();
    if (atom->get_nselbnd() > 0)
        show_selected_bonds();
    if (atom->get_selected_molecule() != -1)
        highlight_molecule();
    if (atom->cbonds && atom->cbonds->get_ncoord() > 0)
        draw_coord_bonds();
    // fixed may be null, and the draw_fixed functions use it without a test, so this check has to
    // stay round them. For distances, angles and torsions either of two lists is reason enough to
    // draw.
    if (fixed) {
        if (fixed->get_nfix_atoms() > 0)
            draw_fixed_atoms();
        if (fixed->get_nfix_dist_tmp() > 0 || fixed->get_nfix_dist() > 0)
            draw_fixed_dist();
        if (fixed->get_nfix_angle_tmp() > 0 || fixed->get_nfix_angle() > 0)
            draw_fixed_angle();
        if (fixed->get_nfix_dihed_tmp() > 0 || fixed->get_nfix_dihed() > 0)
            draw_fixed_tor();
    }
    if (drawHBond)
        drawHydrogenBonds();
}

// Mode 1 paints the tubes in colour 4 and mode 2 in colour 2, for the two passes of
// draw_rg_stereo. With another mode, label style 12 colours by molecule and the rest by element.
// The colours of the balls do not depend on mode.
void GLWidget::draw_tubes(int mode)
{
    const int n = atom->get_natom();
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    if (tubeStyle) {
        for (int i = 0; i < n; ++i) {
            if (atom->get_atomnum(i) == 0 || is_lone_pair(i) || !atom_visible(i))
                continue;
            if (mode == 1)
                set_color(4);
            else if (mode == 2)
                set_color(2);
            else if (labelStyle == 12)
                set_molecule_color(i);
            else
                set_element_color(i);
            // The sphere has the same radius as the tubes, 0.08, so it rounds off the joint where
            // they meet, and an atom without bonds still shows as a dot.
            sphereAt(atom->get_x(i), atom->get_y(i), atom->get_z(i), 0.08, 15, 5);
        }
    }
    if (bsStyle) {
        int slices = 85, stacks = 75;
        if (n > 300) {
            slices = 15;
            stacks = 10;
        } else if (n > 50) {
            slices = 25;
            stacks = 20;
        }
        glShadeModel(GL_SMOOTH);
        for (int i = 0; i < n; ++i) {
            const int z = atom->get_atomnum(i);
            if (z < 1 || z > 104 || is_lone_pair(i) || !atom_visible(i))
                continue;
            if (labelStyle == 12)
                set_molecule_color(i);
            else
                set_element_color(i);
            sphereAt(atom->get_x(i), atom->get_y(i), atom->get_z(i),
                     0.2 * get_element_vdwradius(z), slices, stacks);
        }
    }
    for (int i = 0; i < atom->get_nbond(); ++i) {
        const BondList b = atom->get_bond(i);
        if (!valid_atom(b.ia1) || !valid_atom(b.ia2) || !bond_visible(b.ia1, b.ia2))
            continue;
        if (mode == 1) {
            draw_bond(b.ia1, b.ia2, b.ibo, 4, 4, true);
        } else if (mode == 2) {
            draw_bond(b.ia1, b.ia2, b.ibo, 2, 2, true);
        } else if (labelStyle == 12) {
            const int c = atom->get_molecule(b.ia1) % 10 + 1;
            draw_bond(b.ia1, b.ia2, b.ibo, c, c, true);
        } else {
            draw_bond(b.ia1, b.ia2, b.ibo, 0, 0, false);
        }
    }
    if (Marked_atom != -1 || Marked_bond != 0)
        highlight_atom();
    if (atom->cbonds && atom->cbonds->get_ncoord() > 0)
        draw_coord_bonds();
    if (atom->get_nselatom() > 0)
        show_selected_atoms();
    if (atom->get_nselbnd() > 0)
        show_selected_bonds();
    if (atom->get_selected_molecule() != -1)
        highlight_molecule();
    if (labelStyle != 0 && labelStyle != 12 && labelStyle != 13)
        label_atoms();
    if (drawHBond)
        drawHydrogenBonds();
}

void GLWidget::draw_vdw()
{
    const int n = atom->get_natom();
    if (n < 2)
        return;
    int slices, stacks;
    fillTessellation(n, slices, stacks);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    for (int i = 0; i < n; ++i) {
        const int z = atom->get_atomnum(i);
        if (z < 1 || z > 104 || is_lone_pair(i))
            continue;
        set_element_color(i);
        // Positions and radii are both doubled, so the spheres overlap just as they would at
        // single scale; changing one factor without the other would alter the picture's
        // proportions.
        sphereAt(2 * atom->get_x(i), 2 * atom->get_y(i), 2 * atom->get_z(i),
                 2 * get_element_vdwradius(z), slices, stacks);
    }
}

// Draws the bonds twice, pairing stereo_rotate(1) with colour 4 and stereo_rotate(2) with colour
// 2. The space-filling style is switched to tubes first, and the style members keep that change
// after the call. Both branches end with stereo_rotate(1), the setting of the first pass.
void GLWidget::draw_rg_stereo()
{
    if (cpkStyle) {
        cpkStyle = false;
        tubeStyle = true;
    }
    if (stickStyle) {
        glLineWidth(2.0f);
        glShadeModel(GL_FLAT);
        for (int colour : {4, 2}) {
            stereo_rotate(colour == 4 ? 1 : 2);
            for (int i = 0; i < atom->get_nbond(); ++i) {
                const BondList b = atom->get_bond(i);
                if (valid_atom(b.ia1) && valid_atom(b.ia2))
                    draw_bond(b.ia1, b.ia2, b.ibo, colour, colour, true);
            }
        }
        stereo_rotate(1);
    }
    if (tubeStyle) {
        stereo_rotate(1);
        draw_tubes(1);
        stereo_rotate(2);
        draw_tubes(2);
        stereo_rotate(1);
    }
}

// ---------------------------------------------------------------- companions

void GLWidget::drawHydrogenBonds()
{
    const int nh = atom->get_nhbond(), nx = atom->get_nheavy();
    if (nh == 0 || nx == 0)
        return;
    const bool tubes = tubeStyle || bsStyle;
    for (int i = 0; i < nx; ++i) {
        const int a = atom->get_heavyAtom(i);
        if (!valid_atom(a))
            continue;
        for (int j = 0; j < nh; ++j) {
            const int h = atom->get_hydrogenAtom(j);
            // A hydrogen's own covalent partner, in slot 0 of its neighbour list, lies well within
            // the limits below and would otherwise get a line.
            if (!valid_atom(h) || atom->get_iat(h, 0) == a)
                continue;
            const double dx = std::fabs(atom->get_x(a) - atom->get_x(h));
            const double dy = std::fabs(atom->get_y(a) - atom->get_y(h));
            // A pair must pass this test on x and y and the distance test after it. With dx = 1.2,
            // dy = 0.5 and 2.0 in z, the sum is 1.7 and the distance about 2.39, so it is drawn;
            // with 2.2 in z the distance is about 2.56 and it is not.
            if (!(dx < 2.0 && dx + dy < 2.0))
                continue;
            if ((atom->get_coord(a) - atom->get_coord(h)).norm() >= 2.5)
                continue;
            set_color(5);
            if (stickStyle) {
                glDisable(GL_LIGHTING);
                lineSegment(atom->get_x(a), atom->get_y(a), atom->get_z(a), atom->get_x(h),
                            atom->get_y(h), atom->get_z(h));
            }
            if (tubes) {
                glEnable(GL_LIGHTING);
                cylinder(atom->get_x(a), atom->get_y(a), atom->get_z(a), atom->get_x(h),
                         atom->get_y(h), atom->get_z(h), 0.08, 15, 1);
            }
        }
    }
}

// The caller must have checked that atom->cbonds exists. The indices start at -1, so an entry that
// leaves them unset would fail valid_atom and be skipped.
void GLWidget::draw_coord_bonds()
{
    const bool tubes = tubeStyle || bsStyle;
    for (int i = 0; i < atom->cbonds->get_ncoord(); ++i) {
        int a = -1, b = -1;
        atom->cbonds->get_coord_bond(i, a, b);
        if (!valid_atom(a) || !valid_atom(b))
            continue;
        set_color(5);
        if (stickStyle) {
            glDisable(GL_LIGHTING);
            lineSegment(atom->get_x(a), atom->get_y(a), atom->get_z(a), atom->get_x(b),
                        atom->get_y(b), atom->get_z(b));
        }
        if (tubes) {
            glEnable(GL_LIGHTING);
            cylinder(atom->get_x(a), atom->get_y(a), atom->get_z(a), atom->get_x(b),
                     atom->get_y(b), atom->get_z(b), 0.08, 15, 1);
        }
    }
}

void GLWidget::draw_fixed_atoms()
{
    glEnable(GL_LIGHTING);
    set_color(5);
    for (int i = 0; i < fixed->get_nfix_atoms(); ++i) {
        const int a = fixed->get_fixed_atoms(i);
        if (valid_atom(a))
            sphereAt(atom->get_x(a), atom->get_y(a), atom->get_z(a), mark_radius(), 25, 20);
    }
}

void GLWidget::draw_fixed_dist()
{
    glDisable(GL_LIGHTING);
    set_color(2);
    auto line = [&](int a, int b) {
        if (valid_atom(a) && valid_atom(b))
            lineSegment(atom->get_x(a), atom->get_y(a), atom->get_z(a), atom->get_x(b),
                        atom->get_y(b), atom->get_z(b));
    };
    for (int i = 0; i < fixed->get_nfix_dist_tmp(); ++i) {
        int a, b;
        fixed->get_fixed_dist_atoms(i, a, b);
        line(a, b);
    }
    for (int i = 0; i < fixed->get_nfix_dist(); ++i) {
        int a, b;
        double d, f;
        fixed->get_fixed_distance(i, a, b, d, f);
        line(a, b);
    }
}

// An angle shows as a line between its outer atoms a and c; the middle atom b is read but takes no
// part. draw_fixed_tor does the same with the outer atoms of a torsion.
void GLWidget::draw_fixed_angle()
{
    glDisable(GL_LIGHTING);
    set_color(5);
    auto line = [&](int a, int c) {
        if (valid_atom(a) && valid_atom(c))
            lineSegment(atom->get_x(a), atom->get_y(a), atom->get_z(a), atom->get_x(c),
                        atom->get_y(c), atom->get_z(c));
    };
    for (int i = 0; i < fixed->get_nfix_angle_tmp(); ++i) {
        int a, b, c;
        fixed->get_fixed_angle_atoms(i, a, b, c);
        line(a, c);
    }
    for (int i = 0; i < fixed->get_nfix_angle(); ++i) {
        int a, b, c;
        double ang, k;
        fixed->get_fixed_angle(i, a, b, c, ang, k);
        line(a, c);
    }
}

void GLWidget::draw_fixed_tor()
{
    glDisable(GL_LIGHTING);
    set_color(6);
    auto line = [&](int a, int d) {
        if (valid_atom(a) && valid_atom(d))
            lineSegment(atom->get_x(a), atom->get_y(a), atom->get_z(a), atom->get_x(d),
                        atom->get_y(d), atom->get_z(d));
    };
    for (int i = 0; i < fixed->get_nfix_dihed_tmp(); ++i) {
        int a, b, c, d;
        fixed->get_fixed_tor_atoms(i, a, b, c, d);
        line(a, d);
    }
    for (int i = 0; i < fixed->get_nfix_dihed(); ++i) {
        // A torsion the driver keeps for its next run holds nothing once
        // the drive is over, and is not drawn.
        if (!fixed->holds_tor(i))
            continue;
        int a, b, c, d;
        double ang;
        fixed->get_fixed_tor(i, a, b, c, d, ang);
        line(a, d);
    }
}

// ---------------------------------------------------------------- marks

void GLWidget::mark_atom(int ia)
{
    // An index out of range is ignored, so the selection loops can pass stored indices without
    // testing them. The colour is set on each call because draw_molecule changes it between marks.
    if (!valid_atom(ia))
        return;
    set_highlight_color();
    sphereAt(atom->get_x(ia), atom->get_y(ia), atom->get_z(ia), mark_radius(), 25, 20);
}

void GLWidget::show_selected_atoms()
{
    for (int k = 0; k < atom->get_nselatom(); ++k)
        mark_atom(atom->get_selatom(k));
}

void GLWidget::show_selected_bonds()
{
    set_highlight_color();
    for (int k = 0; k < atom->get_nselbnd(); ++k) {
        const Atom::SelBond b = atom->get_selbnd(k);
        if (!valid_atom(b.ia) || !valid_atom(b.ib))
            continue;
        if (stickStyle) {
            glDisable(GL_LIGHTING);
            lineSegment(atom->get_x(b.ia), atom->get_y(b.ia), atom->get_z(b.ia),
                        atom->get_x(b.ib), atom->get_y(b.ib), atom->get_z(b.ib));
        } else if (tubeStyle || bsStyle) {
            cylinder(atom->get_x(b.ia), atom->get_y(b.ia), atom->get_z(b.ia), atom->get_x(b.ib),
                     atom->get_y(b.ib), atom->get_z(b.ib), 0.08, 15, 1);
        }
    }
}

void GLWidget::highlight_molecule()
{
    const int m = atom->get_selected_molecule();
    if (m == -1 || m > atom->get_nmolecule())
        return;
    for (int i = 0; i < atom->get_natom(); ++i)
        if (atom->get_molecule(i) == m)
            mark_atom(i);
}

// Shows what mouseMoveEvent found under the mouse: a sphere for Marked_atom, a line from mb1 to
// mb2 while Marked_bond is set. These indices are kept between events while the atom list can
// shrink, so they are checked again before use.
void GLWidget::highlight_atom()
{
    const int n = atom->get_natom();
    if (n == 0)
        return;
    int slices, stacks;
    fillTessellation(n, slices, stacks);
    set_highlight_color();
    if (valid_atom(Marked_atom))
        sphereAt(atom->get_x(Marked_atom), atom->get_y(Marked_atom), atom->get_z(Marked_atom),
                 mark_radius(), slices, stacks);
    if (Marked_bond != 0 && valid_atom(mb1) && valid_atom(mb2)) {
        glDisable(GL_LIGHTING);
        glBegin(GL_LINE_STRIP);
        glVertex3d(atom->get_x(mb1), atom->get_y(mb1), atom->get_z(mb1));
        glVertex3d(atom->get_x(mb2), atom->get_y(mb2), atom->get_z(mb2));
        glEnd();
    }
}

// ---------------------------------------------------------------- overlays

void GLWidget::drawDipoleVector()
{
    const int n = atom->get_natom();
    if (n == 0)
        return;
    bool charged = false;
    // One charge above 0.1 in size is enough to draw the arrow. The sums below have their own
    // limit and leave out charges up to 0.01.
    for (int i = 0; i < n && !charged; ++i)
        charged = std::fabs(atom->get_charge(i)) > 0.1;
    if (!charged)
        return;
    Eigen::Vector3d P = Eigen::Vector3d::Zero(), N = Eigen::Vector3d::Zero();
    for (int i = 0; i < n; ++i) {
        const double q = atom->get_charge(i);
        if (std::fabs(q) <= 0.01)
            continue;
        if (q > 0)
            P += q * atom->get_coord(i);
        else
            N += -q * atom->get_coord(i);
    }
    const Eigen::Vector3d M = (P + N) / 2.0;
    // Subtracting the midpoint M of the two charge-weighted sums centres the arrow on the origin,
    // with its tail T on the positive side and its head H = -T. Charges of 0.4 at x = 1 and -0.4
    // at x = -1 give P = 0.4, N = -0.4, M = 0, T = 0.4 and L = 0.8.
    const Eigen::Vector3d T = P - M, H = N - M;
    const double L = (P - N).norm();
    auto at = [&](double t) { return Eigen::Vector3d(T + t * (H - T)); };
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    set_color(3);
    cylinder(T.x(), T.y(), T.z(), 0.0, 0.0, 0.0, 0.06, 15, 1);
    const Eigen::Vector3d A8 = at(0.8);
    set_color(8);
    cylinder(0.0, 0.0, 0.0, A8.x(), A8.y(), A8.z(), 0.06, 15, 0);

    float tmat[4][4];
    const Eigen::Vector3d dir = H - A8;
    buildRotationMatrix(dir.x(), dir.y(), dir.z(), tmat);
    tmat[3][0] = static_cast<float>(A8.x());
    tmat[3][1] = static_cast<float>(A8.y());
    tmat[3][2] = static_cast<float>(A8.z());
    Quadric outside(GLU_OUTSIDE, true);
    Quadric inside(GLU_INSIDE, true);
    glPushMatrix();
    glMultMatrixf(&tmat[0][0]);
    gluCylinder(outside.get(), 0.12, 0.0, 0.2 * L, 15, 1);
    gluDisk(inside.get(), 0.0, 0.12, 15, 1);
    // From the base of the head, at 0.8 of the length, this steps back to 0.14. The collar is 0.08
    // of the length thick and so ends at 0.22, near the tail; the next translation is measured
    // from the collar's start.
    glTranslated(0.0, 0.0, -0.66 * L);
    set_color(3);
    gluCylinder(outside.get(), 0.12, 0.12, 0.08 * L, 15, 1);
    gluDisk(inside.get(), 0.0, 0.12, 15, 1);
    glTranslated(0.0, 0.0, 0.08 * L);
    gluDisk(outside.get(), 0.0, 0.12, 15, 1);
    glPopMatrix();
}

void GLWidget::draw_orbitals()
{
    if (!dispLst)
        return;
    if (dispLst->get_surface_display())
        add_surface();
    else
        add_contours();
}

namespace {

// Walks a mesh of polygons given as vertex counts and per-vertex lists.
template <typename Mesh>
void drawMesh(const Mesh& m, GLenum primitive, float alpha)
{
    // The counts split one running list of vertices, and k carries on from polygon to polygon. A
    // count that is not positive or reaches past the list ends the walk: counts 3 and 4 with 6
    // vertices draw only the first polygon. Only px is measured, so the other lists must be as
    // long.
    const size_t nv = m.px.size();
    size_t k = 0;
    for (int count : m.poly) {
        if (count <= 0 || k + static_cast<size_t>(count) > nv)
            break;
        glBegin(primitive);
        for (int v = 0; v < count; ++v, ++k) {
            glColor4f(float(m.pr[k]), float(m.pg[k]), float(m.pb[k]), alpha);
            glNormal3d(m.ax[k], m.ay[k], m.az[k]);
            glVertex3d(m.px[k], m.py[k], m.pz[k]);
        }
        glEnd();
    }
}

}  // namespace

void GLWidget::add_surface()
{
    // Iso-surfaces are seen from both sides (a lobe's triangles face its
    // higher values): no culling, both sides lit.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    drawMesh(*dispLst, GL_TRIANGLE_STRIP, 0.9f);
    glPopMatrix();
    glPopAttrib();
}

void GLWidget::add_contours()
{
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    drawMesh(*dispLst, GL_LINE_LOOP, 0.9f);
    glPopMatrix();
    glPopAttrib();
    // The front-face direction belongs to the polygon attributes, which the pushed groups do not
    // include, so it is set by hand after the pop.
    glFrontFace(GL_CCW);
}

void GLWidget::drawVdwSurface()
{
    if (!vdwSurf)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glShadeModel(GL_SMOOTH);
    glPushMatrix();
    drawMesh(*vdwSurf, vdwSurf->is_solid() ? GL_TRIANGLE_STRIP : GL_LINE_LOOP, 0.8f);
    glPopMatrix();
    glPopAttrib();
    glFrontFace(GL_CCW);
}

void GLWidget::drawRubberBand()
{
    set_highlight_color();
    // Sorting the corners lets the drag go in any direction. Mouse y counts down from the top
    // while these vertices count up from the bottom: with a YRange of 600, a mouse y of 100
    // becomes 500. The projection in force must be in window pixels.
    const int x0 = std::min(origin.x(), lastPos.x()), x1 = std::max(origin.x(), lastPos.x());
    const int y0 = std::min(origin.y(), lastPos.y()), y1 = std::max(origin.y(), lastPos.y());
    const int Y = YRange;
    glBegin(GL_LINE_LOOP);
    glVertex3d(x0, Y - y0, 0.0);
    glVertex3d(x1, Y - y0, 0.0);
    glVertex3d(x1, Y - y1, 0.0);
    glVertex3d(x0, Y - y1, 0.0);
    glVertex3d(x0, Y - y0, 0.0);
    glEnd();
}
