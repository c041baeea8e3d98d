// The View menu's drawing styles and overlays, the drawing tool bar's tool
// modes and the ForceField menu.

#include "app/mainwindow.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/ui/minimWindow.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "params/field.h"
#include "perception/addHydrogen.h"
#include "perception/atomType.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>

// ---------------------------------------------------------------- styles

void MainWindow::drawStick()
{
    if (glWidget->get_stickStyle()) {
        // The style in use stays: a second click does not blank the view.
        stickAct->setChecked(true);
    } else {
        glWidget->set_stickStyle(true);
        glWidget->set_tubeStyle(false);
        glWidget->set_bsStyle(false);
        glWidget->set_cpkStyle(false);
        tubesAct->setChecked(false);
        ballStickAct->setChecked(false);
        cpkAct->setChecked(false);
    }
    glWidget->update();
}

void MainWindow::drawTubes()
{
    if (glWidget->get_tubeStyle()) {
        // The style in use stays: a second click does not blank the view.
        tubesAct->setChecked(true);
    } else {
        glWidget->set_tubeStyle(true);
        glWidget->set_stickStyle(false);
        glWidget->set_bsStyle(false);
        glWidget->set_cpkStyle(false);
        stickAct->setChecked(false);
        ballStickAct->setChecked(false);
        cpkAct->setChecked(false);
    }
    glWidget->update();
}

void MainWindow::drawBallStick()
{
    if (glWidget->get_bsStyle()) {
        // The style in use stays: a second click does not blank the view.
        ballStickAct->setChecked(true);
    } else {
        glWidget->set_bsStyle(true);
        glWidget->set_stickStyle(false);
        glWidget->set_tubeStyle(false);
        glWidget->set_cpkStyle(false);
        stickAct->setChecked(false);
        tubesAct->setChecked(false);
        cpkAct->setChecked(false);
    }
    glWidget->update();
}

void MainWindow::drawCPK()
{
    if (cpkFirst) {
        old_stick = glWidget->get_stickStyle();
        old_tube = glWidget->get_tubeStyle();
        old_bs = glWidget->get_bsStyle();
        old_screen = glWidget->get_screenScale();
        cpkFirst = false;
    }
    if (glWidget->get_cpkStyle()) {
        glWidget->set_cpkStyle(false);
        glWidget->set_screenScale(old_screen);
        glWidget->set_stickStyle(old_stick);
        glWidget->set_tubeStyle(old_tube);
        glWidget->set_bsStyle(old_bs);
        if (old_stick)
            stickAct->setChecked(true);
        if (old_tube)
            tubesAct->setChecked(true);
        if (old_bs)
            ballStickAct->setChecked(true);
    } else {
        glWidget->set_cpkStyle(true);
        old_screen = glWidget->get_screenScale();
        old_stick = glWidget->get_stickStyle();
        old_tube = glWidget->get_tubeStyle();
        old_bs = glWidget->get_bsStyle();
        glWidget->set_stickStyle(false);
        glWidget->set_tubeStyle(false);
        glWidget->set_bsStyle(false);
        stickAct->setChecked(false);
        tubesAct->setChecked(false);
        ballStickAct->setChecked(false);
        glWidget->set_screenScale(0.6);
    }
    glWidget->update();
}

void MainWindow::drawHBonds()
{
    glWidget->set_drawHBond(!glWidget->get_drawHBond());
    hbondAct->setChecked(glWidget->get_drawHBond());
    glWidget->update();
}

void MainWindow::ss_Stereo()
{
    glWidget->set_ss_stereo(glWidget->get_ss_stereo() ? 0 : 1);
    ss_stereoAct->setChecked(glWidget->get_ss_stereo() != 0);
    glWidget->update();
}

void MainWindow::rg_Stereo()
{
    glWidget->set_rg_stereo(glWidget->get_rg_stereo() ? 0 : 1);
    rg_stereoAct->setChecked(glWidget->get_rg_stereo() != 0);
    glWidget->update();
}

void MainWindow::drawDipVect()
{
    glWidget->set_drawDipole(!glWidget->get_drawDipole());
    glWidget->update();
}

void MainWindow::showProperty()
{
    dlg_Properties->update();
    set_active_tool(12);
}

void MainWindow::updateGlWidget() { glWidget->update(); }

void MainWindow::refreshPanels()
{
    dlg_Properties->update();
    glWidget->update();
}

// ---------------------------------------------------------------- tool modes

void MainWindow::setDrawEmphasis(bool on)
{
    QFont f = drawAct->font();
    if (on)
        f.setPointSize(defaultTextSize == 14 ? 18 : 14);
    else
        f.setPointSize(defaultTextSize);
    drawAct->setFont(f);
    drawAct->setText(tr("Draw"));
}

void MainWindow::leaveDrawMode(bool average)
{
    if (atom->get_clickmode() != 2)
        return;
    // Only what was drawn in this visit is brought to real bond lengths.
    if (average)
        atom->average_drawn_bondlengths();
    else
        atom->clear_drawn_atoms();
    setDrawEmphasis(false);
}

void MainWindow::draw_draw()
{
    setDrawEmphasis(true);
    if (atom->get_clickmode() != 2)
        atom->clear_drawn_atoms();
    atom->set_clickmode(2);
    atom->set_last_atom(-1);
}

void MainWindow::draw_build()
{
    leaveDrawMode(true);
    atom->set_clickmode(3);
    const int n = atom->get_natom();
    if (n > 0) {
        bool hasHydrogen = false;
        for (int i = 0; i < n && !hasHydrogen; ++i)
            hasHydrogen = atom->get_atomnum(i) == 1;
        if (!hasHydrogen)
            atom->hadd();
    } else {
        atom->increment_molecule();
        atom->make_atom("C", -0.76, 0.0, 0.0);
        atom->make_atom("C", 0.76, 0.0, 0.0);
        atom->make_bond(0, 1, 1);
        atom->hadd();
    }
    atom->generate_bonds();
    atom->initialTransform();
    refreshPanels();
}

void MainWindow::draw_selectA()
{
    leaveDrawMode(true);
    atom->set_clickmode(0);
    atom->clear_selatom();
    glWidget->update();
}

void MainWindow::draw_selectB()
{
    leaveDrawMode(true);
    atom->set_clickmode(1);
    atom->clear_selbnd();
    glWidget->update();
}

void MainWindow::draw_addb()
{
    leaveDrawMode(false);
    atom->set_clickmode(6);
}

void MainWindow::draw_delete()
{
    leaveDrawMode(false);
    atom->set_clickmode(9);
}

void MainWindow::draw_move()
{
    leaveDrawMode(true);
    atom->set_clickmode(10);
    atom->set_hitcount(0);
}

void MainWindow::draw_query()
{
    leaveDrawMode(true);
    atom->set_clickmode(12);
    atom->set_hitcount(0);
}

void MainWindow::draw_hadd()
{
    leaveDrawMode(true);
    const int n = atom->get_natom();
    bool hadFixedTypes = false;
    for (int i = 0; i < n; ++i) {
        if (atom->get_flags(i) & atomflag::FIXED_TYPE) {
            hadFixedTypes = true;
            atom->clear_flags(i, atomflag::FIXED_TYPE);
        }
    }
    if (hadFixedTypes)
        atom->typer->type();
    atom->set_clickmode(5);
    // A hydrogen that is bonded to nothing counts as one to remove.
    bool removable = false;
    for (int i = 0; i < n && !removable; ++i) {
        const int t = atom->get_tkf_type(i);
        if (t == 20) {
            removable = true;
        } else if (t == 5) {
            const int nb = atom->get_iat(i, 0);
            removable = nb < 0 || atom->get_type(nb) < 300;
        }
    }
    if (removable) {
        atom->addH->hdelete(0);
        atom->typer->type();
    } else if (ffield->get_type() != 8) {
        atom->hadd();
        atom->typer->quick_type();
        atom->typer->full_type();
        // The automatic pi marking joins here when the pi system is built.
    } else {
        atom->typer->type();
    }
    atom->generate_bonds();
    atom->initialTransform();
    refreshPanels();
}

void MainWindow::draw_update()
{
    leaveDrawMode(true);
    atom->set_clickmode(4);
    atom->centerMolecule();
    glWidget->init_query();
    atom->set_hitcount(0);
    atom->initialTransform();
    glWidget->update();
    update();
}

void MainWindow::draw_restore()
{
    leaveDrawMode(false);
    atom->set_clickmode(4);
    atom->centerMolecule();
    glWidget->init_query();
    atom->set_hitcount(0);
    atom->initialTransform();
    glWidget->glwidget_reset();
    glWidget->update();
    update();
}

void MainWindow::updateToolbar()
{
    if (atom->get_clickmode() == 2)
        setDrawEmphasis(false);
}

// ---------------------------------------------------------------- force fields

void MainWindow::setForceField(int id)
{
    if (jobRunning)
        return;
    ffield->set_field(id);
    outputWindow->show_field(ffield->get_type());
}

void MainWindow::set_TKF_Force() { setForceField(1); }
void MainWindow::set_MM3_Force() { setForceField(3); }
void MainWindow::set_MMFF_Force() { setForceField(7); }
void MainWindow::set_OPLSAA_Force() { setForceField(9); }
void MainWindow::set_OPLSUA_Force() { setForceField(8); }

void MainWindow::updateFFMenu()
{
    switch (ffield->get_type()) {
    case 1: setTKF_Act->setChecked(true); break;
    case 3: setMM3_Act->setChecked(true); break;
    case 7: setMMFF_Act->setChecked(true); break;
    case 8: setOPLSUA_Act->setChecked(true); break;
    case 9: setOPLSAA_Act->setChecked(true); break;
    default: break;
    }
    outputWindow->show_field(ffield->get_type());
}

// ---------------------------------------------------------------- options

void MainWindow::changeAtomColors()
{
    glWidget->choose_atom_colors();
    glWidget->update();
}

void MainWindow::changeBackground()
{
    glWidget->chooseBackgroundColor();
    glWidget->update();
}
