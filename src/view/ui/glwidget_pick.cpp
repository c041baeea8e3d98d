// Finding what lies under the mouse: a ray through the pixel is tested against
// thin open cylinders around every atom and along every bond; and the atoms of
// a screen rectangle, found by drawing each atom in a colour that encodes its
// index and reading the pixels back.

#include "model/atom.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QGLFramebufferObject>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>
#include <cmath>

// Un-projects one pixel at depth 0 and at depth 1. hit_segment takes its direction from the
// difference of the two points and accepts hits only between them, so the order p0, p1 matters.
void GLWidget::pick_ray(int x, int y, Eigen::Vector3d& p0, Eigen::Vector3d& p1) const
{
    p0 = camera->unProject(Eigen::Vector3d(x, y, 0.0));
    p1 = camera->unProject(Eigen::Vector3d(x, y, 1.0));
}

// A point p0 + t d lies |m + t o| / |L| away from the line through A and B. Setting that distance
// to the cylinder's radius and squaring gives the quadratic a t² + b t + c = 0, whose roots are
// where the ray crosses the wall.
bool GLWidget::hit_segment(const Eigen::Vector3d& p0, const Eigen::Vector3d& p1,
                           const Eigen::Vector3d& A, const Eigen::Vector3d& B) const
{
    const Eigen::Vector3d d = (p1 - p0).normalized();
    const Eigen::Vector3d L = B - A;
    const Eigen::Vector3d m = (p0 - A).cross(L);
    const Eigen::Vector3d o = d.cross(L);
    const double a = o.dot(o);
    const double b = 2.0 * o.dot(m);
    // 0.04 is the squared radius 0.2, scaled by |L|² because m carries the length of L: for a bond
    // of length 1.5 the term is 0.04 * 2.25 = 0.09.
    const double c = m.dot(m) - 0.04 * L.dot(L);
    // o vanishes when the ray runs parallel to the axis or when A equals B; the roots below would
    // then divide by zero.
    if (a == 0.0)
        return false;
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return false;
    const double sq = std::sqrt(disc);
    // The smaller root is where the ray enters. Only this crossing is tested, and the cylinder has
    // no end caps to hit.
    const double t = std::min((-b - sq) / (2.0 * a), (sq - b) / (2.0 * a));
    const Eigen::Vector3d H = p0 + t * d;
    // The entry point, projected on the axis, must fall between A and B; the quadratic alone
    // describes an endless cylinder.
    if ((H - A).dot(L) < 0.0 || (H - B).dot(L) > 0.0)
        return false;
    if ((H - p0).dot(d) < 0.0 || (H - p1).dot(d) > 0.0)
        return false;
    return true;
}

namespace {
// An atom has no axis of its own, so it gets a short diagonal one centred on it. Its length is 2h
// times the square root of 3, about 0.35 for h = 0.1 and 0.52 for h = 0.15.
void atomSegment(const Atom& atom, int i, double h, Eigen::Vector3d& a, Eigen::Vector3d& b)
{
    const Eigen::Vector3d p = atom.get_coord(i);
    a = p + Eigen::Vector3d(h, h, h);
    b = p - Eigen::Vector3d(h, h, h);
}
}  // namespace

// Returns how many entries of out were filled: 1 for an atom, 2 for the ends of a bond, -1 with
// out untouched for no hit. Atoms are tried before bonds, so a bond is reported only where no atom
// is hit, and the lowest index wins.
int GLWidget::pick_all(int mode, int x, int y, int* out)
{
    (void)mode;
    const int n = atom->get_natom();
    if (n == 0)
        return -1;
    Eigen::Vector3d p0, p1, a, b;
    pick_ray(x, y, p0, p1);
    for (int i = 0; i < n; ++i) {
        if (atom->get_atomnum(i) == 0)
            continue;
        atomSegment(*atom, i, 0.1, a, b);
        if (hit_segment(p0, p1, a, b)) {
            out[0] = i;
            return 1;
        }
    }
    for (int k = 0; k < atom->get_nbond(); ++k) {
        const BondList bd = atom->get_bond(k);
        if (!valid_atom(bd.ia1) || !valid_atom(bd.ia2))
            continue;
        if (hit_segment(p0, p1, atom->get_coord(bd.ia1), atom->get_coord(bd.ia2))) {
            out[0] = bd.ia1;
            out[1] = bd.ia2;
            return 2;
        }
    }
    return -1;
}

// Unlike pick_all this runs through the whole list, so the last atom hit stays in out[0]: with
// hits on atoms 3 and 7 it gives 7. The return value is 1 however many atoms were hit.
int GLWidget::pick_atoms(int mode, int x, int y, int* out)
{
    (void)mode;
    const int n = atom->get_natom();
    if (n == 0)
        return -1;
    Eigen::Vector3d p0, p1, a, b;
    pick_ray(x, y, p0, p1);
    int found = -1;
    for (int i = 0; i < n; ++i) {
        if (atom->get_atomnum(i) == 0)
            continue;
        atomSegment(*atom, i, 0.15, a, b);
        if (hit_segment(p0, p1, a, b)) {
            out[0] = i;
            found = 1;
        }
    }
    return found;
}

// As in pick_atoms the last hit stands. The result 2 is the number of entries written, not the
// number of bonds hit.
int GLWidget::pick_bonds(int mode, int x, int y, int* out)
{
    (void)mode;
    if (atom->get_natom() == 0)
        return -1;
    Eigen::Vector3d p0, p1;
    pick_ray(x, y, p0, p1);
    int found = -1;
    for (int k = 0; k < atom->get_nbond(); ++k) {
        const BondList bd = atom->get_bond(k);
        // Both ends are checked before their coordinates are fetched.
        if (!valid_atom(bd.ia1) || !valid_atom(bd.ia2))
            continue;
        if (hit_segment(p0, p1, atom->get_coord(bd.ia1), atom->get_coord(bd.ia2))) {
            out[0] = bd.ia1;
            out[1] = bd.ia2;
            found = 2;
        }
    }
    return found;
}

// Red falls by 5 per atom, and the other channels take over the carry. Atom 0 is (255, 255, 255),
// atom 1 (250, 255, 255), atom 51 (0, 250, 255) and atom 52 (251, 250, 255). Blue first changes at
// atom 13005, where 5k reaches 65025.
std::array<unsigned char, 3> GLWidget::region_code(int k)
{
    const long long five = 5LL * k;
    return {static_cast<unsigned char>(255 - (five % 256)),
            static_cast<unsigned char>(255 - ((5 * (five / 255)) % 256)),
            static_cast<unsigned char>(255 - ((5 * (five / 65025)) % 256))};
}

// Sets no lighting or blending state itself; select_region must have switched those off, or the
// pixels would not carry the plain codes.
void GLWidget::region_draw()
{
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluQuadricNormals(q, GLU_SMOOTH);
    glShadeModel(GL_SMOOTH);
    for (int k = 0; k < atom->get_natom(); ++k) {
        const auto c = region_code(k);
        glPushMatrix();
        glColor3ub(c[0], c[1], c[2]);
        glTranslated(atom->get_x(k), atom->get_y(k), atom->get_z(k));
        gluSphere(q, 0.3, 25, 10);
        glPopMatrix();
    }
    gluDeleteQuadric(q);
}

// Takes widget coordinates with y pointing down. Atoms found are appended to what the caller
// already has in found; false means that nothing was added.
bool GLWidget::select_region(int x1, int y1, int x2, int y2, std::vector<int>& found)
{
    const int n = atom->get_natom();
    if (n == 0 || !glReady())
        return false;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Clamping keeps the read inside the drawn area. The upper edges are exclusive: x1 = 10 and x2
    // = 30 cover columns 10 to 29.
    x1 = std::clamp(x1, 0, XRange);
    x2 = std::clamp(x2, 0, XRange);
    y1 = std::clamp(y1, 0, YRange);
    y2 = std::clamp(y2, 0, YRange);
    if (x1 == x2 || y1 == y2)
        return false;
    makeCurrent();
    // The pass draws into a frame buffer of the view's size when there is one,
    // so that the window's own buffers are left alone.
    std::unique_ptr<QGLFramebufferObject> fbo;
    if (QGLFramebufferObject::hasOpenGLFramebufferObjects()) {
        fbo = std::make_unique<QGLFramebufferObject>(XRange, YRange,
                                                     QGLFramebufferObject::Depth);
        fbo->bind();
    }
    // Black is the code of no atom below 663,255, so the background never
    // decodes as one (white, the code of atom 0, could be the background).
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    // Without a depth test the drawing order decides: where spheres overlap on the screen, the
    // higher index shows.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    camera->applyProjection();
    glViewport(0, 0, XRange, YRange);
    glScalef(screenScale, screenScale, screenScale);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    camera->applyModelview();
    region_draw();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFinish();

    std::vector<std::array<unsigned char, 3>> codes(n);
    for (int k = 0; k < n; ++k)
        codes[k] = region_code(k);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vh = viewport[3];
    // One read of the whole rectangle; widget row j is GL row vh - 1 - j, and
    // the rows arrive from the bottom.
    const int w = x2 - x1, h = y2 - y1;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
    // The default alignment of 4 would pad the rows: with w = 5 a row of 15 bytes would take 16,
    // overrunning the buffer and shifting the decoding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!fbo)
        glReadBuffer(GL_BACK);
    // With vh = 600, y1 = 100 and y2 = 150 this reads GL rows 450 to 499, which are widget rows
    // 149 to 100. The frame buffer must still be bound here.
    glReadPixels(x1, vh - y2, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (fbo)
        fbo->release();
    std::vector<int> list;
    std::vector<bool> seen(n, false);
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            const int row = h - 1 - j;
            const unsigned char* p = &pixels[(static_cast<size_t>(row) * w + i) * 3];
            for (int k = 0; k < n; ++k) {
                if (p[0] == codes[k][0] && p[1] == codes[k][1] && p[2] == codes[k][2]) {
                    // An atom covers many pixels but is listed once, in the order in which the
                    // scan, column by column from the left, first meets it.
                    if (!seen[k]) {
                        seen[k] = true;
                        list.push_back(k);
                    }
                    break;
                }
            }
        }
    }
    glEnable(GL_DITHER);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glClearColor(back_red, back_green, back_blue, 1.0);
    if (list.empty())
        return false;
    found.insert(found.end(), list.begin(), list.end());
    return true;
}
