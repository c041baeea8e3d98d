/*
 * Shows the batch switches of a Compute object as check boxes and writes to that object as the
 * user clicks. The dialog keeps no copy of the settings: the boxes are filled once at
 * construction, and from then on a click flips box and switch together. Accept and Cancel only
 * decide the dialog's result.
 */
#include "compute/ui/dlgBatchOptions.h"

#include "compute/compute.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

dlgBatchOptions::dlgBatchOptions(QWidget* parent, Compute* c) : QDialog(parent), compute(c)
{
    auto box = [this](const QString& text, bool on, void (dlgBatchOptions::*slot)()) {
        auto* b = new QCheckBox(text, this);
        // Set before the connection, and clicked is not emitted by setChecked, so filling the box
        // does not flip the switch.
        b->setChecked(on);
        connect(b, &QCheckBox::clicked, this, slot);
        return b;
    };
    minBox = box(tr("Minimize"), compute->get_batch_min(), &dlgBatchOptions::set_min);
    hadBox = box(tr("HAD Sequence"), compute->get_batch_had(), &dlgBatchOptions::set_had);
    surfBox = box(tr("Compute Surface Area and Volume"), compute->get_batch_surf(),
                  &dlgBatchOptions::set_surf);
    formatBox = box(tr("Convert File Format"), compute->get_batch_format(),
                    &dlgBatchOptions::set_format);
    fileBox = box(tr("Write Summary File"), compute->get_batch_file(), &dlgBatchOptions::set_file);

    acceptButton = new QPushButton(tr("Accept"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    // Closing a dialog rejects it, so the result tells the caller not to start.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);

    auto* boxes = new QVBoxLayout;
    for (QCheckBox* b : {minBox, hadBox, surfBox, formatBox, fileBox})
        boxes->addWidget(b);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(boxes);
    main->addLayout(buttons);
}

// The slots negate the stored switch instead of reading the box, so the two agree because they
// started out equal.
void dlgBatchOptions::set_min() { compute->set_batch_min(!compute->get_batch_min()); }
void dlgBatchOptions::set_had() { compute->set_batch_had(!compute->get_batch_had()); }
void dlgBatchOptions::set_surf() { compute->set_batch_surf(!compute->get_batch_surf()); }
void dlgBatchOptions::set_format() { compute->set_batch_format(!compute->get_batch_format()); }
void dlgBatchOptions::set_file() { compute->set_batch_file(!compute->get_batch_file()); }
