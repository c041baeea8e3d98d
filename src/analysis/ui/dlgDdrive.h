#pragma once
// The dihedral driver's dialog: one or two torsions picked in the view, a
// range of whole degrees for each, the structure every point starts from and
// the save file. Calculate checks every field, enters the torsions as live
// torsions with their ranges and runs the drive (scans::drive_dihedrals);
// the plot of its points opens without blocking.

#include "analysis/ui/scanForm.h"

#include <QDialog>

#include <vector>

class Atom;
class Compute;
class Fixed;
class Progress;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class plotWindowDialog;

class dlgDdrive : public QDialog {
    Q_OBJECT

public:
    dlgDdrive(QWidget* parent, Atom* atom, Compute* compute, Fixed* fixed);

    void set_runner(scanform::Runner r) { runner = std::move(r); }
    void set_progress(Progress* p) { progress = p; }
    // The plot of the last run (null before one).
    plotWindowDialog* get_plot() const { return plotDialog; }

    QLineEdit *start1, *start2, *stop1, *stop2, *step1, *step2;
    QPushButton *calcButton, *closeButton, *getFirst, *getSecond, *setJobfile;
    QLabel *atom_lbl1, *atom_lbl2, *angle1, *angle2, *fileTxt;
    QRadioButton *origAng, *lastAng;

public slots:
    void init();
    void get_first_angle();
    void get_second_angle();
    void get_jobfile();
    void calculate();
    void set_original();
    void set_last();

    // Cancel, closing and Escape put the torsions taken over back.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ddriver();
    // Puts the live torsions taken over by init back when no run entered
    // torsions of its own.
    void give_back();
    void take(int column);

    Atom* atom;
    Compute* compute;
    Fixed* fixed;
    Progress* progress = nullptr;
    scanform::Runner runner;
    plotWindowDialog* plotDialog = nullptr;

    int start_ang1 = 0, start_ang2 = 0, stop_ang1 = 0, stop_ang2 = 0, step_ang1 = 0,
        step_ang2 = 0;
    int iold = 1;
    int first = 0, second = 0;
    int at11 = -1, at12 = -1, at13 = -1, at14 = -1;
    int at21 = -1, at22 = -1, at23 = -1, at24 = -1;
    bool save_output = false;
    bool append_first = false;

    // The live torsions init took over, as they were.
    struct Taken {
        int a[4];
        int start, stop, step, current;
    };
    std::vector<Taken> taken;
    bool ran = false;
};
