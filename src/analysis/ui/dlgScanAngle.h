#pragma once
// The angle scan's dialog: three atoms picked in the view (the angle at the
// second), start, stop and step in degrees and the save file. Calculate
// checks every field, enters the scan definition and runs the scan
// (scans::scan_angle); the plot opens without blocking.

#include "analysis/ui/scanForm.h"

#include <QDialog>

class Atom;
class Compute;
class Fixed;
class Progress;
class QLabel;
class QLineEdit;
class QPushButton;
class plotWindowDialog;

class dlgScanAngle : public QDialog {
    Q_OBJECT

public:
    dlgScanAngle(QWidget* parent, Atom* atom, Compute* compute, Fixed* fixed);

    void set_runner(scanform::Runner r) { runner = std::move(r); }
    void set_progress(Progress* p) { progress = p; }
    plotWindowDialog* get_plot() const { return plotDialog; }

    QPushButton *calcButton, *closeButton, *getFirst, *setJobfile;
    QLineEdit *start1, *stop1, *step1;
    QLabel *angle1_lbl, *at1_label, *fileTxt;

public slots:
    void init();
    void get_first_angle();
    void get_jobfile();
    void calculate();

private:
    void drive_scanangle();

    Atom* atom;
    Compute* compute;
    Fixed* fixed;
    Progress* progress = nullptr;
    scanform::Runner runner;
    plotWindowDialog* plotDialog = nullptr;

    double start_angle = 0, stop_angle = 0, step_angle = 0;
    int at1 = -1, at2 = -1, at3 = -1;
    bool save_output = false;
    bool first = false;
    bool append_first = false;
};
