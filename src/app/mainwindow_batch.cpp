// The Compute menu's batch run over a multi-structure file and its GB/SA
// solvation switch.

#include "app/mainwindow.h"

#include "compute/compute.h"
#include "compute/ui/dlgBatchOptions.h"
#include "compute/ui/dlgGbsa.h"
#include "formats/files.h"
#include "model/prompt.h"
#include "params/field.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QFileInfo>

namespace {
// The structure files a batch reads and writes: native, SDF, Mol2, CML.
QStringList batch_filters()
{
    QStringList filters;
    for (int type : {ftype::ZNT, ftype::SDF, ftype::MOL2, ftype::CML})
        filters << Finfo::ftype_to_filter(type);
    return filters;
}
}  // namespace

// Asks for the input file, then the output file, then the options, and returns at the first one
// cancelled, so the run starts only when all three are settled.
void MainWindow::do_batch()
{
    if (jobRunning)
        return;
    int type = -1;
    const QString path =
        finfo->get_readfileName(tr("Read Structure File"), batch_filters(), &type);
    if (path.isEmpty())
        return;
    if (type == ftype::ZNT || type == ftype::SDF || type == ftype::MOL2 || type == ftype::CML) {
        const QString name = QFileInfo(path).fileName();
        // The hub must hold the file before check_numstr, which takes no argument and works on the
        // file just set. A count of 0 or 1 brings a message but does not stop the batch.
        finfo->set_read_file(name, path, type);
        finfo->set_recent_file(name, path, type);
        finfo->check_numstr();
        if (finfo->get_numstr() <= 1)
            prompt::information(tr("Batch File Read"),
                                tr("Could only find one structure in this file!"));
    }
    int outType = -1;
    const QString out = finfo->get_writefileName(tr("Save File"), batch_filters(), &outType);
    if (out.isEmpty())
        return;
    finfo->set_write_file(QFileInfo(out).fileName(), out, outType);

    auto* options = new dlgBatchOptions(this, compute.get());
    if (options->exec() != QDialog::Accepted)
        return;
    compute->set_output_level(true);
    set_active_tool(7);
    runLocked([this] { compute->do_batch(); });
    glWidget->update();
}

// Works as a switch: when GB/SA is on it goes off without a question, and when it is off the
// dialog decides.
void MainWindow::setupSolvation()
{
    if (ffield->get_use_gbsa()) {
        ffield->set_use_gbsa(0);
        gbsaAct->setChecked(false);
        return;
    }
    auto* dialog = new dlgGbsa(this, params.get());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted)
        ffield->set_use_gbsa(1);
    // Set on both outcomes, because a checkable action has already flipped its tick when it is
    // clicked; after a cancel the tick has to come off again.
    gbsaAct->setChecked(accepted);
}
