// Compute -> Dynamics and Compute -> Dock: each command makes a new engine
// object and its non-modal dialog; the dialog's run holds the calculation
// lock, and the object and the dialog are released once the dialog is
// cancelled or its run has ended.

#include "app/mainwindow.h"

#include "compute/compute.h"
#include "compute/dock.h"
#include "compute/dynam.h"
#include "compute/ui/dlgDock.h"
#include "compute/ui/dlgDynam.h"
#include "compute/ui/minimWindow.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

namespace {

// Releases a dialog and its engine object after the current event.
template <typename Dialog, typename Object>
void release(QPointer<Dialog>& dialog, QPointer<Object>& object)
{
    // deleteLater waits for the event loop, so a dialog can be released from its own signal or
    // runner while that code is still on the stack.
    if (dialog)
        dialog->deleteLater();
    if (object)
        object->deleteLater();
    // Clearing the pointers makes a second release through the same variables do nothing.
    dialog = nullptr;
    object = nullptr;
}

}  // namespace

void MainWindow::do_dynam()
{
    if (atom->get_natom() <= 0 || jobRunning)
        return;
    compute->set_output_level(true);
    // A pair left from an earlier call is let go before the members take the new one.
    release(dynamDialog, dynam);
    dynam = new Dynam(atom.get(), compute.get(), outputWindow);
    connect(dynam, &Dynam::updateScreen, this, &MainWindow::updateGlWidget);
    dynamDialog = new dlgDynam(this, atom.get(), dynam);
    // The lambdas hold their own guarded pointers instead of reading the members, which may belong
    // to a newer dialog by the time they run. A QPointer turns null when its object is deleted, so
    // a late call finds nothing to release.
    QPointer<dlgDynam> dlg = dynamDialog;
    QPointer<Dynam> obj = dynam;
    dynamDialog->set_runner([this, dlg, obj](const std::function<void()>& job) {
        set_active_tool(7);
        runLocked(job);
        glWidget->update();
        // The captures are const inside the lambda and release clears what it is given, so it gets
        // local copies.
        QPointer<dlgDynam> d = dlg;
        QPointer<Dynam> o = obj;
        release(d, o);
    });
    connect(dynamDialog, &QDialog::rejected, this, [dlg, obj] {
        QPointer<dlgDynam> d = dlg;
        QPointer<Dynam> o = obj;
        release(d, o);
    });
    dynamDialog->init_dialog();
    dynamDialog->show();
    dynamDialog->raise();
    dynamDialog->activateWindow();
}

// Follows the same pattern as do_dynam, with its own pair of members, so a dock dialog and a
// dynamics dialog can be open together; a change to the release logic belongs in both.
void MainWindow::do_dock()
{
    if (jobRunning)
        return;
    if (atom->get_natom() <= 0 || atom->get_nmolecule() <= 0) {
        prompt::information(tr("Dock"), tr("Docking needs two molecules, the receptor and the "
                                           "ligand: open the second with Keep beside the "
                                           "first."));
        return;
    }
    release(dockDialog, dock);
    dock = new Dock(atom.get(), compute.get(), outputWindow);
    connect(dock, &Dock::updateScreen, this, &MainWindow::updateGlWidget);
    dockDialog = new dlgDock(this, atom.get(), dock);
    QPointer<dlgDock> dlg = dockDialog;
    QPointer<Dock> obj = dock;
    // Stores the way to run a job without starting one: the dialog calls this with the job, which
    // runs under the lock, and the pair is released after it returns.
    dockDialog->set_runner([this, dlg, obj](const std::function<void()>& job) {
        set_active_tool(7);
        runLocked(job);
        glWidget->update();
        QPointer<dlgDock> d = dlg;
        QPointer<Dock> o = obj;
        release(d, o);
    });
    connect(dockDialog, &QDialog::rejected, this, [dlg, obj] {
        QPointer<dlgDock> d = dlg;
        QPointer<Dock> o = obj;
        release(d, o);
    });
    dockDialog->init_dialog();
    dockDialog->show();
    dockDialog->raise();
    dockDialog->activateWindow();
}
