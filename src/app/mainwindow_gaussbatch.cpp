// The Compute menu's batch processing of Gaussian results: the outputs of a
// Gaussian batch gathered into the batch job, which the Gaussian control
// panel then lists.

#include "app/mainwindow.h"

#include "qm/batch_process.h"
#include "qm/gControl.h"
#include "view/ui/glwidget.h"

void MainWindow::batchProcess()
{
    if (jobRunning)
        return;
    batch_process::Outcome outcome;
    runLocked([&] { outcome = batch_process::run(*finfo, *gaussControl, *ctkf); });
    glWidget->update();
    if (outcome.finished)
        show_gaussControl();
}

void MainWindow::update_gaussControl(std::deque<bool> flags)
{
    batch_process::keep_conformers(*gaussControl, flags);
}

void MainWindow::show_gaussControl()
{
    // The control panel lists the batch job just gathered.
    update_gaussControl();
}
