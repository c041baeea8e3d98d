#pragma once
// The two lists of the structures of a multi-structure file: the modal picker
// from which one structure is read, and the browser that replaces the
// structure on screen with each one the user moves to.

#include "model/prompt.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QStringList>

#include <memory>

class Atom;
class Finfo;
class GLWidget;
class Progress;
class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;

// The structures listed as far as they are needed: the first hundred at
// once, more as the list is scrolled to its end or the user goes to a
// number beyond them or to the last one (which may read the rest of a long
// file, with a progress window that can stop it).
class SourceListModel : public QAbstractListModel {
    Q_OBJECT

public:
    SourceListModel(prompt::ItemSource& source, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Lists the rows up to `upto` (or to the end); the rows listed.
    int fetch_to(int upto, Progress* progress);
    bool complete() const { return source.complete(); }
    int expected() const { return source.expected(); }

    // Rows listed at a time.
    static constexpr int kBatch = 100;

signals:
    void rows_listed();

private:
    prompt::ItemSource& source;
    int shown = 0;
};

class SelectStrDialog : public QDialog {
    Q_OBJECT

public:
    SelectStrDialog(const QStringList& names, Finfo* hub, QWidget* parent);
    // Over items found as they are needed (the source outlives the dialog).
    SelectStrDialog(prompt::ItemSource& source, Finfo* hub, QWidget* parent);
    ~SelectStrDialog() override;

    // Records the choice (in the hub, when there is one), then closes.
    void done(int result) override;

    // The chosen row from 0, -1 when none.
    int get_id() const { return id; }
    void set_current_row(int row);
    QListView* list_view() const { return listView; }
    // The rows listed so far and the line that tells how many there are.
    int rows_listed() const;
    QString count_text() const;
    // Goes to structure `number` (from 1), listing the rows up to it; false
    // (the current row kept) when the file holds fewer.
    bool go_to(int number);
    // Goes to the last structure, listing every row.
    void go_to_last();
    QLineEdit* number_edit() const { return numberEdit; }
    QPushButton* go_button() const { return goButton; }
    QPushButton* last_button() const { return lastButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build(prompt::ItemSource& source);
    void show_count();
    // Lists rows up to `upto` with a progress window for a long search.
    int list_to(int upto);

    std::unique_ptr<prompt::ItemSource> ownSource;
    Finfo* files;
    SourceListModel* model;
    QListView* listView;
    QLabel* countLabel;
    QLineEdit* numberEdit;
    QPushButton* goButton;
    QPushButton* lastButton;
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
