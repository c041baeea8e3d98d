#pragma once
// The GAMESS setup dialog: wave function, method, basis set with diffuse and
// polarisation functions, solvent, run type, charge and multiplicity composed
// into the keyword texts of the GAMESS input groups. It keeps no settings.

#include <QDialog>

class Atom;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class dlgGamessSetup : public QDialog {
    Q_OBJECT

public:
    dlgGamessSetup(QWidget* parent, QString file, Atom* atom);

    QString get_control() const { return control; }
    QString get_system() const { return system; }
    QString get_basis() const { return basis; }
    QString get_guess() const { return guess; }
    QString get_solvent() const { return solvent; }
    QString get_other() const { return other; }
    QString get_title() const { return title; }

    void updatekw();

    // Read back by tests: the lists of the grid (0 to 5) and the solvent list (6).
    QComboBox* list(int row) const;
    QCheckBox* opt_box() const { return xOpt; }
    QCheckBox* freq_box() const { return xFreq; }
    QLineEdit* charge_field() const { return charge_txt; }
    QLineEdit* mult_field() const { return mult_txt; }
    QLineEdit* control_field() const { return control_txt; }
    QLineEdit* basis_field() const { return basis_txt; }
    QLineEdit* guess_field() const { return guess_txt; }
    QLineEdit* solvent_field() const { return solvent_txt; }
    QLineEdit* other_field() const { return other_txt; }
    QPushButton* ok_button() const { return OKButton; }
    QPushButton* cancel_button() const { return CancelButton; }

public slots:
    void checkJob();
    void cWaveChange(int i);
    void cMethodChange(int i);
    void cBasisChange(int i);
    void cDiffuseChange(int i);
    void cHeavyPolarChange(int i);
    void cHydrogenPolarChange(int i);
    void cSolvChange(int i);
    void setOpt();
    void setFreq();
    void update_charge();
    void update_mult();

private:
    Atom* atom;
    QString filename;
    int Wave_func = 0, Method = 0, Basis_Set = 0, Diffuse = 0, Polarhvy = 0, Polarh = 0, Solv = 0;
    bool opt = false, freq = false;
    int charge = 0;
    int mult = 1;
    QString control, system, basis, guess, solvent, other, title;

    QComboBox *cWave, *cMethod, *cBasis, *cDiffuse, *cHeavyPolar, *cHydrogenPolar, *cSolv;
    QCheckBox *xOpt, *xFreq;
    QLineEdit *title_txt, *mult_txt, *charge_txt, *control_txt, *basis_txt, *system_txt, *guess_txt,
        *solvent_txt, *other_txt;
    QPushButton *OKButton, *CancelButton;
};
