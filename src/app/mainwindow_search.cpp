// The main window's conformational-search commands: the setup and grid
// dialogs, the comparison panel, and runs under the lock of the other
// commands.

#include "app/mainwindow.h"

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "confsearch/ui/dlgCompare.h"
#include "confsearch/ui/dlgGridSearch.h"
#include "confsearch/ui/dlg_ctkf.h"
#include "view/ui/glwidget.h"

#include <QTimer>

void MainWindow::runSearch(const std::function<void()>& job)
{
    setBusy(true);
    job();
    setBusy(false);
    updateGlWidget();
    if (closeAfterJob) {
        closeAfterJob = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::do_ctkf()
{
    if (ctkf_refuse_while_running(this, ctkf.get()))
        return;
    compute->set_output_level(false);
    set_active_tool(8);
    // A new dialog each time; the one it replaces goes (no search runs, and
    // no modal dialog of it is open while the menu can be used).
    delete ctkfSetup;
    ctkfSetup = new dlgCtkfSetup(this, atom.get(), ctkf.get(), compute.get());
    ctkfSetup->runner = [this](const std::function<void()>& job) { runSearch(job); };
    ctkfSetup->setWindowFlags(Qt::Tool | Qt::Dialog);
    ctkfSetup->init_dialog();
    ctkfSetup->show();
    ctkfSetup->raise();
    ctkfSetup->activateWindow();
}

void MainWindow::do_gridsearch()
{
    if (ctkf_refuse_while_running(this, ctkf.get()))
        return;
    compute->set_output_level(false);
    set_active_tool(8);
    delete gridDlg;
    gridDlg = new dlgGridSearch(this, atom.get(), ctkf.get(), compute.get());
    gridDlg->runner = [this](const std::function<void()>& job) { runSearch(job); };
    gridDlg->show();
    gridDlg->raise();
    gridDlg->activateWindow();
}

void MainWindow::analyze_compare()
{
    if (ctkf_refuse_while_running(this, ctkf.get()))
        return;
    set_active_tool(9);
    compareDlg->initDialog();
    updateGlWidget();
}
