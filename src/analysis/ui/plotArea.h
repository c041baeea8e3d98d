#pragma once
// The energy profile of a reaction path: energy against reaction coordinate
// in a frame with a 15 % margin, and an "x" on the point of the frame shown.

#include <QWidget>

#include <vector>

class QPainter;

class PlotArea : public QWidget {
public:
    explicit PlotArea(QWidget* parent);

    void set_data(int n, const std::vector<double>& e, const std::vector<double>& rxc);
    void set_point(int n) { ipoint = n; }
    void update_point(int n)
    {
        set_point(n);
        update();
    }
    int get_point() const { return ipoint; }
    int get_npt() const { return npt; }
    // The pixel position of point k (0-based) in the frame of the widget.
    QPoint mapped(int k) const;
    void paint_window(QPainter* painter);
    void plot_xaxis(QPainter* painter, int xmin, int xmax, int ymin, int ymax);
    void plot_yaxis(QPainter* painter, int xmin, int xmax, int ymin, int ymax);
    // Paints into a printer-sized rectangle of `painter`'s viewport.
    void paint_on(QPainter* painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint map(int k, int X0, int X1, int Y0, int Y1) const;

    int plotXmin = 0, plotXmax = 0, plotYmin = 0, plotYmax = 0;
    int npt = 0;
    int ipoint = 1;
    std::vector<double> ener, rxc;
    double emin = 0, emax = 0, erange = 0, amin = 0, amax = 0, arange = 0;
};
