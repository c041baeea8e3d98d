// The file hub of the main window and the file commands that go through it:
// New, Open, the recent files, the backup file and Save; and the Display
// menu's multi-structure browser.

#include "app/mainwindow.h"
#include "app/qm_properties.h"
#include "app/selectStr.h"

#include "analysis/ui/dlgMovie.h"
#include "analysis/ui/dlgProperties.h"
#include "compute/compute.h"
#include "compute/lammps_data.h"
#include "confsearch/ctkf.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "orbitals/dispLst.h"
#include "orbitals/freqData.h"
#include "orbitals/ui/dlgOrbControl.h"
#include "orbitals/ui/dlgSurface.h"
#include "orbitals/orbData.h"
#include "perception/atomType.h"
#include "qm/qmfiles.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

#include <functional>


// The hub receives plain pointers, so the objects named here must exist before this call and
// outlive the hub.
void MainWindow::createFileHub()
{
    finfo = std::make_unique<Finfo>(atom.get(), ffield.get(), params.get(), fixed.get(),
                                    curOrb.get(), curVib.get(), unitCell.get(), gaussControl.get());
    finfo->set_zintaryDir(QCoreApplication::applicationDirPath());
    qmfiles::register_file_kinds(*finfo);
    // The driver and the search write their results through the hub; a
    // native file records what the search has found.
    compute->set_file_info(finfo.get());
    ctkf->set_file_info(finfo.get());
    // The note is a callback, so the number found and the energy are read when it is called and
    // not now. It captures a plain pointer, so the search object has to be alive at that time.
    finfo->conformer_note = [search = ctkf.get()] {
        return ConformerNote{search->get_nfound(), search->get_ecurrent()};
    };
}

// The driver and the search were given the hub's plain pointer, so neither may use the hub after
// this.
void MainWindow::releaseFileHub()
{
    // The hub's end removes the log and backup files.
    finfo.reset();
}

// What the last read found for the properties panel, handed to it.
void hand_properties(const QmProperties& r, dlgProperties* panel)
{
    if (r.heatFormation)
        panel->setHeatFormation(*r.heatFormation);
    if (r.qmEnergy)
        panel->setQMEnergy(*r.qmEnergy);
    if (r.dipole)
        panel->setDipMom(*r.dipole);
    if (r.dipX)
        panel->setDipX(*r.dipX);
    if (r.dipY)
        panel->setDipY(*r.dipY);
    if (r.dipZ)
        panel->setDipZ(*r.dipZ);
    if (r.mo)
        panel->setMO(true);
    if (r.ir)
        panel->setIR(true);
    if (r.vcd)
        panel->setVCD(true);
    if (r.nmr)
        panel->setNMR(true);
    if (r.uv)
        panel->setUV(true);
    if (r.cube)
        panel->setCUBE(true);
}

// ---------------------------------------------------------------- questions

MainWindow::Keep MainWindow::keepStructure(bool recent)
{
    if (atom->get_natom() <= 0)
        return Keep::Add;
    const QString text =
        QStringLiteral("A structure is present. Do you want to keep the current structure?");
    // The two forms of the question order their buttons differently, so the same answer has
    // different meanings: 1 is Delete for a recent file but Keep for Open. An answer matching
    // neither keep nor del counts as Cancel.
    int keep, del;
    int answer;
    if (recent) {
        keep = 0;
        del = 1;
        answer = prompt::choice(QStringLiteral("Open"), text,
                                {QStringLiteral("Keep"), QStringLiteral("Delete"),
                                 QStringLiteral("Cancel")},
                                2);
    } else {
        keep = 1;
        del = 2;
        answer = prompt::choice(QStringLiteral("Open"), text,
                                {QStringLiteral("Cancel"), QStringLiteral("Keep"),
                                 QStringLiteral("Delete")},
                                0);
    }
    // The structure goes only once the new one has been read; its work may
    // be saved first.
    if (answer == del)
        return mayDiscard(QStringLiteral("Open")) ? Keep::Replace : Keep::Cancel;
    if (answer == keep)
        return Keep::Add;
    return Keep::Cancel;
}

// Runs a read on a cleared program and undoes the clearing if the read returns false. The read
// must report failure through its result, since that alone triggers the restore.
bool MainWindow::readReplacing(const std::function<bool()>& read)
{
    // What a failed read gives back.
    const Atom::Saved store = atom->save_store();
    // These are full copies, made before discardWork empties the originals. They and the atom
    // store are what a failed read gets back, so any further data that should survive a failure
    // has to be added both here and below.
    const Fixed keptFixed(*fixed);
    const OrbData keptOrb(*curOrb);
    const FreqData keptVib(*curVib);
    discardWork();
    // The movie counts the structures of the file now being read.
    finfo->check_numstr();
    // discardWork has set the structure count to 0, so the count above has to come after it and
    // before the read.
    if (read())
        return true;
    atom->restore_store(store);
    *fixed = keptFixed;
    *curOrb = keptOrb;
    *curVib = keptVib;
    // The panels were refreshed from empty data by discardWork and have to be refreshed again from
    // the restored data.
    dlg_Orbital->update_orbControl();
    dlg_Properties->update();
    glWidget->update();
    return false;
}

// Picks the tool page from the kind of file just read. Kinds without a case of their own get page
// 12.
void MainWindow::showPageForFileType(int type)
{
    // The Gaussian-control and vibration panels refresh themselves here once
    // they are part of the program.
    switch (type) {
    case ftype::CIF: dlg_crystals(); break;
    case ftype::GAUSS_CONTROL: update_gaussControl(); break;
    case ftype::VIBRATION: showVibrations(); break;
    default: set_active_tool(12); break;
    }
    glWidget->update();
}

// ---------------------------------------------------------------- commands

bool MainWindow::mayDiscard(const QString& title)
{
    // With no atoms there is nothing to lose, so the caller may go ahead unasked.
    if (atom->get_natom() <= 0)
        return true;
    const int answer = prompt::choice(
        title, QStringLiteral("The structure on screen will be cleared. Do you want to save it first?"),
        {QStringLiteral("Cancel"), QStringLiteral("Save Structure"), QStringLiteral("Discard")}, 0);
    // Saving counts as consent only if the file was really written. Cancelling the file dialog
    // gives false, and the caller leaves the structure alone.
    if (answer == 1)
        return saveStructureAs();
    return answer == 2;
}

// Clears without asking, so callers get consent first, through mayDiscard or keepStructure. The
// atoms, restraints, orbitals and frequencies are emptied before the panels that show them are
// refreshed. The compute state and the hub's file name are not touched; erase and newFile deal
// with what they need of those themselves.
void MainWindow::discardWork()
{
    atom->init();
    atom->clear_data();
    fixed->init_fixed();
    curOrb->clear();
    curVib->initFreqData();
    dispLst->init_dispLst(0, 0, 0);
    glWidget->set_drawOrbitals(false);
    dlg_Orbital->update_orbControl();
    dlg_Surface->init();
    glWidget->set_drawVdwSurf(false);
    surfaceAct->setChecked(false);
    // The movie has nothing left to play: its frames came from the file hub.
    finfo->set_numstr(0);
    dlg_Movie->init();
    glWidget->init_query();
    dlg_Properties->init();
    glWidget->update();
}

// The file name is shown only while there are atoms; an empty screen or a nameless file falls back
// to the structure title.
void MainWindow::showFileName()
{
    const QString name = finfo->get_current_name();
    setWindowTitle(name.isEmpty() || atom->get_natom() <= 0
                       ? QString::fromStdString(atom->get_struct_title())
                       : name);
}

void MainWindow::newFile()
{
    if (jobRunning || !mayDiscard(QStringLiteral("New")))
        return;
    // Blanks the file name held by the hub, so that the former file is no longer the current one.
    // erase leaves this entry alone.
    finfo->set_read_file(QString(), QString(), 0);
    discardWork();
    compute->init();
    useAddedParAct->setChecked(false);
    glWidget->glwidget_reset();
    glWidget->reset_flags();
    // Brings the menu ticks back in line with the view that was just reset: stick on, the other
    // display switches off.
    stickAct->setChecked(true);
    for (QAction* a : {tubesAct, ballStickAct, cpkAct, hbondAct, ss_stereoAct, rg_stereoAct,
                       dipVectAct, bboneAct, ribbonAct, surfaceAct})
        a->setChecked(false);
    glWidget->update();
    showFileName();
    set_active_tool(2);
}

// All questions come before any clearing, so backing out at the keep question, the file dialog or
// the choice of structure leaves the atoms on screen as they are.
void MainWindow::open()
{
    if (jobRunning)
        return;
    const Keep keep = keepStructure(false);
    if (keep == Keep::Cancel || !finfo->get_readfile_single())
        return;
    // Structures are numbered from 1; anything lower means none was picked.
    const int n = finfo->pick_structure();
    if (n < 1)
        return;
    // The panel is emptied before the read because hand_properties fills in only what the new file
    // has.
    dlg_Properties->init();
    const auto read = [&] { return finfo->read_picked(n); };
    // With Replace the old structure is cleared and comes back if the read fails; with Add the
    // read runs directly on the structure present.
    if (!(keep == Keep::Replace ? readReplacing(read) : read()))
        return;
    hand_properties(finfo->qmProps, dlg_Properties);
    dlg_Properties->update();
    showPageForFileType(finfo->get_input_file_type());
    showFileName();
}

void MainWindow::openRecentFile()
{
    // sender() gives the menu entry only when this runs as a slot of that entry's signal; a direct
    // call gets null and returns.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || jobRunning)
        return;
    const QString path = action->data().toString();
    const int type = finfo->get_recent_type(path);
    const Keep keep = keepStructure(true);
    if (keep == Keep::Cancel)
        return;
    // The path comes from the menu and not from a file dialog, so the hub is told the file here
    // and the structures are counted before one is picked.
    finfo->set_read_file(QFileInfo(path).fileName(), path, type);
    finfo->check_numstr();
    const int n = finfo->pick_structure();
    if (n < 1)
        return;
    dlg_Properties->init();
    const auto read = [&] { return finfo->read_picked(n); };
    if (!(keep == Keep::Replace ? readReplacing(read) : read()))
        return;
    hand_properties(finfo->qmProps, dlg_Properties);
    dlg_Properties->update();
    showPageForFileType(type);
    showFileName();
}

void MainWindow::updateRecentFileActions()
{
    // At most five entries are filled. With three recent files, only the first three actions are
    // changed.
    const int n = std::min(finfo->get_num_recent_files(), 5);
    for (int i = 0; i < n; ++i) {
        QString name, path;
        int type = 0;
        finfo->get_recent_file(i, name, path, type);
        // The ampersand makes the digit the shortcut key of the entry. The number is filled in
        // before the name, so a percent sign in a file name is not taken for a place marker.
        recentFileActions[i]->setText(QStringLiteral("&%1  %2").arg(i + 1).arg(name));
        recentFileActions[i]->setData(path);
        recentFileActions[i]->setVisible(true);
    }
}

void MainWindow::write_backup()
{
    if (atom->get_natom() <= 0) {
        prompt::information(QStringLiteral("Write Backup File"),
                            QStringLiteral("There is no structure to keep in the backup file."));
        return;
    }
    const std::string path = finfo->get_zntBakname();
    if (finfo->write_backup(path))
        prompt::information(QStringLiteral("Write Backup File"),
                            QStringLiteral("The structure is kept in the backup file %1; Read "
                                           "Backup File reads it back.")
                                .arg(QString::fromStdString(path)));
}

void MainWindow::read_backup()
{
    if (jobRunning)
        return;
    const Keep keep = keepStructure(false);
    if (keep == Keep::Cancel)
        return;
    const std::string path = finfo->get_zntBakname();
    // With Replace, a backup that cannot be read brings the old structure back; otherwise it is
    // loaded beside the atoms present.
    if (keep == Keep::Replace)
        readReplacing([&] { return load_backup(path); });
    else
        load_backup(path);
}

bool MainWindow::load_backup(const std::string& path)
{
    // Has to be read before the backup adds its atoms. After readReplacing has cleared the screen
    // it is false, so substr_scale runs only when the backup joins an existing structure.
    const bool kept = atom->get_natom() > 0;
    atom->increment_molecule();
    if (!finfo->read_backup(path) || atom->get_natom() <= 0)
        return false;
    if (kept)
        atom->substr_scale();
    // The new atoms get their types, bonds and view transform here, after the failure test, so a
    // failed load skips these steps.
    atom->typer->type();
    atom->generate_bonds();
    atom->initialTransform();
    glWidget->update();
    return true;
}

void MainWindow::save() { get_save_filename(true); }

// With true the structure is written; with false only the chosen name, path and type are stored in
// the hub. Cancelling the file dialog leaves the hub's entry unchanged.
void MainWindow::get_save_filename(bool WriteFile)
{
    if (WriteFile) {
        saveStructureAs();
        return;
    }
    QStringList filters;
    for (int t : {ftype::ZNT, ftype::SDF, ftype::MOL2, ftype::XYZ, ftype::TINKER, ftype::PDB,
                  ftype::MM3, ftype::SMILES, ftype::CML, ftype::GAUSS_INPUT, ftype::MOPAC_INPUT,
                  ftype::GAMESS_INPUT, ftype::NWCHEM_INPUT, ftype::LAMMPS_DATA})
        filters << Finfo::ftype_to_filter(t);
    int type = -1;
    const QString path = finfo->get_writefileName(QStringLiteral("Save File"), filters, &type);
    if (!path.isEmpty())
        finfo->set_write_file(QFileInfo(path).fileName(), path, type);
}

// The result reaches mayDiscard, which clears the structure only on true. The title changes only
// after a successful write.
bool MainWindow::saveStructureAs()
{
    const bool saved = writeStructureAs();
    if (saved)
        showFileName();
    return saved;
}

bool MainWindow::writeStructureAs()
{
    QStringList filters;
    for (int t : {ftype::ZNT, ftype::SDF, ftype::MOL2, ftype::XYZ, ftype::TINKER, ftype::PDB,
                  ftype::MM3, ftype::SMILES, ftype::CML, ftype::GAUSS_INPUT, ftype::MOPAC_INPUT,
                  ftype::GAMESS_INPUT, ftype::NWCHEM_INPUT, ftype::LAMMPS_DATA})
        filters << Finfo::ftype_to_filter(t);
    int type = -1;
    const QString path = finfo->get_writefileName(QStringLiteral("Save File"), filters, &type);
    if (path.isEmpty())
        return false;
    // Must come before the switch, because writefile takes no path and relies on what the hub
    // holds.
    finfo->set_write_file(QFileInfo(path).fileName(), path, type);
    switch (type) {
    case 29: {
        // Buttons in this order; Cancel is the one Escape gives.
        const int answer = prompt::choice(
            QStringLiteral("Lammps Force Field"),
            QStringLiteral("What Lammps Force Field do you want to use?"),
            {QStringLiteral("Cancel"), QStringLiteral("ReaxFF"), QStringLiteral("OplsAA"),
             QStringLiteral("United Atom")},
            0);
        if (answer < 1 || answer > 3)
            return false;
        // Button 0 is Cancel, so the force field number is one less than the answer: ReaxFF passes
        // 0, OplsAA 1 and United Atom 2.
        return write_lammps_data(*compute, *finfo, textfile::spath(path), answer - 1);
    }
    case 11:
        return writeMopacInput(path);
    case 14:
        return writeGaussianInput(path);
    case 43:
        return writeNWChemInput(path);
    case 19:
        return writeGamessInput(path);
    default:
        return finfo->writefile();
    }
}

// Only registers the file and counts its structures; the browser does the reading and announces
// each structure through structure_read. A file with fewer than two structures opens no browser,
// but it has already entered the recent list.
void MainWindow::analyze_multistr()
{
    QStringList filters;
    for (int t : {ftype::ZNT, ftype::SDF, ftype::MOL2, ftype::XYZ, ftype::PDB})
        filters << Finfo::ftype_to_filter(t);
    int type = -1;
    const QString path =
        finfo->get_readfileName(QStringLiteral("Read MultiStructure File"), filters, &type);
    if (path.isEmpty())
        return;
    finfo->set_read_file(QFileInfo(path).fileName(), path, type);
    finfo->set_recent_file(QFileInfo(path).fileName(), path, type);
    updateRecentFileActions();
    finfo->check_numstr();
    if (finfo->get_numstr() < 2) {
        prompt::information(QStringLiteral("Multi Structure Setup"),
                            QStringLiteral("There appears to be only one structure in this file."));
        return;
    }
    auto* browser = new dlgMultiStr(this, atom.get(), finfo.get(), glWidget);
    browser->setAttribute(Qt::WA_DeleteOnClose);
    // The panel shows what was read with the structure now on screen, never
    // the values of the one it replaced.
    connect(browser, &dlgMultiStr::structure_read, this, [this] {
        // Emptied first, because hand_properties would otherwise leave values of the previous
        // structure that the new one lacks.
        dlg_Properties->init();
        hand_properties(finfo->qmProps, dlg_Properties);
        dlg_Properties->update();
    });
    browser->show();
}
