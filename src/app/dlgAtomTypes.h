#pragma once
// The Options menu's atom-type dialogs: a list of each force field's atom
// types with their descriptions, and an editor of one atom's five types that
// marks the atom as typed by the user.

#include <QDialog>

class Atom;
class ForceField;
class Parameters;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class dlgViewAtomTypes : public QDialog {
    Q_OBJECT

public:
    dlgViewAtomTypes(QWidget* parent, Parameters* params, ForceField* ffield);

    QListWidget* list_widget() const { return list; }
    // The field buttons in the order TKF, MM3, MMFF94, OPLS_AA, United Atom.
    QRadioButton* field_button(int k) const;

public slots:
    void load_tkf() { load(1); }
    void load_mm3() { load(3); }
    void load_mmff() { load(7); }
    void load_oplsaa() { load(9); }
    void load_oplsua() { load(8); }

private:
    // Lists the snapshot of field id row by row, as "type: description".
    void load(int id);

    Parameters* param;
    ForceField* ffield;
    QPushButton* closeButton;
    QRadioButton* tkfButton;
    QRadioButton* mm3Button;
    QRadioButton* mmffButton;
    QRadioButton* oplsaaButton;
    QRadioButton* oplsuaButton;
    QListWidget* list;
};

class dlgEditAtomType : public QDialog {
    Q_OBJECT

public:
    dlgEditAtomType(QWidget* parent, Atom* atom, Parameters* params, int iatom);

    // The fields in the order TKF, MM3, MMFF94, OPLS_AA, United Atom.
    QLineEdit* field(int k) const;
    QLabel* present_label(int k) const { return k >= 0 && k < 5 ? present[k] : nullptr; }
    QPushButton* accept_button() const { return acceptButton; }
    QPushButton* cancel_button() const { return cancelButton; }

public slots:
    void check_types();

private:
    Atom* atom;
    Parameters* param;
    int iatom;
    QPushButton* cancelButton;
    QPushButton* acceptButton;
    QLineEdit* tkfText;
    QLineEdit* mm3Text;
    QLineEdit* mmffText;
    QLineEdit* oplsaaText;
    QLineEdit* oplsuaText;
    QLabel* present[5] = {};
};
