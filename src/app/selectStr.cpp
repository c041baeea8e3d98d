#include "app/selectStr.h"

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
