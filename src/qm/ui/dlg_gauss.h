/*
 * Declares the Gaussian setup dialog as one QDialog subclass that holds its state in two forms.
 * Plain values such as the charge, the method number and the composed strings sit beside the Qt
 * widgets the user edits. The getters at the top hand out the plain values, while the accessors
 * kept for tests hand out the widgets themselves. A value typed into a field is therefore not
 * visible through a getter until some code has copied it into the matching member.
 */
#pragma once
// The Gaussian setup dialog: wave function, method, basis set, population
// analysis, solvation and the job options composed into the route line, the
// Link0 lines, title, charge and multiplicity, and up to three extra linked
// job sections. OK hands everything to the file hub's Gaussian job settings,
// from which the Gaussian writer works.

#include <QDialog>

#include <string>

// Forward declarations are enough because these types appear here only as pointers or references.
// Code that calls members on a returned widget has to include the Qt header for it.
class Atom;
class Finfo;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSplitter;

// Q_OBJECT makes Qt's moc process this class, which the slots below depend on. The constructor
// receives the structure and the file hub as plain pointers and keeps members of the same types
// for them.
class dlgGaussSetup : public QDialog {
    Q_OBJECT

public:
    dlgGaussSetup(QWidget* parent, QString file, Atom* inA, Finfo* inF);

    // The text is held as QString and converted on the way out, so the caller gets its own UTF-8
    // copy that later edits do not change.
    std::string get_keywords() const { return keywords.toStdString(); }
    std::string get_title() const { return title.toStdString(); }
    bool get_chkpt() const { return chkpt; }
    std::string get_checkpt() const;
    std::string get_pmem_text() const;
    std::string get_pproc_text() const;
    void set_dftba(bool b) { use_dftb = b; }
    int get_charge() const { return charge; }
    int get_mult() const { return mult; }
    bool get_zmat() const { return zmat; }
    int get_method() const { return Method; }
    int get_Solv() const { return Solv; }
    double get_dielc() const { return dielc; }
    bool get_pmem() const { return p_mem; }
    bool get_pproc() const { return p_proc; }
    bool get_dftba() const { return use_dftb; }

    // Read back by tests: the lists in the order of the left grid, the check
    // boxes and radio buttons by their text, the text fields and sections.
    QComboBox* list(int row) const;
    QCheckBox* check(const QString& text) const;
    QRadioButton* radio(const QString& text) const;
    QLineEdit* keywords_field() const { return key1_txt; }
    QLineEdit* title_field() const { return title_txt; }
    QLineEdit* checkpoint_field() const { return sect1_txt; }
    QLineEdit* memory_field() const { return memText; }
    QLineEdit* processor_field() const { return procText; }
    QLineEdit* charge_field() const { return charge_txt; }
    QLineEdit* mult_field() const { return mult_txt; }
    QLineEdit* dielectric_field() const { return dielc_txt; }
    QPlainTextEdit* section(int i) const;  // 1 to 3
    bool section_used(int i) const;
    QSplitter* link_area() const { return linkArea; }
    QPushButton* add_link_button() const { return addLinkButton; }
    QPushButton* remove_link_button() const { return removeLinkButton; }
    QPushButton* ok_button() const { return OKButton; }
    QPushButton* cancel_button() const { return CancelButton; }

private slots:
    // The slots with an int can take the new row straight from a list's index signal. The others
    // receive no argument, so they have to work out the new state from a widget or a member.
    void checkJob();
    void cWaveChange(int i);
    void cMethodChange(int i);
    void cBasisChange(int i);
    void cDiffuseChange(int i);
    void cHeavyPolarChange(int i);
    void cHydrogenPolarChange(int i);
    void cPopChange(int i);
    void cSolvChange(int i);
    void setOpt();
    void setChemShift();
    void setFreq();
    void setZmat();
    void setIRC();
    void setTS();
    void setTs1();
    void setTs2();
    void setTs3();
    void setFchk();
    void setSym();
    void setSym1();
    void setSym2();
    void setVcd();
    void setChk();
    void setMem();
    void setProc();
    void add_link1();
    void remove_link1();

private:
    void updatekw();
    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings) const;
    QPlainTextEdit* editor(int i) const;
    // Returns a reference, so a caller can set the flag through it as well as read it. It is not
    // const, which means const members such as section_used cannot call it.
    bool& used(int i);

    // Raw pointers: the class declares no destructor, so destroying the dialog does not delete
    // what they point to.
    Atom* atom;
    Finfo* finfo;
    QString filename;

    // The widget pointers have no initializers, unlike the values further down. The constructor
    // must assign them before an accessor or slot uses them.
    QComboBox *cWave, *cMethod, *cBasis, *cDiffuse, *cHeavyPolar, *cHydrogenPolar, *cPop, *cSolv;
    QLineEdit *mult_txt, *charge_txt, *dielc_txt;
    QCheckBox *xOpt, *xChemShift, *xFreq, *xZmat, *xIRC, *xTS, *xChk, *xFchk, *xSym, *xVcd, *xMem,
        *xProc;
    QRadioButton *radioTs1, *radioTs2, *radioTs3, *radioLoose, *radioTight;
    QButtonGroup *tsLay, *symLay;
    QLineEdit *sect1_txt, *key1_txt, *title_txt, *memText, *procText;
    QPushButton *addLinkButton, *removeLinkButton;
    QSplitter* linkArea;
    QPlainTextEdit *link1Text, *link2Text, *link3Text;
    QPushButton *OKButton, *CancelButton;

    // The starting state is a neutral singlet: charge 0 and multiplicity 1.
    int charge = 0;
    int mult = 1;
    int Basis_Set = 0, Diffuse = 0, Polarhvy = 0, Polarh = 0, Wave_func = 0, Method = 0, Pop = 0,
        Solv = 0;
    int ts = 0;
    int sym = 0;
    bool freq = false, chem_shift = false, opt = false, zmat = false, fchk = false, irc = false,
         vcd = false;
    bool chkpt = false, p_mem = false, p_proc = false;
    bool use_dftb = false;
    bool use_link1 = false, use_link2 = false, use_link3 = false;
    // A dielectric constant of 1 is that of a vacuum.
    double dielc = 1.0;
    QString keywords, title, checkpt_file;
};
