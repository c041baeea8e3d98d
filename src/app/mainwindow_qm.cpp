// The Compute menu's quantum-chemistry commands: MOPAC run on the structure on
// screen with its result read back, Gaussian started on it, and the inputs
// written through the setup dialogs; the Display menu's spectrum windows.

#include "app/mainwindow.h"
#include "app/extPaths.h"
#include "app/qm_properties.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "qm/batch_submit.h"
#include "qm/qmfiles.h"
#include "qm/gControl.h"
#include "qm/gaussian_run.h"
#include "qm/mopac_run.h"
#include "qm/ui/dlg_batchsubmit.h"
#include "qm/ui/dlg_gamess.h"
#include "qm/ui/dlg_gauss.h"
#include "qm/ui/dlg_mopac.h"
#include "qm/ui/dlg_nwchem.h"
#include "qm/ui/plotSpec.h"
#include "orbitals/freqData.h"
#include "view/ui/glwidget.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>

bool MainWindow::writeMopacInput(const QString& path)
{
    dlgMopacSetup setup(this, path, atom.get());
    if (setup.exec() != QDialog::Accepted)
        return false;
    const std::string key1 = setup.get_key1();
    const std::string key2 = setup.get_key2();
    const std::string title = setup.get_title();
    return qmfiles::write_mopac(*finfo, textfile::spath(path), atom.get(), key1, key2, title,
                                setup.get_cartesian());
}

bool MainWindow::writeGamessInput(const QString& path)
{
    dlgGamessSetup setup(this, path, atom.get());
    if (setup.exec() != QDialog::Accepted)
        return false;
    return qmfiles::write_gamess(*finfo, textfile::spath(path), atom.get(), setup.get_control(),
                                 setup.get_system(), setup.get_basis(), setup.get_guess(),
                                 setup.get_solvent(), setup.get_other(), setup.get_title());
}

bool MainWindow::writeNWChemInput(const QString& path)
{
    dlgNWChemSetup setup(this, path, atom.get());
    if (setup.exec() != QDialog::Accepted)
        return false;
    return qmfiles::write_nwchem(*finfo, textfile::spath(path), atom.get(), setup.get_task(),
                                 setup.get_basis(), setup.get_method(), setup.get_charge(),
                                 setup.get_mult(), setup.get_memory());
}

void MainWindow::runMopac()
{
    if (jobRunning)
        return;
    const QString program = extPath->get_mopac_path();
    if (program.isEmpty()) {
        prompt::information(QStringLiteral("Run Mopac"),
                            QStringLiteral("Path to Mopac is not set. Use Options Menu to set the "
                                           "path to the Mopac executable."));
        return;
    }
    int type = -1;
    const QString file = finfo->get_writefileName(
        QStringLiteral("Save Mopac File"), {Finfo::ftype_to_filter(ftype::MOPAC_INPUT)}, &type);
    if (file.isEmpty())
        return;
    // MOPAC is started only on an input written now.
    if (!writeMopacInput(file))
        return;

    set_active_tool(7);
    mopac_run::Result result;
    runLocked([&] { result = mopac_run::run(program, file, outputWindow); });
    if (result.status != mopac_run::Status::Finished) {
        prompt::information(QStringLiteral("Run Mopac"), result.message);
        return;
    }
    if (prompt::question(QStringLiteral("Mopac Job"),
                         QStringLiteral("Mopac Job is finished. Do you want to read the Aux file?"),
                         prompt::Yes | prompt::No) != prompt::Yes)
        return;

    const QString aux = result.aux;
    const QString name = QFileInfo(aux).fileName();
    finfo->set_read_file(name, aux, ftype::MOPAC_AUX);
    finfo->set_recent_file(name, aux, ftype::MOPAC_AUX);
    // The count belongs to the AUX file itself, never to an earlier file.
    finfo->check_numstr();
    int n = 1;
    if (finfo->get_numstr() >= 2) {
        n = finfo->SelectStr();
        if (n <= 0)
            return;
    }
    // The structure written stays on screen when the result cannot be read.
    const Atom::Saved written = atom->save_store();
    atom->init();
    dlg_Properties->init();
    if (!finfo->readfile(n)) {
        atom->restore_store(written);
        glWidget->update();
        return;
    }
    finfo->set_recent_file(name, aux, ftype::MOPAC_AUX);
    updateRecentFileActions();
    hand_properties(finfo->qmProps, dlg_Properties);
    dlg_Properties->update();
    set_active_tool(12);
    glWidget->update();
}

bool MainWindow::writeGaussianInput(const QString& path)
{
    // The dialog hands its choices to the hub's Gaussian job settings.
    dlgGaussSetup setup(this, path, atom.get(), finfo.get());
    if (setup.exec() != QDialog::Accepted)
        return false;
    return qmfiles::write_gauss(*finfo, textfile::spath(path), atom.get());
}

void MainWindow::runGaussian()
{
    if (jobRunning)
        return;
    const QString program = extPath->get_gaussian_path();
    if (program.isEmpty()) {
        prompt::information(QStringLiteral("Run Gaussian"),
                            QStringLiteral("Path to Gaussian is not set. Use Options Menu to set "
                                           "the path to the Gaussian executable."));
        return;
    }
    int type = -1;
    const QString file = finfo->get_writefileName(
        QStringLiteral("Save Gaussian File"), {Finfo::ftype_to_filter(ftype::GAUSS_INPUT)}, &type);
    if (file.isEmpty())
        return;
    // Gaussian is started only on an input written now.
    if (!writeGaussianInput(file))
        return;
    QString why;
    if (!gaussian_run::start(program, file, &why)) {
        prompt::information(QStringLiteral("Run Gaussian"), why);
        return;
    }
    prompt::information(QStringLiteral("Gaussian Job"), QStringLiteral("Gaussian Job has been submitted."));
}

void MainWindow::showSpectrum(int mode)
{
    const bool available = mode == 1   ? curVib->ir_available()
                           : mode == 2 ? curVib->vcd_available()
                           : mode == 3 ? curVib->nmr_available()
                                       : curVib->uv_available();
    if (!available) {
        static const char* const kinds[] = {"IR", "VCD", "NMR", "UV"};
        const QString kind = QString::fromLatin1(kinds[std::max(1, std::min(4, mode)) - 1]);
        prompt::information(QStringLiteral("Plot %1 Spectrum").arg(kind),
                            QStringLiteral("No %1 data has been read: open the output of a "
                                           "quantum-chemistry job that computed them first.")
                                .arg(kind));
        return;
    }
    // A new window each time, kept until the main window goes.
    auto* plot = new plotSpec_dialog(this, curVib.get(), mode);
    plot->show();
}

void MainWindow::analyze_plotIR() { showSpectrum(1); }
void MainWindow::analyze_plotVCD() { showSpectrum(2); }
void MainWindow::analyze_plotNMR() { showSpectrum(3); }
void MainWindow::analyze_plotUV() { showSpectrum(4); }

void MainWindow::batchSubmit()
{
    if (jobRunning)
        return;
    dlgBatchSubmit kind(this, atom.get(), finfo.get());
    if (kind.exec() != QDialog::Accepted)
        return;
    batch_submit::Job job;
    job.file_type = kind.get_file_type();
    job.program = kind.get_program();

    int type = -1;
    const QString conformers = finfo->get_readfileName(
        QStringLiteral("Read Conformer Structure File"),
        {Finfo::ftype_to_filter(ftype::ZNT), Finfo::ftype_to_filter(ftype::SDF),
         Finfo::ftype_to_filter(ftype::MOL2)},
        &type);
    if (conformers.isEmpty())
        return;
    const QString name = QFileInfo(conformers).fileName();
    finfo->set_read_file(name, conformers, type);
    finfo->set_recent_file(name, conformers, type);
    updateRecentFileActions();
    finfo->check_numstr();
    if (finfo->get_numstr() <= 1) {
        prompt::information(QStringLiteral("Batch Quantum Input Setup"),
                            QStringLiteral("There appears to be only one structure in this file."),
                            prompt::Ok);
        return;
    }
    const QStringList names = finfo->structure_rows();
    getConformers pick(names, this);
    if (pick.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < names.size(); ++i)
        job.use.push_back(pick.get_use(i) != 0);

    static const char* const titles[] = {"Save Mopac File", "Save Gaussian File", "Save Gamess File",
                                         "Save TURBOMOLE File"};
    static const int types[]
        = {ftype::MOPAC_INPUT, ftype::GAUSS_INPUT, ftype::GAMESS_INPUT, ftype::XYZ};
    const int p = std::max(1, std::min(4, job.program)) - 1;
    job.save_path = finfo->get_writefileName(QString::fromLatin1(titles[p]),
                                             {Finfo::ftype_to_filter(types[p])}, &type);
    if (job.save_path.isEmpty())
        return;

    switch (job.program) {
    case batch_submit::Mopac: {
        dlgMopacSetup setup(this, conformers, atom.get());
        if (setup.exec() != QDialog::Accepted)
            return;
        job.key1 = setup.get_key1();
        job.key2 = setup.get_key2();
        job.cartesian = setup.get_cartesian();
        break;
    }
    case batch_submit::Gaussian: {
        dlgGaussSetup setup(this, conformers, atom.get(), finfo.get());
        if (setup.exec() != QDialog::Accepted)
            return;
        job.chkpt = setup.get_chkpt();
        job.checkpt = QString::fromStdString(setup.get_checkpt());
        job.route = setup.get_keywords();
        break;
    }
    case batch_submit::Gamess: {
        dlgGamessSetup setup(this, conformers, atom.get());
        if (setup.exec() != QDialog::Accepted)
            return;
        job.control = setup.get_control();
        job.system = setup.get_system();
        job.basis = setup.get_basis();
        job.guess = setup.get_guess();
        job.solvent = setup.get_solvent();
        job.other = setup.get_other();
        break;
    }
    default: break;
    }
    finfo->set_append(false);

    batch_submit::Outcome outcome;
    runLocked([&] { outcome = batch_submit::submit(*finfo, *gaussControl, job); });
    glWidget->update();
    if (!outcome.ok || job.program != batch_submit::Mopac || job.file_type != batch_submit::OneFile)
        return;
    if (prompt::question(QStringLiteral("Mopac Job"),
                         QStringLiteral("Mopac file has been written. Do you want to run this job now?"),
                         prompt::Yes | prompt::No) != prompt::Yes)
        return;
    const QString program = extPath->get_mopac_path();
    if (program.isEmpty()) {
        prompt::information(QStringLiteral("Run Mopac"),
                            QStringLiteral("Path to Mopac is not set. Use Options Menu to set the "
                                           "path to the Mopac executable."));
        return;
    }
    set_active_tool(7);
    mopac_run::Result result;
    runLocked([&] { result = mopac_run::run(program, outcome.path, outputWindow); });
    if (result.status != mopac_run::Status::Finished) {
        prompt::information(QStringLiteral("Run Mopac"), result.message);
        return;
    }
    // MOPAC stops a multi-job file at the first job it cannot read, and a
    // job can stop on an error while the later ones run: the jobs that gave
    // no result are told.
    const int ran = mopac_run::jobs_run(result.out);
    if (ran < outcome.jobs)
        prompt::information(QStringLiteral("Run Mopac"),
                            QStringLiteral("Mopac ran %1 of the %2 jobs of %3. See %4 for the reason.")
                                .arg(ran)
                                .arg(outcome.jobs)
                                .arg(outcome.path, result.out));
}
