// The crystal panel's entry in the Templates menu.
#include "app/mainwindow.h"

#include "crystal/ui/dlgSuperCell.h"

void MainWindow::dlg_crystals()
{
    set_active_tool(15);
    dlg_Crystal->updateSuperCell();
}
