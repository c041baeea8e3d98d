#pragma once
// The structure comparison panel (tool page 9): superimposes two molecules of
// the store by their non-volatile atoms or picked atoms, or compares their
// principal moments; and the small dialog that shows and hides molecules.

#include <QDialog>
#include <QWidget>

#include <vector>

class Atom;
class Ctkf;
class Finfo;
class GLWidget;
class QHideEvent;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QStringListModel;

class dlgCompare : public QWidget {
    Q_OBJECT
public:
    dlgCompare(QWidget* parent, Atom* inA, GLWidget* inGL);
    void set_file_info(Finfo* inF) { finfo = inF; }
    // The search engine, so that the panel refuses its commands while a
    // search runs (the panel changes the store under it otherwise).
    void set_search(const Ctkf* c) { ctkf = c; }
    void initDialog();

    Atom* atom;
    GLWidget* glwidget;
    Finfo* finfo = nullptr;
    const Ctkf* ctkf = nullptr;
    int compare_by = 1;
    int old_label = 0;
    bool recoloured = false;  // the view shows the compare colours
    int imain = -1;
    int isub = -1;
    std::vector<int> selMain, selSub;
    QStringListModel* model;
    QLabel *compareLabel, *aveDeviation, *aveResult, *rmsDeviation, *rmsResult;
    QRadioButton *heavyAtom, *selectAtom, *momInertia;
    QPushButton *calcButton, *nextButton, *showButton, *update1, *clear1, *update2, *clear2,
        *closeButton;
    QLineEdit *list1, *list2;
    QListView* resultsList;

public slots:
    void clean_up();
    void do_compare();
    void do_next_structure();
    void do_show_structures();
    void compare_heavy() { compare_by = 1; }
    void compare_select() { compare_by = 2; }
    void compare_inertia() { compare_by = 3; }
    void update_sel1() { update_sel(selMain, imain, list1, true); }
    void update_sel2() { update_sel(selSub, isub, list2, false); }
    void clear_sel1();
    void clear_sel2();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    bool refused();
    void restore_colours();
    void update_sel(std::vector<int>& sel, int mol, QLineEdit* line, bool main);
    void update_results_compare(const std::vector<int>& a, const std::vector<int>& b,
                                const std::vector<double>& d);
    void update_results_inertia(double xi, double yi, double zi, double xj, double yj, double zj);
};

class dlgCompareShow : public QDialog {
    Q_OBJECT
public:
    dlgCompareShow(QWidget* parent, Atom* inA, GLWidget* inGL);
    Atom* atom;
    GLWidget* glwidget;
    QPushButton *closeButton, *showButton, *toggleButton, *defButton;
    QListView* list;
    QStringListModel* model;
public slots:
    void show_all();
    void toggle();
    void set_default();
    void update_list();
};
