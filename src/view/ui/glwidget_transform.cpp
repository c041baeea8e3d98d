// Moving the selected molecule or one atom of the store with the mouse: a left
// drag turns the molecule about its centroid through the rotation dials, a
// right drag shifts it (or, in the move-atom tool, the pressed atom).

#include "model/atom.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <cmath>

// Keeps the dial in (-1, 1], where 1 is half a turn: 0.9 + 0.3 gives 1.2, stored as -0.8, and -1
// becomes 1. Wrapping shifts the angle by a full turn, so the difference PrepareTransform takes
// still gives the same rotation.
void GLWidget::WrapDial(int dial, double value)
{
    Dial[dial] += value;
    while (Dial[dial] <= -1.0)
        Dial[dial] += 2.0;
    while (Dial[dial] > 1.0)
        Dial[dial] -= 2.0;
}

// Sets the rotation rows to the identity. The dials and the Last values are left alone, so the
// next PrepareTransform builds only the turn made since the previous one.
void GLWidget::ResetTransform()
{
    RotX[0] = 1.0, RotX[1] = 0.0, RotX[2] = 0.0;
    RotY[0] = 0.0, RotY[1] = 1.0, RotY[2] = 0.0;
    RotZ[0] = 0.0, RotZ[1] = 0.0, RotZ[2] = 1.0;
    CenX = CenY = CenZ = 0;
}

// Builds the turn since the last call from the difference between each dial and its Last value,
// times pi: a change of 0.5 is 90 degrees. The turns are combined in the order X, Y, Z, and
// another order would give a different rotation.
void GLWidget::PrepareTransform()
{
    constexpr double pi = 3.14159265;
    ResetTransform();
    auto turn = [](double* u, double* v, double theta, bool firstPlus) {
        // u' = c u + s v, v' = c v - s u   (firstPlus)
        // u' = c u - s v, v' = s u + c v   (otherwise)
        const double c = std::cos(theta), s = std::sin(theta);
        // Both new rows need both old ones, so they are built aside before being stored.
        double nu[3], nv[3];
        for (int k = 0; k < 3; ++k) {
            if (firstPlus) {
                nu[k] = c * u[k] + s * v[k];
                nv[k] = c * v[k] - s * u[k];
            } else {
                nu[k] = c * u[k] - s * v[k];
                nv[k] = s * u[k] + c * v[k];
            }
        }
        for (int k = 0; k < 3; ++k) {
            u[k] = nu[k];
            v[k] = nv[k];
        }
    };
    if ((ReDrawFlag & 1) && Dial[0] != LastRX) {
        const double theta = (Dial[0] - LastRX) * pi;
        // Storing the dial uses up this difference, and a second call would not turn again. A dial
        // whose request bit is clear keeps its difference for later.
        LastRX = Dial[0];
        turn(RotY, RotZ, theta, true);
    }
    if ((ReDrawFlag & 2) && Dial[1] != LastRY) {
        const double theta = (Dial[1] - LastRY) * pi;
        LastRY = Dial[1];
        turn(RotX, RotZ, theta, true);
    }
    if ((ReDrawFlag & 4) && Dial[2] != LastRZ) {
        const double theta = (Dial[2] - LastRZ) * pi;
        LastRZ = Dial[2];
        turn(RotX, RotY, theta, false);
    }
}

// Turns the selected molecule about its centroid in three steps: shift the centroid to the origin,
// rotate, shift back. The coordinates in the store are changed, so successive turns add up.
void GLWidget::update_str()
{
    if (!(ReDrawFlag & (1 | 2 | 4)))
        return;
    PrepareTransform();
    for (int k = 0; k < 3; ++k) {
        MatX[k] = RotX[k];
        MatY[k] = RotY[k];
        MatZ[k] = RotZ[k];
    }
    // The incremental rotation already holds every turn asked for, so it is
    // applied once; the request bits are used up.
    const int m = atom->get_selected_molecule();
    Eigen::Vector3d c = Eigen::Vector3d::Zero();
    int count = 0;
    for (int i = 0; i < atom->get_natom(); ++i)
        if (atom->get_molecule(i) == m) {
            c += atom->get_coord(i);
            ++count;
        }
    // With no atom in the selected molecule there is no centroid, and the division would be by
    // zero. The request bits are cleared all the same.
    if (count > 0) {
        c /= count;
        transform(-c.x(), -c.y(), -c.z(), 1, 1, 1);
        for (int i = 0; i < atom->get_natom(); ++i) {
            if (atom->get_molecule(i) != m)
                continue;
            // All three coordinates are copied first, because set_x would otherwise change the
            // input of the y and z rows.
            const double p[3] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
            atom->set_x(i, MatX[0] * p[0] + MatX[1] * p[1] + MatX[2] * p[2]);
            atom->set_y(i, MatY[0] * p[0] + MatY[1] * p[1] + MatY[2] * p[2]);
            atom->set_z(i, MatZ[0] * p[0] + MatZ[1] * p[1] + MatZ[2] * p[2]);
        }
        transform(c.x(), c.y(), c.z(), 1, 1, 1);
    }
    ReDrawFlag = 0;
}

// Scales about the origin first and then shifts: x = 2 with scale 3 and shift 1 becomes 7.
// update_str uses it with scale 1 for its two shifts.
void GLWidget::transform(double xtrans, double ytrans, double ztrans, double xscale,
                         double yscale, double zscale)
{
    float m[3][4] = {{static_cast<float>(xscale), 0.0f, 0.0f, static_cast<float>(xtrans)},
                     {0.0f, static_cast<float>(yscale), 0.0f, static_cast<float>(ytrans)},
                     {0.0f, 0.0f, static_cast<float>(zscale), static_cast<float>(ztrans)}};
    const int mol = atom->get_selected_molecule();
    for (int i = 0; i < atom->get_natom(); ++i) {
        // Here -1 selects every atom, whereas the loops in update_str and
        // translate_selected_molecule compare the molecule number exactly.
        if (mol != -1 && atom->get_molecule(i) != mol)
            continue;
        const double p[3] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
        double q[3];
        for (int r = 0; r < 3; ++r)
            q[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
        atom->set_x(i, q[0]);
        atom->set_y(i, q[1]);
        atom->set_z(i, q[2]);
    }
}

// Both mouse positions are un-projected against the same refPoint, and their difference is the
// shift in model space. refPoint is used as it stands, so it must be set before the drag gets
// here.
void GLWidget::translate_selected_molecule(QPoint curPos, QPoint last)
{
    const Eigen::Vector3d a = camera->unProject(last, refPoint);
    const Eigen::Vector3d b = camera->unProject(curPos, refPoint);
    const Eigen::Vector3d d = b - a;
    const int m = atom->get_selected_molecule();
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->get_molecule(i) != m)
            continue;
        atom->set_x(i, atom->get_x(i) + d.x());
        atom->set_y(i, atom->get_y(i) + d.y());
        atom->set_z(i, atom->get_z(i) + d.z());
    }
}

void GLWidget::translate_selected_atom(QPoint curPos, QPoint last)
{
    if (!valid_atom(clickedAtom))
        return;
    // Recomputed before either position is un-projected, so that both use the same reference
    // point.
    computeRefPoint();
    const Eigen::Vector3d a = camera->unProject(last, refPoint);
    const Eigen::Vector3d b = camera->unProject(curPos, refPoint);
    const Eigen::Vector3d d = b - a;
    atom->set_x(clickedAtom, atom->get_x(clickedAtom) + d.x());
    atom->set_y(clickedAtom, atom->get_y(clickedAtom) + d.y());
    atom->set_z(clickedAtom, atom->get_z(clickedAtom) + d.z());
}
