#pragma once
// Turns one dihedral angle, given by four picked atoms, with a slider; the
// structure follows the slider.

#include <QDialog>

class Atom;
class GLWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class RotBondDialog : public QDialog {
    Q_OBJECT

public:
    RotBondDialog(QWidget* parent, Atom* atom, GLWidget* view, int ia1, int ia2, int ia3, int ia4);

    Atom* atom;
    GLWidget* glWidget;
    QPushButton* OKButton;
    QLabel* curAtoms;
    QLabel* curAngle;
    QLineEdit* listAtoms;
    QLineEdit* listAngle;
    QSlider* slider;
    int ia1, ia2, ia3, ia4;

public slots:
    void rot_bond(int angle);

private:
    // The elements of the four atoms when the dialog opened: the dialog
    // turns nothing once its atoms are no longer those.
    int elements[4] = {0, 0, 0, 0};
    bool atomsStillThere() const;
};
