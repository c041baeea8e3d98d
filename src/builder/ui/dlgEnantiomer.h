#pragma once
// Reflects the whole structure through the plane x = 0, y = 0 or z = 0.

#include <QDialog>

class Atom;
class QPushButton;
class QRadioButton;

class dlgEnantiomer : public QDialog {
    Q_OBJECT

public:
    dlgEnantiomer(QWidget* parent, Atom* atom);

    Atom* atom;
    int Axis = 0;
    QPushButton* closeButton;
    QPushButton* acceptButton;
    QRadioButton *xAxis, *yAxis, *zAxis;

public slots:
    void do_enant();
    void setX();
    void setY();
    void setZ();
};
