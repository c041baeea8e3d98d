/*
 * Edits the settings of a Dynam object and starts its run. init_dialog fills the fields from the
 * object and runDynam writes changed values back before the job is handed over. Sampling works
 * differently: its switch, file name and format go into the Dynam as soon as the user clicks, so
 * they hold even when the dialog is then cancelled.
 */
#include "compute/ui/dlgDynam.h"

#include "compute/compute.h"
#include "compute/dynam.h"
#include "formats/files.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString general(double v) { return QString::number(v, 'g', 6); }

}  // namespace

dlgDynam::dlgDynam(QWidget* parent, Atom* a, Dynam* d) : QDialog(parent), atom(a), dynam(d)
{
    cancelButton = new QPushButton(tr("Cancel"), this);
    runButton = new QPushButton(tr("Run Dynam"), this);
    sampleFileButton = new QPushButton(tr("Sample File Name"), this);
    runTime = new QLineEdit(this);
    timeStep = new QLineEdit(this);
    bathTemp = new QLineEdit(this);
    sampleTemp = new QLineEdit(this);
    viscosity = new QLineEdit(this);
    heatTime = new QLineEdit(this);
    equilibrateTime = new QLineEdit(this);
    sampleTime = new QLineEdit(this);
    sampleFileName = new QLineEdit(this);
    sampleRunCheck = new QCheckBox(tr("Sample Run"), this);

    auto* grid = new QGridLayout;
    // Label and field stand side by side here, and the order of the pairs is the order of the grid
    // rows.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Run Time(fs):", runTime},         {"Time Step(fs):", timeStep},
        {"Sample Temp:", sampleTemp},       {"Bath Temp:", bathTemp},
        {"Viscosity:", viscosity},          {"Heat Transfer Time(fs):", heatTime},
        {"Equilibration Time(fs):", equilibrateTime},
    };
    int r = 0;
    for (const auto& [label, edit] : rows) {
        grid->addWidget(new QLabel(tr(label), this), r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    auto* sampleRow = new QHBoxLayout;
    sampleRow->addWidget(sampleRunCheck);
    sampleRow->addWidget(sampleTime);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(sampleFileButton);
    fileRow->addWidget(sampleFileName);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(runButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(sampleRow);
    top->addLayout(fileRow);
    top->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    // The box and the file button share one slot, so pressing the button while sampling is on
    // turns sampling off.
    connect(sampleRunCheck, &QCheckBox::clicked, this, &dlgDynam::get_sample_file);
    connect(sampleFileButton, &QPushButton::clicked, this, &dlgDynam::get_sample_file);
    connect(runButton, &QPushButton::clicked, this, &dlgDynam::runDynam);
}

dlgDynam::~dlgDynam() = default;

// Rows 0 to 6 follow the grid from top to bottom and 7 is the sampling interval; other numbers
// give a null pointer.
QLineEdit* dlgDynam::field(int row) const
{
    QLineEdit* const rows[] = {runTime,   timeStep,  sampleTemp,      bathTemp,
                               viscosity, heatTime,  equilibrateTime, sampleTime};
    return row >= 0 && row < 8 ? rows[row] : nullptr;
}

// To be called before the dialog is shown, since the constructor leaves the fields empty. The
// fields are cleared first because insert adds to the text already there.
void dlgDynam::init_dialog()
{
    for (QLineEdit* e : {runTime, timeStep, bathTemp, sampleTemp, viscosity, heatTime,
                         equilibrateTime, sampleTime})
        e->clear();
    runTime->insert(QString::number(dynam->get_runtime()));
    timeStep->insert(general(dynam->get_timestep()));
    bathTemp->insert(general(dynam->get_bathTemp()));
    sampleTemp->insert(general(dynam->get_sampleTemp()));
    viscosity->insert(general(dynam->get_viscosity()));
    heatTime->insert(general(dynam->get_heatTime()));
    equilibrateTime->insert(general(dynam->get_equilTime()));
    sampleTime->insert(QStringLiteral("0"));
    sampleRunCheck->setChecked(dynam->get_sample_run());
}

// Toggles sampling by the switch in the Dynam, not by the state of the box. Turning it on takes a
// file name as well, so it can end with sampling off again.
void dlgDynam::get_sample_file()
{
    if (dynam->get_sample_run()) {
        dynam->set_sample_run(false);
        sampleTime->clear();
        sampleTime->insert(QStringLiteral("0"));
        // Switching off also drops the file name, so the next switch-on asks for one again.
        dynam->set_sampleFileName("");
        sampleFileName->clear();
        sampleRunCheck->setChecked(false);
        return;
    }
    dynam->set_sample_run(true);
    sampleTime->clear();
    sampleTime->insert(QString::number(dynam->get_sampleTime()));
    // Without a Compute or its file object there is no way to ask for a name; path then stays
    // empty and the call ends like a cancelled file dialog.
    Finfo* hub = dynam->get_compute() ? dynam->get_compute()->get_file_info() : nullptr;
    QString path;
    int type = -1;
    if (hub) {
        // The dialog asks whether to overwrite or append; the answer belongs
        // to the samples, not to the hub's own next save.
        const bool append = hub->get_append();
        path = hub->get_writefileName(tr("Save Dynam Run Structures"),
                                      {Finfo::ftype_to_filter(ftype::ZNT),
                                       Finfo::ftype_to_filter(ftype::SDF),
                                       Finfo::ftype_to_filter(ftype::MOL2)},
                                      &type);
        if (!path.isEmpty())
            dynam->set_sample_format(type, hub->get_append());
        hub->set_append(append);
    }
    // No name was chosen, so the switch set above is taken back. The box is unchecked by hand
    // because a click has already checked it.
    if (path.isEmpty()) {
        dynam->set_sample_run(false);
        sampleRunCheck->setChecked(false);
        return;
    }
    // Needed when the call came from the file button, which does not change the box itself.
    sampleRunCheck->setChecked(true);
    sampleFileName->clear();
    sampleFileName->insert(path);
    dynam->set_sampleFileName(path.toStdString());
}

// Hands changed values to the Dynam and starts the run. Text that is no number reads as 0, and for
// most fields that 0 is passed on as typed.
void dlgDynam::runDynam()
{
    const int steps = runTime->text().toInt();
    if (steps != dynam->get_runtime())
        dynam->set_runtime(steps);
    const double ts = timeStep->text().toDouble();
    // A time step of zero or less, which includes unreadable text, is ignored and the stored one
    // stays in force.
    if (ts != dynam->get_timestep() && ts > 0.0)
        dynam->set_timestep(ts);
    const double bath = bathTemp->text().toDouble();
    if (bath != dynam->get_bathTemp())
        dynam->set_bath_temp(bath);
    const double temp = sampleTemp->text().toDouble();
    if (temp != dynam->get_sampleTemp())
        dynam->set_sample_temp(temp);
    const double visc = viscosity->text().toDouble();
    if (visc != dynam->get_viscosity())
        dynam->set_viscosity(visc);
    const double heat = heatTime->text().toDouble();
    if (heat != dynam->get_heatTime())
        dynam->set_heat_time(heat);
    const double equil = equilibrateTime->text().toDouble();
    if (equil != dynam->get_equilTime())
        dynam->set_equilibrate_time(equil);
    // The interval field shows 0 while sampling is off, so it is read only when sampling is on and
    // the stored interval survives otherwise.
    if (dynam->get_sample_run()) {
        const int every = sampleTime->text().toInt();
        if (every != dynam->get_sampleTime())
            dynam->set_sampleTime(every);
    }
    // The dialog closes with the accepted result before the run begins.
    done(1);
    // The job holds the Dynam pointer rather than the dialog, so the Dynam must live until the run
    // ends. With a runner set, that function decides how and when the job is called; without one
    // it runs right here and this call returns after it.
    Dynam* d = dynam;
    const std::function<void()> job = [d] { d->run_dynam(); };
    if (runner)
        runner(job);
    else
        job();
}
