#pragma once
// The spectrum window of the structure on screen: the IR, VCD, NMR or UV
// spectrum of the vibration and spectra store drawn on a fixed grid, saved as
// a PNG image, printed or written as a CSV file.

#include <QDialog>
#include <QWidget>

#include <string>
#include <vector>

class FreqData;
class QPainter;
class QPushButton;

class PlotSpectrum : public QWidget {
    Q_OBJECT

public:
    PlotSpectrum(QWidget* parent, FreqData* data, int mode);

    // The spectrum from the store again, normalised.
    void prepare_spectrum();
    // False, after saying why, when the file cannot be written.
    bool write_csv_file(const std::string& filename);
    void paint_window(QPainter* painter);
    void plot_xaxis(QPainter* painter, int xmin, int xmax, int yaxis, int yrange, int xrange);
    void plot_yaxis(QPainter* painter, int xmin, int ybottom, int ytop, int yrange, int xrange);
    // Paints on a device of its own extent (an image, a printer page).
    void paint_on(QPainter* painter);

    const std::vector<double>& values() const { return plot_array; }
    double get_min_amp() const { return min_amp; }
    double get_max_amp() const { return max_amp; }
    int get_mode() const { return mode; }
    int extent_x() const { return plot_xmax; }
    int extent_y() const { return plot_ymax; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int plot_xmin = 0, plot_xmax = 0, plot_ymin = 0, plot_ymax = 0;
    int xrange = 0, yrange = 0;
    FreqData* curVib;
    int mode;
    double min_freq = 0.0, max_freq = 0.0;
    double min_amp = 0.0, max_amp = 0.0;
    double box_xmin = 0.05, box_xmax = 0.95, box_ymin = 0.15, box_ymax = 0.9;
    double yoffset = 0.25;
    int max_plot = 0;
    std::vector<double> plot_array;
};

class plotSpec_dialog : public QDialog {
    Q_OBJECT

public:
    plotSpec_dialog(QWidget* parent, FreqData* data, int mode);

    void update_dialog();
    PlotSpectrum* plot() const { return plotSpec; }
    // Writes the image of the plot; false, after saying why, when it cannot.
    bool save_image(const QString& path);

public slots:
    void imageSpec();
    void printSpec();
    void writeCSV();
    void finish();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int mode;
    QPushButton* OKButton;
    QPushButton* PrintButton;
    QPushButton* ImageButton;
    QPushButton* WriteCSVButton;
    PlotSpectrum* plotSpec;
    FreqData* curVib;
};
