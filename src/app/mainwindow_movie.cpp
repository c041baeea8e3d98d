// The Display menu's movie command: the movie panel reset and shown.

#include "app/mainwindow.h"

#include "analysis/ui/dlgMovie.h"

void MainWindow::analyze_movie()
{
    dlg_Movie->init();
    set_active_tool(14);
}
