#include "view/ui/atomColorDlg.h"

#include "model/atom.h"
#include "model/elements.h"
#include "view/ui/glwidget.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

AtomColorDlg::AtomColorDlg(GLWidget* view, Atom* store)
    : QDialog(view), glwidget(view), atom(store)
{
    closeButton = new QPushButton(tr("Close"), this);
    colorButton = new QPushButton(tr("Current Color"), this);
    getColorButton = new QPushButton(tr("Get New Color"), this);
    setDefaultButton = new QPushButton(tr("Set Default Colors"), this);
    auto* title = new QLabel(tr("Pick Atom Colors"), this);

    QStringList symbols;
    for (int z = 1; z <= NCOLOR_ENTRIES; ++z)
        symbols << QString::fromStdString(get_element_name(z));
    model = new QStringListModel(symbols, this);
    list = new QListView(this);
    list->setModel(model);

    auto* side = new QVBoxLayout;
    side->addWidget(colorButton);
    side->addWidget(getColorButton);
    side->addWidget(setDefaultButton);
    auto* middle = new QHBoxLayout;
    middle->addWidget(list);
    middle->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);
    auto* box = new QVBoxLayout(this);
    box->addWidget(title);
    box->addLayout(middle);
    box->addLayout(bottom);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(getColorButton, &QPushButton::clicked, this, &AtomColorDlg::get_new_color);
    connect(setDefaultButton, &QPushButton::clicked, this, &AtomColorDlg::set_defaults);
    connect(list, &QListView::clicked, this, &AtomColorDlg::update_color);
}

void AtomColorDlg::update_color()
{
    const int r = list->currentIndex().row();
    if (r < 0)
        return;
    double red = 0, green = 0, blue = 0;
    atom->get_atom_colorF(r, red, green, blue);
    colorButton->setAutoFillBackground(true);
    colorButton->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)")
                                   .arg(QString::number(255 * red, 'g', 6),
                                        QString::number(255 * green, 'g', 6),
                                        QString::number(255 * blue, 'g', 6)));
}

void AtomColorDlg::get_new_color()
{
    const int r = list->currentIndex().row();
    if (r < 0)
        return;
    double red = 0, green = 0, blue = 0;
    atom->get_atom_colorF(r, red, green, blue);
    const QColor c = QColorDialog::getColor(QColor::fromRgbF(red, green, blue, 1.0), this, QString());
    if (!c.isValid())
        return;
    atom->set_atom_color(r, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0);
    glwidget->update();
}

void AtomColorDlg::set_defaults() { glwidget->set_default_atom_colors(); }
