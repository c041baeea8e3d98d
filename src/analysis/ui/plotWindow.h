#pragma once
// The scan plot: the energies a dihedral drive, a distance scan or an angle
// scan left in the constraints store, drawn as a line plot (one torsion, a
// distance, an angle), a contour map or a wire-frame surface (two torsions),
// or a contour map over two nested distances. The widget reads its data when
// it is made and when its type changes; every paint draws the whole plot
// from them, the same on screen and on paper.

#include <QDialog>
#include <QFont>
#include <QPen>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class Fixed;
class QPainter;
class QPrinter;
class QPushButton;
class plotWindowDialog;

class plotWindow : public QWidget {
    Q_OBJECT

public:
    // Plot types: 0 one torsion, 1 contour map and 2 surface of two torsions,
    // 4 distance scan, 5 contour map of two nested distances, 6 angle scan.
    plotWindow(plotWindowDialog* parent, Fixed* fixed, int plotType);

    void set_type(int ia) { plotType = ia; }
    int get_type() const { return plotType; }
    // Reads the store's points for the current type, replacing what was read.
    void load();
    // Draws the plot into plotXmin..plotXmax x plotYmin..plotYmax.
    void paint_window(QPainter* painter);

    // The drawing rectangle (print changes it for the page and puts it back).
    int plotXmax = 0, plotXmin = 0, plotYmax = 0, plotYmin = 0;

    // Read back by the tests.
    int grid_x() const { return nxpts; }
    int grid_y() const { return nypts; }
    double grid(int i, int j) const { return a[i][j]; }
    double energy_min() const { return emin; }
    double energy_max() const { return emax; }
    int start_angle1() const { return st_ang1; }
    int end_angle1() const { return end_ang1; }
    int line_points() const;
    // The tick labels of the x axis and of the energy axis, left to right and
    // bottom to top, as the plot draws them.
    QStringList x_labels() const;
    QStringList energy_labels() const;
    // Where a box point of the surface lands in the current rectangle.
    QPoint surface_point(double x, double y, double z) const;
    // The floor position (box x, box y) of grid point (i, j) of the surface.
    QPointF mesh_point(int i, int j) const { return QPointF(box_x(i), box_y(j)); }

    // Room for the axis labels and the title without overlap.
    QSize minimumSizeHint() const override { return QSize(420, 320); }
    QSize sizeHint() const override { return QSize(560, 440); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Frame {
        int xmin, xmax, ymin, ymax;
    };
    Frame frame() const;
    void plot_xaxis(QPainter* painter, int xmin, int xmax, int ybottom, int ytop);
    void plot_yaxis1(QPainter* painter, int xmin, int ybottom, int ytop);
    void plot_line(QPainter* painter, const Frame& f);
    // The contour map (types 1 and 5).
    void plot_yaxis2(QPainter* painter, int xmin, int ybottom, int ytop);
    void pltContour(QPainter* painter, int xmin, int xmax, int ymin, int ymax);
    void cntour(QPainter* painter, int xmin, int xmax, int ymin, int ymax, double value);
    void cndraw(QPainter* painter, int xmin, int xmax, int ymin, int ymax, int iz, int jz,
                int jdir, std::vector<bool>& b, std::vector<std::vector<bool>>& c);
    void cneuler(QPainter* painter, int xmin, int xmax, int ymin, int ymax, double px,
                 double py, int ipen);
    // The surface (type 2).
    void make_xform(double xform[4][4]) const;
    static void local_rot(double* ia, double* ib, double* ic, const double xform[4][4]);
    QPoint project(double x, double y, double z, const Frame& f, double drangex,
                   double drangey, const double xform[4][4]) const;
    void plot_surface(QPainter* painter, const Frame& f, double drangex, double drangey,
                      const double xform[4][4]);
    void plot_xaxis_surf(QPainter* painter, const Frame& f, double drangex, double drangey,
                         const double xform[4][4]);
    void plot_yaxis_surf(QPainter* painter, const Frame& f, double drangex, double drangey,
                         const double xform[4][4]);
    void paint_surface(QPainter* painter, const Frame& f);
    // Box coordinates of grid point (i, j); a zero range puts the point at
    // the middle of that box edge.
    double box_x(int i) const;
    double box_y(int j) const;
    double box_z(double e) const;

    int plotType = 0;
    Fixed* fixed = nullptr;
    QPen pen;
    QFont font;
    double erange = 0.0, drange = 0.0;
    int arange1 = 0, arange2 = 0;
    int ang1_min = 1000, ang1_max = -1000, ang2_min = 1000, ang2_max = -1000;
    double emin = 10000.0, emax = -10000.0;
    int st_ang1 = 0, end_ang1 = 0, step_ang1 = 0;
    int st_ang2 = 0, end_ang2 = 0, step_ang2 = 0;
    double st_dist1 = 0.0, end_dist1 = 0.0, step_dist1 = 0.0;
    double st_dist2 = 0.0, end_dist2 = 0.0;  // the second axis of type 5
    double dist1_max = -1000.0, dist1_min = 1000.0;
    double angle_min = 1000.0, angle_max = -1000.0;
    double st_angle = 0.0, end_angle = 0.0, step_angle = 0.0;
    int nxpts = 0, nypts = 0;
    std::vector<std::vector<double>> a;
    std::vector<std::pair<int, double>> ang1_data;
    std::vector<std::pair<double, double>> dist_data;
    std::vector<std::pair<double, double>> angle_data;
    int ixnew = 0, iynew = 0;  // the pen position of the contour tracer
};

class plotWindowDialog : public QDialog {
    Q_OBJECT

public:
    plotWindowDialog(QWidget* parent, Fixed* fixed, int plotType);

    // Switches the plot to another type and reads its data.
    void set_plot_type(int ia);
    plotWindow* get_plot() const { return plot; }
    QPushButton* print_button() const { return PrintButton; }
    QPushButton* close_button() const { return OKButton; }
    // Draws the plot on the printer's page, scaled to its viewport; the plot
    // on screen is the same afterwards.
    void print_to(QPrinter* printer);

public slots:
    // The system print dialog, then the page.
    void printWindow();

private:
    int plotTypeNew = 0;
    QPushButton* OKButton = nullptr;
    QPushButton* PrintButton = nullptr;
    plotWindow* plot = nullptr;
    Fixed* fixed = nullptr;
};
