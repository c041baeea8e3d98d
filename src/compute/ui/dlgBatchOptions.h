#pragma once
// The options of a batch run: one check box per switch of the driver, each
// click toggling the switch at once, and "Accept" / "Cancel". Cancel only
// keeps the run from starting; the clicks stay.

#include <QDialog>

class Compute;
class QCheckBox;
class QPushButton;

class dlgBatchOptions : public QDialog {
    Q_OBJECT

public:
    dlgBatchOptions(QWidget* parent, Compute* c);

    // Read back by tests.
    QCheckBox* min_box() const { return minBox; }
    QCheckBox* had_box() const { return hadBox; }
    QCheckBox* surf_box() const { return surfBox; }
    QCheckBox* format_box() const { return formatBox; }
    QCheckBox* file_box() const { return fileBox; }
    QPushButton* accept_button() const { return acceptButton; }
    QPushButton* cancel_button() const { return cancelButton; }

public slots:
    void set_min();
    void set_had();
    void set_surf();
    void set_format();
    void set_file();

private:
    Compute* compute;
    QPushButton *acceptButton, *cancelButton;
    QCheckBox *minBox, *hadBox, *surfBox, *formatBox, *fileBox;
};
