#pragma once
// Lists the molecules of the store, or its groups of alike molecules, and
// deletes the one the user picks.

#include <QDialog>

class Atom;
class GLWidget;
class QListView;
class QPushButton;
class QStringListModel;

class dlgDeleteSolvent : public QDialog {
    Q_OBJECT

public:
    dlgDeleteSolvent(QWidget* parent, Atom* atom, GLWidget* view);

    Atom* atom;
    GLWidget* glwidget;
    QPushButton* closeButton;
    QPushButton* deleteButton;
    QListView* listSolvents;
    QStringListModel* model;

public slots:
    void delete_solvent();

private:
    bool groups = false;  // the rows are groups, not single molecules
};
