// The Mark menu (constraint, reset and marking dialogs, the hydrogen-bond
// mark), the Options menu's paths, added parameters and atom types, the
// heterocycle inserter of the Templates menu, and Help.

#include "app/mainwindow.h"

#include "app/dlgAtomTypes.h"
#include "app/dlgExternalPaths.h"
#include "app/dlgFixed.h"
#include "app/dlgMark.h"
#include "app/dlgReset.h"
#include "app/helpBrowser.h"
#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "params/field.h"
#include "params/param.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QSettings>

namespace {

void showModeless(QDialog* d)
{
    d->show();
    d->raise();
    d->activateWindow();
}

}  // namespace

// ---------------------------------------------------------------- constraints

void MainWindow::dlg_fixatom()
{
    if (!dlg_fixatoms)
        dlg_fixatoms = new dlgFixAtoms(this, atom.get(), fixed.get());
    dlg_fixatoms->init_fix_atoms();
    showModeless(dlg_fixatoms);
}

void MainWindow::dlg_fixdist()
{
    if (!dlg_fixdistance)
        dlg_fixdistance = new dlgFixDist(this, atom.get(), fixed.get());
    dlg_fixdistance->init_fixdist();
    showModeless(dlg_fixdistance);
}

void MainWindow::dlg_fixangle()
{
    if (!dlg_fixangles)
        dlg_fixangles = new dlgFixAngle(this, atom.get(), fixed.get());
    dlg_fixangles->init_fixangle();
    showModeless(dlg_fixangles);
}

void MainWindow::dlg_fixtor()
{
    if (!dlg_fixtorsion)
        dlg_fixtorsion = new dlgFixTor(this, atom.get(), fixed.get());
    dlg_fixtorsion->init_fixtor();
    showModeless(dlg_fixtorsion);
}

// ---------------------------------------------------------------- marks

void MainWindow::dlg_mark_metal()
{
    if (atom->get_nselatom() < 1) {
        prompt::information(tr("Mark Metal"),
                            tr("Please select the Metal atom and any pi atoms that you want to "
                               "coordinate"),
                            prompt::Ok);
        return;
    }
    auto* d = new dlgMarkMetal(this, atom.get(), glWidget);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->init();
    showModeless(d);
}

void MainWindow::dlg_mark_pi()
{
    const int field = ffield->get_type();
    if (field != 1 && field != 3) {
        prompt::information(tr("Mark Pi"),
                            tr("Pi Atom marking only makes sense for TKF and MM3. Please choose "
                               "one of these forcefields"),
                            prompt::Ok);
        return;
    }
    auto* d = new dlgMarkPi(this, atom.get(), glWidget, params.get(), ffield.get());
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->init();
    showModeless(d);
}

void MainWindow::dlg_mark_hbond()
{
    // The hydrogen-bond mark of TKF, kept by native structure files.
    if (atom->get_nselatom() < 1) {
        prompt::information(tr("Hydrogen Bonding"),
                            tr("Please select the atoms to mark for hydrogen bonding"));
        return;
    }
    for (int k = 0; k < atom->get_nselatom(); ++k)
        atom->set_flags(atom->get_selatom(k), atomflag::HBOND);
    atom->clear_selatom();
    glWidget->update();
}

void MainWindow::dlg_mark_reset()
{
    auto* d = new dlgReset(this, atom.get(), fixed.get());
    d->setAttribute(Qt::WA_DeleteOnClose);
    showModeless(d);
}

// ---------------------------------------------------------------- options

void MainWindow::changeExternalPaths()
{
    auto* d = new dlgExternalPaths(this, extPath.get());
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
}

void MainWindow::useAddedPar()
{
    if (compute->get_added_param()) {
        compute->set_added_param(false);
        useAddedParAct->setChecked(false);
        return;
    }
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QString dir = settings.value(QStringLiteral("Read Molecule Path")).toString();
    const prompt::FileChoice c = prompt::openFile(tr("Read Added Parameter File"), dir,
                                                  {tr("Parameter Files (*.par *.prm)")});
    // A file that cannot be read is reported by the reader; nothing is applied.
    const bool read = c.accepted && !c.name.isEmpty() && params->get_added_const(c.name.toStdString());
    compute->set_added_param(read);
    useAddedParAct->setChecked(read);
}

void MainWindow::viewAtomTypes()
{
    auto* d = new dlgViewAtomTypes(this, params.get(), ffield.get());
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
}

void MainWindow::editAtomType()
{
    if (atom->get_nselatom() < 1) {
        prompt::information(tr("Edit Atom Type"), tr("You must select an atom!"));
        return;
    }
    auto* d = new dlgEditAtomType(this, atom.get(), params.get(), atom->get_selatom(0));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
}

// ---------------------------------------------------------------- templates

void MainWindow::dlg_heterocycles()
{
    if (jobRunning)
        return;
    const QString path = finfo->get_zintaryDir() + "/hetero.znt";
    finfo->set_read_file(QStringLiteral("hetero.znt"), path, ftype::ZNT);
    finfo->check_numstr();
    if (finfo->get_numstr() < 2) {
        prompt::information(tr("Read Heterocycles"),
                            tr("Unable to find heterocycles file: hetero.znt!"));
        return;
    }
    const int n = finfo->SelectStr();
    if (n >= 1)
        finfo->readfile(n);
    glWidget->update();
}

// ---------------------------------------------------------------- help

void MainWindow::help() { HelpBrowser::showPage(QStringLiteral("index.html")); }
