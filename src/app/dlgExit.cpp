#include "app/dlgExit.h"

#include <QPushButton>
#include <QVBoxLayout>

MydlgExit::MydlgExit(QWidget* parent, Atom* a, Finfo* f) : QDialog(parent), finfo(f), atom(a)
{
    quit = new QPushButton(tr("Exit Program"), this);
    ignore = new QPushButton(tr("Cancel Exit"), this);
    saveLog = new QPushButton(tr("Save Log File"), this);
    saveStr = new QPushButton(tr("Save Structure"), this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(saveStr);
    box->addWidget(saveLog);
    box->addWidget(quit);
    box->addWidget(ignore);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    connect(ignore, &QPushButton::clicked, this, &QDialog::close);
    connect(saveLog, &QPushButton::clicked, this, &MydlgExit::write_log);
    connect(saveStr, &QPushButton::clicked, this, &MydlgExit::write_str);
    // Exit is what Return chooses; the save buttons leave the dialog open.
    quit->setDefault(true);
}
