#pragma once
// The exit dialog: leave the program, stay, or first save the run's log file
// or the structure on screen (both may be saved before leaving).

#include <QDialog>

class Atom;
class Finfo;
class QLabel;
class QPushButton;

class MydlgExit : public QDialog {
    Q_OBJECT

public:
    MydlgExit(QWidget* parent, Atom* atom, Finfo* finfo);

    QLabel* question_label() const { return question; }
    QPushButton* exit_button() const { return quit; }
    QPushButton* cancel_button() const { return ignore; }
    QPushButton* save_log_button() const { return saveLog; }
    QPushButton* save_structure_button() const { return saveStr; }

public slots:
    void write_log();
    void write_str();

private:
    Finfo* finfo;
    Atom* atom;
    QLabel* question;
    QPushButton* quit;
    QPushButton* ignore;
    QPushButton* saveLog;
    QPushButton* saveStr;
};
