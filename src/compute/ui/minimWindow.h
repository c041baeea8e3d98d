#pragma once
// The "Minimization Output" page of the tool dock: the energy breakdown and the
// properties of the structure being computed, the last ten progress lines of a
// minimisation, dynamics or docking run, and the button that asks the run to
// stop. A running calculation reports through the Progress interface; each
// progress line lets the event loop run once, so the view follows and the stop
// button answers.

#include "model/progress.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

class minimWindow : public QWidget, public Progress {
    Q_OBJECT

public:
    explicit minimWindow(QWidget* parent = nullptr);

    // Progress
    void text(const QString& line) override;
    void step(int iteration, double energy, double gradient) override;
    bool stop_requested() override { return stopFlag; }
    void yield() override;
    void energies(const EnergyReport& report) override { writeEnergy(report); }

    // One progress line: iter, the middle value (shown as at most 99) and the
    // energy, after a refresh of the energy panel; the lines start again at
    // iteration 5 and when all ten are full; then runs the event loop once.
    void outminstat(int iter, double value, double energy);
    // Shows the energies and properties of a report.
    void writeEnergy(const EnergyReport& report);
    // "0.0" in every value, an empty formula, the field last shown by
    // show_field (none at first), empty progress lines.
    void clearMinimWindow();
    // The force field in use (its id, as Field::get_type gives it).
    void show_field(int id);

    // Where the periodic refresh of the energy panel takes its figures from
    // while a calculation runs; without a source the panel keeps what it shows.
    void set_energy_source(std::function<bool(EnergyReport&)> source)
    {
        energySource = std::move(source);
    }
    // A new job starts: forget an earlier stop request.
    void clear_stop() { stopFlag = false; }

    // Read back by tests and by the shell.
    QString value_text(int row) const;
    QString line_text(int line) const;  // line 1 to 10 as shown
    int filled_lines() const { return iline; }
    QPushButton* stop_button() const { return l_Stopjob; }

signals:
    // The stop button was pressed.
    void stopRequested();

public slots:
    void stopJob();

private:
    static constexpr int kRows = 18;
    // The value labels in row order, and the progress lines in the order shown.
    std::array<QLabel*, kRows> valueLabels() const;
    std::array<QLabel*, 10> lineLabels() const;

    int iline = 0;
    int fieldId = 0;  // shown by show_field
    bool stopFlag = false;
    std::function<bool(EnergyReport&)> energySource;

    QLabel *l_EnergyText = nullptr, *l_EnergyResult = nullptr;
    QLabel *l_HfText = nullptr, *l_HfResult = nullptr;
    QLabel *l_DipoleText = nullptr, *l_DipoleResult = nullptr;
    QLabel *l_XlogpText = nullptr, *l_XlogpResult = nullptr;
    QLabel *l_MwText = nullptr, *l_MwResult = nullptr;
    QLabel *l_FormText = nullptr, *l_FormResult = nullptr;
    QLabel *l_sepText = nullptr, *l_sepResult = nullptr;
    QLabel *l_FFText = nullptr, *l_FFResult = nullptr;
    QLabel *l_EstrText = nullptr, *l_EstrResult = nullptr;
    QLabel *l_EangText = nullptr, *l_EangResult = nullptr;
    QLabel *l_EoopText = nullptr, *l_EoopResult = nullptr;
    QLabel *l_EstbText = nullptr, *l_EstbResult = nullptr;
    QLabel *l_EtorText = nullptr, *l_EtorResult = nullptr;
    QLabel *l_EvdwText = nullptr, *l_EvdwResult = nullptr;
    QLabel *l_EqqText = nullptr, *l_EqqResult = nullptr;
    QLabel *l_EangangText = nullptr, *l_EangangResult = nullptr;
    QLabel *l_EstrtorText = nullptr, *l_EstrtorResult = nullptr;
    QLabel *l_EsolvText = nullptr, *l_EsolvResult = nullptr;
    QLabel* l_iterText = nullptr;
    QLabel *l_line1Text = nullptr, *l_line2Text = nullptr, *l_line3Text = nullptr;
    QLabel *l_line4Text = nullptr, *l_line5Text = nullptr, *l_line6Text = nullptr;
    QLabel *l_line7Text = nullptr, *l_line8Text = nullptr, *l_line9Text = nullptr;
    QLabel* l_line0Text = nullptr;  // the tenth line
    QPushButton* l_Stopjob = nullptr;
};
