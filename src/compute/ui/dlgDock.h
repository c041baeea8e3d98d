#pragma once
// The docking dialog: the settings of one docking object and the command that
// starts its run. Not modal; the window that made it decides how the run is
// wrapped (see set_runner).

#include <QDialog>

#include <functional>

class Atom;
class Dock;
class QCheckBox;
class QLineEdit;
class QPushButton;

class dlgDock : public QDialog {
    Q_OBJECT

public:
    dlgDock(QWidget* parent, Atom* a, Dock* d);
    ~dlgDock() override;

    void init_dialog();
    // How "Run Dock" runs the job; without one the run is called directly.
    void set_runner(std::function<void(const std::function<void()>&)> r) { runner = std::move(r); }

    // Read back by tests.
    QLineEdit* steps_field() const { return numStep; }
    QLineEdit* distance_field() const { return xyzDistance; }
    QLineEdit* angle_field() const { return rotAngle; }
    QLineEdit* interval_field() const { return minStep; }
    QCheckBox* minimize_box() const { return minRun; }
    QPushButton* run_button() const { return runButton; }
    QPushButton* cancel_button() const { return cancelButton; }

public slots:
    void set_minFlag();
    void run_dock();

private:
    Atom* atom;
    Dock* dock;
    QPushButton* cancelButton;
    QPushButton* runButton;
    QLineEdit* numStep;
    QLineEdit* xyzDistance;
    QLineEdit* rotAngle;
    QLineEdit* minStep;
    QCheckBox* minRun;
    std::function<void(const std::function<void()>&)> runner;
};
