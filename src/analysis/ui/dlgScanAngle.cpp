// The angle scan's dialog (dlgScanAngle.h).

#include "analysis/ui/dlgScanAngle.h"

#include "analysis/scans.h"
#include "analysis/ui/plotWindow.h"
#include "compute/compute.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {
void tell(const QString& text) { prompt::information(QStringLiteral("ScanAngle"), text); }
}  // namespace

dlgScanAngle::dlgScanAngle(QWidget* parent, Atom* a, Compute* c, Fixed* f)
    : QDialog(parent), atom(a), compute(c), fixed(f)
{
    auto* grid = new QGridLayout;
    const char* captions[] = {"Atom Numbers", "Current Angle", "Start Angle",
                              "End Angle",    "Step",          "Update Angle Info"};
    for (int r = 0; r < 6; ++r)
        grid->addWidget(new QLabel(QString::fromLatin1(captions[r]), this), r, 0);
    at1_label = new QLabel(QStringLiteral("at1-at2-at3"), this);
    angle1_lbl = new QLabel(QStringLiteral("angle1"), this);
    start1 = new QLineEdit(this);
    stop1 = new QLineEdit(this);
    step1 = new QLineEdit(this);
    getFirst = new QPushButton(QStringLiteral("Get First Angle"), this);
    QWidget* col[] = {at1_label, angle1_lbl, start1, stop1, step1, getFirst};
    for (int r = 0; r < 6; ++r)
        grid->addWidget(col[r], r, 1);
    setJobfile = new QPushButton(QStringLiteral("Set Save Filename"), this);
    fileTxt = new QLabel(QStringLiteral("File Name for Save"), this);
    auto* file = new QHBoxLayout;
    file->addWidget(setJobfile);
    file->addWidget(fileTxt);
    calcButton = new QPushButton(QStringLiteral("Calculate"), this);
    closeButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calcButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(file);
    layout->addLayout(buttons);

    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(getFirst, &QPushButton::clicked, this, &dlgScanAngle::get_first_angle);
    connect(calcButton, &QPushButton::clicked, this, &dlgScanAngle::calculate);
    connect(setJobfile, &QPushButton::clicked, this, &dlgScanAngle::get_jobfile);
}

void dlgScanAngle::init()
{
    at1 = at2 = at3 = -1;
    save_output = false;
    first = false;
    if (atom->get_nselatom() == 3)
        get_first_angle();
}

void dlgScanAngle::get_first_angle()
{
    if (atom->get_nselatom() != 3) {
        tell(QStringLiteral("Select Three Atoms using SelAtom"));
        return;
    }
    const int a = atom->get_selatom(0), b = atom->get_selatom(1), c = atom->get_selatom(2);
    at1_label->setText(QStringLiteral("%1-%2-%3").arg(a).arg(b).arg(c));
    angle1_lbl->setText(QString::number(atom->angljm(a, b, c), 'g', 6));
    start1->clear();
    stop1->clear();
    step1->clear();
    at1 = a;
    at2 = b;
    at3 = c;
    first = true;
}

void dlgScanAngle::get_jobfile()
{
    bool append = false;
    if (scanform::choose_save_file(compute->get_file_info(), fileTxt, append)) {
        save_output = true;
        append_first = append;
    }
}

void dlgScanAngle::calculate()
{
    if (!first)
        return;
    if (!save_output) {
        tell(QStringLiteral("The output filename must be set"));
        return;
    }
    if (start1->text().isEmpty()) {
        tell(QStringLiteral("A start angle is required"));
        return;
    }
    if (stop1->text().isEmpty()) {
        tell(QStringLiteral("A final angle is required"));
        return;
    }
    if (step1->text().isEmpty()) {
        tell(QStringLiteral("A step size is required"));
        return;
    }
    double v[3] = {0, 0, 0};
    const std::pair<QLineEdit*, const char*> named[] = {
        {start1, "start angle"}, {stop1, "end angle"}, {step1, "step size"}};
    for (int k = 0; k < 3; ++k)
        if (!scanform::read_number(named[k].first, v[k])) {
            tell(QStringLiteral("The %1 must be a number").arg(QString::fromLatin1(named[k].second)));
            return;
        }
    if (v[2] == 0.0) {
        tell(QStringLiteral("The step size must not be zero"));
        return;
    }
    if (v[1] < v[0] && v[2] > 0) {
        tell(QStringLiteral(
            "The end angle is less than the start angle but the step size is greater than zero"));
        return;
    }
    if (v[1] > v[0] && v[2] < 0) {
        tell(QStringLiteral(
            "The end angle is greater than the start angle but the step size is less than zero"));
        return;
    }
    if (scans::point_count(v[0], v[1], v[2]) == 0) {
        tell(QStringLiteral("The angle range has too many steps"));
        return;
    }
    start_angle = v[0];
    stop_angle = v[1];
    step_angle = v[2];
    fixed->scan_angle_init();
    fixed->set_scan_angle_info(at1, at2, at3, start_angle, stop_angle, step_angle);
    done(1);
    if (runner)
        runner([this] { drive_scanangle(); });
    else
        drive_scanangle();
}

void dlgScanAngle::drive_scanangle()
{
    if (fixed->get_nscan_angle() == 0)
        return;
    scans::scan_angle(compute, fixed, scans::SaveFile{append_first}, progress);
    if (fixed->get_scan_angle_npts() <= 0)
        return;
    plotDialog = new plotWindowDialog(this, fixed, 6);
    plotDialog->show();
}
