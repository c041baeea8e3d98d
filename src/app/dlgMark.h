/*
 * Declares two dialogs built on one pattern: the set_ slots record a choice as a number, and the
 * mark_ slot behind Apply acts on it. The dialogs keep plain pointers to the structure, view and
 * parameter objects and do not delete them, so those objects must outlive them. The buttons and
 * fields are children of their dialog and are freed with it by Qt.
 */
#pragma once
// The marking dialogs of the Mark menu: pi atoms for the pi calculation of TKF
// and MM3, and a metal centre with its ligands, electron-count choice and
// charge.

#include <QDialog>

class Atom;
class ForceField;
class GLWidget;
class Parameters;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgMarkPi : public QDialog {
    Q_OBJECT

public:
    dlgMarkPi(QWidget* parent, Atom* atom, GLWidget* view, Parameters* params, ForceField* ffield);
    void init() {}

    int get_action() const { return markAction; }
    QPushButton* apply_button() const { return applyButton; }
    QPushButton* close_button() const { return closeButton; }
    QRadioButton* selected_button() const { return markSelectedButton; }
    QRadioButton* all_button() const { return markAllButton; }
    QRadioButton* reset_button() const { return resetPiButton; }
    QRadioButton* pi_only_button() const { return markPiOnly; }

public slots:
    void mark_pi();
    // The numbers are the case labels of the switch in mark_pi(), so the two must change together.
    void set_selected() { markAction = 0; }
    void set_all() { markAction = 1; }
    void set_reset() { markAction = 2; }
    void set_pionly() { markAction = 3; }

private:
    Atom* atom;
    GLWidget* glwidget;
    Parameters* param;
    ForceField* ffield;
    // Starts at 0 to agree with the button the constructor ticks.
    int markAction = 0;
    QPushButton* closeButton;
    QPushButton* applyButton;
    QRadioButton* markSelectedButton;
    QRadioButton* markAllButton;
    QRadioButton* resetPiButton;
    QRadioButton* markPiOnly;
};

class dlgMarkMetal : public QDialog {
    Q_OBJECT

public:
    dlgMarkMetal(QWidget* parent, Atom* atom, GLWidget* view);
    // Fills in the metal label, which the constructor leaves empty, so the atoms have to be
    // selected before this call.
    void init();

    int get_choice() const { return markMetal; }
    QPushButton* apply_button() const { return applyButton; }
    QPushButton* close_button() const { return closeButton; }
    QLineEdit* charge_field() const { return charge; }
    QLabel* metal_label() const { return metalSym; }
    QRadioButton* choice_button(int k) const;

public slots:
    void mark_metal();
    // These numbers go unchanged to marks::mark_metal() and are also the indexes of
    // choice_button().
    void set_18e() { markMetal = 0; }
    void set_lowspin() { markMetal = 1; }
    void set_highspin() { markMetal = 2; }
    void set_sqplanar() { markMetal = 3; }
    void set_gt18e() { markMetal = 4; }

private:
    Atom* atom;
    GLWidget* glwidget;
    int markMetal = 0;
    QPushButton* closeButton;
    QPushButton* applyButton;
    QRadioButton* stdButton;
    QRadioButton* lowSpinButton;
    QRadioButton* highSpinButton;
    QRadioButton* sqPlanarButton;
    QRadioButton* gt18eButton;
    QLineEdit* charge;
    QLabel* metalSym;
};
