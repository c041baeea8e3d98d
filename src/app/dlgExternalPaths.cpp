/*
 * Lets the user set two program paths in extPaths, by typing or through a file dialog. The
 * constructor fills both fields from extPaths; after that typed changes go to it at once, and a
 * browsed file is written to the field and to extPaths together. There is no Accept step, so Close
 * keeps what has been entered.
 */
#include "app/dlgExternalPaths.h"

#include "app/extPaths.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Asks for one existing file with the toolkit's own dialog, starting where the
// path stored by the previous run lies. Empty when cancelled.
QString browse(const QString& key, const QString& title, const QString& filter)
{
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QString stored = settings.value(key).toString();
    QFileDialog dialog(nullptr, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The program as installed by a package manager has no suffix: all files
    // can be shown too.
    dialog.setNameFilters({filter, QObject::tr("All Files (*)")});
    if (!stored.isEmpty()) {
        const QFileInfo info(stored);
        // A stored directory is opened itself, a stored file by its parent: /opt/mopac/run.exe
        // starts the dialog in /opt/mopac. A path that no longer exists is handled like a file,
        // since isDir is false for it.
        dialog.setDirectory(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace

dlgExternalPaths::dlgExternalPaths(QWidget* parent, extPaths* paths)
    : QDialog(parent), extPath(paths)
{
    closeButton = new QPushButton(tr("Close"), this);
    editMopac = new QPushButton(tr("Edit Mopac"), this);
    editGaussian = new QPushButton(tr("Edit Gaussian"), this);
    mopacLine = new QLineEdit(this);
    gaussianLine = new QLineEdit(this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Mopac Path"), this), 0, 0);
    grid->addWidget(mopacLine, 0, 1);
    grid->addWidget(editMopac, 0, 2);
    grid->addWidget(new QLabel(tr("Gaussian Path"), this), 1, 0);
    grid->addWidget(gaussianLine, 1, 1);
    grid->addWidget(editGaussian, 1, 2);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(closeButton);
    row->addStretch();
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(row);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(editMopac, &QPushButton::clicked, this, &dlgExternalPaths::update_mopac_path);
    connect(editGaussian, &QPushButton::clicked, this, &dlgExternalPaths::update_gaussian_path);

    // Filling the fields from code sends nothing back to extPaths, because textEdited is emitted
    // for the user's typing and not for setText.
    mopacLine->setText(extPath->get_mopac_path());
    gaussianLine->setText(extPath->get_gaussian_path());
    // A path typed into a field counts as one chosen.
    connect(mopacLine, &QLineEdit::textEdited, this,
            [this](const QString& text) { extPath->set_mopac_path(text.trimmed()); });
    // Spaces around the typed path are dropped for extPaths while the field keeps them; an emptied
    // field sets an empty path.
    connect(gaussianLine, &QLineEdit::textEdited, this,
            [this](const QString& text) { extPath->set_gaussian_path(text.trimmed()); });
}

void dlgExternalPaths::update_mopac_path()
{
    const QString chosen = browse(QStringLiteral("mopacPath"), tr("Mopac Executable File"),
                                  tr("Mopac Executable (*.exe)"));
    // A cancelled browse yields an empty string, and the path set before stays.
    if (chosen.isEmpty())
        return;
    mopacLine->setText(chosen);
    extPath->set_mopac_path(chosen);
}

void dlgExternalPaths::update_gaussian_path()
{
    const QString chosen = browse(QStringLiteral("gaussianPath"), tr("Gaussian Executable File"),
                                  tr("Gaussian Folder (g09)"));
    if (chosen.isEmpty())
        return;
    gaussianLine->setText(chosen);
    // The setter has to be called by hand, as setText does not emit textEdited; without it the
    // field would show a path that extPaths never received.
    extPath->set_gaussian_path(chosen);
}
