#pragma once
// The view's two transformations: the model-view transform that the mouse turns
// and shifts, and the projection used for the last drawing. Maps model points
// to window pixels (y from the top, depth 0 to 1) and back, for picking,
// dragging and drawing.

#include <Eigen/Geometry>

#include <QPoint>

class GLWidget;

class Camera {
public:
    using Vector3d = Eigen::Vector3d;
    using Transform = Eigen::Transform<double, 3, Eigen::Affine>;

    explicit Camera(GLWidget* view);
    virtual ~Camera() = default;

    void reset();

    // The orthographic box of the structure in the view (molecule radius,
    // aspect ratio, z extent), as a matrix.
    Eigen::Matrix4d orthoBox() const;
    // Multiplies the box onto the current GL matrix and records the result.
    void applyProjection();
    // Records a projection computed without GL (no context to draw into).
    void setProjection(const Eigen::Matrix4d& p) { projection.matrix() = p; }
    void applyModelview() const;

    Eigen::Matrix4d getModelview() const { return modelview.matrix(); }
    Eigen::Matrix4d getProjection() const { return projection.matrix(); }

    void translate(const Vector3d& v);
    void rotate(const double& angle, const Vector3d& axis);
    void normalize();
    double scalingCoefficient() const;

    Vector3d project(const Vector3d& p) const;
    Vector3d unProject(const Vector3d& w) const;
    Vector3d unProject(const QPoint& p, const Vector3d& ref) const;

    Vector3d backTransformedXAxis() const;
    Vector3d backTransformedYAxis() const;
    Vector3d backTransformedZAxis() const;

private:
    int viewWidth() const;
    int viewHeight() const;

    GLWidget* glwidget;
    Transform modelview;
    Transform projection;
};
