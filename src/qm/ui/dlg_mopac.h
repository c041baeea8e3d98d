#pragma once
// The MOPAC setup dialog: the Hamiltonian, the common keywords, charge,
// multiplicity and title of one MOPAC job, composed into the first and second
// keyword lines of the input. The choices are kept in the settings between
// uses and written only when the user presses OK.

#include <QDialog>

#include <string>

class Atom;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;

class dlgMopacSetup : public QDialog {
    Q_OBJECT

public:
    dlgMopacSetup(QWidget* parent, QString filename, Atom* atom);

    std::string get_key1() const { return key1; }
    std::string get_key2() const { return key2; }
    std::string get_title() const { return title; }
    bool get_cartesian() const { return CARTESIAN; }

    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings) const;
    // Both keyword lines from the current choices.
    void updateMopKey();

    // Read back by tests.
    QComboBox* method_list() const { return cMethod; }
    QCheckBox* box(int i) const;  // Aux, EF, Force, Vectors, Precise, Cartesian File
    QLineEdit* key1_field() const { return key1_txt; }
    QLineEdit* key2_field() const { return key2_txt; }
    QLineEdit* title_field() const { return title_txt; }
    QLineEdit* charge_field() const { return charge_txt; }
    QLineEdit* mult_field() const { return mult_txt; }
    QPushButton* ok_button() const { return OKButton; }
    QPushButton* cancel_button() const { return CancelButton; }

public slots:
    void checkJob();
    void setAux();
    void setEF();
    void setForce();
    void setVectors();
    void setPrecise();
    void setCart();
    void cMethodChange(int i);

private:
    Atom* atom;
    QString fileName;
    int Hamiltonian = 0;
    bool AUX = false, EF = false, FORCE = false, VECTORS = false, PRECISE = false,
         CARTESIAN = false;
    int charge = 0;
    int mult = 1;
    std::string key1, key2, title;

    QComboBox* cMethod;
    QCheckBox *aux, *ef, *force, *vectors, *precise, *cart;
    QLineEdit *key1_txt, *key2_txt, *title_txt, *charge_txt, *mult_txt;
    QPushButton *OKButton, *CancelButton;
};
