// Construction of the main window: the long-lived objects in their fixed
// order, the tool dock with its eighteen pages, the drawing tool bar, the log
// files and the connections.

#include "app/mainwindow.h"

#include "geometry/ptgrp.h"
#include "analysis/ui/dlgProperties.h"
#include "app/extPaths.h"
#include "builder/ui/dlgNucleosides.h"
#include "builder/ui/dlgPolymer.h"
#include "compute/compute.h"
#include "compute/strands.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "model/runtimefiles.h"
#include "confsearch/ctkf.h"
#include "crystal/ui/dlgSuperCell.h"
#include "confsearch/ui/dlgCompare.h"
#include "confsearch/ui/dlg_ctkf.h"
#include "crystal/unitCell.h"
#include "orbitals/dispLst.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "orbitals/vdwSurface.h"
#include "analysis/ui/dlgMovie.h"
#include "orbitals/ui/dlgFreqControl.h"
#include "orbitals/ui/dlgOrbControl.h"
#include "orbitals/ui/dlgSurface.h"
#include "view/ui/dlgPovRay.h"
#include "qm/gControl.h"
#include "qm/ui/dlgGaussControl.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "view/ui/glwidget.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Builds everything in order of dependency. The objects are handed to each other as plain pointers
// taken with get(), so each must exist before the ones that use it: ffield before params, both
// before atom, atom before the orbital and vibration data, and these before compute. Moving a line
// up can pass on a null pointer.
MainWindow::MainWindow() : QMainWindow(nullptr)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    defaultTextSize = 9;

    ffield = std::make_unique<ForceField>();
    params = std::make_unique<Parameters>(ffield.get());
    // The five parameter files beside the executable, each into its field's
    // snapshot; MMFF94 is current afterwards.
    load_startup_parameters(ffield.get(), params.get(), programDir.toStdString());

    atom = std::make_unique<Atom>(params.get(), ffield.get());
    atom->init();
    fixed = std::make_unique<Fixed>();
    fixed->init_fixed();
    curOrb = std::make_unique<OrbData>(atom.get());
    dispLst = std::make_unique<DispLst>(atom.get(), curOrb.get());
    curVib = std::make_unique<FreqData>(atom.get());
    vdwSurf = std::make_unique<VdwSurface>();
    glWidget = new GLWidget(this, atom.get(), params.get(), fixed.get(), dispLst.get(),
                            ffield.get());
    glWidget->set_vdw_surface(vdwSurf.get());
    atom->set_clickmode(4);
    outputWindow = new minimWindow(this);
    compute = std::make_unique<Compute>(atom.get(), ffield.get(), params.get(), fixed.get(),
                                        outputWindow, curVib.get());
    ctkf = std::make_unique<Ctkf>(atom.get(), compute.get());
    ctkf->fixed = fixed.get();
    unitCell = std::make_unique<UnitCell>();
    gaussControl = std::make_unique<gControl>(atom.get());
    setCentralWidget(glWidget);

    createActions();
    createToolBars();
    createMenus();
    createTools();

    createFileHub();
    // These panels are built in createTools(), before the file hub, so they get finfo afterwards
    // instead of in their constructors.
    dlg_Orbital->set_file_info(finfo.get());
    dlg_Polymer->set_file_info(finfo.get());
    dlg_Freq->set_file_info(finfo.get());
    dlg_Movie->set_file_info(finfo.get());
    openLogFiles();

    connect(finfo.get(), &Finfo::updateReadFile, this, &MainWindow::updateRecentFileActions);
    connect(compute.get(), &Compute::updateScreen, this, &MainWindow::updateGlWidget);
    connect(ctkf.get(), &Ctkf::updateScreen, this, &MainWindow::updateGlWidget);
    connect(ctkf.get(), &Ctkf::updateForceField, this, &MainWindow::updateFFMenu);
    compareDlg->set_file_info(finfo.get());
    connect(glWidget, &GLWidget::structureEdited, this, &MainWindow::refreshPanels);
    Compute* driver = compute.get();
    outputWindow->set_energy_source([driver](EnergyReport& r) { return driver->energy_report(r); });

    extPath = std::make_unique<extPaths>();
    readSettings();
    removeInterruptedSaves();
    outputWindow->show_field(ffield->get_type());
    set_active_tool(2);
    setWindowTitle(QString::fromStdString(atom->get_struct_title()));
    setWindowIcon(QIcon(QStringLiteral(":/images/znt_48x48x32.png")));
    // A delay of 0 holds the question back until the event loop runs, so no dialog appears while
    // the window is still under construction.
    if (!crashedBackup.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::offerCrashedBackup);
}

// Defined here because the unique_ptr members need complete types to delete their objects, and the
// includes above supply them.
MainWindow::~MainWindow() = default;

// Ends in one of three ways: without a private folder the names in finfo stay unset and the
// program goes on; with a folder but no log file startupOk turns false; otherwise both the log and
// the backup name are set.
void MainWindow::openLogFiles()
{
    QString why;
    const QString dir = runtimefiles::privateDir(&why);
    if (dir.isEmpty()) {
        // Without a private folder there is no safe place for the log and the
        // backup: the program goes on without them.
        prompt::information(QStringLiteral("Zintary"),
                            QStringLiteral("The folder for the log file cannot be used (%1). "
                                           "Zintary goes on without a log file.")
                                .arg(why));
        return;
    }
    const QString log = runtimefiles::logName();
    if (!runtimefiles::createEmpty(log)) {
        prompt::information(QStringLiteral("Zintary"),
                            QStringLiteral("Unable to open temporary log file. Zintary will now exit"));
        startupOk = false;
        return;
    }
    finfo->set_zntOutname(log.toStdString());
    // A copy that crashed left its backup under the name this copy takes
    // over: keep it under its own name before anything writes the backup.
    why.clear();
    crashedBackup = runtimefiles::keepCrashedBackup(&why);
    // An empty result alone means there was no backup to keep; only a reason in why as well means
    // that keeping it failed. That is why the text is cleared before the call.
    if (crashedBackup.isEmpty() && !why.isEmpty())
        prompt::information(QStringLiteral("Zintary"),
                            QStringLiteral("The backup of a session that did not close normally "
                                           "could not be kept (%1).")
                                .arg(why));
    finfo->set_zntBakname(runtimefiles::backupName().toStdString());
}

void MainWindow::removeInterruptedSaves()
{
    // A save cut short by a kill or a power cut leaves its temporary file
    // beside the file it was saving: those of the folders of the recent
    // files and of the working folder go.
    QStringList folders{QDir::currentPath()};
    // At most five recent files are looked at: with 3 in the list the last index is 2, with 9 it
    // is 4.
    for (int i = 0; i < std::min(finfo->get_num_recent_files(), 5); ++i) {
        QString name, path;
        int type = 0;
        finfo->get_recent_file(i, name, path, type);
        if (!path.isEmpty())
            folders << QFileInfo(path).absolutePath();
    }
    QStringList extensions;
    // Runs over the type numbers from 1 up to, but not including, ftype::UNKNOWN, so a type added
    // below UNKNOWN is covered without a change here. An extension shared by several types is
    // listed once.
    for (int type = 1; type < ftype::UNKNOWN; ++type) {
        const QString ext = Finfo::set_extension(QString(), type);
        if (!ext.isEmpty() && !extensions.contains(ext))
            extensions << ext;
    }
    runtimefiles::removeInterruptedSaves(folders, extensions);
}

// The member is emptied before the question, so a further call asks nothing. The kept file is not
// removed here: after No, or while a job runs, it is simply not loaded.
void MainWindow::offerCrashedBackup()
{
    if (crashedBackup.isEmpty())
        return;
    const QString kept = crashedBackup;
    crashedBackup.clear();
    const int answer = prompt::question(
        QStringLiteral("Zintary"),
        QStringLiteral("Zintary did not close normally last time. The structure it had backed up "
                       "is kept as\n%1\nOpen it now?")
            .arg(kept),
        prompt::Yes | prompt::No, prompt::No);
    if (answer == prompt::Yes && !jobRunning)
        load_backup(kept.toStdString());
}

// ---------------------------------------------------------------- tool dock

void MainWindow::createTools()
{
    // Each page has a fixed index, the one set_active_tool() takes. createPalettes() has to fill 1
    // to 4 and 6, which are not set here, because the loops below use the entries without a null
    // test.
    auto* blank = new QWidget;
    blank->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pages[0] = blank;
    createPalettes();
    dlgNuc = new dlgNucleosides(this, atom.get(), glWidget);
    pages[5] = dlgNuc;
    dlg_Polymer = new dlgPolymer(this, atom.get(), glWidget);
    pages[17] = dlg_Polymer;
    ctkfAbort = new dlgCtkfAbort(this, ctkf.get());
    ctkf->abort_dlg = ctkfAbort;
    pages[8] = ctkfAbort;
    compareDlg = new dlgCompare(this, atom.get(), glWidget);
    compareDlg->set_search(ctkf.get());
    pages[9] = compareDlg;
    dlg_Orbital = new dlgOrbControl(this, atom.get(), curOrb.get(), dispLst.get());
    connect(dlg_Orbital, &dlgOrbControl::updateScreen, this, &MainWindow::updateGlWidget);
    pages[10] = dlg_Orbital;
    dlg_Freq = new dlgFreqControl(this, atom.get(), curVib.get(), glWidget);
    pages[11] = dlg_Freq;
    dlg_Properties = new dlgProperties(this, atom.get(), compute.get());
    pages[12] = dlg_Properties;
    dlg_Surface = new dlgSurface(this, atom.get(), vdwSurf.get());
    connect(dlg_Surface, &dlgSurface::updateScreen, this, &MainWindow::updateGlWidget);
    pages[13] = dlg_Surface;
    dlg_Movie = new dlgMovie(this, atom.get(), glWidget);
    // The movie panel gets two callbacks that share moviePovDlg. The first shows the dialog
    // modally and reports whether it was accepted; the second writes a scene through that same
    // dialog, which is why it is kept as a member after exec(). Without a dialog the second
    // returns false.
    dlg_Movie->set_scene_writer(
        [this]() {
            moviePovDlg = std::make_unique<dlgPovRay>(this, atom.get(), glWidget, QString());
            return moviePovDlg->exec() == QDialog::Accepted;
        },
        [this](const QString& scenePath) { return moviePovDlg && moviePovDlg->write_pov(scenePath); });
    pages[14] = dlg_Movie;
    dlg_Crystal = new dlgSuperCell(this, atom.get(), unitCell.get());
    connect(dlg_Crystal, &dlgSuperCell::updateScreen, this, &MainWindow::updateGlWidget);
    pages[15] = dlg_Crystal;
    dlg_gaussControl = new dlgGaussControl(this, gaussControl.get());
    connect(dlg_gaussControl, &dlgGaussControl::updateScreen, this, &MainWindow::updateGlWidget);
    pages[16] = dlg_gaussControl;
    pages[7] = outputWindow;

    toolDock = new QDockWidget(tr("Tools"));
    toolDock->setObjectName(QStringLiteral("toolDock"));
    toolDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    toolDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    toolWidget = new QWidget(toolDock);
    toolWidget->setObjectName(QStringLiteral("toolWidget"));
    toolDock->setWidget(toolWidget);
    // Adding the pages in array order makes the layout index equal to the index in pages, which
    // set_active_tool() relies on. The layout also makes toolWidget the parent of the pages.
    toolLayout = new QStackedLayout(toolWidget);
    for (QWidget* page : pages)
        toolLayout->addWidget(page);
    addDockWidget(Qt::RightDockWidgetArea, toolDock);
    // The dock is as wide as its widest panel from the start; the pages take
    // its width, so changing page never widens the window.
    int widest = 0;
    for (QWidget* page : pages)
        widest = std::max(widest, page->minimumSizeHint().width());
    // The properties page counts with its preferred width, not just its minimum: if the widest
    // minimum is 240 and this hint is 300, the dock gets 300.
    toolWidget->setMinimumWidth(std::max(widest, dlg_Properties->sizeHint().width()));
    current_tool = 2;
    toolLayout->setCurrentIndex(0);
}

// Accepts 1 to 17; any other index, the blank page 0 included, changes nothing. The minimum width
// of the dock can grow here but does not shrink again.
void MainWindow::set_active_tool(int index)
{
    // Leaving the vibration page stops its animation; the vibration panel
    // brings its timer with it.
    if (index <= 0 || index > 17)
        return;
    if (index != 11 && dlg_Freq)
        dlg_Freq->stop_timer();
    // Only the page shown claims room: the dock, and with it the window, does
    // not widen to the widest page ever visited.
    for (int k = 0; k < toolLayout->count(); ++k) {
        QWidget* page = toolLayout->widget(k);
        if (!page)
            continue;
        // The page's own policy is stored only on the first pass. Later the page may already carry
        // the Ignored policy set below, and storing that would lose the original.
        if (!page->property("ownSizePolicy").isValid())
            page->setProperty("ownSizePolicy", QVariant::fromValue(page->sizePolicy()));
        QSizePolicy own = page->property("ownSizePolicy").value<QSizePolicy>();
        // Going from page 11 to 12, page 11 becomes Ignored both ways and page 12 gets its
        // vertical policy back. The width is Ignored even for the shown page, because the minimum
        // width of toolWidget governs it.
        own.setHorizontalPolicy(QSizePolicy::Ignored);
        page->setSizePolicy(k == index ? own : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
    toolLayout->setCurrentIndex(index);
    current_tool = index;
    // A page laid out in its final style may need a little more than was
    // measured before the window was shown: its buttons keep their width.
    if (QWidget* page = toolLayout->widget(index))
        toolWidget->setMinimumWidth(
            std::max(toolWidget->minimumWidth(), page->minimumSizeHint().width()));
}

// Needs the actions to exist already. setBusy() reads them back from the bar, so an action added
// here is also locked during a job.
void MainWindow::createToolBars()
{
    drawToolBar = addToolBar(tr("Draw"));
    for (QAction* a : {drawAct, buildAct, selA_Act, selB_Act, addbAct, haddAct, deleteAct, moveAct,
                       rotbAct, queryAct, updateAct, restoreAct})
        drawToolBar->addAction(a);
}

// Compares the full text, so the ampersand of a menu shortcut and the translation count. The first
// match among the window's descendants wins; no match gives nullptr.
QAction* MainWindow::find_action(const QString& text) const
{
    for (QAction* a : findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

// ---------------------------------------------------------------- jobs

void MainWindow::setBusy(bool busy)
{
    jobRunning = busy;
    if (busy) {
        stopVibration();
        std::vector<QAction*> guarded = {newAct, openAct, eraseAct, readbakAct};
        for (QAction* a : recentFileActions)
            guarded.push_back(a);
        for (QMenu* m : {computeMenu, forceFieldMenu, editMenu, templateMenu, moleculeMenu, markMenu})
            for (QAction* a : m->actions())
                guarded.push_back(a);
        for (QAction* a : drawToolBar->actions())
            guarded.push_back(a);
        // Holds just the actions this call disables. One that was already off is skipped and stays
        // off after the job, and one that is listed twice is recorded once. Calls must not nest: a
        // second setBusy(true) would empty the list, and the actions of the first would stay
        // disabled.
        lockedActions.clear();
        for (QAction* a : guarded)
            if (a->isEnabled()) {
                a->setEnabled(false);
                lockedActions.push_back(a);
            }
    } else {
        for (QAction* a : lockedActions)
            a->setEnabled(true);
        lockedActions.clear();
    }
    glWidget->set_editing_enabled(!busy);
}

// Runs the job on the spot between locking and unlocking the window and returns only when it is
// done, so callers can use its results on the next line. The stop state and the output of an
// earlier job are cleared before the new one starts.
template <typename Job>
void MainWindow::runJob(Job job)
{
    setBusy(true);
    outputWindow->clear_stop();
    // Each job's lines stand alone on the output page.
    outputWindow->clearMinimWindow();
    job();
    setBusy(false);
    // The close is queued, not called, because callers such as minimize_driver() still fill panels
    // after runJob() returns. The flag is reset first, so one request closes the window once.
    if (closeAfterJob) {
        closeAfterJob = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// The template's body is visible in this file only; std::function lets code elsewhere run a job
// under the same lock.
void MainWindow::runLocked(const std::function<void()>& job) { runJob(job); }

// Copies the results of the last job from compute, so it belongs after runJob(). update() comes
// last, when all the values are in.
void MainWindow::passResultsToProperties()
{
    dlg_Properties->setMMEnergy(compute->get_total_energy());
    dlg_Properties->setHeatFormation(compute->get_hfo());
    dlg_Properties->setDipMom(compute->get_dipoleMoment());
    dlg_Properties->setDipX(compute->get_xdipole());
    dlg_Properties->setDipY(compute->get_ydipole());
    dlg_Properties->setDipZ(compute->get_zdipole());
    dlg_Properties->update();
}

void MainWindow::minimize_driver()
{
    if (atom->get_natom() <= 0 || jobRunning)
        return;
    const QString vacuum = charged_strands_in_vacuum(*atom, *ffield);
    // An empty text means there is nothing to ask. Cancel stops here, No goes on with the settings
    // as they are, and Yes goes through the solvation setup first.
    if (!vacuum.isEmpty()) {
        const int answer = prompt::question(
            tr("Minimize"),
            vacuum + tr("\n\nMinimize with the GB/SA solvation model instead? (No minimizes "
                        "without solvent as set.)"),
            prompt::Yes | prompt::No | prompt::Cancel, prompt::Yes);
        if (answer == prompt::Cancel)
            return;
        if (answer == prompt::Yes) {
            setupSolvation();
            // Yes counts only if the setup ended with GB/SA switched on; if it is still off,
            // nothing is minimized.
            if (!ffield->get_use_gbsa())
                return;
        }
    }
    compute->set_output_level(true);
    // Page 7 is outputWindow, brought to the front before the job starts.
    set_active_tool(7);
    runJob([this] { compute->do_minimize(); });
    passResultsToProperties();
    glWidget->update();
}

void MainWindow::singlepoint()
{
    if (atom->get_natom() <= 0 || jobRunning)
        return;
    compute->set_output_level(true);
    set_active_tool(7);
    runJob([this] { compute->do_singlepoint(); });
    passResultsToProperties();
}

// Tells the user when there is no structure, where singlepoint() returns silently, and leaves the
// properties panel as it was.
void MainWindow::printEnergies()
{
    if (jobRunning)
        return;
    if (atom->get_natom() <= 0) {
        prompt::information(tr("Full Energy Printout"), tr("There is no structure to compute."));
        return;
    }
    set_active_tool(7);
    runJob([this] { compute->do_printenergies(); });
    // This line has to follow the job, because runJob() clears the output page at its start. The
    // name was not set if openLogFiles() found no private folder, and with an empty name no file
    // is mentioned.
    const QString log = QString::fromStdString(finfo->get_zntOutname());
    if (!log.isEmpty())
        outputWindow->text(tr("The full energy printout is in the log file %1.").arg(log));
}

// Asks for the file before the window is locked, so cancelling leaves everything as it was; an
// accepted but empty name counts as cancelled.
void MainWindow::normalvibmode()
{
    if (atom->get_natom() <= 0 || jobRunning)
        return;
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QString dir = settings.value(QStringLiteral("Save Molecule Path")).toString();
    const prompt::FileChoice c = prompt::saveFile(
        tr("Save Vibration File"), dir, {tr("Vibration File (*.vib)")}, tr("Vibration File (*.vib)"));
    if (!c.accepted || c.name.isEmpty())
        return;
    compute->set_output_level(true);
    set_active_tool(7);
    // c can be captured by reference only because runJob() finishes the job before it returns; a
    // job put off until later would outlive it.
    runJob([this, &c] { compute->do_normalmode(c.name.toStdString()); });
    passResultsToProperties();
    // If the analysis was not completed, the IR setting and the vibration display are left alone.
    if (compute->get_vib_analysis().done) {
        dlg_Properties->setIR(true);
        dlg_Properties->update();
        showVibrations();
    }
    glWidget->update();
}

void MainWindow::analyze_ptgrp()
{
    double mass = 0.0;
    for (int i = 0; i < atom->get_natom(); ++i)
        mass += std::max(atom->get_atomwt(i), 0.0);
    // A negative weight was counted as 0 above, so 12, 1 and -1 add up to 13. The test is written
    // as !(mass > 0.0) so that it refuses a NaN sum too, along with atoms that all weigh 0.
    if (atom->get_natom() <= 0 || !(mass > 0.0)) {
        prompt::information(tr("Point Group and Moments of Inertia"),
                            tr("There is no structure to assign a point group to."));
        return;
    }
    double ix = 0.0, iy = 0.0, iz = 0.0;
    std::string group = "no name";
    {
        // No method is called on pg: the moments and the name come back through its arguments, and
        // the block ends its life before they are read.
        Ptgrp pg(atom.get(), &ix, &iy, &iz, group);
    }
    glWidget->update();
    prompt::information(tr("Point Group and Moments of Inertia"),
                        tr("Point Group: %1 \n\n Moments of Inertia: %2 %3 %4")
                            .arg(QString::fromStdString(group))
                            .arg(ix, 0, 'g', 6)
                            .arg(iy, 0, 'g', 6)
                            .arg(iz, 0, 'g', 6));
}
