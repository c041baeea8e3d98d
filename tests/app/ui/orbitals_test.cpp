// Orbitals and densities in the window: a Psi4 checkpoint of water through
// File -> Open and Display -> Orbitals, the orbital panel's choices, a NWChem
// density cube through Display -> Plot Cube Data, and the data the commands
// refuse.

#include "app_fixture.h"

#include "model/atom.h"
#include "orbitals/dispLst.h"
#include "orbitals/orbData.h"
#include "orbitals/ui/dlgOrbControl.h"
#include "view/ui/camera.h"
#include "support/mpi_programs.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <fstream>
#include <memory>

namespace {

// findExecutable gives an empty string when the program is not on the search path.
bool have(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The lock is taken before the start for MPI programs alone. It sits in a pointer so that it can
// be left out and still last until the function returns. The result is true for any run that ends
// within five minutes without crashing, whatever its exit code, so callers look for the output
// file instead.
bool run_in(const QString& dir, const QString& program, const QStringList& args)
{
    std::unique_ptr<MpiProgramLock> lock;
    if (is_mpi_program(program))
        lock = std::make_unique<MpiProgramLock>();
    QProcess p;
    p.setProcessEnvironment(mpi_environment());
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit;
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is complete for the program that reads it next.
void write(const QString& path, const std::string& text)
{
    std::ofstream(path.toStdString()) << text;
}

struct Pixels {
    int red = 0, blue = 0, green = 0;
};

// Pixels of each colour that differ from the picture without surfaces.
Pixels count(const QImage& img, const QImage& base)
{
    Pixels p;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Skips what the surface did not change, so the colours of the atoms themselves are
            // not counted. Both pictures must have the same size.
            if (c == base.pixel(x, y))
                continue;
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            // One channel must be more than twice each of the others. (200, 40, 30) counts as red,
            // (200, 120, 30) does not, and the floor of 60 drops nearly black pixels.
            if (r > 60 && r > 2 * g && r > 2 * b)
                ++p.red;
            if (b > 60 && b > 2 * r && b > 2 * g)
                ++p.blue;
            if (g > 60 && g > 2 * r && g > 2 * b)
                ++p.green;
        }
    return p;
}

}  // namespace

class OrbitalWindow : public AppTest {
protected:
    void open(const QString& path, const char* filter)
    {
        prompt::FileChoice choice;
        choice.accepted = true;
        choice.name = path;
        choice.filter = QString::fromLatin1(filter);
        prompts.files.push_back(choice);
        window->find_action("&Open...")->trigger();
    }
    // Water in 6-31G* by Psi4, its checkpoint in the test's folder.
    QString water_fchk()
    {
        // The last command of the input writes the checkpoint into the working directory, so Psi4
        // is run in the test's own folder. A failed run shows in the caller's check that the file
        // exists.
        write(tmp.filePath("in.dat"),
              "molecule {\n0 1\nO 0.0 0.0 0.1173\nH 0.0 0.7572 -0.4692\nH 0.0 -0.7572 -0.4692\n"
              "symmetry c1\n}\nset basis 6-31G*\nE, wfn = energy('scf', return_wfn=True)\n"
              "fchk(wfn, 'w.fchk')\n");
        run_in(tmp.path(), QStringLiteral("psi4"),
               {QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("in.dat"),
                QStringLiteral("out.dat")});
        return tmp.filePath("w.fchk");
    }
    QString nwchem_density()
    {
        const std::string dir = tmp.path().toStdString();
        // nocenter and noautosym keep the coordinates as written, so the grid really surrounds the
        // molecule. Each axis runs from -4 to 4 in 40 steps of 0.2.
        write(tmp.filePath("water.nw"),
              "start water\npermanent_dir " + dir + "\nscratch_dir " + dir +
                  "\ngeometry units angstrom noautoz nocenter noautosym\n"
                  "  O 0.0 0.0 0.1173\n  H 0.0 0.7572 -0.4692\n  H 0.0 -0.7572 -0.4692\nend\n"
                  "basis\n  * library 6-31g*\nend\nscf\n  print none\nend\ntask scf energy\n"
                  "dplot\n  vectors water.movecs\n  LimitXYZ\n  -4.0 4.0 40\n  -4.0 4.0 40\n"
                  "  -4.0 4.0 40\n  spin total\n  gaussian\n  output " + dir +
                  "/water_density.cube\nend\ntask dplot\n");
        run_in(tmp.path(), QStringLiteral("nwchem"), {QStringLiteral("water.nw")});
        return tmp.filePath("water_density.cube");
    }
    // Saves a picture of the whole window for people to look at, and returns the view's image
    // alone, so that its pixels share the coordinates of the camera's projection.
    QImage picture(const char* shot)
    {
        GLWidget* view = window->get_glwidget();
        view->repaint();
        const QImage img = view->render_image();
        QDir().mkpath("screenshots");
        QPixmap full = window->grab();
        QPainter painter(&full);
        // The rendered image is painted over the grabbed window at the view's own position, so the
        // saved picture shows exactly what the test examined.
        painter.drawImage(view->mapTo(window.get(), QPoint(0, 0)), img);
        painter.end();
        full.save(QString("screenshots/%1.png").arg(shot));
        return img;
    }
    bool has_gl()
    {
        GLWidget* view = window->get_glwidget();
        // The tests run from left to right, so the context is not asked about itself when it is
        // null.
        return view->isValid() && view->context() && view->context()->isValid();
    }
    // Finds a control by object name and type. A name that is missing or belongs to another type
    // gives null, so both have to match the panel.
    template <typename W>
    W* panel_child(const char* name)
    {
        return window->get_orbital_panel()->findChild<W*>(QString::fromLatin1(name));
    }
};

TEST_F(OrbitalWindow, WaterHomoDensityContoursAndSurface)
{
    if (!have("psi4"))
        GTEST_SKIP() << "psi4 is not installed (scripts/setup.sh installs the test tools)";
    MainWindow& w = start();
    const QString fchk = water_fchk();
    ASSERT_TRUE(QFile::exists(fchk));
    open(fchk, "Gaussian Fchk (*.fch *.fchk)");
    ASSERT_EQ(w.get_atom()->get_natom(), 3);
    QAction* orbitals = w.find_action("Orbitals");
    ASSERT_TRUE(orbitals->isEnabled());
    orbitals->trigger();
    GLWidget* view = w.get_glwidget();
    ASSERT_TRUE(view->get_drawOrbitals());
    EXPECT_EQ(w.get_current_tool(), 10);
    // Water's ten electrons fill five orbitals in pairs. Counted from zero, the highest occupied
    // one is number 4.
    EXPECT_EQ(w.get_orbdata()->get_MO(), 4);
    DispLst* d = w.get_displst();
    ASSERT_FALSE(d->px.empty());
    // What needs no graphics has been checked by now, so those results count even where the rest
    // is skipped.
    if (!has_gl())
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    // The comparison picture is taken with the surfaces off and the camera untouched, so later
    // differences come from the surfaces alone.
    view->set_drawOrbitals(false);
    const QImage base = picture("water-atoms");
    view->set_drawOrbitals(true);
    panel_child<QRadioButton>("solidButton")->click();
    const QImage homo = picture("water-homo-surface");
    // The HOMO is the oxygen p orbital across the molecular plane: red on one
    // side, blue on the other.
    const Atom& a = *w.get_atom();
    const Eigen::Vector3d o(a.get_x(0), a.get_y(0), a.get_z(0));
    const Eigen::Vector3d h1(a.get_x(1), a.get_y(1), a.get_z(1));
    const Eigen::Vector3d h2(a.get_x(2), a.get_y(2), a.get_z(2));
    // The cross product of the two O-H directions stands at right angles to the molecular plane.
    // Swapping the hydrogens would turn it round, which the test below allows for.
    const Eigen::Vector3d normal = (h1 - o).cross(h2 - o).normalized();
    const Camera* cam = view->get_camera();
    const Eigen::Vector3d c = cam->project(o);
    // The normal as it appears on the screen. The molecule must not be seen straight from above,
    // or this vector shrinks to nothing and the sides cannot be told apart.
    const Eigen::Vector3d up = cam->project(o + normal) - c;
    int redUp = 0, redDown = 0, blueUp = 0, blueDown = 0;
    for (int y = 0; y < homo.height(); ++y)
        for (int x = 0; x < homo.width(); ++x) {
            const QRgb p = homo.pixel(x, y);
            if (p == base.pixel(x, y))
                continue;
            // The sign of this dot product tells the side of the plane. With the oxygen at (100,
            // 100) and up at (0, -20), the pixel (100, 80) gives 400 and lies on the normal's
            // side.
            const double side = (x - c.x()) * up.x() + (y - c.y()) * up.y();
            if (qRed(p) > 60 && qRed(p) > 2 * qGreen(p) && qRed(p) > 2 * qBlue(p))
                (side > 0 ? redUp : redDown)++;
            if (qBlue(p) > 60 && qBlue(p) > 2 * qRed(p) && qBlue(p) > 2 * qGreen(p))
                (side > 0 ? blueUp : blueDown)++;
        }
    // Enough pixels of both colours are required first, because the ratios below mean little for a
    // handful.
    ASSERT_GT(redUp + redDown, 200);
    ASSERT_GT(blueUp + blueDown, 200);
    // The sign of an orbital is arbitrary, so either colour may be on top. What matters is that
    // they lie on opposite sides, with ten times as many pixels on the right side: 900 against 50
    // passes, 900 against 100 does not.
    const bool redAbove = redUp > redDown;
    EXPECT_GT(redAbove ? redUp : redDown, 10 * (redAbove ? redDown : redUp));
    EXPECT_GT(redAbove ? blueDown : blueUp, 10 * (redAbove ? blueUp : blueDown));

    // Density: one green surface.
    panel_child<QComboBox>("displayOption")->setCurrentIndex(1);
    const Pixels dens = count(picture("water-density-surface"), base);
    EXPECT_GT(dens.green, 500);
    EXPECT_EQ(dens.red + dens.blue, 0);
    // Contours: lines, far fewer pixels than the filled surface.
    panel_child<QRadioButton>("contourButton")->click();
    const Pixels lines = count(picture("water-density-contours"), base);
    EXPECT_GT(lines.green, 50);
    EXPECT_LT(lines.green, dens.green);
    panel_child<QRadioButton>("solidButton")->click();
    // An equal count after going to contours and back shows that the filled surface is rebuilt
    // just as it was.
    EXPECT_EQ(count(picture("water-density-surface-again"), base).green, dens.green);
    // "abc" as iso-value: a message, the picture stays.
    const size_t asked = prompts.asked.size();
    panel_child<QLineEdit>("threshBox")->setText(QStringLiteral("abc"));
    panel_child<QPushButton>("renderButton")->click();
    EXPECT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(count(picture("water-density-after-abc"), base).green, dens.green);
    // Orbitals again switches the surfaces off.
    orbitals->trigger();
    EXPECT_FALSE(view->get_drawOrbitals());
    const Pixels off = count(picture("water-orbitals-off"), base);
    EXPECT_EQ(off.green, 0);
}

TEST_F(OrbitalWindow, NwchemDensityCubeCoversTheAtoms)
{
    if (!have("nwchem"))
        GTEST_SKIP() << "NWChem is not installed (scripts/setup.sh installs the test tools)";
    MainWindow& w = start();
    const QString cube = nwchem_density();
    ASSERT_TRUE(QFile::exists(cube));
    open(cube, "Gaussian Cube (*.cube *.cub)");
    ASSERT_EQ(w.get_atom()->get_natom(), 3);
    w.find_action("Plot Cube Data")->trigger();
    GLWidget* view = w.get_glwidget();
    ASSERT_TRUE(view->get_drawOrbitals());
    DispLst* d = w.get_displst();
    ASSERT_FALSE(d->px.empty());
    // The surface lies around the atoms, not beside them.
    const Atom& a = *w.get_atom();
    // Averages the surface points and compares the result with the average atom position. A
    // surface drawn with a wrong origin or scale would shift the mean, and 0.3 leaves room for its
    // uneven shape. The division is sound because px was found not to be empty.
    double cx = 0, cy = 0, cz = 0;
    for (size_t q = 0; q < d->px.size(); ++q) {
        cx += d->px[q];
        cy += d->py[q];
        cz += d->pz[q];
    }
    const double n = static_cast<double>(d->px.size());
    const double mx = (a.get_x(0) + a.get_x(1) + a.get_x(2)) / 3;
    const double my = (a.get_y(0) + a.get_y(1) + a.get_y(2)) / 3;
    const double mz = (a.get_z(0) + a.get_z(1) + a.get_z(2)) / 3;
    EXPECT_NEAR(cx / n, mx, 0.3);
    EXPECT_NEAR(cy / n, my, 0.3);
    EXPECT_NEAR(cz / n, mz, 0.3);
    if (!has_gl())
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    // Filled surfaces are needed here, since contour lines could leave a gap just where an atom is
    // sampled.
    w.get_displst()->set_surface_display(true);
    const QImage img = picture("water-nwchem-density-cube");
    for (int i = 0; i < 3; ++i) {
        const Eigen::Vector3d p =
            view->get_camera()->project(Eigen::Vector3d(a.get_x(i), a.get_y(i), a.get_z(i)));
        // Reads the pixel nearest to the atom's projected centre. Green has to be the strongest
        // channel, but not twice the others as count() asks.
        const QRgb c = img.pixel(int(std::lround(p.x())), int(std::lround(p.y())));
        EXPECT_TRUE(qGreen(c) > 60 && qGreen(c) > qRed(c) && qGreen(c) > qBlue(c))
            << "atom " << i << " " << qRed(c) << " " << qGreen(c) << " " << qBlue(c);
    }
    // The same command switches the surface off again.
    w.find_action("Plot Cube Data")->trigger();
    EXPECT_FALSE(view->get_drawOrbitals());
}

TEST_F(OrbitalWindow, CommandsRefuseDataTheyCannotShow)
{
    MainWindow& w = start();
    QAction* orbitals = w.find_action("Orbitals");
    // The loading is stored as a function, so each case runs in the loop below, after the previous
    // structure has been discarded.
    struct Case {
        const char* what;
        std::function<void()> load;
    };
    const QString dir = QString(ZIN_TEST_DATA);
    const Case cases[] = {
        {"empty store", [] {}},
        {"an SDF molecule", [&] { open(dir + "/app/caffeine.sdf", "SDF (*.sdf *.mol)"); }},
        {"cube-only data",
         [&] {
             // The smallest useful cube: one atom and 2 x 2 x 2 points, hence eight values. It has
             // a grid but no orbitals, so the Orbitals command has nothing to work with.
             write(tmp.filePath("small.cube"),
                   " c\n c\n    1    0.0 0.0 0.0\n    2    0.5 0.0 0.0\n    2    0.0 0.5 0.0\n"
                   "    2    0.0 0.0 0.5\n    1    1.0    0.0 0.0 0.0\n"
                   " 0.1 0.2\n 0.3 0.4\n 0.5 0.6\n 0.7 0.8\n");
             open(tmp.filePath("small.cube"), "Gaussian Cube (*.cube *.cub)");
         }},
        {"a truncated checkpoint",
         [&] {
             // Keeps the first half of a good checkpoint, so reading starts normally and then runs
             // out of data.
             std::ifstream in((dir + "/qm/water_sto3g.fchk").toStdString());
             std::string all((std::istreambuf_iterator<char>(in)), {});
             write(tmp.filePath("cut.fchk"), all.substr(0, all.size() / 2));
             open(tmp.filePath("cut.fchk"), "Gaussian Fchk (*.fch *.fchk)");
         }},
    };
    for (const Case& c : cases) {
        // The answer is queued only when there is a structure to ask about. An unused one would
        // stay in the queue and answer some later prompt.
        if (w.get_atom()->get_natom() > 0) {
            prompts.items.push_back(2);  // Discard
            w.find_action("&New")->trigger();
        }
        c.load();
        // Taken after loading, since a case may leave no atoms at all. The coordinate is read only
        // when there is an atom to read.
        const int atoms = w.get_atom()->get_natom();
        const double x0 = atoms ? w.get_atom()->get_x(0) : 0.0;
        const size_t asked = prompts.asked.size();
        orbitals->trigger();
        EXPECT_FALSE(w.get_glwidget()->get_drawOrbitals()) << c.what;
        // One message and no more: silence would leave the user guessing, and a second would mean
        // the refusal was reported twice.
        EXPECT_EQ(prompts.asked.size(), asked + 1) << c.what;
        EXPECT_EQ(w.get_atom()->get_natom(), atoms) << c.what;
        if (atoms) {
            // Compared exactly, because a refused command must not touch the coordinates even by
            // rounding.
            EXPECT_EQ(w.get_atom()->get_x(0), x0) << c.what << " (the structure was moved)";
        }
    }
}

TEST_F(OrbitalWindow, OpenWithDeleteForgetsTheOrbitals)
{
    MainWindow& w = start();
    const QString dir = QString(ZIN_TEST_DATA);
    open(dir + "/qm/water_sto3g.fchk", "Gaussian Fchk (*.fch *.fchk)");
    ASSERT_EQ(w.get_atom()->get_natom(), 3);
    ASSERT_GT(w.get_orbdata()->get_norb(), 0);
    // The answers are used in the order they are queued, so the one for the open question has to
    // come before the one for the save question.
    prompts.items.push_back(2);  // Delete
    prompts.items.push_back(2);  // Discard, in the save question
    open(dir + "/app/caffeine.sdf", "SDF (*.sdf *.mol)");
    EXPECT_EQ(w.get_atom()->get_natom(), 24);
    // The structure was replaced by one without orbitals, so the old set must be gone too.
    // Otherwise the Orbitals command would draw water's orbitals around caffeine.
    EXPECT_EQ(w.get_orbdata()->get_norb(), 0);
    EXPECT_FALSE(w.get_orbdata()->get_abinitio());
    const size_t asked = prompts.asked.size();
    w.find_action("Orbitals")->trigger();
    EXPECT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_FALSE(w.get_glwidget()->get_drawOrbitals());
}

TEST_F(OrbitalWindow, PlotCubeDataWithoutAGridSaysSo)
{
    MainWindow& w = start();
    const size_t asked = prompts.asked.size();
    w.find_action("Plot Cube Data")->trigger();
    EXPECT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_FALSE(w.get_glwidget()->get_drawOrbitals());
    // The display list stays empty as well, so the refusal leaves no half-built surface behind.
    EXPECT_TRUE(w.get_displst()->px.empty());
}
