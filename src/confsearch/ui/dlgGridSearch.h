#pragma once
// The grid-search dialog: bonds, grid step, window, comparison and output name
// of a grid search, which it starts on the engine.

#include "confsearch/ui/dlg_ctkf.h"

#include <QDialog>

class QButtonGroup;

class dlgGridSearch : public QDialog {
    Q_OBJECT
public:
    struct BondData {
        int ia, ib, ires;
    };
    dlgGridSearch(QWidget* parent, Atom* a, Ctkf* c, Compute* comp);

    Atom* atom;
    Compute* compute;
    Ctkf* ctkf;
    dlgCtkfQueries* dlgQuery = nullptr;
    CtkfRunner runner;
    int bond_res = 60;
    double ewin = 3.5;
    QPushButton *closeButton, *setJobName, *selectAll, *selectAtoms, *deleteTor, *setupQueries;
    QListView* listBonds;
    QStringListModel* model;
    QRadioButton *thirtyButton, *sixtyButton, *onetwentyButton;
    QCheckBox *inclAlkeneButton, *inclAmideButton;
    QRadioButton *compRmsd, *compInertia;
    QLabel *numConformer, *jobName;
    QLineEdit* eWindow;
    QPushButton* runJob;
    std::vector<BondData> bondData;
    bool inclAlkene = false, inclAmide = false;
    int compMethod = 1;

    void find_bonds();
    void update_bondList();
    // Whether the bond a-b qualifies (and is not listed yet).
    bool qualifies(int a, int b) const;

public slots:
    void getJobName();
    void get_all_bonds();
    void update_bonds();
    void delete_bond();
    void setRes30() { set_res(30); }
    void setRes60() { set_res(60); }
    void setRes120() { set_res(120); }
    void addAlkene();
    void addAmide();
    void setCompRmsd() { compMethod = 1; }
    void setCompInertia() { compMethod = 2; }
    void setupQuery();
    void finishDialog();

private:
    void set_res(int r);
};
