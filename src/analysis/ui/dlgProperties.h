#pragma once
// The properties page of the tool dock: title, formula, weight and atom count
// of the structure, the last quantum-chemistry and force-field energies, the
// force field, heat of formation, dipole, logP, and which kinds of
// quantum-chemistry data the last file held. Jobs and readers store values
// through the setters; update() shows them with the properties computed afresh.

#include <QWidget>

class Atom;
class Compute;
class QCheckBox;
class QLabel;

class dlgProperties : public QWidget {
public:
    dlgProperties(QWidget* parent, Atom* atom, Compute* compute);

    void init();
    void update();

    void setIR(bool b) { ir_avail = b; }
    void setMO(bool b) { mo_avail = b; }
    void setVCD(bool b) { vcd_avail = b; }
    void setNMR(bool b) { nmr_avail = b; }
    void setUV(bool b) { uv_avail = b; }
    void setCUBE(bool b) { cube_avail = b; }
    void setQMEnergy(double v) { qm_Energy = v; }
    void setMMEnergy(double v) { mm_Energy = v; }
    void setHeatFormation(double v) { heatF = v; }
    void setDipMom(double v) { dipole_moment = v; }
    void setDipX(double v) { dip_x = v; }
    void setDipY(double v) { dip_y = v; }
    void setDipZ(double v) { dip_z = v; }

    // The value labels in row order (name, formula, weight, atoms, QM energy,
    // MM energy, field, heat, dipole, vector, logP), for tests.
    QString value_text(int row) const;
    // The six boxes in display order (MO, IR, VCD, NMR, UV, Cube).
    QCheckBox* box(int k) const;

private:
    Atom* atom;
    Compute* compute;
    double heatF = 0.0;
    double mm_Energy = 0.0;
    double qm_Energy = 0.0;
    double dipole_moment = 0.0;
    double dip_x = 0.0, dip_y = 0.0, dip_z = 0.0;
    bool ir_avail = false, mo_avail = false, nmr_avail = false, vcd_avail = false,
         uv_avail = false, cube_avail = false;
    QLabel *name, *hF, *molWt, *molForm, *xLogp, *mmEnergy, *qmEnergy, *mmField, *numAtom,
        *dipMom, *dipVect;
    QCheckBox *hasIR, *hasMO, *hasVCD, *hasNMR, *hasUV, *hasCUBE;
};
