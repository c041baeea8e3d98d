// The nucleic-acid page, the bond-rotation dialog and the mirror image.

#include "app/mainwindow.h"

#include "builder/rotbond.h"
#include "builder/ui/RotBondDialog.h"
#include "builder/ui/dlgEnantiomer.h"
#include "builder/ui/dlgNucleosides.h"
#include "builder/ui/dlgPolymer.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

void MainWindow::dlg_nuc()
{
    set_active_tool(5);
    dlgNuc->init();
}

void MainWindow::dlg_polymers()
{
    set_active_tool(17);
    dlg_Polymer->init();
}

// Checks the picked atoms in three steps, each relying on the one before: there are four of them,
// the middle pair is bonded, and that bond is outside any ring. The click mode is set first, so it
// stays in force when the call ends with a message.
void MainWindow::draw_rotb()
{
    atom->set_clickmode(11);
    if (atom->get_nselatom() < 4) {
        prompt::information(tr("RotBond"),
                            tr("You must select four atoms making up the dihedral angle!"));
        return;
    }
    // The order of picking matters: ia2 and ia3 are the ends of the bond that turns. Atoms picked
    // after the fourth are ignored.
    const int ia1 = atom->get_selatom(0), ia2 = atom->get_selatom(1), ia3 = atom->get_selatom(2),
              ia4 = atom->get_selatom(3);
    if (!rotbond::valid_dihedral(*atom, ia1, ia2, ia3, ia4)) {
        prompt::information(tr("RotBond"),
                            tr("The second and third atoms picked must be bonded to each other!"));
        return;
    }
    if (rotbond::bond_in_ring(*atom, ia2, ia3)) {
        prompt::information(tr("RotBond"),
                            tr("The bond between the second and third atoms lies in a ring and "
                               "cannot be turned!"));
        return;
    }
    // The dialog is not modal and deletes itself on closing, so no pointer to it is kept.
    auto* dlg = new RotBondDialog(this, atom.get(), glWidget, ia1, ia2, ia3, ia4);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
}

void MainWindow::enantiomer()
{
    dlgEnantiomer dlg(this, atom.get());
    if (dlg.exec() == QDialog::Accepted)
        glWidget->update();
}
