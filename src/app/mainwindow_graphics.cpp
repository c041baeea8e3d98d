// The picture of the view as output: image files, POV-Ray and Asymptote
// scenes, printing; and the View menu's labels, backbone and ribbon.

#include "app/mainwindow.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "view/ui/dialogLabels.h"
#include "view/ui/dlgPovRay.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QFileInfo>
#include <QGLContext>
#include <QImage>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>


QStringList MainWindow::graphics_filters()
{
    return {tr("JPEG  (*.jpg)"), tr("PNG (*.png)"), tr("TIFF (*.tif)"), tr("POV_Ray (*.pov)"),
            tr("Asymptote-3DPdf (*.asy)")};
}

// The view's picture at its size in pixels, drawn into a frame buffer of its
// own so that windows lying over the view do not show in it; null when there
// is no GL context to draw with.
QImage MainWindow::view_picture()
{
    QImage img = glWidget->render_image();
    if (img.isNull() && glWidget->isValid() && glWidget->context() && glWidget->context()->isValid())
        img = glWidget->grabFrameBuffer(false);
    return img;
}

void MainWindow::save_graphics()
{
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QString filter = settings.value("Save Image Filter", QString()).toString();
    const QString path = settings.value("Save Image Path", QString()).toString();
    const QStringList filters = graphics_filters();
    const prompt::FileChoice c = prompt::saveFile(tr("Save Image File"), path, filters, filter);
    if (!c.accepted || c.name.isEmpty())
        return;
    const QString fileName = c.name;
    // The file dialog leaves the overwrite question to its caller.
    if (QFileInfo::exists(fileName) &&
        prompt::question(tr("Save Image File"),
                         tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName()),
                         prompt::Yes | prompt::No) != prompt::Yes)
        return;
    // A name with the ending of one of the kinds is saved as that kind,
    // whatever filter the list happened to show.
    int index = filters.indexOf(c.filter);
    static const char* const endings[][2] = {{".jpg", ".jpeg"}, {".png", ""}, {".tif", ".tiff"},
                                             {".pov", ""}, {".asy", ""}};
    const QString lower = QFileInfo(fileName).fileName().toLower();
    for (int k = 0; k < 5; ++k)
        for (const char* e : endings[k])
            if (*e && lower.endsWith(QLatin1String(e)))
                index = k;
    settings.setValue("Save Image Filter", c.filter);
    settings.setValue("Save Image Path", QFileInfo(fileName).absolutePath());

    if (index <= 2) {
        static const char* const formats[] = {"JPG", "PNG", "TIFF"};
        const QImage img = view_picture();
        QImageWriter writer(fileName, formats[index < 0 ? 0 : index]);
        if (img.isNull() || !writer.write(img))
            prompt::warning(tr("Save Image File"),
                            tr("The image could not be written to %1: %2").arg(fileName, writer.errorString()));
    } else if (index == 3) {
        dlgPovRay dlg(this, atom.get(), glWidget, fileName);
        if (dlg.exec() == QDialog::Accepted)
            dlg.write_pov(fileName);
    } else if (glWidget->get_ss_stereo()) {
        prompt::information(QStringLiteral("3D-PDF"),
                            tr("We don't know  how to do 3D side by side stereo in a 3D PDF. Turn off side by "
                               "side stereo if you want to create a 3D PDF file!"));
    } else if (glWidget->get_rg_stereo()) {
        prompt::information(QStringLiteral("3D-PDF"), tr("Red_Green stereo is not supported in 3D PDF."));
    } else {
        glWidget->write_asy_file(fileName);
    }
}

bool MainWindow::print_picture(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        prompt::warning(tr("Print"), tr("The printer could not be started."));
        return false;
    }
    const QRect rect = painter.viewport();
    glWidget->repaint();
    const QImage image = view_picture();
    QSize size = image.size();
    size.scale(rect.size(), Qt::KeepAspectRatio);
    lastPrintViewport = QRect(rect.x(), rect.y(), size.width() - 5, size.height() - 5);
    painter.setViewport(lastPrintViewport);
    painter.setWindow(image.rect());
    painter.drawImage(2, 2, image);
    painter.end();
    return true;
}

void MainWindow::print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    print_picture(printer);
}

void MainWindow::viewLabels()
{
    auto* d = new DialogLabels(this, glWidget);
    d->show();
}

// The backbone and the ribbon need the residue lists; they are perceived from
// the bonds when the store has none.
bool MainWindow::residues_for_overlay(bool ribbon)
{
    if (atom->get_nresidue() > 0) {
        if (ribbon)
            atom->make_strands();
        return true;
    }
    if (atom->get_ncalpha() <= 0)
        atom->find_calpha();
    if (ribbon)
        atom->make_strands();
    return atom->get_nresidue() > 0;
}

void MainWindow::drawBbone()
{
    if (glWidget->get_drawBbone())
        glWidget->set_drawBbone(false);
    else if (residues_for_overlay(false))
        glWidget->set_drawBbone(true);
    glWidget->update();
}

void MainWindow::drawRibbon()
{
    if (glWidget->get_drawRibbon())
        glWidget->set_drawRibbon(false);
    else if (residues_for_overlay(true))
        glWidget->set_drawRibbon(true);
    glWidget->update();
}
