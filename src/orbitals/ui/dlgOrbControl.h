#pragma once
// The orbital panel (tool page 10): the orbitals with their energies, HOMO
// and LUMO marked; the display (one orbital, the density, the density
// coloured by the orbital or by the charges' potential), the grid
// resolution, contours or a solid surface, and the iso-value.

#include <QWidget>

class Atom;
class DispLst;
class Finfo;
class OrbData;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class dlgOrbControl : public QWidget {
    Q_OBJECT
public:
    dlgOrbControl(QWidget* parent, Atom* atom, OrbData* orb, DispLst* disp);
    ~dlgOrbControl() override;

    void set_file_info(Finfo* f) { finfo = f; }
    // Refresh after new orbital data.
    void update_orbControl();
    void update_selOrb(int row);

public slots:
    void set_contours();
    void set_surface();
    void getOrbital(int row);
    void setDisplayOpt(int index);
    void setResolution(int index);
    void changeThresh();

signals:
    void updateScreen();

private:
    // Builds the surfaces of the current grid at t with the colour map of
    // the Display box's choice.
    void draw(double t);
    int homo_number() const;

    Atom* atom;
    OrbData* curOrb;
    Finfo* finfo = nullptr;
    DispLst* dispLst;
    int currentDisplay = 0;
    int lastResolution = 0;  // the Resolution entry of the grid held
    QComboBox* displayOption;
    QListWidget* orbList;
    QComboBox* resolution;
    QPushButton* renderButton;
    QRadioButton *contourButton, *solidButton;
    QLabel *cubeMin, *cubeMax;
    QLineEdit* threshBox;
    QLabel *fileName, *atomNum, *orbNum, *elecNum;
    QLabel* selectedOrb;
};
