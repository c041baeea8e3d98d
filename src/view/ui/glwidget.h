#pragma once
// The three-dimensional view of the structure store. Every repaint reads the
// store, the constraints and the surface meshes afresh and draws them in
// immediate mode; the view owns the display options, the camera, the hover and
// selection marks and the measurement queries, and turns mouse events into view
// motions and, through the store's tool mode, into edits of the structure.

#include <Eigen/Core>

#include <QColor>
#include <QGLWidget>
#include <QPoint>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class Atom;
class Camera;
class DispLst;
class Fixed;
class ForceField;
class Parameters;
class QSettings;
class VdwSurface;

class GLWidget : public QGLWidget {
    Q_OBJECT

public:
    static constexpr int kMaxQuery = 50;

    GLWidget(QWidget* parent, Atom* atom, Parameters* params, Fixed* fixed, DispLst* dispLst,
             ForceField* ffield);
    ~GLWidget() override;

    QSize sizeHint() const override;

    // ---- settings
    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings);

    // ---- links
    // The van der Waals surface drawn while its switch is on (owned by the
    // caller, who outlives the view or clears the link first).
    void set_vdw_surface(const VdwSurface* s) { vdwSurf = s; }
    Atom* get_atom() const { return atom; }
    Camera* get_camera() const { return camera.get(); }

    // ---- resets
    void glwidget_reset();
    void reset_flags();
    void init_query();

    // ---- display options
    void set_ss_stereo(int on) { ss_stereo = on; }
    int get_ss_stereo() const { return ss_stereo; }
    void set_rg_stereo(int on) { rg_stereo = on; }
    int get_rg_stereo() const { return rg_stereo; }
    bool get_stickStyle() const { return stickStyle; }
    bool get_tubeStyle() const { return tubeStyle; }
    bool get_bsStyle() const { return bsStyle; }
    bool get_cpkStyle() const { return cpkStyle; }
    void set_stickStyle(bool on) { stickStyle = on; }
    void set_tubeStyle(bool on) { tubeStyle = on; }
    void set_bsStyle(bool on) { bsStyle = on; }
    void set_cpkStyle(bool on) { cpkStyle = on; }
    void set_drawOrbitals(bool on) { drawOrbitals = on; }
    bool get_drawOrbitals() const { return drawOrbitals; }
    void set_drawBbone(bool on) { drawBackBone = on; }
    bool get_drawBbone() const { return drawBackBone; }
    void set_drawRibbon(bool on) { drawRibbon = on; }
    bool get_drawRibbon() const { return drawRibbon; }
    void set_drawDipole(bool on) { drawDipole = on; }
    bool get_drawDipole() const { return drawDipole; }
    void set_drawVdwSurf(bool on) { drawVdwSurf = on; }
    bool get_drawVdwSurf() const { return drawVdwSurf; }
    void set_drawHBond(bool on) { drawHBond = on; }
    bool get_drawHBond() const { return drawHBond; }
    void set_screenScale(double s) { screenScale = static_cast<float>(s); }
    double get_screenScale() const { return screenScale; }
    void set_labelStyle(int s) { labelStyle = s; }
    int get_labelStyle() const { return labelStyle; }
    void set_labelSelect(int s) { labelSelect = s; }
    int get_labelSelect() const { return labelSelect; }
    void clear_selections();
    void add_selString(const std::string& s) { selString.push_back(s); }
    void add_selItem(int i) { selItem.push_back(i); }

    Eigen::Matrix4d get_modelview() const;
    // Draws the scene into the back buffer and reads it back (no buffer swap);
    // a null image when there is no GL context to draw with.
    QImage render_image();
    int get_XRange() const { return XRange; }
    int get_YRange() const { return YRange; }

    // While a calculation runs the mouse may turn and shift the picture but
    // must not change the structure.
    void set_editing_enabled(bool on) { editingEnabled = on; }
    bool get_editing_enabled() const { return editingEnabled; }

    // ---- queries (read back by the query display and by tests)
    int get_nquery() const { return nquery; }
    int get_qatom(int q, int k) const { return qatom[q][k]; }
    Eigen::Vector3d get_qpos(int q) const { return {qxpos[q], qypos[q], qzpos[q]}; }

    // Every text the last repaint wrote (labels and query read-outs): the
    // words, the world point they stand at and their colour.
    struct DrawnText {
        QString text;
        Eigen::Vector3d at;
        QColor color;
    };
    const std::vector<DrawnText>& get_drawn_texts() const { return drawnTexts; }

    // The Asymptote scene of the structure; false (after a message naming the
    // file) when the file cannot be written.
    bool write_asy_file(const QString& fileName);
    QString get_asyFilename() const { return asyFilename; }

    // ---- hover marks and the drag reference point
    int get_marked_atom() const { return Marked_atom; }
    int get_marked_bond() const { return Marked_bond; }
    Eigen::Vector3d get_refPoint() const { return refPoint; }

    // ---- mouse handling
    void computeRefPoint();
    void dispatchmouse(int ix, int iy);

    // ---- colours
    void set_color(int index);
    void get_icolor(int index, double* r, double* g, double* b) const;
    void set_colorF(double r, double g, double b);
    void set_default_atom_colors();
    QColor get_default_atom_color(int index) const;
    void restore_background(const QColor& c);
    QColor get_background() const { return background; }
    void chooseBackgroundColor();
    void choose_atom_colors();

    // ---- picking
    int pick_all(int mode, int x, int y, int* out);
    int pick_atoms(int mode, int x, int y, int* out);
    int pick_bonds(int mode, int x, int y, int* out);
    bool select_region(int x1, int y1, int x2, int y2, std::vector<int>& found);
    // The code colour of atom k in the region pass.
    static std::array<unsigned char, 3> region_code(int k);

    // ---- structure transforms
    void WrapDial(int dial, double value);
    double get_dial(int dial) const { return Dial[dial]; }
    void ResetTransform();
    void PrepareTransform();
    void update_str();
    void transform(double xtrans, double ytrans, double ztrans, double xscale, double yscale,
                   double zscale);
    void translate_selected_molecule(QPoint curPos, QPoint lastPos);
    void translate_selected_atom(QPoint curPos, QPoint lastPos);

    // The scaled model-view turn used for the stereo images (degrees about the
    // model's y axis); the structure itself is never turned.
    static double stereo_angle(int mode);

    // ---- drawing helpers with no GL side effects
    static float buildRotationMatrix(double x, double y, double z, float tmat[4][4]);
    static void vekx(double h, const double* vect2, const double* vect1, double* o);

    int get_xRot() const { return xRot; }
    int get_yRot() const { return yRot; }
    int get_zRot() const { return zRot; }

signals:
    // A click in an editing mode (draw, build, add bond, delete, place type)
    // may have changed the structure.
    void structureEdited();

public slots:
    void setXRotation(int angle);
    void setYRotation(int angle);
    void setZRotation(int angle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;

private:
    // paint cycle
    bool glReady() const;
    void record_projection_without_gl();
    bool glInitialised = false;
    void drawFrame();
    void display_now(int pass);
    void stereo_rotate(int mode);

    // drawing
    void draw_molecule();
    void draw_tubes(int mode);
    void draw_vdw();
    void draw_rg_stereo();
    void draw_bond(int ia, int ib, int ibo, int icol1, int icol2, bool byAtom);
    void cylinder(double x1, double y1, double z1, double x2, double y2, double z2, double r,
                  int n, unsigned int mode);
    void drawHydrogenBonds();
    void draw_coord_bonds();
    void draw_fixed_atoms();
    void draw_fixed_dist();
    void draw_fixed_angle();
    void draw_fixed_tor();
    void show_selected_atoms();
    void show_selected_bonds();
    void mark_atom(int ia);
    void highlight_molecule();
    void highlight_atom();
    void drawDipoleVector();
    void draw_orbitals();
    void add_surface();
    void add_contours();
    void drawVdwSurface();
    void drawRubberBand();
    void draw_query();
    void label_atom(int ia, int kind);
    void label_atoms();
    void drawBbone();
    void drawRibbonMesh();
    void draw_text(double x, double y, double z, const QString& text);
    void drop_stale_queries();
    void set_highlight_color();
    void set_element_color(int ia);
    void set_molecule_color(int ia);
    double mark_radius() const;
    bool valid_atom(int ia) const;
    bool atom_visible(int ia);
    bool bond_visible(int ia, int ib);
    bool is_lone_pair(int ia) const;

    // mouse
    void MouseMove(int dx, int dy, QMouseEvent* event);
    void rotate_modelView(int dx, int dy, int dz);
    void translate_modelView(QPoint curPos, QPoint lastPos);
    void tilt_zoom_modelView(int dx, int dy, int dz);
    void zoom_steps(int steps);
    void region_draw();
    bool hit_segment(const Eigen::Vector3d& p0, const Eigen::Vector3d& p1,
                     const Eigen::Vector3d& a, const Eigen::Vector3d& b) const;
    void pick_ray(int x, int y, Eigen::Vector3d& p0, Eigen::Vector3d& p1) const;

    // links
    Atom* atom;
    std::unique_ptr<Camera> camera;
    Parameters* params;
    Fixed* fixed;
    DispLst* dispLst;
    const VdwSurface* vdwSurf = nullptr;
    ForceField* ffield;
    QString asyFilename;
    std::vector<DrawnText> drawnTexts;

    // view state
    float screenScale = 1.0f;
    int nZoom = 0;
    int XRange = 800, YRange = 600;
    int xRot = 0, yRot = 0, zRot = 0;
    int ss_stereo = 0;
    int rg_stereo = 0;
    bool stickStyle = true, tubeStyle = false, bsStyle = false, cpkStyle = false;
    int labelStyle = 0;
    int labelSelect = 0;
    std::vector<std::string> selString;
    std::vector<int> selItem;
    bool drawOrbitals = false, drawBackBone = false, drawRibbon = false, drawDipole = false,
         drawVdwSurf = false, drawHBond = false;
    double def_back_red = 0.0, def_back_green = 0.0, def_back_blue = 0.0;
    double back_red = 0.0, back_green = 0.0, back_blue = 0.0;
    QColor background = QColor(0, 0, 0);
    bool editingEnabled = true;

    // queries
    int nquery = 0;
    int qatom[kMaxQuery][4];
    double qxpos[kMaxQuery], qypos[kMaxQuery], qzpos[kMaxQuery];

    // mouse and marks
    bool mouseLeft = false, mouseMiddle = false, mouseRight = false;
    int HeldButton = 0;
    bool rubberBand = false;
    int clickedAtom = -1;
    Eigen::Vector3d refPoint = Eigen::Vector3d::Zero();
    QPoint lastPos, origin, dragPoint;
    int PointX = 0, PointY = 0, InitX = 0, InitY = 0;
    int Marked_atom = -1;
    int Marked_bond = 0;
    int mb1 = -1, mb2 = -1;

    // structure rotation
    double Dial[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int ReDrawFlag = 0;
    double RotX[3], RotY[3], RotZ[3], MatX[3], MatY[3], MatZ[3];
    int CenX = 0, CenY = 0, CenZ = 0;
    double LastRX = 0.0, LastRY = 0.0, LastRZ = 0.0;
};
