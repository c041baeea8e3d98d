// The Display menu's IR Spectra command, the View menu's van der Waals
// surface switch, and the rule that a running normal-mode animation ends
// before a command works on the structure.

#include "app/mainwindow.h"

#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/ui/dlgFreqControl.h"
#include "orbitals/ui/dlgSurface.h"
#include "view/ui/glwidget.h"

#include <QAction>

void MainWindow::stopVibration()
{
    if (dlg_Freq)
        dlg_Freq->stop_timer();
}

void MainWindow::commandStarting()
{
    // Commands that change only the picture leave the animation running.
    const QAction* a = qobject_cast<QAction*>(sender());
    for (const QAction* shown :
         {labelsAct, stickAct, tubesAct, ballStickAct, cpkAct, surfaceAct, hbondAct, bboneAct,
          ribbonAct, ss_stereoAct, rg_stereoAct, dipVectAct, propertyAct, changeAtomColorAct,
          changeBackColorAct, helpAct, selA_Act, selB_Act, queryAct})
        if (a && a == shown)
            return;
    stopVibration();
}

void MainWindow::showVibrations()
{
    dlg_Freq->initialize();
    set_active_tool(11);
}

void MainWindow::analyze_spectra()
{
    if (curVib->get_nvib() == 0) {
        prompt::information(tr("IR Setup"), tr("No vibration data found."));
        return;
    }
    const QString problem = dlg_Freq->check_modes();
    if (!problem.isEmpty()) {
        prompt::information(tr("IR Setup"), problem);
        return;
    }
    showVibrations();
}

void MainWindow::drawVdwSurface()
{
    if (glWidget->get_drawVdwSurf()) {
        glWidget->set_drawVdwSurf(false);
        surfaceAct->setChecked(false);
        glWidget->update();
        return;
    }
    surfaceAct->setChecked(true);
    glWidget->set_drawVdwSurf(true);
    set_active_tool(13);
    dlg_Surface->init();
    glWidget->update();
}
