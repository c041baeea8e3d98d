#pragma once
// The crystal panel of the tool dock: the lattice, space group, cell and
// asymmetric unit of the last CIF file, and "Build Cell", which replaces the
// structure on screen by the cell repeated along a, b and c.

#include <QWidget>

class Atom;
class UnitCell;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

class dlgSuperCell : public QWidget {
    Q_OBJECT

public:
    dlgSuperCell(QWidget* parent, Atom* inA, UnitCell* inUC);

    // Shows the unit cell's current values.
    void updateSuperCell();

    QPushButton* build_button() const { return buildButton; }
    QListWidget* atom_list() const { return listAtom; }
    QSpinBox* repeat_box(int axis) const { return axis == 0 ? aRepeat : axis == 1 ? bRepeat : cRepeat; }
    QString lattice_text() const;
    QString space_group_text() const;
    // The edge (0-2) or angle (3-5) label's text.
    QString cell_text(int k) const;

signals:
    void updateScreen();

public slots:
    void build_cell();

private:
    Atom* atom;
    UnitCell* unitCell;
    QPushButton* buildButton;
    QListWidget* listAtom;
    QLabel *aLabel, *bLabel, *cLabel;
    QLabel *alphaLabel, *betaLabel, *gammaLabel;
    QLabel* latticeLabel;
    QLabel* spaceLabel;
    QSpinBox *aRepeat, *bRepeat, *cRepeat;
    int a_count = 1, b_count = 1, c_count = 1;
};
