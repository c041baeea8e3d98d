#include "view/ui/camera.h"

#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <GL/gl.h>

#include <cmath>

Camera::Camera(GLWidget* view) : glwidget(view)
{
    reset();
}

void Camera::reset()
{
    modelview.setIdentity();
    projection.setIdentity();
}

int Camera::viewWidth() const { return glwidget->width(); }
int Camera::viewHeight() const { return glwidget->height(); }

Eigen::Matrix4d Camera::orthoBox() const
{
    const Atom* atom = glwidget->get_atom();
    const double r = atom->get_mol_radius();
    const double a = static_cast<double>(glwidget->get_XRange()) / glwidget->get_YRange();
    const double g = a >= 1.0 ? r * a : r / a;
    const double left = -g, right = g, bottom = -r, top = r;
    const double nearZ = 3.0 * atom->get_zmin(), farZ = 3.0 * atom->get_zmax();
    Eigen::Matrix4d o = Eigen::Matrix4d::Identity();
    o(0, 0) = 2.0 / (right - left);
    o(1, 1) = 2.0 / (top - bottom);
    o(2, 2) = -2.0 / (farZ - nearZ);
    o(0, 3) = -(right + left) / (right - left);
    o(1, 3) = -(top + bottom) / (top - bottom);
    o(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return o;
}

void Camera::applyProjection()
{
    const Eigen::Matrix4d o = orthoBox();
    glMultMatrixd(o.data());
    Eigen::Matrix4d p;
    glGetDoublev(GL_PROJECTION_MATRIX, p.data());
    projection.matrix() = p;
}

void Camera::applyModelview() const { glMultMatrixd(modelview.data()); }

void Camera::translate(const Vector3d& v) { modelview.translate(v); }

void Camera::rotate(const double& angle, const Vector3d& axis)
{
    if (axis.norm() == 0.0)
        return;
    modelview.rotate(Eigen::AngleAxisd(angle, axis.normalized()));
    normalize();
}

double Camera::scalingCoefficient() const
{
    return std::cbrt(std::fabs(modelview.linear().determinant()));
}

void Camera::normalize()
{
    const double s = scalingCoefficient();
    Eigen::Matrix3d m = modelview.linear();
    Vector3d c0 = m.col(0), c1 = m.col(1), c2 = m.col(2);
    c1 -= (c1.dot(c0) / c0.dot(c0)) * c0;
    c2 -= (c2.dot(c0) / c0.dot(c0)) * c0;
    c2 -= (c2.dot(c1) / c1.dot(c1)) * c1;
    m.col(0) = c0.normalized() * s;
    m.col(1) = c1.normalized() * s;
    m.col(2) = c2.normalized() * s;
    modelview.linear() = m;
}

Camera::Vector3d Camera::project(const Vector3d& p) const
{
    const Eigen::Vector4d clip =
        projection.matrix() * modelview.matrix() * Eigen::Vector4d(p.x(), p.y(), p.z(), 1.0);
    const Eigen::Vector3d ndc = clip.head<3>() / clip.w();
    const double w = viewWidth(), h = viewHeight();
    const double x = (ndc.x() + 1.0) * 0.5 * w;
    const double y = (ndc.y() + 1.0) * 0.5 * h;
    const double z = (ndc.z() + 1.0) * 0.5;
    return Vector3d(x, h - y, z);
}

Camera::Vector3d Camera::unProject(const Vector3d& win) const
{
    const double w = viewWidth(), h = viewHeight();
    const Eigen::Vector4d ndc(2.0 * win.x() / w - 1.0, 2.0 * (h - win.y()) / h - 1.0,
                              2.0 * win.z() - 1.0, 1.0);
    const Eigen::Vector4d obj = (projection.matrix() * modelview.matrix()).inverse() * ndc;
    return obj.head<3>() / obj.w();
}

Camera::Vector3d Camera::unProject(const QPoint& p, const Vector3d& ref) const
{
    const double depth = project(ref).z();
    return unProject(Vector3d(p.x(), p.y(), depth));
}

Camera::Vector3d Camera::backTransformedXAxis() const
{
    return modelview.linear().row(0).transpose().normalized();
}

Camera::Vector3d Camera::backTransformedYAxis() const
{
    return modelview.linear().row(1).transpose().normalized();
}

Camera::Vector3d Camera::backTransformedZAxis() const
{
    return modelview.linear().row(2).transpose().normalized();
}
