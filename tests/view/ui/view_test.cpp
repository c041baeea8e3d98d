#include "view_fixture.h"
#include "view/ui/atomqcolor.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <Eigen/Geometry>

namespace {
const std::vector<ViewAtom> kWater = {{"O", 0.0, 0.0, 0.0}, {"H", 0.757, 0.586, 0.0}, {"H", -0.757, 0.586, 0.0}};
const std::vector<ViewBond> kWaterBonds = {{0, 1, 1}, {0, 2, 1}};
}  // namespace

// ---------------------------------------------------------------- camera

TEST_F(ViewTest, ProjectionBoxFollowsTheAspectRatio)
{
    molecule(kWater, kWaterBonds);
    const double r = atom().get_mol_radius();
    const struct {
        int w, h;
        double halfWidth;
    } table[] = {{1200, 600, 2.0 * r}, {800, 1000, r / 0.8}, {800, 800, r}};
    for (const auto& row : table) {
        view->resize(row.w, row.h);
        repaint();
        const Eigen::Matrix4d o = camera().orthoBox();
        EXPECT_NEAR(1.0 / o(0, 0), row.halfWidth, 1e-9) << row.w << "x" << row.h;
        EXPECT_NEAR(1.0 / o(1, 1), r, 1e-9);
    }
}

TEST_F(ViewTest, UnprojectUndoesProject)
{
    molecule(kWater, kWaterBonds);
    camera().rotate(0.7, Eigen::Vector3d(1, 2, 3));
    camera().translate(Eigen::Vector3d(0.3, -0.2, 0.1));
    view->set_screenScale(1.3);
    repaint();
    for (const Eigen::Vector3d& p : {Eigen::Vector3d(0.5, -0.4, 0.2), Eigen::Vector3d(-1, 0.3, -0.6)})
        EXPECT_TRUE(camera().unProject(camera().project(p)).isApprox(p, 1e-9));
}

TEST_F(ViewTest, ManySmallTurnsKeepTheModelViewOrthogonal)
{
    for (int k = 0; k < 5000; ++k)
        camera().rotate(0.013, Eigen::Vector3d(std::sin(k), std::cos(0.7 * k), 0.4));
    const Eigen::Matrix3d m = camera().getModelview().block<3, 3>(0, 0);
    EXPECT_TRUE((m.transpose() * m).isIdentity(1e-12));
}

// ---------------------------------------------------------------- transforms

TEST_F(ViewTest, DialsWrapIntoMinusOneToOne)
{
    const struct {
        double start, add, result;
    } table[] = {{0.9, 0.3, -0.8}, {0.0, 1.0, 1.0}, {-0.9, -0.3, 0.8}, {0.2, 4.1, 0.3}};
    for (const auto& row : table) {
        view->glwidget_reset();
        view->WrapDial(0, row.start);
        view->WrapDial(0, row.add);
        EXPECT_NEAR(view->get_dial(0), row.result, 1e-12) << row.start << " + " << row.add;
    }
}

TEST_F(ViewTest, ResetClearsTheDials)
{
    view->WrapDial(1, 0.5);
    view->glwidget_reset();
    EXPECT_EQ(view->get_dial(1), 0.0);
}

TEST_F(ViewTest, StereoTurnsArePlusThreeAndMinusSix)
{
    EXPECT_EQ(GLWidget::stereo_angle(1), 3.0);
    EXPECT_EQ(GLWidget::stereo_angle(2), -6.0);
    EXPECT_EQ(GLWidget::stereo_angle(7), 3.0);
}

TEST_F(ViewTest, StereoFramesLeaveTheCoordinatesExactlyAlone)
{
    molecule(kWater, kWaterBonds);
    std::vector<double> xs, ys, zs;
    atom().save_coordinates(xs, ys, zs);
    for (int mode : {1, 2}) {
        view->set_ss_stereo(mode == 1);
        view->set_rg_stereo(mode == 2);
        for (int frame = 0; frame < 20; ++frame)
            repaint();
        view->render_image();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(atom().get_x(i), xs[i]);
        EXPECT_EQ(atom().get_z(i), zs[i]);
    }
}

TEST_F(ViewTest, RotationSlotsNormaliseSixteenthsOfADegree)
{
    view->setXRotation(-16);
    view->setYRotation(5760);
    view->setZRotation(5761);
    EXPECT_EQ(view->get_xRot(), 5744);
    EXPECT_EQ(view->get_yRot(), 5760);
    EXPECT_EQ(view->get_zRot(), 1);
    view->glwidget_reset();
    EXPECT_EQ(view->get_xRot(), 0);
}

TEST_F(ViewTest, RotationMatrixTakesZOntoTheDirection)
{
    float m[4][4];
    for (const Eigen::Vector3d& v : {Eigen::Vector3d(1, 2, 3), Eigen::Vector3d(0, 0, -2), Eigen::Vector3d(0, 4, 0)}) {
        const float len = GLWidget::buildRotationMatrix(v.x(), v.y(), v.z(), m);
        EXPECT_NEAR(len, v.norm(), 1e-5);
        const Eigen::Vector3d z(m[2][0], m[2][1], m[2][2]);
        EXPECT_TRUE(z.isApprox(v.normalized(), 1e-6)) << v.transpose();
    }
}

// ---------------------------------------------------------------- colours

TEST_F(ViewTest, PaletteAndDefaultColours)
{
    double r, g, b;
    view->get_icolor(9, &r, &g, &b);
    EXPECT_EQ(r, 0.63);
    EXPECT_EQ(g, 0.13);
    EXPECT_EQ(b, 0.94);
    for (int outside : {12, -1}) {
        view->get_icolor(outside, &r, &g, &b);
        EXPECT_EQ(r + g + b, 3.0);
    }
    atom().set_atom_color(5, 1, 0, 0);
    view->set_default_atom_colors();
    const struct {
        int index;
        double r, g, b;
    } table[] = {{5, 0.4, 0.4, 0.4}, {0, 0.9, 0.9, 0.9}, {103, 0.5, 0.5, 0.5}, {25, 0.5, 0.2, 0.5},
                 {52, 0.63, 0.13, 0.94}, {7, 1, 0, 0}};
    for (const auto& row : table) {
        atom().get_atom_colorF(row.index, r, g, b);
        EXPECT_FLOAT_EQ(r, row.r) << row.index;
        EXPECT_FLOAT_EQ(g, row.g) << row.index;
        EXPECT_FLOAT_EQ(b, row.b) << row.index;
    }
    EXPECT_EQ(view->get_default_atom_color(0), QColor::fromRgbF(0.9, 0.9, 0.9));
    EXPECT_EQ(view->get_default_atom_color(104), QColor::fromRgbF(1, 1, 1));
}

// The store keeps element colours as plain values; as QColor they are what
// QColor::fromRgbF makes of the values given, and a colour the settings kept
// comes back as the same QColor, drawn with its 8-bit components.
TEST_F(ViewTest, ElementColoursAsQColor)
{
    atom().set_atom_color(5, 0.5, 0.5, 0.5);
    EXPECT_NEAR(atom_qcolor(atom(), 5).red(), 128, 1);
    EXPECT_EQ(atom_qcolor(atom(), 5).alpha(), 255);
    EXPECT_EQ(atom_qcolor(atom(), 5), QColor::fromRgbF(0.5, 0.5, 0.5, 1.0));

    const QColor kept[] = {QColor(Qt::white), QColor(12, 34, 56, 78), QColor(255, 0, 1),
                           QColor::fromRgbF(0.123456, 0.5, 0.999, 1.0)};
    for (const QColor& c : kept) {
        restore_atom_qcolor(atom(), 0, c);
        EXPECT_EQ(atom_qcolor(atom(), 0), c) << c.name(QColor::HexArgb).toStdString();
        double r, g, b;
        atom().get_atom_colorF(0, r, g, b);
        EXPECT_FLOAT_EQ(r, c.red() / 255.0f);
        EXPECT_FLOAT_EQ(g, c.green() / 255.0f);
        EXPECT_FLOAT_EQ(b, c.blue() / 255.0f);
    }
}

TEST_F(ViewTest, RegionCodesEncodeTheAtomIndex)
{
    using Code = std::array<unsigned char, 3>;
    EXPECT_EQ(GLWidget::region_code(0), (Code{255, 255, 255}));
    EXPECT_EQ(GLWidget::region_code(1), (Code{250, 255, 255}));
    EXPECT_EQ(GLWidget::region_code(51), (Code{0, 250, 255}));
    EXPECT_EQ(GLWidget::region_code(256), (Code{255, 230, 255}));
}

// ---------------------------------------------------------------- settings

TEST_F(ViewTest, SettingsKeepStylesColoursAndNoLabels)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("view.ini"), QSettings::IniFormat);
    settings.setValue("cpkStyle", true);
    settings.setValue("stickStyle", false);
    settings.setValue("tubeStyle", false);
    settings.setValue("bsStyle", false);
    settings.setValue("labelStyle", 5);
    settings.setValue("background", QColor(255, 255, 255));
    view->readSettings(settings);
    EXPECT_TRUE(view->get_stickStyle());
    EXPECT_TRUE(view->get_cpkStyle());
    EXPECT_EQ(view->get_labelStyle(), 0);
    EXPECT_EQ(view->get_background(), QColor(255, 255, 255));

    atom().set_atom_color(7, 0.2, 0.4, 0.6);
    view->writeSettings(settings);
    settings.sync();
    EXPECT_EQ(settings.beginReadArray("atomColors"), 104);
    settings.endArray();

    view->set_default_atom_colors();
    view->readSettings(settings);
    double r, g, b;
    atom().get_atom_colorF(7, r, g, b);
    EXPECT_NEAR(r, 0.2, 1.0 / 255);
    EXPECT_NEAR(b, 0.6, 1.0 / 255);
}

TEST_F(ViewTest, HugeColourCountInSettingsReadsOnlyTheTable)
{
    // A damaged file claims two billion colour entries; start-up must read
    // only the entries the table has and keep the ones given.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("huge.ini"), QSettings::IniFormat);
    settings.beginWriteArray("atomColors");
    settings.setArrayIndex(7);
    settings.setValue("QColor", QColor::fromRgbF(0.2, 0.4, 0.6));
    settings.endArray();
    settings.setValue("atomColors/size", 2147483647);
    settings.sync();
    view->set_default_atom_colors();
    view->readSettings(settings);
    double r, g, b;
    atom().get_atom_colorF(7, r, g, b);
    EXPECT_NEAR(r, 0.2, 1.0 / 255);
    EXPECT_NEAR(g, 0.4, 1.0 / 255);
    EXPECT_NEAR(b, 0.6, 1.0 / 255);
}
