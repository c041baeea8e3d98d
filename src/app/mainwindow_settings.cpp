// The settings kept between runs, and the end of a run through the exit
// dialog.

#include "app/mainwindow.h"

#include "app/dlgExit.h"
#include "app/extPaths.h"
#include "compute/compute.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "confsearch/ctkf.h"
#include "confsearch/ui/dlgCompare.h"
#include "crystal/unitCell.h"
#include "orbitals/dispLst.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "qm/gControl.h"
#include "qm/ui/dlgGaussControl.h"
#include "params/field.h"
#include "params/param.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QSettings>

void MainWindow::readSettings()
{
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QByteArray geometry = settings.value("geometry").toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    glWidget->readSettings(settings);
    finfo->readSettings(settings);
    updateRecentFileActions();
    extPath->readSettings(settings);
    stickAct->setChecked(glWidget->get_stickStyle());
    tubesAct->setChecked(glWidget->get_tubeStyle());
    ballStickAct->setChecked(glWidget->get_bsStyle());
    cpkAct->setChecked(glWidget->get_cpkStyle());
    // A run never starts with the backbone, the ribbon or orbitals drawn.
    glWidget->set_drawBbone(false);
    glWidget->set_drawRibbon(false);
    glWidget->set_drawOrbitals(false);
}

void MainWindow::writeSettings()
{
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    settings.setValue("geometry", saveGeometry());
    glWidget->writeSettings(settings);
    finfo->writeSettings(settings);
    extPath->writeSettings(settings);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopVibration();
    if (jobRunning) {
        // The running calculation owns its term objects until it returns:
        // ask it to stop, and close once it has.
        event->ignore();
        const int answer = prompt::question(
            QStringLiteral("Zintary"),
            QStringLiteral("A calculation is running. Stop it and close Zintary?"),
            prompt::Yes | prompt::No, prompt::No);
        if (answer == prompt::Yes) {
            closeAfterJob = true;
            outputWindow->stopJob();
            if (ctkf && ctkf->is_running())
                ctkf->set_ctkf_abort(99);
        }
        return;
    }
    MydlgExit dlg(this, atom.get(), finfo.get());
    if (dlg.exec() != QDialog::Accepted) {
        event->ignore();
        return;
    }
    writeSettings();
    // The side panels go with the window; the file hub's end removes the
    // log and backup files; then the long-lived objects in their fixed order.
    releaseFileHub();
    // The spectrum windows of the Gaussian panel read the batch job: they go first.
    dlg_gaussControl->release_windows();
    gaussControl.reset();
    unitCell.reset();
    // The search panels stay with the window; the engine no longer reports
    // to them.
    ctkf->abort_dlg = nullptr;
    compareDlg->set_search(nullptr);
    ctkf.reset();
    compute.reset();
    delete glWidget;
    glWidget = nullptr;
    curVib.reset();
    dispLst.reset();
    curOrb.reset();
    fixed.reset();
    atom.reset();
    params.reset();
    ffield.reset();
    event->accept();
    emit windowClosed();
}
