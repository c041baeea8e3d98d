/*
 * Builds the two modal dialogs of batch submission. In dlgBatchSubmit the radio buttons write a
 * program number and a file type number that the getters return; Gamess and TurboMole force one
 * file per conformer, and checkFileType lifts that lock when Mopac or Gaussian is chosen again. In
 * getConformers the rows of the list, the names and the use flags share one index: remove flips
 * the flags of the selected rows and redraws the list, and get_use reports a flag by row.
 */
#include "qm/ui/dlg_batchsubmit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

dlgBatchSubmit::dlgBatchSubmit(QWidget* parent, Atom* a, Finfo* f)
    : QDialog(parent), atom(a), finfo(f)
{
    mopacButton = new QRadioButton(tr("Mopac2012"));
    gaussianButton = new QRadioButton(tr("Gaussian"));
    gamessButton = new QRadioButton(tr("Gamess"));
    tmButton = new QRadioButton(tr("TurboMole"));
    auto* programs = new QGroupBox(tr("QM Programs"));
    auto* pl = new QVBoxLayout(programs);
    // Adding the buttons to the layout of the group box makes the box their parent. Radio buttons
    // exclude one another among siblings, so the two boxes keep the choice of program apart from
    // the choice of file type.
    for (QRadioButton* b : {mopacButton, gaussianButton, gamessButton, tmButton})
        pl->addWidget(b);
    singleFile = new QRadioButton(tr("Single File with All Selected Conformers"));
    multiFile = new QRadioButton(tr("Multiple Files each with a Single Conformer"));
    auto* kinds = new QGroupBox(tr("File Type"));
    auto* kl = new QVBoxLayout(kinds);
    kl->addWidget(singleFile);
    kl->addWidget(multiFile);
    okButton = new QPushButton(tr("OK"));
    closeButton = new QPushButton(tr("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(programs);
    layout->addWidget(kinds);
    layout->addLayout(buttons);
    // setChecked does not emit clicked, so no slot runs here. The buttons checked must therefore
    // match the starting values of qm_program and file_type, both 1.
    mopacButton->setChecked(true);
    singleFile->setChecked(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(mopacButton, &QRadioButton::clicked, this, &dlgBatchSubmit::set_mopac);
    connect(gaussianButton, &QRadioButton::clicked, this, &dlgBatchSubmit::set_gaussian);
    connect(gamessButton, &QRadioButton::clicked, this, &dlgBatchSubmit::set_gamess);
    connect(tmButton, &QRadioButton::clicked, this, &dlgBatchSubmit::set_tm);
    connect(singleFile, &QRadioButton::clicked, this, &dlgBatchSubmit::set_singleFile);
    connect(multiFile, &QRadioButton::clicked, this, &dlgBatchSubmit::set_multiFile);
    setModal(true);
}

// Matches the label as shown, after translation, and gives nullptr when no button has it.
QRadioButton* dlgBatchSubmit::button(const QString& text) const
{
    for (QRadioButton* b : findChildren<QRadioButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Makes singleFile selectable again after set_gamess or set_tm and checks the button that
// file_type names. Those two leave file_type at 2, so going from Gamess back to Mopac keeps
// multiple files chosen.
void dlgBatchSubmit::checkFileType()
{
    singleFile->setCheckable(true);
    (file_type == 1 ? singleFile : multiFile)->setChecked(true);
}

void dlgBatchSubmit::set_mopac()
{
    qm_program = 1;
    checkFileType();
}

void dlgBatchSubmit::set_gaussian()
{
    qm_program = 2;
    checkFileType();
}

void dlgBatchSubmit::set_gamess()
{
    qm_program = 3;
    // The mark moves to multiFile before singleFile stops being checkable, so the pair is not left
    // without a choice.
    multiFile->setChecked(true);
    file_type = 2;
    singleFile->setCheckable(false);
}

void dlgBatchSubmit::set_tm()
{
    qm_program = 4;
    multiFile->setChecked(true);
    file_type = 2;
    singleFile->setCheckable(false);
}

void dlgBatchSubmit::set_singleFile()
{
    // While GAMESS or TURBOMOLE is chosen the single file cannot be.
    if (qm_program == 3 || qm_program == 4)
        return;
    file_type = 1;
}

void dlgBatchSubmit::set_multiFile() { file_type = 2; }

getConformers::getConformers(QStringList names, QWidget* parent)
    : QDialog(nullptr), saveNames(std::move(names))
{
    (void)parent;
    // One flag per name in the same order, all on at first, so accepting the dialog untouched
    // means every conformer.
    use.assign(static_cast<std::size_t>(saveNames.size()), true);
    for (const QString& n : saveNames)
        newNames << QStringLiteral("Yes ") + n;
    list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ContiguousSelection);
    list->addItems(newNames);
    delButton = new QPushButton(tr("Change Use"));
    okButton = new QPushButton(tr("OK"));
    closeButton = new QPushButton(tr("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Conformers to Compute - default is All")));
    layout->addWidget(list);
    layout->addWidget(delButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(delButton, &QPushButton::clicked, this, &getConformers::remove);
    setModal(true);
}

// Gives 1 for a row in use and 0 for one switched off; a negative row or one past the end also
// gives 0.
int getConformers::get_use(int i) const
{
    return i >= 0 && i < static_cast<int>(use.size()) && use[static_cast<std::size_t>(i)] ? 1 : 0;
}

// Deletes nothing: it inverts the flag of each selected row. With a, b and c all in use, selecting
// the last two gives Yes a, No b, No c, and selecting them again restores Yes.
void getConformers::remove()
{
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->isSelected() && r < static_cast<int>(use.size()))
            use[static_cast<std::size_t>(r)] = !use[static_cast<std::size_t>(r)];
    // Clearing drops the items and their selection, so the flags have to be flipped before this.
    list->clear();
    for (int r = 0; r < saveNames.size(); ++r)
        list->addItem((use[static_cast<std::size_t>(r)] ? QStringLiteral("Yes ") : QStringLiteral("No  ")) +
                      saveNames[r]);
}
