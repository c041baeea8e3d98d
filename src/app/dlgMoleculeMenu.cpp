// The Molecule menu: select, clear, connect, renumber and group molecules.

#include "app/mainwindow.h"

#include "builder/molmenu.h"
#include "builder/ui/dlgDeleteSolvent.h"
#include "model/prompt.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

void MainWindow::selectMolecule()
{
    // The view is redrawn only when select_molecule() returns true; clearing, below, redraws in
    // either case.
    if (molmenu::select_molecule(*atom))
        glWidget->update();
}

void MainWindow::clearselectMolecule()
{
    molmenu::clear_selected_molecule(*atom);
    glWidget->update();
}

void MainWindow::connectMolecule()
{
    if (molmenu::connect_molecules(*atom)) {
        glWidget->update();
        refreshPanels();
    }
}

void MainWindow::findallMolecule() { molmenu::find_all_molecules(*atom); }

void MainWindow::reduceMolecule() { molmenu::group_molecules(*atom); }

// Opens the solvent dialog without blocking: show() returns at once, so the dialog lives on the
// heap and frees itself when closed.
void MainWindow::deleteMolecule()
{
    // Rebuilt first so that the counts tested below fit the current structure.
    atom->rebuild_molecule_lists();
    if (atom->get_nmolecule() <= 0) {
        prompt::information(tr("Reduce Molecule"),
                            tr("Only one molecule is detected. Use Find All Molecules is you think "
                               "there is more than one molecule on the screen!"));
        return;
    }
    // Only an ungrouped structure brings up the question: 30 molecules without a group do, 29
    // molecules or one existing group do not.
    if (atom->get_nmolecule() >= 30 && molmenu::ngroup(*atom) == 0) {
        const int answer = prompt::choice(
            QString(),
            tr("There are more than 30 different molecules currently. Do you want to proceed or go "
               "back and use Reduce Molecule numbers to treat them as one solvent!"),
            {tr("Proceed"), tr("Go Back")}, 0);
        // The answer is the position in the list of choices, so 1 is Go Back.
        if (answer == 1)
            return;
    }
    auto* dlg = new dlgDeleteSolvent(this, atom.get(), glWidget);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}
