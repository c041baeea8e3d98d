#pragma once
// The spectrum windows of a Gaussian batch job: the Boltzmann-weighted IR,
// VCD, carbon NMR or proton NMR spectrum of the conformers the Gaussian
// control panel marks as used, drawn by PlotWindow, printed from the window,
// and recomputed whenever the panel's choice changes.

#include <QDialog>
#include <QWidget>

#include <deque>
#include <string>
#include <vector>

class gControl;
class QPainter;
class QPrinter;
class QPushButton;

class PlotWindow : public QWidget {
    Q_OBJECT

public:
    PlotWindow(std::deque<bool>& use, QDialog* parent, gControl* job, int job_type);

    // The spectrum of the flagged conformers from the store again, normalised.
    void prepare_spectrum(std::deque<bool> use);
    void paint_window(QPainter* painter);
    void plot_xaxis(QPainter* painter, int xmin, int xmax, int yaxis, int yrange, int xrange);

    int get_plot_xmax() const { return plot_xmax; }
    int get_plot_ymax() const { return plot_ymax; }
    void set_plot_xmax(int v) { plot_xmax = v; }
    void set_plot_ymax(int v) { plot_ymax = v; }

    const std::vector<double>& values() const { return plot_array; }
    double get_min_amp() const { return min_amp; }
    double get_max_amp() const { return max_amp; }
    int get_job_type() const { return job_type; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::deque<bool> use;
    gControl* gaussJob;
    int job_type;
    double min_freq = 0.0, max_freq = 0.0;
    double min_amp = 0.0, max_amp = 0.0;
    double box_xmin = 0.05, box_xmax = 0.95, box_ymin = 0.15, box_ymax = 0.9;
    double yoffset = 0.25;
    int plot_xmin = 0, plot_xmax = 0, plot_ymin = 0, plot_ymax = 0;
    int xrange = 0, yrange = 0;
    int max_plot = 0;
    std::vector<double> plot_array;
    std::string job_name;  // the store's job name when the spectrum was prepared
};

// What the four spectrum windows share: the plot, "Print" and "Close", the
// flags, and the end reported through each window's own done signal.
class plotGaussDialog : public QDialog {
    Q_OBJECT

public:
    plotGaussDialog(std::deque<bool>& use, QWidget* parent, gControl* job, int job_type);

    void update_dialog(std::deque<bool>& use);
    PlotWindow* plot() const { return plotWindow; }
    const std::deque<bool>& flags() const { return use; }
    // The plot laid out on the printer's page; the plot on screen keeps its size.
    void print_to(QPrinter* printer);

public slots:
    void finish();
    // The print dialog, then the plot printed.
    void print_plot();

protected:
    void closeEvent(QCloseEvent* event) override;
    virtual void emit_done() = 0;

    QPushButton* OKButton;
    QPushButton* PrintButton;
    PlotWindow* plotWindow;
    gControl* gaussJob;
    std::deque<bool> use;
};

class plotIR_Dialog : public plotGaussDialog {
    Q_OBJECT

public:
    plotIR_Dialog(std::deque<bool>& use, QWidget* parent, gControl* job);

public slots:
    void printIR() { print_plot(); }

signals:
    void dialogIR_done();

protected:
    void emit_done() override { emit dialogIR_done(); }
};

class plotVCD_Dialog : public plotGaussDialog {
    Q_OBJECT

public:
    plotVCD_Dialog(std::deque<bool>& use, QWidget* parent, gControl* job);

public slots:
    void printVCD() { print_plot(); }

signals:
    void dialogVCD_done();

protected:
    void emit_done() override { emit dialogVCD_done(); }
};

class plotNMR_C_Dialog : public plotGaussDialog {
    Q_OBJECT

public:
    plotNMR_C_Dialog(std::deque<bool>& use, QWidget* parent, gControl* job);

signals:
    void dialogNMR_C_done();

protected:
    void emit_done() override { emit dialogNMR_C_done(); }
};

class plotNMR_H_Dialog : public plotGaussDialog {
    Q_OBJECT

public:
    plotNMR_H_Dialog(std::deque<bool>& use, QWidget* parent, gControl* job);

signals:
    void dialogNMR_H_done();

protected:
    void emit_done() override { emit dialogNMR_H_done(); }
};
