/*
 * Declares the Qt windows through which a user sets up, starts and watches a search. They work on
 * a Ctkf object held by plain pointer, so that object has to outlive them. The setup dialog is the
 * hub: its short inline slots write a choice into the engine the moment it is made, with no
 * confirming step, and its other slots lead to the narrower dialogs. The ring and bond dialogs
 * also carry working lists of their own beside the engine pointer. Progress travels the other way,
 * through the monitor interface that the panel implements.
 */
#pragma once
// The dialogs of the conformational search: the progress panel (tool page 8),
// the setup dialog with its ring, bond, query, option and comparison dialogs.
// Each is a thin form over the engine's fields; the engine does the work.

#include "confsearch/ctkf.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>

// Forward declarations are enough here because these classes appear only as pointers. Ctkf needs
// its full header, since inline slots below write to its fields.
class Atom;
class Compute;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QComboBox;
class QStringListModel;

// Runs a search under the caller's lock of the other commands (the main
// window's busy state); without one the search runs directly.
using CtkfRunner = std::function<void(const std::function<void()>&)>;

// Says so and answers true while a search runs: the search dialogs refuse
// their commands then.
bool ctkf_refuse_while_running(QWidget* parent, const Ctkf* ctkf);

// QWidget has to stay the first base, because Qt's moc expects the QObject side first. CtkfMonitor
// is the side through which progress calls arrive.
class dlgCtkfAbort : public QWidget, public CtkfMonitor {
    Q_OBJECT
public:
    dlgCtkfAbort(QWidget* parent, Ctkf* c);
    void show_panel() override;
    void update_abort() override;
    // Does nothing, so a call leaves the panel and its last figures as they are.
    void end_abort() {}
    // The text of a result code.
    static QString result_text(int code);

    Ctkf* ctkf;
    QLabel *jobname, *neminim, *nfound, *eCurrent, *reject, *eminim, *nsflow, *nsfound, *method,
        *ndupl, *maxdupl, *lastk, *rate;
    QLabel* stopRule;  // which stop rule (or the user) ended the run
    QPushButton *stop, *process;
    // The braces start all 13 pointers as null. The label and button pointers above have no
    // initializer and are unusable until the constructor sets them.
    std::array<QLabel*, 13> str1{};

public slots:
    void stop_job();
    void process_job();
};

class dlgCtkfOptions : public QDialog {
    Q_OBJECT
public:
    dlgCtkfOptions(QWidget* parent, Ctkf* c);
    Ctkf* ctkf;
    QPushButton *closeButton, *defButton;
    QCheckBox *checkChiral, *checkBstereo;
    QLabel *bTemp, *cutDist, *cutEnergy, *stopSetup, *sMin, *duplConf, *minMinimize, *maxSearch,
        *noLower;
    QLineEdit *bTemp_txt, *cutDist_txt, *cutEnergy_txt, *sMin_txt, *duplConf_txt,
        *minMinimize_txt, *maxSearch_txt, *noLower_txt;
public slots:
    void get_options();
    void set_defaults();
    void check_chiral();
    void check_hbond();
    void update_options();
};

class dlgCtkfCompareOpt : public QDialog {
    Q_OBJECT
public:
    dlgCtkfCompareOpt(QWidget* parent, Atom* a, Ctkf* c);
    Atom* atom;
    Ctkf* ctkf;
    QRadioButton *nonVolatile, *selectedAtoms, *numIsomers;
    QPushButton *update, *closeButton;
    QLabel* atom_txt;
public slots:
    void compare_nonvolatile();
    void compare_select();
    void compare_Numisomers();
    void update_atoms();
};

class dlgCtkfRings : public QDialog {
    Q_OBJECT
public:
    // The rings come by value, so changes made here cannot reach the caller's list.
    dlgCtkfRings(std::vector<std::vector<int>> rings, QWidget* parent, Atom* a, Ctkf* c);
    Atom* atom;
    Ctkf* ctkf;
    std::vector<std::vector<int>> local_ratom;
    // List rows count from 0, so -1 means no row; check for it before using this as an index.
    int nselect = -1;
    // The tmp_ arrays run in parallel with four entries each, as do the captions and delete
    // buttons below. A different number of ring slots means resizing all of them together.
    std::array<bool, 4> tmp_nrings{};
    std::array<std::vector<int>, 4> tmp_ratoms;
    std::array<int, 4> tmp_natoms{};
    std::array<double, 4> tmp_clo_distance{};
    std::array<double, 4> tmp_clo_ang{};
    std::array<int, 4> tmp_ring_resolution{};
    QLabel *ringsList, *searchList;
    QListView* listView;
    QStringListModel* model;
    QPushButton *addButton, *okButton, *closeButton;
    std::array<QLabel*, 4> ringCaption{};
    std::array<std::array<QLineEdit*, 4>, 4> fields{};
    std::array<QPushButton*, 4> del{};
    static QString ring_text(const std::vector<int>& r);
public slots:
    void selectRing();
    // Valid slots are 0 to 3. A button's clicked signal carries only its checked flag, so each
    // connection must bind the slot number itself.
    void deleteRing(int slot);
    void finishDialog();
};

class dlgCtkfBonds : public QDialog {
    Q_OBJECT
public:
    dlgCtkfBonds(QWidget* parent, Atom* a, Ctkf* c);
    Atom* atom;
    Ctkf* ctkf;
    std::vector<TRIPLE> ibond;
    bool incl_amide = false, incl_alkene = false;
    int nselect1 = -1, nselect2 = -1;
    QLabel *bondsList, *searchList;
    QListView *listView1, *listView2;
    QPushButton *addButton, *selectButton, *deleteButton, *okButton, *closeButton;
    QCheckBox *includeEster, *includeAlkene;
    QStringListModel *model, *model1;
    void redraw();
public slots:
    void selectBond();
    void deleteBond();
    void selectAll();
    void include_amide();
    void include_alkene();
    // The result code is how the caller tells the outcome: 1 equals QDialog::Accepted and 0 equals
    // Rejected, which Escape also gives by default.
    void acceptBond() { done(1); }
    void cancelBond() { done(0); }
    void find_bonds();
};

// One list of queries of a kind: 2 atoms (distance), 3 (angle), 4 (dihedral)
// or 2 hydrogens (coupling constant).
class dlgQueryList : public QDialog {
    Q_OBJECT
public:
    // The values run from 0 to 3, matching the four entries of dlgCtkfQueries::lists. A new kind
    // needs a larger array there as well.
    enum Kind { Dist, Ang, Dihed, Pmr };
    dlgQueryList(QWidget* parent, Atom* a, Ctkf* c, Kind k);
    Atom* atom;
    Ctkf* ctkf;
    Kind kind;
    int nselect = -1;
    QLabel* label;
    QListView* listView1;
    QStringListModel* model;
    QPushButton *addButton, *delButton, *closeButton;
    void redraw();
signals:
    // Carries no data, so a receiver has to fetch the current state itself.
    void updateValue();
public slots:
    void add_query();
    void delete_query();
};

class dlgCtkfQueries : public QDialog {
    Q_OBJECT
public:
    dlgCtkfQueries(QWidget* parent, Atom* a, Ctkf* c);
    Atom* atom;
    Ctkf* ctkf;
    std::array<dlgQueryList*, 4> lists{};
    QLabel *title, *numText, *numDist, *numAng, *numDihed, *numPmr;
    QPushButton *distButton, *angButton, *dihedButton, *pmrButton, *closeButton;
    void open_list(dlgQueryList::Kind k);
public slots:
    void query_dist() { open_list(dlgQueryList::Dist); }
    void query_angle() { open_list(dlgQueryList::Ang); }
    void query_dihed() { open_list(dlgQueryList::Dihed); }
    void query_pmr() { open_list(dlgQueryList::Pmr); }
    void update_dialog();
};

class dlgCtkfSetup : public QDialog {
    Q_OBJECT
public:
    dlgCtkfSetup(QWidget* parent, Atom* a, Ctkf* c, Compute* comp);
    Atom* atom;
    Compute* compute;
    Ctkf* ctkf;
    // Null until created, so test this and dlgQuery before use.
    dlgCtkfCompareOpt* dlgCompare = nullptr;
    dlgCtkfQueries* dlgQuery = nullptr;
    // Empty by default, and calling an empty std::function throws, so test it before each call.
    CtkfRunner runner;
    QPushButton* setName;
    QLabel *jobName_txt, *eWindow1, *eWindow2, *lMethod, *numRings, *numBonds;
    QLineEdit *eWindow1_txt, *eWindow2_txt;
    QComboBox* cMethod;
    // These are two independent choices, three buttons for the method and two for the output
    // format. Qt makes radio buttons under one parent exclusive, so the sets need separate groups
    // or parents; otherwise picking a format would clear the method.
    QRadioButton *searchBonds, *searchAtoms, *searchBoth, *useSDF, *useZintary;
    QPushButton *setupRings, *setupBonds, *setupCompare, *setupQuery, *setupOptions, *readJob,
        *run_ctkf, *run_ctkf2, *writeJob, *closeButton;
    // The energy-window rule: a number above 1 sets both windows.
    void apply_window();
    void find_searchable_rings(std::vector<std::vector<int>>& rings);
public slots:
    void init_dialog();
    void update_dialog();
    void set_search_bonds() { ctkf->method = 1; }
    void set_search_coord() { ctkf->method = 2; }
    void set_search_both() { ctkf->method = 3; }
    void set_zintary() { ctkf->defaultOutputFormat = 1; }
    void set_sdf() { ctkf->defaultOutputFormat = 2; }
    // Stores the combo box index unchanged, so the third entry gives jobType 2. Reordering the
    // entries of cMethod therefore changes which job each one selects.
    void cMethodChange(int i) { ctkf->jobType = i; }
    void get_job_name();
    void read_ctkf_job();
    void write_ctkf_job();
    void setup_ctkf_Rings();
    void setup_ctkf_Bonds();
    void setup_ctkf_Compare();
    void setup_ctkf_Query();
    void setup_ctkf_Options();
    void start_job();
    void start_second_cycle();
};
