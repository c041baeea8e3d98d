/*
 * Declares two dialogs that hold the user's choices as plain numbers and flags, changed by slots
 * while the dialog is open and read through getters afterwards.
 */
#pragma once
// The two small dialogs of batch submission: the program and the kind of
// files (dlgBatchSubmit), and the structures of the file to compute
// (getConformers).

#include <QDialog>
#include <QStringList>

#include <deque>

class Atom;
class Finfo;
class QListWidget;
class QPushButton;
class QRadioButton;

class dlgBatchSubmit : public QDialog {
    Q_OBJECT

public:
    dlgBatchSubmit(QWidget* parent, Atom* atom, Finfo* finfo);
    int get_file_type() const { return file_type; }
    int get_program() const { return qm_program; }

    QRadioButton* button(const QString& text) const;
    QPushButton* ok_button() const { return okButton; }
    QPushButton* cancel_button() const { return closeButton; }

public slots:
    void set_mopac();
    void set_gaussian();
    void set_gamess();
    void set_tm();
    void set_singleFile();
    void set_multiFile();

private:
    // Called on a change to Mopac or Gaussian, the programs that allow either file type.
    void checkFileType();

    Atom* atom;
    Finfo* finfo;
    QPushButton *okButton, *closeButton;
    QRadioButton *mopacButton, *gaussianButton, *gamessButton, *tmButton;
    QRadioButton *singleFile, *multiFile;
    // 1 is Mopac, 2 Gaussian, 3 Gamess and 4 TurboMole.
    int qm_program = 1;
    // 1 is a single file with the selected conformers, 2 one file per conformer.
    int file_type = 1;
};

class getConformers : public QDialog {
    Q_OBJECT

public:
    // The parent is not passed on to QDialog, so no Qt parent deletes this dialog; its creator has
    // to.
    getConformers(QStringList names, QWidget* parent);
    int get_use(int i) const;

    QListWidget* get_list() const { return list; }
    QPushButton* change_button() const { return delButton; }
    QPushButton* ok_button() const { return okButton; }
    QPushButton* cancel_button() const { return closeButton; }

public slots:
    void remove();

private:
    QStringList saveNames;
    QStringList newNames;
    // Runs parallel to saveNames; remove relies on equal lengths.
    std::deque<bool> use;
    QPushButton *okButton, *closeButton, *delButton;
    QListWidget* list;
};
