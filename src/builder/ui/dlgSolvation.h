#pragma once
// The solvent-box dialog: a mixture of up to ten components, each a solvent
// of the solvents file or the structure on screen, each with its number of
// copies, added to the store on Accept.

#include "builder/solvation.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class Atom;
class GLWidget;
class Parameters;
class QListView;
class QPushButton;
class QStringListModel;
class QTableWidget;

class dlgSolvation : public QDialog {
    Q_OBJECT

public:
    dlgSolvation(QWidget* parent, Atom* atom, GLWidget* view, QString programDir,
                 Parameters* params);

    Atom* atom;
    GLWidget* glwidget;
    Parameters* params;
    QString homeDir;
    QPushButton* applyButton;
    QPushButton* closeButton;
    QPushButton* addButton;
    QListView* list_solv;
    QTableWidget* list_mix;
    QStringList mix_header;
    QStringListModel* modelSolvents;
    QStringList names;
    int nmix = 0;
    QString mix_name[solvation::kMaxComponents];
    int mix_index[solvation::kMaxComponents];
    int mix_number[solvation::kMaxComponents];
    std::vector<int> chiral_atoms;
    int nchiral = 0;
    std::vector<int> centers;
    std::vector<int> chirality;

    // Appends the n-th structure of the solvents file (n from 1) to the store.
    void read_solvent(int n);
    // Records the stereocentres of the store and their signs.
    void check_chirality();
    // Extends the store to ncopy copies of the structure it holds.
    void make_copies(int ncopy);
    // How the last Accept built its mixture.
    solvation::Outcome last_outcome() const { return outcome; }

public slots:
    void add_solvent();
    void something_changed();
    void accept_solvent();

private:
    void show_component(int k);
    solvation::Outcome outcome;
};
