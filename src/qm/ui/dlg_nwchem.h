#pragma once
// The NWChem setup dialog: the kind of calculation, the DFT functional, the
// basis set with its diffuse and polarisation functions, optimisation and
// frequencies, charge and multiplicity, composed into the task and basis
// texts of the NWChem writer. The choices are kept in the settings.

#include <QDialog>

class Atom;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;

class dlgNWChemSetup : public QDialog {
    Q_OBJECT

public:
    dlgNWChemSetup(QWidget* parent, QString file, Atom* atom);

    QString get_task() const { return task_word; }
    QString get_basis() const { return basis_word; }
    int get_method() const { return Method; }
    int get_charge() const { return charge; }
    int get_mult() const { return mult; }
    // The memory line's total in MB (0: no line).
    int get_memory() const { return memoryMb; }

    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings) const;
    void updatekw();

    // Read back by tests: the lists in the order of the grid.
    QComboBox* list(int row) const;
    QCheckBox* opt_box() const { return xOpt; }
    QCheckBox* freq_box() const { return xFreq; }
    QLineEdit* charge_field() const { return charge_txt; }
    QLineEdit* mult_field() const { return mult_txt; }
    QLineEdit* memory_field() const { return memory_txt; }
    QLineEdit* task_field() const { return key1_txt; }
    QLineEdit* method_field() const { return key2_txt; }
    QLineEdit* basis_field() const { return key3_txt; }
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
    void setOpt();
    void setFreq();
    void update_charge();
    void update_mult();

private:
    Atom* atom;
    QString filename;
    int Wave_func = 0, Method = 0, Basis_Set = 0, Diffuse = 0, Polarhvy = 0, Polarh = 0;
    int charge = 0;
    int mult = 1;
    int memoryMb = 0;
    bool opt = false, freq = false, chem_shift = false;
    QString task_word, basis_word;

    QComboBox *cWave, *cMethod, *cBasis, *cDiffuse, *cHeavyPolar, *cHydrogenPolar;
    QCheckBox *xOpt, *xFreq;
    QLineEdit *mult_txt, *charge_txt, *memory_txt, *key1_txt, *key2_txt, *key3_txt;
    QPushButton *OKButton, *CancelButton;
};
