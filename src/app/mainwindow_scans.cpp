// Compute -> Distance Scan, Angle Scan and Dihedral Driver, and Display ->
// Dihedral Plot: each Compute command makes a new modeless dialog, which
// stays a hidden child of the main window after its run; the dihedral plot
// reads the drive and scan records of a saved file back and plots or exports
// them.

#include "app/mainwindow.h"

#include "analysis/scans.h"
#include "analysis/ui/dlgDdrive.h"
#include "analysis/ui/dlgScanAngle.h"
#include "analysis/ui/dlgScanDist.h"
#include "analysis/ui/plotWindow.h"
#include "compute/compute.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

#include <QFileInfo>
#include <QSettings>

#include <sstream>

namespace {

// Shows, raises and activates a new scan dialog wired to the main window's
// run lock and output page.
template <typename Dialog>
void open_scan_dialog(Dialog* dlg, minimWindow* out,
                      const std::function<void(const std::function<void()>&)>& runner)
{
    dlg->set_progress(out);
    dlg->set_runner(runner);
    dlg->init();
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
}

}  // namespace

std::function<void(const std::function<void()>&)> MainWindow::scanRunner()
{
    return [this](const std::function<void()>& job) {
        set_active_tool(7);
        runLocked(job);
        glWidget->update();
    };
}

void MainWindow::do_ddrive()
{
    open_scan_dialog(new dlgDdrive(this, atom.get(), compute.get(), fixed.get()), outputWindow,
                     scanRunner());
}

void MainWindow::do_scanDist()
{
    open_scan_dialog(new dlgScanDist(this, atom.get(), compute.get(), fixed.get()), outputWindow,
                     scanRunner());
}

void MainWindow::do_scanAngle()
{
    open_scan_dialog(new dlgScanAngle(this, atom.get(), compute.get(), fixed.get()),
                     outputWindow, scanRunner());
}

void MainWindow::analyze_dihedmap()
{
    const QString title = QStringLiteral("Dihedral Map");
    int type = -1;
    const QString path = finfo->get_readfileName(
        tr("Read Dihedral File"),
        {Finfo::ftype_to_filter(ftype::SDF), Finfo::ftype_to_filter(ftype::ZNT)}, &type);
    if (path.isEmpty())
        return;
    finfo->set_read_file(QFileInfo(path).fileName(), path, type);
    finfo->check_numstr();
    if (finfo->get_numstr() < 2) {
        prompt::information(title, tr("There appears to be only one structure in this file."));
        return;
    }
    auto clear_records = [this] {
        fixed->init_fixed_tor();
        fixed->clear_ddrive_data();
        fixed->clear_scan_dist_data();
        fixed->clear_scan_angle_data();
    };
    clear_records();
    int plotType = -1;
    if (finfo->get_ddrive_data()) {
        const int ndrive = fixed->get_ddrive_npts();
        const int ndist = fixed->get_scan_dist_npts();
        const int nangle = fixed->get_scan_angle_npts();
        if (ndrive == 0 && ndist == 0 && nangle == 0)
            return;
        if (ndist > 0) {
            plotType = 4;
        } else if (nangle > 0) {
            plotType = 6;
        } else {
            finfo->readfile(1);
            updateGlWidget();
            const int ntor = fixed->get_nfix_dihed();
            // A torsion record without a usable range gives no grid either.
            bool usable = ntor == 1 || ntor == 2;
            for (int t = 0; usable && t < ntor; ++t) {
                int i, j, k, l, start, end, step;
                fixed->get_fixed_tor_data(t, i, j, k, l, start, end, step);
                usable = scans::point_count(start, end, step) > 0;
            }
            if (!usable) {
                prompt::information(title, tr("Unable to read dihedral driver information."));
                return;
            }
            QStringList labels{QStringLiteral("Cancel")};
            if (ntor == 1)
                labels << QStringLiteral("One Angle Plot");
            else
                labels << QStringLiteral("Contours") << QStringLiteral("Surface");
            labels << QStringLiteral("File for Excel or Gnuplot");
            const int answer =
                prompt::choice(title, tr("What type of plot do you want?"), labels, 0);
            if (answer <= 0 || answer >= labels.size())
                return;
            if (answer == labels.size() - 1) {
                export_dihedral_text(ntor);
                return;
            }
            plotType = ntor == 1 ? 0 : answer;  // "Contours" 1, "Surface" 2
        }
    }
    plotWindowDialog plot(this, fixed.get(), plotType);
    if (plot.exec() == QDialog::Accepted)
        clear_records();
}

void MainWindow::export_dihedral_text(int ntor)
{
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QString dir = settings.value(QStringLiteral("Save Molecule Path")).toString();
    const prompt::FileChoice c = prompt::saveFile(
        tr("Save Dihedral Data"), dir, {QStringLiteral("Dihedral Text Files (*.txt)")});
    if (!c.accepted || c.name.isEmpty())
        return;
    std::ostringstream text;
    if (ntor == 1) {
        for (int k = 0; k < fixed->get_ddrive_npts(); ++k) {
            int a1 = 0, a2 = 0;
            double e = 0.0;
            fixed->get_ddrive_data(k, a1, a2, e);
            text << a1 << " " << e << "\n";
        }
    } else {
        int n[2] = {0, 0};
        for (int t = 0; t < 2; ++t) {
            int i, j, k, l, start, end, step;
            fixed->get_fixed_tor_data(t, i, j, k, l, start, end, step);
            n[t] = scans::point_count(start, end, step);
        }
        for (int i = 0; i < n[0]; ++i)
            for (int j = 0; j < n[1]; ++j) {
                int a1 = 0, a2 = 0;
                double e = 0.0;
                fixed->get_ddrive_data(i * n[1] + j, a1, a2, e);
                text << a1 << "  " << a2 << " " << e << "\n";
            }
    }
    // Written whole or not at all: a file that cannot be written stays as it was.
    QString why;
    if (!textfile::write(textfile::spath(c.name), text.str(), false, false, &why))
        textfile::write_error(textfile::spath(c.name), why);
}
