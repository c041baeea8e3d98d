/*
 * Builds the exit dialog and carries out the two saves it offers. Exit ends the dialog as accepted
 * and Cancel closes it as rejected, so the choice is read from the dialog's result; nothing here
 * ends the program itself. Both saves ask Finfo for a target path and stop quietly when none is
 * chosen.
 */
#include "app/dlgExit.h"

#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/runtimefiles.h"

#include <QFile>
#include <QFileInfo>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MydlgExit::MydlgExit(QWidget* parent, Atom* a, Finfo* f) : QDialog(parent), finfo(f), atom(a)
{
    quit = new QPushButton(tr("Exit Program"), this);
    ignore = new QPushButton(tr("Cancel Exit"), this);
    saveLog = new QPushButton(tr("Save Log File"), this);
    saveStr = new QPushButton(tr("Save Structure"), this);
    question = new QLabel(tr("Do you want to exit Zintary? The structure on screen and the log "
                             "file of this run can be saved first."),
                          this);
    question->setWordWrap(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(question);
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

void MydlgExit::write_log()
{
    int type = -1;
    const QString path =
        finfo->get_writefileName(tr("Save Log File"), {QStringLiteral("Log File (*.out)")}, &type);
    if (path.isEmpty())
        return;
    QFile log;
    if (!runtimefiles::openNoFollow(log, QString::fromStdString(finfo->get_zntOutname()),
                                    QIODevice::ReadOnly))
        return;
    const QByteArray text = log.readAll();
    // Splitting and joining again makes the copy end with a newline, so text appended later starts
    // on a line of its own: two lines come out the same whether or not the log ended with a
    // newline. An empty log gives one empty piece, which is dropped, and the result stays empty.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + '\n';
    // Written beside and renamed (an append too), so a failure keeps the file.
    QString why;
    const std::string target = textfile::spath(path);
    if (!textfile::write(target, out.toStdString(), finfo->get_append(), false, &why))
        textfile::write_error(target, why);
}

void MydlgExit::write_str()
{
    // With no atoms there is nothing to save, so the user is not even asked for a name.
    if (atom->get_natom() <= 0)
        return;
    QStringList filters;
    for (int t : {ftype::ZNT, ftype::SDF, ftype::MOL2, ftype::XYZ, ftype::PDB, ftype::MM3,
                  ftype::SMILES, ftype::CML})
        filters << Finfo::ftype_to_filter(t);
    int type = -1;
    const QString path = finfo->get_writefileName(tr("Save Structure"), filters, &type);
    if (path.isEmpty())
        return;
    // writefile takes no arguments, so name, path and type have to be set first. The type is the
    // one get_writefileName left in the variable.
    finfo->set_write_file(QFileInfo(path).fileName(), path, type);
    finfo->writefile();
}
