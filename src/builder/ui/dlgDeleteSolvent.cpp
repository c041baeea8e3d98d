// The molecule deletion dialog.

#include "builder/ui/dlgDeleteSolvent.h"

#include "builder/molmenu.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

// Lists what can be deleted and removes the row the user picks. The constructor takes the rows
// from deletion_rows, which also sets the groups flag; delete_solvent passes that flag back with
// the row number, since a row may stand for one molecule or a group.
dlgDeleteSolvent::dlgDeleteSolvent(QWidget* parent, Atom* a, GLWidget* view)
    : QDialog(parent), atom(a), glwidget(view)
{
    setObjectName(QStringLiteral("dlgDeleteSolvent"));
    closeButton = new QPushButton(tr("Close"));
    deleteButton = new QPushButton(tr("Delete"));
    listSolvents = new QListView;
    model = new QStringListModel(molmenu::deletion_rows(*atom, &groups), this);
    listSolvents->setModel(model);
    listSolvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(deleteButton, &QPushButton::clicked, this, &dlgDeleteSolvent::delete_solvent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(deleteButton);
    buttons->addWidget(closeButton);
    auto* box = new QVBoxLayout(this);
    box->addWidget(listSolvents);
    box->addLayout(buttons);
    setWindowTitle(tr("Delete Molecule"));
}

void dlgDeleteSolvent::delete_solvent()
{
    const QModelIndex index = listSolvents->currentIndex();
    // Without a current row nothing is deleted and the dialog stays open.
    if (!index.isValid())
        return;
    // The list is built once and would not match the store after a deletion, so each opening
    // serves one deletion.
    accept();
    molmenu::delete_row(*atom, groups, index.row());
    if (glwidget)
        glwidget->update();
}
