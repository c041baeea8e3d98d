#pragma once
// The dielectric constants of GB/SA solvation: the solvent's and the solute
// interior's, shown with three significant digits. "Accept" stores both when
// each is a number above 0 (the solvation term divides by them); otherwise a
// message names the field and the dialog stays open with nothing stored.

#include <QDialog>

class Parameters;
class QLineEdit;
class QPushButton;

class dlgGbsa : public QDialog {
    Q_OBJECT

public:
    dlgGbsa(QWidget* parent, Parameters* p);

    // Read back by tests.
    QLineEdit* solvent_field() const { return epsSolvTxt; }
    QLineEdit* internal_field() const { return epsIntTxt; }
    QPushButton* accept_button() const { return acceptButton; }
    QPushButton* close_button() const { return closeButton; }

public slots:
    void read_data();

private:
    Parameters* param;
    QPushButton *acceptButton, *closeButton;
    QLineEdit *epsSolvTxt, *epsIntTxt;
};
