// The Gaussian batch job on tool page 16: the panel refilled from the
// batch-job store after a control file has been read, after batch
// processing, and on Display -> Display Gaussian Data from Batch Process.

#include "app/mainwindow.h"
#include "qm/ui/dlgGaussControl.h"

void MainWindow::update_gaussControl()
{
    if (!dlg_gaussControl)
        return;
    dlg_gaussControl->updateGaussControl();
    set_active_tool(16);
}

void MainWindow::analyze_gauss_data() { update_gaussControl(); }
