/*
 * Edits the settings of a Dock object and starts its run. init_dialog copies the settings into the
 * fields, and run_dock copies the texts back just before the run. The minimisation flag is the
 * exception: it changes in the Dock as soon as its box is clicked.
 */
#include "compute/ui/dlgDock.h"

#include "compute/dock.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

dlgDock::dlgDock(QWidget* parent, Atom* a, Dock* d) : QDialog(parent), atom(a), dock(d)
{
    cancelButton = new QPushButton(tr("Cancel"), this);
    runButton = new QPushButton(tr("Run Dock"), this);
    numStep = new QLineEdit(this);
    xyzDistance = new QLineEdit(this);
    rotAngle = new QLineEdit(this);
    minStep = new QLineEdit(this);
    minRun = new QCheckBox(tr("Minimize during MC"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Number of Steps:"), this), 0, 0);
    grid->addWidget(numStep, 0, 1);
    grid->addWidget(new QLabel(tr("XYZ Displacement:"), this), 1, 0);
    grid->addWidget(xyzDistance, 1, 1);
    grid->addWidget(new QLabel(tr("Rotation Angle:"), this), 2, 0);
    grid->addWidget(rotAngle, 2, 1);
    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel(tr("Minimize every # Steps:"), this));
    interval->addWidget(minStep);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(runButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(minRun);
    top->addLayout(interval);
    top->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(minRun, &QCheckBox::clicked, this, &dlgDock::set_minFlag);
    connect(runButton, &QPushButton::clicked, this, &dlgDock::run_dock);
}

dlgDock::~dlgDock() = default;

// To be called before the dialog is shown, since the constructor leaves the fields empty. Clearing
// first matters because insert adds to the text already there.
void dlgDock::init_dialog()
{
    for (QLineEdit* e : {numStep, xyzDistance, rotAngle, minStep})
        e->clear();
    minRun->setChecked(false);
    numStep->insert(QString::number(dock->get_numStep()));
    xyzDistance->insert(QString::number(dock->get_xyzDist(), 'g', 6));
    rotAngle->insert(QString::number(dock->get_rotAngle(), 'g', 6));
    // The interval is shown only while minimisation is on; otherwise its field stays blank.
    if (dock->get_minFlag()) {
        minRun->setChecked(true);
        minStep->insert(QString::number(dock->get_minStep()));
    }
}

// Runs on a click of the box. The flag in the Dock decides which way to go, and the box is set
// from it at the end.
void dlgDock::set_minFlag()
{
    if (dock->get_minFlag()) {
        dock->set_minFlag(false);
        minStep->clear();
    } else {
        dock->set_minFlag(true);
        minStep->insert(QString::number(dock->get_minStep()));
    }
    minRun->setChecked(dock->get_minFlag());
}

// Reads the fields and calls a setter only where the value differs from the stored one.
void dlgDock::run_dock()
{
    const int n = numStep->text().toInt();
    if (n != dock->get_numStep())
        dock->set_numStep(n);
    const double d = xyzDistance->text().toDouble();
    if (d != dock->get_xyzDist())
        dock->set_xyzDist(d);
    const double r = rotAngle->text().toDouble();
    if (r != dock->get_rotAngle())
        dock->set_rotAngle(r);
    if (dock->get_minFlag()) {
        // Text that is no number reads 0, which the run refuses with a message.
        const int every = minStep->text().toInt();
        if (every != dock->get_minStep())
            dock->set_minStep(every);
    }
    // Closes the dialog with the accepted result before the run starts, so it is not left open
    // during a long job.
    done(1);
    // The job captures the Dock pointer and not the dialog, so it does not depend on the dialog
    // still existing; the Dock itself must outlive the run.
    Dock* dk = dock;
    const std::function<void()> job = [dk] { dk->run_dock(); };
    if (runner)
        runner(job);
    else
        job();
}
