// The solvent-box dialog.

#include "builder/ui/dlgSolvation.h"

#include "model/atom.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Names the on-screen structure in the table and also identifies it: accept_solvent() compares row
// 0 with this text. It is stored untranslated, so the comparison does not depend on the language.
const char* kCurrent = "current structure";

// The window's progress of a box build: one step per molecule added, and
// its Cancel button stops the build.
class BoxProgress : public Progress {
public:
    // The maximum is one more than the number of molecules, which leaves yield() a last value it
    // never reports.
    BoxProgress(QWidget* parent, int steps)
        : dlg(QObject::tr("Adding solvent molecules..."), QObject::tr("Cancel"), 0, steps + 1,
              parent)
    {
        dlg.setWindowTitle(QObject::tr("Solvents/Solvation"));
        dlg.setWindowModality(Qt::WindowModal);
        dlg.setMinimumDuration(500);
    }
    void text(const QString& line) override { dlg.setLabelText(line); }
    void yield() override
    {
        // Holds the value below the maximum, where QProgressDialog would reset and hide itself.
        // With 3 molecules the maximum is 4, and the calls report 0, 1, 2, 3 and then 3 again
        // however many follow.
        dlg.setValue(std::min(done++, dlg.maximum() - 1));
        // Delivers a click on Cancel while the build keeps the GUI thread busy; stop_requested()
        // then reports it.
        QCoreApplication::processEvents();
    }
    bool stop_requested() override { return dlg.wasCanceled(); }

private:
    QProgressDialog dlg;
    int done = 0;
};

}  // namespace

// Builds the two lists, reads the solvent names and, when the store has atoms, enters the
// structure on screen as the first component. The solvent list is read-only, while the copies in
// the mixture table can be edited.
dlgSolvation::dlgSolvation(QWidget* parent, Atom* a, GLWidget* view, QString programDir,
                           Parameters* p)
    : QDialog(parent), atom(a), glwidget(view), params(p), homeDir(std::move(programDir))
{
    setObjectName(QStringLiteral("dlgSolvation"));
    setWindowTitle(tr("Solvents/Solvation"));
    applyButton = new QPushButton(tr("Accept"));
    closeButton = new QPushButton(tr("Cancel"));
    addButton = new QPushButton(tr("Add Solvent"));
    list_solv = new QListView;
    list_solv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_mix = new QTableWidget(5, 2);
    mix_header << tr("Structure") << tr("Copies");
    list_mix->setHorizontalHeaderLabels(mix_header);
    list_mix->verticalHeader()->hide();
    list_mix->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_mix->setSelectionMode(QAbstractItemView::SingleSelection);
    list_mix->setShowGrid(false);
    list_mix->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_mix->setMinimumWidth(280);

    auto* addBox = new QVBoxLayout;
    addBox->addWidget(addButton);
    auto* lists = new QHBoxLayout;
    lists->addWidget(list_solv);
    lists->addLayout(addBox);
    lists->addWidget(list_mix);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(lists);
    main->addLayout(buttons);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(addButton, &QPushButton::clicked, this, &dlgSolvation::add_solvent);
    connect(list_mix, &QTableWidget::itemChanged, this, &dlgSolvation::something_changed);
    connect(applyButton, &QPushButton::clicked, this, &dlgSolvation::accept_solvent);

    // The class gives these arrays no initial values, so unused slots are set to index -1 and no
    // copies here.
    for (int k = 0; k < solvation::kMaxComponents; ++k) {
        mix_index[k] = -1;
        mix_number[k] = 0;
    }
    modelSolvents = new QStringListModel(this);
    list_solv->setModel(modelSolvents);
    // A failed read is reported and the dialog still opens.
    if (!solvation::read_names(solvation::file_path(homeDir), &names))
        solvation::report(solvation::ReadResult::Unreadable, QString());
    modelSolvents->setStringList(names);
    // The structure on screen is component 0 (also when the file could not be
    // read: its copies need no solvent).
    if (atom && atom->get_natom() > 0) {
        mix_name[0] = QString::fromLatin1(kCurrent);
        // The first solvent in the list also has index 0. The name in row 0 is what tells the two
        // apart later.
        mix_index[0] = 0;
        mix_number[0] = 1;
        nmix = 1;
        show_component(0);
    }
}

// Writes one component from the arrays into its table row. The table starts with 5 rows, so the
// sixth component, k = 5, makes it grow to 6.
void dlgSolvation::show_component(int k)
{
    // setItem() makes the table emit itemChanged, which would run something_changed() on whichever
    // cell is current while the row is still being filled. The block ends when the function
    // returns.
    const QSignalBlocker block(list_mix);
    if (k >= list_mix->rowCount())
        list_mix->setRowCount(k + 1);
    list_mix->setItem(k, 0, new QTableWidgetItem(mix_name[k]));
    list_mix->setItem(k, 1, new QTableWidgetItem(QString::number(mix_number[k])));
}

// Appends the selected solvent with one copy. Adding the same solvent twice makes two components,
// each with its own count.
void dlgSolvation::add_solvent()
{
    const QModelIndex index = list_solv->currentIndex();
    if (!index.isValid() || index.row() >= names.size())
        return;
    if (nmix >= solvation::kMaxComponents) {
        prompt::information(tr("Add Solvent"),
                            tr("A mixture holds at most %1 components.")
                                .arg(solvation::kMaxComponents));
        return;
    }
    // nmix is the first free slot, and it is raised only after the slot and its row are filled.
    mix_name[nmix] = names.at(index.row());
    mix_index[nmix] = index.row();
    mix_number[nmix] = 1;
    show_component(nmix);
    ++nmix;
}

// Works on the current cell, not on the one that caused the signal, and ignores the name column
// and rows without a component. Text that is not a whole number counts as 0 copies.
void dlgSolvation::something_changed()
{
    const int row = list_mix->currentRow();
    if (list_mix->currentColumn() != 1 || row < 0 || row >= nmix)
        return;
    const QTableWidgetItem* item = list_mix->item(row, 1);
    bool ok = false;
    const int n = item ? item->text().trimmed().toInt(&ok) : 0;
    mix_number[row] = ok ? n : 0;
}

void dlgSolvation::read_solvent(int n)
{
    solvation::read_solvent(*atom, params, solvation::file_path(homeDir), n);
}

// centers and chirality are replaced only when stereocentres are found, so nchiral has to be
// checked before using them: at 0 they still hold an earlier result.
void dlgSolvation::check_chirality()
{
    const solvation::Stereocentres s = solvation::check_chirality(*atom);
    chiral_atoms = s.centers;
    nchiral = static_cast<int>(s.centers.size());
    if (nchiral > 0) {
        centers = s.centers;
        chirality = s.chirality;
    }
}

void dlgSolvation::make_copies(int ncopy) { solvation::make_copies(*atom, ncopy); }

void dlgSolvation::accept_solvent()
{
    // The counts are read from the table once more, so what it shows decides the build. A blank
    // cell is skipped and keeps the number recorded for it.
    for (int row = 0; row < nmix; ++row) {
        const QTableWidgetItem* item = list_mix->item(row, 1);
        if (item && !item->text().trimmed().isEmpty()) {
            bool ok = false;
            const int n = item->text().trimmed().toInt(&ok);
            mix_number[row] = ok ? n : 0;
        }
    }
    std::vector<solvation::Component> components;
    int steps = 0;
    for (int k = 0; k < nmix; ++k) {
        solvation::Component c;
        // Both conditions are needed: with an empty store at the start, row 0 holds an ordinary
        // solvent.
        c.current = k == 0 && mix_name[0] == QLatin1String(kCurrent);
        c.index = mix_index[k];
        c.copies = mix_number[k];
        // Negative counts add nothing to the length of the progress bar: copies of 1, 200 and -3
        // give 201 steps. The component itself keeps the number as entered.
        steps += std::max(0, c.copies);
        components.push_back(c);
    }
    // The dialog leaves the screen before the build; it is closed as
    // accepted (and, when it deletes itself on close, deleted) only after
    // the build, whose progress lets the event loop run.
    hide();
    {
        // The dialog is hidden by now, so the progress window belongs to its parent. The block
        // destroys it before the repaint and accept().
        BoxProgress progress(parentWidget(), steps);
        // Qt keeps override cursors on a stack, so this call needs the matching restore after the
        // build.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        outcome = solvation::build_mixture(*atom, params, solvation::file_path(homeDir),
                                           components, &progress);
        QApplication::restoreOverrideCursor();
    }
    if (glwidget)
        glwidget->update();
    accept();
}
