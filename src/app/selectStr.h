#pragma once
// The two lists of the structures of a multi-structure file: the modal picker
// from which one structure is read, and the browser that replaces the
// structure on screen with each one the user moves to.

#include <QDialog>
#include <QStringList>

class Atom;
class Finfo;
class GLWidget;
class QDialogButtonBox;
class QListView;
class QListWidget;
class QPushButton;
class QStringListModel;

class SelectStrDialog : public QDialog {
    Q_OBJECT

public:
    SelectStrDialog(const QStringList& names, Finfo* hub, QWidget* parent);

    // Records the choice (in the hub, when there is one), then closes.
    void done(int result) override;

    // The chosen row from 0, -1 when none.
    int get_id() const { return id; }
    void set_current_row(int row);
    QListView* list_view() const { return listView; }

private:
    Finfo* files;
    QStringListModel* model;
    QListView* listView;
    QDialogButtonBox* buttonBox;
    int id = -1;
};

class dlgMultiStr : public QDialog {
    Q_OBJECT

public:
    dlgMultiStr(QWidget* parent, Atom* store, Finfo* hub, GLWidget* view);
    QListWidget* get_list() const { return list; }

public slots:
    void read_structure(int row);

signals:
    // A structure of the file has replaced the one on screen.
    void structure_read();

private:
    Atom* atom;
    Finfo* finfo;
    GLWidget* glwidget;
    QPushButton* closeButton;
    QListWidget* list;
};
