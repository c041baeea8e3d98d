#pragma once
// The distance scan's dialog: one or two atom pairs picked in the view, start,
// stop and step of each in Angstrom, "Move Both Bonds in Sync" and the save
// file. Calculate checks every field, enters the scan definitions and runs
// the scan (scans::scan_distances); the plot opens without blocking.

#include "analysis/ui/scanForm.h"

#include <QDialog>

class Atom;
class Compute;
class Fixed;
class Progress;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class plotWindowDialog;

class dlgScanDist : public QDialog {
    Q_OBJECT

public:
    dlgScanDist(QWidget* parent, Atom* atom, Compute* compute, Fixed* fixed);

    void set_runner(scanform::Runner r) { runner = std::move(r); }
    void set_progress(Progress* p) { progress = p; }
    plotWindowDialog* get_plot() const { return plotDialog; }

    QPushButton *calcButton, *closeButton, *getFirst, *getSecond, *setJobfile;
    QLineEdit *start1, *start2, *stop1, *stop2, *step1, *step2;
    QLabel *distance1, *distance2, *at1_label, *at2_label, *fileTxt;
    QCheckBox* moveSync;

public slots:
    void init();
    void get_first_dist();
    void get_second_dist();
    void get_jobfile();
    void calculate();
    void set_move();

private:
    void drive_scandist();

    Atom* atom;
    Compute* compute;
    Fixed* fixed;
    Progress* progress = nullptr;
    scanform::Runner runner;
    plotWindowDialog* plotDialog = nullptr;

    double start_dist1 = 0, start_dist2 = 0, stop_dist1 = 0, stop_dist2 = 0, step_dist1 = 0,
           step_dist2 = 0;
    bool first = false, second = false, sync = false;
    int at11 = -1, at12 = -1, at21 = -1, at22 = -1;
    bool save_output = false;
    bool append_first = false;
};
