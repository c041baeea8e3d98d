// The Display menu's orbital and cube commands: the highest occupied orbital
// of the quantum-chemistry data read, and a grid read from a cube file, as
// iso-surfaces in the view.

#include "app/mainwindow.h"

#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/dispLst.h"
#include "orbitals/orbData.h"
#include "orbitals/ui/dlgOrbControl.h"
#include "view/ui/glwidget.h"

#include <QApplication>

void MainWindow::analyze_orbitals()
{
    if (glWidget->get_drawOrbitals()) {
        glWidget->set_drawOrbitals(false);
        glWidget->update();
        return;
    }
    // The structure is not moved for data that cannot be shown.
    const int selected = curOrb->get_MO();
    curOrb->set_MO(curOrb->homo());
    const QString problem = curOrb->check_evaluation(false);
    if (!problem.isEmpty()) {
        curOrb->set_MO(selected);
        prompt::information(tr("Processing Orbital Data"), problem);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    atom->centerMolecule();
    const bool ok = curOrb->set_limits(0.5) && curOrb->allocate_array() && curOrb->calculate();
    if (ok) {
        int i, j, k;
        curOrb->get_limits(&i, &j, &k);
        dispLst->init_dispLst(i, j, k);
        dispLst->do_draw(0.05);
    }
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    dlg_Orbital->update_orbControl();
    glWidget->set_drawOrbitals(true);
    set_active_tool(10);
    glWidget->update();
}

void MainWindow::analyze_plotCUBE()
{
    if (glWidget->get_drawOrbitals()) {
        glWidget->set_drawOrbitals(false);
        glWidget->update();
        return;
    }
    int i, j, k;
    curOrb->get_limits(&i, &j, &k);
    if (i < 2 || j < 2 || k < 2) {
        prompt::information(tr("Plot Cube Data"),
                            tr("No grid is held. Open a cube file (or show orbitals) first."));
        return;
    }
    curOrb->evaluate_array();
    dispLst->init_dispLst(i, j, k);
    dispLst->do_draw(curOrb->get_Density() ? 0.1 : 0.05);
    glWidget->set_drawOrbitals(true);
    glWidget->update();
}
