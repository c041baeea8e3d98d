// The distance scan's dialog (dlgScanDist.h).

#include "analysis/ui/dlgScanDist.h"

#include "analysis/scans.h"
#include "analysis/ui/plotWindow.h"
#include "compute/compute.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace {
void tell(const QString& text) { prompt::information(QStringLiteral("ScanDistance"), text); }
}  // namespace

dlgScanDist::dlgScanDist(QWidget* parent, Atom* a, Compute* c, Fixed* f)
    : QDialog(parent), atom(a), compute(c), fixed(f)
{
    auto* grid = new QGridLayout;
    const char* captions[] = {"Atom Numbers", "Current Distance", "Start Distance",
                              "Stop Distance", "Step", "Update Distance Info"};
    for (int r = 0; r < 6; ++r)
        grid->addWidget(new QLabel(QString::fromLatin1(captions[r]), this), r, 0);
    at1_label = new QLabel(QStringLiteral("at1-at2"), this);
    at2_label = new QLabel(QStringLiteral("at3-at4"), this);
    distance1 = new QLabel(QStringLiteral("dist1"), this);
    distance2 = new QLabel(QStringLiteral("dist2"), this);
    start1 = new QLineEdit(this);
    start2 = new QLineEdit(this);
    stop1 = new QLineEdit(this);
    stop2 = new QLineEdit(this);
    step1 = new QLineEdit(this);
    step2 = new QLineEdit(this);
    getFirst = new QPushButton(QStringLiteral("Get First Distance"), this);
    getSecond = new QPushButton(QStringLiteral("Get Second Distance"), this);
    QWidget* col1[] = {at1_label, distance1, start1, stop1, step1, getFirst};
    QWidget* col2[] = {at2_label, distance2, start2, stop2, step2, getSecond};
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(col1[r], r, 1);
        grid->addWidget(col2[r], r, 2);
    }
    moveSync = new QCheckBox(QStringLiteral("Move Both Bonds in Sync"), this);
    grid->addWidget(moveSync, 6, 0);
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
    connect(getFirst, &QPushButton::clicked, this, &dlgScanDist::get_first_dist);
    connect(getSecond, &QPushButton::clicked, this, &dlgScanDist::get_second_dist);
    connect(calcButton, &QPushButton::clicked, this, &dlgScanDist::calculate);
    connect(setJobfile, &QPushButton::clicked, this, &dlgScanDist::get_jobfile);
    connect(moveSync, &QCheckBox::clicked, this, &dlgScanDist::set_move);
}

void dlgScanDist::init()
{
    first = second = false;
    at11 = at12 = at21 = at22 = -1;
    save_output = false;
    sync = false;
    moveSync->setChecked(false);
    if (atom->get_nselatom() == 2)
        get_first_dist();
    else
        getSecond->setEnabled(false);
}

void dlgScanDist::get_first_dist()
{
    if (atom->get_nselatom() != 2) {
        tell(QStringLiteral("Select Two Atoms using SelAtom"));
        return;
    }
    const int a = atom->get_selatom(0), b = atom->get_selatom(1);
    at1_label->setText(QStringLiteral("%1-%2").arg(a).arg(b));
    distance1->setText(QString::number(atom->distjm(a, b), 'g', 6));
    start1->clear();
    stop1->clear();
    step1->clear();
    first = true;
    at11 = a;
    at12 = b;
    getSecond->setEnabled(true);
}

void dlgScanDist::get_second_dist()
{
    if (atom->get_nselatom() != 2) {
        tell(QStringLiteral("Select Two Atoms using SelAtom"));
        return;
    }
    const int a = atom->get_selatom(0), b = atom->get_selatom(1);
    at2_label->setText(QStringLiteral("%1-%2").arg(a).arg(b));
    distance2->setText(QString::number(atom->distjm(a, b), 'g', 6));
    start2->clear();
    stop2->clear();
    step2->clear();
    second = true;
    at21 = a;
    at22 = b;
}

void dlgScanDist::set_move() { sync = !sync; }

void dlgScanDist::get_jobfile()
{
    bool append = false;
    if (scanform::choose_save_file(compute->get_file_info(), fileTxt, append)) {
        save_output = true;
        append_first = append;
    }
}

void dlgScanDist::calculate()
{
    if (!first && !second)
        return;
    if (!save_output) {
        tell(QStringLiteral("The output filename must be set"));
        return;
    }
    struct Pair {
        bool used;
        QLineEdit *start, *stop, *step;
        const char* which;
        double *vstart, *vstop, *vstep;
    };
    const Pair pairs[] = {
        {first, start1, stop1, step1, "first", &start_dist1, &stop_dist1, &step_dist1},
        {second, start2, stop2, step2, "second", &start_dist2, &stop_dist2, &step_dist2}};
    // Every field is checked before the store changes.
    for (const Pair& p : pairs) {
        if (!p.used)
            continue;
        if (p.start->text().isEmpty()) {
            tell(QStringLiteral("A start distance is required"));
            return;
        }
        if (p.stop->text().isEmpty()) {
            tell(QStringLiteral("A final distance is required"));
            return;
        }
        if (p.step->text().isEmpty()) {
            tell(QStringLiteral("A step size is required"));
            return;
        }
        const QString which = QString::fromLatin1(p.which);
        double v[3] = {0, 0, 0};
        const std::pair<QLineEdit*, const char*> named[] = {
            {p.start, "start distance"}, {p.stop, "stop distance"}, {p.step, "step size"}};
        for (int k = 0; k < 3; ++k)
            if (!scanform::read_number(named[k].first, v[k])) {
                tell(QStringLiteral("The %1 of the %2 distance must be a number")
                         .arg(QString::fromLatin1(named[k].second), which));
                return;
            }
        if (v[2] == 0.0) {
            tell(QStringLiteral("The step size of the %1 distance must not be zero").arg(which));
            return;
        }
        if (v[1] < v[0] && v[2] > 0) {
            tell(QStringLiteral("The stop distance is less than the start distance but the step "
                                "size is greater than zero"));
            return;
        }
        if (v[1] > v[0] && v[2] < 0) {
            tell(QStringLiteral("The stop distance is greater than the start distance but the "
                                "step size is less than zero"));
            return;
        }
        if (scans::point_count(v[0], v[1], v[2]) == 0) {
            tell(QStringLiteral("The %1 distance has too many steps").arg(which));
            return;
        }
        *p.vstart = v[0];
        *p.vstop = v[1];
        *p.vstep = v[2];
    }
    fixed->scan_dist_init();
    if (first)
        fixed->set_scan_dist_info(at11, at12, start_dist1, stop_dist1, step_dist1);
    if (second)
        fixed->set_scan_dist_info(at21, at22, start_dist2, stop_dist2, step_dist2);
    done(1);
    if (runner)
        runner([this] { drive_scandist(); });
    else
        drive_scandist();
}

void dlgScanDist::drive_scandist()
{
    const int n = fixed->get_nscan_dist();
    if (n == 0)
        return;
    const unsigned long said = prompt::said();
    scans::scan_distances(compute, fixed, sync, scans::SaveFile{append_first}, progress);
    if (fixed->get_scan_dist_npts() <= 0) {
        if (prompt::said() == said)
            tell(QStringLiteral("The scan made no points to plot."));
        return;
    }
    plotDialog = new plotWindowDialog(this, fixed, 4);
    if (n == 2 && !sync)
        plotDialog->set_plot_type(5);
    plotDialog->show();
}
