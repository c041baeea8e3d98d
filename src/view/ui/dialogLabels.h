#pragma once
// The "Labels" dialog: the label style of the view and which atoms get a
// label (all, or those matching the element names, types, atomic numbers or
// serial numbers typed or picked after a key word).

#include <QDialog>
#include <QStringList>

class GLWidget;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;

class DialogLabels : public QDialog {
    Q_OBJECT

public:
    DialogLabels(QWidget* parent, GLWidget* glwidget);

    void make_values(int k);

    QComboBox* style_box() const { return lType; }
    QLineEdit* selection_edit() const { return selectText; }
    QListWidget* key_list() const { return keyList; }
    QListWidget* value_list() const { return valueList; }

public slots:
    void lTypeChanged(int i);
    void select_key(int row);
    void select_value(int row);
    void read_value(const QString& text);

private:
    void add_words(const QString& text);

    GLWidget* glwidget;
    QPushButton* closeButton;
    QComboBox* lType;
    QLineEdit* selectText;
    QListWidget* keyList;
    QListWidget* valueList;
    QStringList names;
    QStandardItemModel* model = nullptr;
};
