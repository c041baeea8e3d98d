#pragma once
// The Mark menu's reset: throws away, in one step, the chosen kinds of
// constraints and marks.

#include <QDialog>

class Atom;
class Fixed;
class QCheckBox;
class QPushButton;

class dlgReset : public QDialog {
    Q_OBJECT

public:
    dlgReset(QWidget* parent, Atom* atom, Fixed* fixed);

    QCheckBox* all_box() const { return resetAll; }
    // The seven other boxes in their order: fixed atoms, distances, angles,
    // torsions, metal data, pi atoms, hydrogen bonding.
    QCheckBox* box(int k) const;
    QPushButton* accept_button() const { return acceptButton; }
    QPushButton* cancel_button() const { return closeButton; }

public slots:
    void set_all();
    void set_fixatoms() { atoms = !atoms; }
    void set_fixdist() { dist = !dist; }
    void set_fixang() { ang = !ang; }
    void set_fixtor() { tor = !tor; }
    void set_metal() { metal = !metal; }
    void set_pi() { pi = !pi; }
    void set_hbond() { hbond = !hbond; }
    void reset_data();

private:
    Atom* atom;
    Fixed* fixed;
    bool all = false, atoms = false, dist = false, ang = false, tor = false, metal = false,
         pi = false, hbond = false;
    QPushButton* acceptButton;
    QPushButton* closeButton;
    QCheckBox* fixAtoms;
    QCheckBox* fixDist;
    QCheckBox* fixAng;
    QCheckBox* fixTor;
    QCheckBox* markMetal;
    QCheckBox* markPi;
    QCheckBox* markHbond;
    QCheckBox* resetAll;
};
