/*
 * Runs the OpenGL molecule view: it keeps the display styles, colours, selections and pointer
 * state, and turns them into frames. Window painting and the off-screen picture both go through
 * drawFrame, which sets up the camera's matrices and calls display_now once, or twice for a
 * side-by-side pair; display_now then picks the drawing routines from the style flags. XRange and
 * YRange, kept current by the resize handlers, size the viewports. Without a valid context,
 * painting only records the size and projection, and an image request returns a null image.
 */
#include "view/ui/glwidget.h"

#include "model/atom.h"
#include "view/ui/atomqcolor.h"
#include "view/ui/camera.h"

#include <QGLFramebufferObject>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSettings>

#include <GL/gl.h>

#include <algorithm>

GLWidget::GLWidget(QWidget* parent, Atom* inAtom, Parameters* inParams, Fixed* inFixed,
                   DispLst* inDisp, ForceField* inField)
    : QGLWidget(parent),
      atom(inAtom),
      params(inParams),
      fixed(inFixed),
      dispLst(inDisp),
      ffield(inField)
{
    asyFilename = "";
    setMinimumSize(800, 600);
    XRange = 800;
    YRange = 600;
    setMouseTracking(true);
    back_red = def_back_red;
    back_green = def_back_green;
    back_blue = def_back_blue;
    background = QColor::fromRgbF(back_red, back_green, back_blue);
    camera = std::make_unique<Camera>(this);
    set_default_atom_colors();
    init_query();
    atom->initialTransform();
    for (double& d : Dial)
        d = 0.0;
    ResetTransform();
    for (int k = 0; k < 3; ++k)
        MatX[k] = MatY[k] = MatZ[k] = 0.0;
    setAutoFillBackground(false);
    setWindowTitle(tr("Zintary Graphics"));
}

// Defaulted at a point where camera.h is included, because a unique_ptr can delete a Camera only
// when the type is complete.
GLWidget::~GLWidget() = default;

QSize GLWidget::sizeHint() const { return QSize(400, 400); }

// ---------------------------------------------------------------- settings

void GLWidget::readSettings(QSettings& settings)
{
    labelStyle = settings.value("labelStyle", 0).toInt();
    stickStyle = settings.value("stickStyle", true).toBool();
    tubeStyle = settings.value("tubeStyle", false).toBool();
    bsStyle = settings.value("bsStyle", false).toBool();
    cpkStyle = settings.value("cpkStyle", false).toBool();
    drawOrbitals = settings.value("drawOrbital", false).toBool();
    drawBackBone = settings.value("drawBackBone", false).toBool();
    drawRibbon = settings.value("drawRibbon", false).toBool();
    drawDipole = settings.value("drawDipole", false).toBool();
    drawVdwSurf = settings.value("drawVdwSurf", false).toBool();
    drawHBond = settings.value("drawHBond", false).toBool();
    // A run always starts without labels.
    labelStyle = 0;
    labelSelect = 0;
    const QVariant bg = settings.value("background", QColor::fromRgbF(0.0, 0.0, 0.0, 1.0));
    QColor c = bg.value<QColor>();
    if (!c.isValid())
        c = QColor(0, 0, 0);
    restore_background(c);
    // Only the entries the table has are read, whatever size the file claims.
    const int n = std::min(settings.beginReadArray("atomColors"), int(NCOLOR_ENTRIES));
    // A missing array reports size 0 and leaves the colours as they are; a shorter one, say 50
    // entries, changes only the first 50.
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        QColor e = settings.value("QColor", get_default_atom_color(i)).value<QColor>();
        // The default passed above covers a missing key only; a stored value that does not convert
        // to a colour arrives here as invalid.
        if (!e.isValid())
            e = get_default_atom_color(i);
        restore_atom_qcolor(*atom, i, e);
    }
    settings.endArray();
    // CPK does not count as a base style: settings with only cpkStyle set get sticks as well.
    if (!stickStyle && !tubeStyle && !bsStyle)
        stickStyle = true;
}

void GLWidget::writeSettings(QSettings& settings)
{
    settings.setValue("labelStyle", labelStyle);
    settings.setValue("stickStyle", stickStyle);
    settings.setValue("tubeStyle", tubeStyle);
    settings.setValue("bsStyle", bsStyle);
    settings.setValue("cpkStyle", cpkStyle);
    settings.setValue("drawOrbital", drawOrbitals);
    settings.setValue("drawBackBone", drawBackBone);
    settings.setValue("drawRibbon", drawRibbon);
    settings.setValue("drawDipole", drawDipole);
    settings.setValue("drawVdwSurf", drawVdwSurf);
    settings.setValue("drawHBond", drawHBond);
    settings.setValue("background", background);
    // Old entries go first, since a longer array from an earlier save would leave stale keys
    // behind the new ones. The array size is worked out by QSettings from the highest index
    // written.
    settings.remove("atomColors");
    settings.beginWriteArray("atomColors");
    for (int i = 0; i < NCOLOR_ENTRIES; ++i) {
        settings.setArrayIndex(i);
        settings.setValue("QColor", atom_qcolor(*atom, i));
    }
    settings.endArray();
}

// ---------------------------------------------------------------- resets

void GLWidget::glwidget_reset()
{
    xRot = yRot = zRot = 0;
    nZoom = 0;
    screenScale = 1.0f;
    // -1 means no atom, because 0 is a valid atom index. Display styles are not touched here;
    // reset_flags handles those.
    clickedAtom = -1;
    refPoint = Eigen::Vector3d::Zero();
    PointX = PointY = InitX = InitY = 0;
    HeldButton = 0;
    Marked_atom = -1;
    Marked_bond = 0;
    mb1 = mb2 = -1;
    ReDrawFlag = 0;
    CenX = CenY = CenZ = 0;
    LastRX = LastRY = LastRZ = 0.0;
    // The dials go back to 0 too, so that the first turn after a reset starts
    // from the motion of that drag alone.
    for (double& d : Dial)
        d = 0.0;
    camera->reset();
}

// Returns to a plain stick view without stereo and with nothing selected. It does not request a
// repaint itself, so the caller has to.
void GLWidget::reset_flags()
{
    ss_stereo = 0;
    rg_stereo = 0;
    stickStyle = true;
    tubeStyle = bsStyle = cpkStyle = false;
    labelStyle = 0;
    labelSelect = 0;
    clear_selections();
    drawOrbitals = drawBackBone = drawRibbon = drawDipole = drawVdwSurf = drawHBond = false;
}

void GLWidget::init_query()
{
    nquery = 0;
    for (int q = 0; q < kMaxQuery; ++q) {
        for (int k = 0; k < 4; ++k)
            qatom[q][k] = -1;
        qxpos[q] = qypos[q] = qzpos[q] = 0.0;
    }
}

void GLWidget::clear_selections()
{
    selString.clear();
    selItem.clear();
}

// write_pov multiplies the stored coordinates by this matrix, which is how an exported scene gets
// the orientation on screen.
Eigen::Matrix4d GLWidget::get_modelview() const { return camera->getModelview(); }

// ---------------------------------------------------------------- slots

namespace {
// Wraps in steps of 5760 and keeps both ends of the range: -1 becomes 5759, 5761 becomes 1, and
// 5760 stays 5760 instead of turning into 0.
int normaliseAngle(int angle)
{
    while (angle < 0)
        angle += 5760;
    while (angle > 5760)
        angle -= 5760;
    return angle;
}
}  // namespace

void GLWidget::setXRotation(int angle)
{
    xRot = normaliseAngle(angle);
    update();
}

void GLWidget::setYRotation(int angle)
{
    yRot = normaliseAngle(angle);
    update();
}

void GLWidget::setZRotation(int angle)
{
    zRot = normaliseAngle(angle);
    update();
}

// ---------------------------------------------------------------- GL set-up

bool GLWidget::glReady() const { return isValid() && context() && context()->isValid(); }

void GLWidget::initializeGL()
{
    if (!context() || !context()->isValid()) {
        return;
    }
    glInitialised = true;
    glClearColor(back_red, back_green, back_blue, 1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    // From here glColor sets the ambient and diffuse material, so drawing code can colour its
    // shapes without glMaterial calls.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat dim[] = {0.2f, 0.2f, 0.2f, 1.0f};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_AMBIENT, dim);
    // A fourth component of 0 makes this a directional light. GL transforms it by the model-view
    // matrix current at the glLightfv call, not at drawing time, so later camera turns do not move
    // it.
    const GLfloat pos[] = {0.8f, 0.7f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, dim);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
}

void GLWidget::resizeGL(int w, int h)
{
    XRange = w;
    YRange = h;
    glViewport(0, 0, w, h);
}

void GLWidget::resizeEvent(QResizeEvent* event)
{
    QGLWidget::resizeEvent(event);
    // Without a GL context resizeGL is never called; the picking and dragging
    // still need the widget's size.
    if (!glReady()) {
        XRange = width();
        YRange = height();
    }
}

void GLWidget::showEvent(QShowEvent* event) { (void)event; }

// ---------------------------------------------------------------- paint cycle

void GLWidget::record_projection_without_gl()
{
    XRange = width();
    YRange = height();
    Eigen::Matrix4d s = Eigen::Matrix4d::Identity();
    // Scales only x, y and z. Were the last diagonal entry scaled too, the homogeneous divide
    // would cancel screenScale out.
    s(0, 0) = s(1, 1) = s(2, 2) = screenScale;
    camera->setProjection(s * camera->orthoBox());
}

void GLWidget::paintEvent(QPaintEvent* event)
{
    (void)event;
    if (!glReady()) {
        record_projection_without_gl();
        return;
    }
    makeCurrent();
    if (!glInitialised)
        glInit();
    drawFrame();
    if (rubberBand) {
        // With the projection at identity, the glOrtho on the model-view stack makes one unit one
        // pixel, with y counted up from the bottom edge.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPushMatrix();
        glOrtho(0, XRange, 0, YRange, -1, 1);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        drawRubberBand();
        glPopMatrix();
    }
    // Ending a painter on a QGLWidget swaps the buffers when automatic swapping is on. This
    // override does not call the base paintEvent, so without the empty painter the finished frame
    // would stay in the back buffer.
    QPainter painter(this);
    painter.end();
}

QImage GLWidget::render_image()
{
    if (!glReady())
        return QImage();
    makeCurrent();
    if (!glInitialised)
        glInit();
    // Drawn into a frame buffer of the view's size, which does not depend on
    // the window system's surface.
    std::unique_ptr<QGLFramebufferObject> fbo;
    if (QGLFramebufferObject::hasOpenGLFramebufferObjects()) {
        // The depth attachment is needed because the scene relies on depth testing; without it,
        // later objects would cover nearer ones.
        fbo = std::make_unique<QGLFramebufferObject>(XRange, YRange,
                                                     QGLFramebufferObject::Depth);
        fbo->bind();
    }
    glViewport(0, 0, XRange, YRange);
    drawFrame();
    glFinish();
    QImage img(XRange, YRange, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!fbo)
        glReadBuffer(GL_BACK);
    // The read must happen while the buffer object is still bound, since glReadPixels takes its
    // pixels from the current frame buffer.
    glReadPixels(0, 0, XRange, YRange, GL_RGBA, GL_UNSIGNED_BYTE, img.bits());
    if (fbo)
        fbo->release();
    // GL returns the bottom row first, so the picture is flipped vertically. RGB32 drops the alpha
    // that blending left behind.
    QImage out = img.mirrored().convertToFormat(QImage::Format_RGB32);
    // The GL text drawing paints on the window, not into the frame buffer
    // object: the labels and read-outs are laid over the picture the same way,
    // at the window point their world point projects to.
    if (!ss_stereo && !drawnTexts.empty()) {
        QPainter painter(&out);
        painter.setFont(QFont());
        for (const DrawnText& t : drawnTexts) {
            const Eigen::Vector3d w = camera->project(t.at);
            painter.setPen(t.color);
            painter.drawText(QPointF(w.x(), w.y()), t.text);
        }
    }
    return out;
}

void GLWidget::drawFrame()
{
    // Texts belong to one frame; keeping old ones would lay labels from earlier frames over the
    // next image.
    drawnTexts.clear();
    glClearColor(back_red, back_green, back_blue, 1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (ss_stereo == 0) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glScalef(screenScale, screenScale, screenScale);
        camera->applyProjection();
        glViewport(0, 0, XRange, YRange);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        camera->applyModelview();
        display_now(0);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        return;
    }
    // Each eye gets the largest square that fits its half. A 1600 by 600 view gives side 600 at x
    // = 100 and 900; an 800 by 600 one gives side 400 at x = 0 and 400, with vy = 200 placing both
    // at the top.
    const double h = XRange / 2.0;
    int vx, vy, side;
    if (h > YRange) {
        side = YRange;
        vx = static_cast<int>(0.5 * (h - YRange));
        vy = 0;
    } else {
        side = static_cast<int>(h);
        vx = 0;
        vy = static_cast<int>(YRange - h);
    }
    for (int pass = 1; pass <= 2; ++pass) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScalef(screenScale, screenScale, screenScale);
        camera->applyProjection();
        const int x = pass == 1 ? vx : (h > YRange ? static_cast<int>(0.5 * (h - YRange) + h)
                                                   : static_cast<int>(h));
        glViewport(x, vy, side, side);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        camera->applyModelview();
        display_now(pass);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    // Restores the full area, because the rubber band drawn afterwards would otherwise land in the
    // right-hand square only.
    glViewport(0, 0, XRange, YRange);
}

double GLWidget::stereo_angle(int mode) { return mode == 2 ? -6.0 : 3.0; }

void GLWidget::stereo_rotate(int mode)
{
    // The second eye's picture is made by turning the model-view matrix about
    // the model's y axis; the stored coordinates stay untouched.
    glMatrixMode(GL_MODELVIEW);
    // The model-view matrix must already hold the camera's part: glRotated multiplies on the
    // right, so the turn acts on model points before the camera does.
    glRotated(-stereo_angle(mode), 0.0, 1.0, 0.0);
}

void GLWidget::display_now(int pass)
{
    if (pass == 0) {
        if (rg_stereo)
            draw_rg_stereo();
        // With rg_stereo on, its own drawing takes the place of sticks and tubes, but CPK spheres
        // are still added when set.
        if (stickStyle && !rg_stereo)
            draw_molecule();
        if ((tubeStyle || bsStyle) && !rg_stereo)
            draw_tubes(0);
        if (cpkStyle)
            draw_vdw();
        draw_query();
        if (drawOrbitals)
            draw_orbitals();
    } else {
        // Each pass starts from the camera's matrix, so the right image takes
        // both turns of the left-then-right sequence.
        stereo_rotate(1);
        // Pass 1 ends at -3 degrees. Pass 2 adds 6 to that and ends at 3, so the two images differ
        // by 6 degrees in all.
        if (pass == 2)
            stereo_rotate(2);
        if (stickStyle)
            draw_molecule();
        if (tubeStyle || bsStyle)
            draw_tubes(0);
        if (cpkStyle)
            draw_vdw();
    }
    // These follow both branches, so mono and stereo passes alike get them; queries and orbitals
    // are drawn in the mono frame alone.
    if (drawBackBone)
        drawBbone();
    if (drawRibbon)
        drawRibbonMesh();
    if (drawDipole)
        drawDipoleVector();
    if (drawVdwSurf)
        drawVdwSurface();
}
