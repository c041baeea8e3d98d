#include "view/ui/dialogLabels.h"

#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DialogLabels::DialogLabels(QWidget* parent, GLWidget* inGl) : QDialog(parent), glwidget(inGl)
{
    lType = new QComboBox;
    lType->addItems({"Bonds", "Atom  Symbols", "Atom Numbers(0 to n-1)", "Atom  Numbers(1 to n)",
                     "Atom Types", "TKF Types", "MM3 Types", "MMFF Types", "OPLS Types", "UA Types",
                     "Charge", "Molecule Number", "Molecule Color", "Strain"});
    selectText = new QLineEdit;
    keyList = new QListWidget;
    keyList->addItems({"all", "name", "type", "atomic_number", "serial_number", "every_10th", "every_100th"});
    valueList = new QListWidget;
    closeButton = new QPushButton(tr("Close"));
    setWindowTitle(tr("Labels"));

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(tr("Label Type")));
    styleRow->addWidget(lType);
    styleRow->addStretch();
    auto* selRow = new QHBoxLayout;
    selRow->addWidget(new QLabel(tr("Selection")));
    selRow->addWidget(selectText);
    selRow->addStretch();
    auto* keyCol = new QVBoxLayout;
    keyCol->addWidget(new QLabel(tr("Key")));
    keyCol->addWidget(keyList);
    auto* valueCol = new QVBoxLayout;
    valueCol->addWidget(new QLabel(tr("Value")));
    valueCol->addWidget(valueList);
    auto* lists = new QHBoxLayout;
    lists->addLayout(keyCol);
    lists->addLayout(valueCol);
    auto* closeRow = new QHBoxLayout;
    closeRow->addWidget(closeButton);
    closeRow->addStretch();
    auto* top = new QVBoxLayout(this);
    top->addLayout(styleRow);
    top->addLayout(selRow);
    top->addLayout(lists);
    top->addLayout(closeRow);

    connect(lType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogLabels::lTypeChanged);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(keyList, &QListWidget::currentRowChanged, this, &DialogLabels::select_key);
    connect(valueList, &QListWidget::currentRowChanged, this, &DialogLabels::select_value);
    connect(selectText, &QLineEdit::textChanged, this, &DialogLabels::read_value);

    if (glwidget->get_labelStyle() != 0)
        lType->setCurrentIndex(glwidget->get_labelStyle());
    selectText->insert(QStringLiteral("all"));
}

void DialogLabels::lTypeChanged(int i)
{
    glwidget->set_labelStyle(i);
    glwidget->update();
}

void DialogLabels::select_key(int row)
{
    const int style = glwidget->get_labelStyle();
    if (style < 1 || style > 10)
        return;
    selectText->clear();
    static const char* const prefixes[] = {"all", "name ", "type ", "number ", "serial ", "every_10th ",
                                           "every_100th "};
    const int key = row <= 0 ? 0 : std::min(row, 6);
    glwidget->set_labelSelect(row <= 0 ? 0 : row);
    glwidget->clear_selections();
    selectText->insert(QString::fromLatin1(prefixes[key]));
    make_values(key);
}

void DialogLabels::make_values(int k)
{
    names.clear();
    valueList->clear();
    if (k >= 1 && k <= 3) {
        const Atom* atom = glwidget->get_atom();
        for (int i = 0; i < atom->get_natom(); ++i) {
            QString v;
            if (k == 1)
                v = QString::fromStdString(atom->get_atom_symbol(i));
            else if (k == 2)
                v = QString::number(atom->get_type(i));
            else
                v = QString::number(atom->get_atomnum(i));
            if (!names.contains(v))
                names << v;
        }
    }
    valueList->addItems(names);
}

void DialogLabels::add_words(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (int k = 1; k + 1 < parts.size(); ++k) {
        if (glwidget->get_labelSelect() == 1)
            glwidget->add_selString(parts[k].toStdString());
        else
            glwidget->add_selItem(parts[k].toInt());
    }
}

void DialogLabels::select_value(int row)
{
    if (row < 0 || row >= names.size())
        return;
    const QString old = selectText->text();
    selectText->clear();
    selectText->insert(old + names[row] + " ");
    add_words(selectText->text());
}

void DialogLabels::read_value(const QString& text)
{
    if (text.isEmpty())
        return;
    add_words(selectText->text());
    glwidget->update();
}
