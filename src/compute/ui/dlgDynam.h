#pragma once
// The dynamics dialog: the settings of one dynamics object, the choice of a
// sample file, and the command that starts the run. Not modal; the window
// that made it decides how the run is wrapped (see set_runner).

#include <QDialog>

#include <functional>

class Atom;
class Dynam;
class QCheckBox;
class QLineEdit;
class QPushButton;

class dlgDynam : public QDialog {
    Q_OBJECT

public:
    dlgDynam(QWidget* parent, Atom* a, Dynam* d);
    ~dlgDynam() override;

    void init_dialog();
    // How "Run Dynam" runs the job (the main window holds its calculation
    // lock around it); without one the run is called directly.
    void set_runner(std::function<void(const std::function<void()>&)> r) { runner = std::move(r); }

    // Read back by tests.
    QLineEdit* field(int row) const;
    QCheckBox* sample_box() const { return sampleRunCheck; }
    QLineEdit* sample_interval() const { return sampleTime; }
    QLineEdit* sample_file_field() const { return sampleFileName; }
    QPushButton* run_button() const { return runButton; }
    QPushButton* cancel_button() const { return cancelButton; }
    QPushButton* sample_file_button() const { return sampleFileButton; }

public slots:
    void get_sample_file();
    void runDynam();

private:
    Atom* atom;
    Dynam* dynam;
    QPushButton* cancelButton;
    QPushButton* runButton;
    QPushButton* sampleFileButton;
    QLineEdit* runTime;
    QLineEdit* timeStep;
    QLineEdit* bathTemp;
    QLineEdit* sampleTemp;
    QLineEdit* viscosity;
    QLineEdit* heatTime;
    QLineEdit* equilibrateTime;
    QLineEdit* sampleTime;
    QLineEdit* sampleFileName;
    QCheckBox* sampleRunCheck;
    std::function<void(const std::function<void()>&)> runner;
};
