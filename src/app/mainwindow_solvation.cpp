// The solvent-box dialog of the Templates menu.

#include "app/mainwindow.h"

#include "builder/ui/dlgSolvation.h"
#include "formats/files.h"

void MainWindow::dlg_solvation()
{
    auto* dlg = new dlgSolvation(this, atom.get(), glWidget, finfo->get_zintaryDir(),
                                 params.get());
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}
