#pragma once
// The van der Waals surface panel: colour choice, grid resolution, the
// distance outside the spheres (its square is the level cut) and mesh or
// solid drawing. "Calculate" samples the structure on a grid and builds the
// lists of the surface store (owned by the main window), which the view draws
// while its surface switch is on.

#include "orbitals/vdwSurface.h"

#include <QWidget>

class Atom;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgSurface : public QWidget {
    Q_OBJECT

public:
    // `store` outlives the panel.
    dlgSurface(QWidget* parent, Atom* a, VdwSurface* store);

    // The reset state: iso-value 0, colour by nothing, mesh, "Medium (0.5A)",
    // no surface.
    void init();
    // 0 mesh (line loops), 1 solid surface (triangle strips).
    int get_surface_type() const { return surf->is_solid() ? 1 : 0; }
    const VdwSurface& surface() const { return *surf; }
    double get_isoValue() const { return isoValue; }
    double get_resolution() const { return resolution; }
    int get_colorBy() const { return icolorBy; }

    QComboBox* color_box() const { return colorBox; }
    QComboBox* resolution_box() const { return resolutionBox; }
    QLineEdit* iso_line() const { return isoLine; }
    QRadioButton* mesh_button() const { return meshButton; }
    QRadioButton* surface_button() const { return surfButton; }
    QPushButton* calc_button() const { return calcButton; }

signals:
    void updateScreen();

public slots:
    void set_mesh();
    void set_surf();
    void set_Resolution(int index);
    void set_ColorBy(int index);
    void calcSurface();

private:
    Atom* atom;
    VdwSurface* surf;
    int icolorBy = 0;
    double isoValue = 0.0;
    double resolution = 0.5;
    QComboBox *resolutionBox, *colorBox;
    QRadioButton *meshButton, *surfButton;
    QLineEdit* isoLine;
    QPushButton* calcButton;
};
