#include "app/selectStr.h"

#include "formats/files.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

SelectStrDialog::SelectStrDialog(const QStringList& names, Finfo* hub, QWidget* parent)
    : QDialog(parent), files(hub)
{
    id = -1;
    model = new QStringListModel(names, this);
    listView = new QListView(this);
    listView->setModel(model);
    listView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(listView);
    box->addWidget(buttonBox);
    setWindowTitle(tr("Select Structure"));
}

void SelectStrDialog::set_current_row(int row)
{
    if (row >= 0 && row < model->rowCount())
        listView->setCurrentIndex(model->index(row));
}

void SelectStrDialog::done(int result)
{
    id = -1;
    if (files)
        files->set_selectedstr(id + 1);
    if (result == QDialog::Accepted) {
        const QModelIndex current = listView->currentIndex();
        id = current.isValid() ? current.row() : -1;
        if (files)
            files->set_selectedstr(id + 1);
    }
    QDialog::done(result);
}

dlgMultiStr::dlgMultiStr(QWidget* parent, Atom* store, Finfo* hub, GLWidget* view)
    : QDialog(parent), atom(store), finfo(hub), glwidget(view)
{
    closeButton = new QPushButton(tr("Close"), this);
    list = new QListWidget(this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(list);
    box->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    list->clear();
    QStringList names;
    finfo->list_strnames(names);
    list->addItems(names);
    // Connected after filling, so that filling reads nothing.
    connect(list, &QListWidget::currentRowChanged, this, &dlgMultiStr::read_structure);
}

void dlgMultiStr::read_structure(int row)
{
    if (row < 0)
        return;
    atom->init();
    finfo->readfile(row + 1);
    glwidget->update();
    emit structure_read();
}
