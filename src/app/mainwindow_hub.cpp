// The file hub of the main window and the commands that go through it.
//
// The hub of this build names the log and backup files only: the structure
// readers and writers, the recent-file list and the save dialogs join with the
// file formats. Until then the file commands stand disabled.

#include "app/dlgExit.h"
#include "app/mainwindow.h"
#include "app/selectStr.h"

#include "compute/compute.h"
#include "formats/files.h"

#include <QAction>
#include <QFile>
#include <QListView>
#include <QPushButton>

void MainWindow::createFileHub()
{
    finfo = std::make_unique<Finfo>();
    compute->set_file_info(finfo.get());
    for (QAction* a : {newAct, openAct, saveAct, readbakAct, writebakAct})
        a->setEnabled(false);
}

void MainWindow::releaseFileHub()
{
    if (!finfo)
        return;
    for (const std::string& f : {finfo->get_zntOutname(), finfo->get_zntBakname()})
        if (!f.empty())
            QFile::remove(QString::fromStdString(f));
    finfo.reset();
}

void MainWindow::readHubSettings(QSettings& settings) { (void)settings; }
void MainWindow::writeHubSettings(QSettings& settings) { (void)settings; }

void MainWindow::newFile() {}
void MainWindow::open() {}
void MainWindow::openRecentFile() {}
void MainWindow::updateRecentFileActions() {}
void MainWindow::read_backup() {}
void MainWindow::write_backup() {}
void MainWindow::save() { get_save_filename(true); }
void MainWindow::get_save_filename(bool WriteFile) { (void)WriteFile; }
void MainWindow::showPageForFileType(int type) { (void)type; }
bool MainWindow::keepStructure(bool recent)
{
    (void)recent;
    return true;
}

void MydlgExit::write_log() {}
void MydlgExit::write_str() {}

void SelectStrDialog::done(int result)
{
    id = -1;
    if (result == QDialog::Accepted) {
        const QModelIndex current = list_view()->currentIndex();
        id = current.isValid() ? current.row() : -1;
    }
    QDialog::done(result);
}

dlgMultiStr::dlgMultiStr(QWidget* parent, Atom* store, Finfo* hub, GLWidget* view)
    : QDialog(parent), atom(store), finfo(hub), glwidget(view)
{
    closeButton = nullptr;
    list = nullptr;
}

void dlgMultiStr::read_structure(int row) { (void)row; }
