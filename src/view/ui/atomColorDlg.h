#pragma once
// "Pick Atom Colors": the list of elements with the current colour of the
// chosen one, a colour picker for it, and a return to the default colours.

#include <QDialog>

class Atom;
class GLWidget;
class QListView;
class QPushButton;
class QStringListModel;

class AtomColorDlg : public QDialog {
    Q_OBJECT

public:
    AtomColorDlg(GLWidget* view, Atom* store);

    QListView* get_list() const { return list; }
    QPushButton* get_color_button() const { return colorButton; }

public slots:
    void get_new_color();
    void set_defaults();
    void update_color();

private:
    GLWidget* glwidget;
    Atom* atom;
    QPushButton* closeButton;
    QPushButton* colorButton;
    QPushButton* setDefaultButton;
    QPushButton* getColorButton;
    QListView* list;
    QStringListModel* model;
};
