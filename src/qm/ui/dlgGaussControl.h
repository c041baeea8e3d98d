#pragma once
// The tool-dock page of a Gaussian batch job: the job's name and counts, the
// conformers with their MM and QM energies and a mark for those that take
// part in the averaged spectra, the choice of those conformers, the four
// spectrum windows kept up to date with the choice, the PRN export of every
// conformer's IR and VCD spectra, and a conformer put on screen.

#include <QWidget>

#include <deque>
#include <vector>

class gControl;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class plotIR_Dialog;
class plotVCD_Dialog;
class plotNMR_C_Dialog;
class plotNMR_H_Dialog;

class dlgGaussControl : public QWidget {
    Q_OBJECT

public:
    dlgGaussControl(QWidget* parent, gControl* store);
    ~dlgGaussControl() override;

    // Shows the store's current job.
    void updateGaussControl();

    // Conformer c's IR or VCD spectrum, Boltzmann-weighted and normalised, on
    // the caller's grid (4000 points from 0 cm-1). False, with the grid
    // untouched, when c names no conformer or the job has no modes.
    bool prepare_ir_spectrum(int conformer, std::vector<double>& grid);
    bool prepare_vcd_spectrum(int conformer, std::vector<double>& grid);

    // The PRN files for the chosen path (no file dialog); false after a
    // message when some could not be written.
    bool write_prn(const QString& chosen);

    // Destroys every spectrum window the panel opened, those of earlier jobs
    // too (before the batch-job store goes).
    void release_windows();

    // ---- read by the tests
    const std::deque<bool>& flags() const { return use; }
    QListWidget* list() const { return listConformers; }
    bool dialog_open(int kind) const;
    plotIR_Dialog* ir_dialog() const { return plot_ir_spectrum ? dialogIR : nullptr; }
    plotVCD_Dialog* vcd_dialog() const { return plot_vcd_spectrum ? dialogVCD : nullptr; }
    plotNMR_C_Dialog* nmr_c_dialog() const { return plot_nmr_c_spectrum ? dialogNMR_C : nullptr; }
    plotNMR_H_Dialog* nmr_h_dialog() const { return plot_nmr_h_spectrum ? dialogNMR_H : nullptr; }

signals:
    void updateScreen();

public slots:
    void select_all();
    void select_low();
    void select_toggle();
    void toggle_row(int row);
    void plotIR();
    void plotVCD();
    void makePRN();
    void plotNMR_C();
    void plotNMR_H();
    void finishIR_Dialog();
    void finishVCD_Dialog();
    void finishNMR_C_Dialog();
    void finishNMR_H_Dialog();
    void changeDisplay();

private:
    void rebuild_list();
    void update_dialogs();

    gControl* gaussControl;
    plotIR_Dialog* dialogIR = nullptr;
    plotVCD_Dialog* dialogVCD = nullptr;
    plotNMR_C_Dialog* dialogNMR_C = nullptr;
    plotNMR_H_Dialog* dialogNMR_H = nullptr;
    QPushButton* chgStructureButton;
    QRadioButton *plotAllButton, *plotLowestButton, *plotToggleButton;
    QCheckBox *plotIR_Button, *plotVCD_Button;
    QPushButton* makePRN_Button;
    QCheckBox *plotNMR_C_Button, *plotNMR_H_Button;
    QListWidget* listConformers;
    QLabel *jobLabel, *natomLabel, *nconfLabel;
    std::deque<bool> use;
    bool toggle_list = false;
    bool plot_ir_spectrum = false, plot_vcd_spectrum = false, plot_nmr_c_spectrum = false,
         plot_nmr_h_spectrum = false;
};
