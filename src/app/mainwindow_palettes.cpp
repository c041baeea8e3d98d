// The builder palettes of the tool dock and the metal dialog.

#include "app/mainwindow.h"
#include "builder/ui/dlgAtomTypes.h"

void MainWindow::createPalettes()
{
    dlgRings = new dlgRingTypes(this, atom.get(), glWidget);
    dlgAtoms = new dlgAtomTypes(this, atom.get());
    dlgAmino = new dlgAminoTypes(this, atom.get(), glWidget, ffield.get());
    dlgSugars = new dlgSugarTypes(this, atom.get(), glWidget);
    dlgOrgMetals = new dlgOrgMet(this, atom.get(), glWidget, params.get());
    pages[1] = dlgRings;
    pages[2] = dlgAtoms;
    pages[3] = dlgAmino;
    pages[4] = dlgSugars;
    pages[6] = dlgOrgMetals;
    connect(dlgAtoms, &dlgAtomTypes::updateToolBar, this, &MainWindow::updateToolbar);
}

void MainWindow::dlg_atoms() { set_active_tool(2); }
void MainWindow::dlg_rings() { set_active_tool(1); }
void MainWindow::dlg_aminoacids() { set_active_tool(3); }
void MainWindow::dlg_sugars() { set_active_tool(4); }
void MainWindow::dlg_orgmet() { set_active_tool(6); }

void MainWindow::dlg_metals()
{
    if (!dlgMetals) {
        dlgMetals = new dlgMetalTypes(this, atom.get());
        connect(dlgMetals, &dlgMetalTypes::updateToolBar, this, &MainWindow::updateToolbar);
    }
    dlgMetals->show();
    dlgMetals->raise();
    dlgMetals->activateWindow();
}
