// The Asymptote export: golden files of the edge cases, and files that
// Asymptote itself compiles to pictures.

#include "view_fixture.h"

#include "support/molfile_loader.h"
#include "support/recording_prompt.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A file that cannot be opened reads as empty bytes, so a missing golden file shows up as a text
// difference in the comparison and not as an error of its own.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString golden(const QString& name) { return QString(ZIN_TEST_DATA) + "/view/asy/" + name; }

}  // namespace

// Fixture for the export tests. Each test writes into its own temporary directory, which is
// removed with the fixture, and reads the messages put to the user from prompts.
class AsyTest : public ViewTest {
protected:
    RecordingPrompt prompts;
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // Sets all four flags each time, because tests write several files from one view and a flag
    // left on from the previous file would mix two styles.
    void styleOnly(bool stick, bool tube, bool bs, bool cpk)
    {
        view->set_stickStyle(stick);
        view->set_tubeStyle(tube);
        view->set_bsStyle(bs);
        view->set_cpkStyle(cpk);
    }
    // Exports to the temporary directory and returns the bytes written. The checks are EXPECT ones
    // because an ASSERT cannot be used in a function that returns a value; after a failed export
    // the caller goes on with whatever contents() finds.
    QByteArray write(const QString& name)
    {
        EXPECT_TRUE(view->write_asy_file(path(name)));
        EXPECT_EQ(view->get_asyFilename(), path(name));
        return contents(path(name));
    }
    // Compares with the golden file (rewritten when ZIN_UPDATE_GOLDEN is set).
    void expectGolden(const QByteArray& text, const QString& name)
    {
        // In update mode the golden file is replaced first and then compared with itself. The
        // QFile lives in this inner block so that it is closed, and its text flushed, before the
        // comparison reads the file again.
        if (qEnvironmentVariableIsSet("ZIN_UPDATE_GOLDEN")) {
            QFile f(golden(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        EXPECT_EQ(text, contents(golden(name))) << name.toStdString();
    }
    // Places a query on the given atoms with its point at p.
    void placeQuery(const std::vector<int>& atoms, const Eigen::Vector3d& p)
    {
        atom().set_clickmode(12);
        for (int a : atoms)
            click(pixelOf(a));
        click(pixel(p));
    }
};

TEST_F(AsyTest, EmptyStructureGivesTheHeaderOnly)
{
    expectGolden(write("empty.asy"), "empty.asy");
    // The header is also spelled out here, so regenerating the golden files cannot let a changed
    // header through unnoticed.
    EXPECT_EQ(contents(path("empty.asy")),
              "import three;\ncurrentprojection=perspective(0,0,3000);\ncurrentlight.background=white;\n\n"
              "real bondRadius=4;\n\n\n");
}

// The export uses 100 units per A. A flat molecule gets the distance 3000, and one reaching from z
// = -25 to 25 gets 50 * 100 = 5000.
TEST_F(AsyTest, DepthSetsTheProjectionDistance)
{
    molecule({{"C", 0, 0, 0}, {"C", 1, 0, 0}}, {});
    EXPECT_TRUE(write("flat.asy").contains("perspective(0,0,3000);"));
    atom().init();
    molecule({{"C", 0, 0, -25}, {"C", 0, 0, 25}}, {});
    EXPECT_TRUE(write("deep.asy").contains("perspective(0,0,5000);"));
}

TEST_F(AsyTest, SpheresBondsAndPensByStyle)
{
    // a carbon at (1, 2, 3), a double bond C=C, a triple bond C#C and C-O
    molecule({{"C", 1, 2, 3}, {"C", 2.3, 2, 3}, {"C", 1, 4, 3}, {"C", 2.2, 4, 3}, {"O", 1, 2, 4.4}},
             {{0, 1, 2}, {2, 3, 3}, {0, 4, 1}});
    // initialTransform recentres; place the atoms back where the file had them
    const double xyz[5][3] = {{1, 2, 3}, {2.3, 2, 3}, {1, 4, 3}, {2.2, 4, 3}, {1, 2, 4.4}};
    for (int i = 0; i < 5; ++i) {
        atom().set_x(i, xyz[i][0]);
        atom().set_y(i, xyz[i][1]);
        atom().set_z(i, xyz[i][2]);
    }
    styleOnly(false, false, false, true);
    expectGolden(write("cpk.asy"), "cpk.asy");
    // Coordinates and radii share the factor 100: the atom at (1, 2, 3) is shifted to
    // (100,200,300).
    EXPECT_TRUE(contents(path("cpk.asy")).contains("surface CSphere=scale3(194)*unitsphere;"));
    EXPECT_TRUE(contents(path("cpk.asy")).contains("draw(shift(100,200,300)*CSphere,CPen);"));
    // The CPK style draws spheres alone, so no bond line, and hence no line width, may appear.
    EXPECT_FALSE(contents(path("cpk.asy")).contains("linewidth"));
    styleOnly(false, false, true, false);
    expectGolden(write("bs.asy"), "bs.asy");
    // Ball-and-stick spheres are a fifth of the CPK size: 0.2 * 194 = 38.8.
    EXPECT_TRUE(contents(path("bs.asy")).contains("surface CSphere=scale3(38.8)*unitsphere;"));
    EXPECT_TRUE(contents(path("bs.asy")).contains("linewidth(12)"));
    styleOnly(true, false, false, false);
    const QByteArray stick = write("stick.asy");
    expectGolden(stick, "stick.asy");
    // double bond: +-0.06 v with v = (0, -65, 0) for the 130-long bond along x
    EXPECT_TRUE(stick.contains("draw((100,196.1,300) -- (230,196.1,300),CPen+linewidth(4));"));
    // 0.06 * 65 = 3.9, which puts the two lines at y = 200 - 3.9 = 196.1 and 200 + 3.9 = 203.9.
    EXPECT_TRUE(stick.contains("draw((100,203.9,300) -- (230,203.9,300),CPen+linewidth(4));"));
    // triple bond: three lines, the third on the axis
    EXPECT_TRUE(stick.contains("draw((100,400,300) -- (220,400,300),CPen+linewidth(4));"));
    // Two lines of the double bond, three of the triple bond and the carbon half of C-O make six.
    // Bonds between equal elements are not split into halves.
    EXPECT_EQ(stick.count("CPen+linewidth(4));"), 6);
    // C-O: two halves with their element pens
    EXPECT_TRUE(stick.contains("draw((100,200,300) -- (100,200,370),CPen+linewidth(4));"));
    // The halves meet at the midpoint, z = (300 + 440) / 2 = 370.
    EXPECT_TRUE(stick.contains("draw((100,200,370) -- (100,200,440),OPen+linewidth(4));"));
    EXPECT_TRUE(stick.contains("pen CPen=rgb(0.0,0.0,0.0);"));
    EXPECT_TRUE(stick.contains("pen OPen=rgb(1,0,0);"));
    styleOnly(false, true, false, false);
    EXPECT_TRUE(write("tube.asy").contains("linewidth(12)"));
}

TEST_F(AsyTest, HiddenMoleculesAndLonePairs)
{
    molecule({{"C", 0, 0, 0}, {"C", 1.5, 0, 0}}, {{0, 1, 1}});
    molecule({{"N", 5, 0, 0}, {"N", 6.1, 0, 0}}, {{0, 1, 3}});
    atom().set_molecule_visible(atom().get_molecule(2), 0);
    // The result of make_atom is one more than the index of the new atom, hence the - 1.
    const int lp = atom().make_atom("H", 0, 0, 40) - 1;  // made a lone pair below
    atom().set_atomnum(lp, 104);
    atom().set_atom_symbol(lp, "LP");
    atom().set_tkf_type(lp, 20);
    styleOnly(false, false, true, false);
    const QByteArray text = write("hidden.asy");
    expectGolden(text, "hidden.asy");
    EXPECT_EQ(text.count("NSphere,NPen);"), 2);  // spheres of the hidden molecule stay
    // Hiding a molecule removes its bonds, though its spheres are still drawn.
    EXPECT_FALSE(text.contains("NPen+linewidth"));
    EXPECT_FALSE(text.contains("LP"));
    // The lone pair is not drawn but still counts for the depth: it alone lies off the plane z =
    // 0, and 40 A * 100 gives 4000.
    EXPECT_TRUE(text.contains("perspective(0,0,4000);"));
}

TEST_F(AsyTest, MoleculePensRepeatEveryTenMolecules)
{
    // molecules numbered up to 10 (the empty ones hold no atoms)
    while (atom().get_nmolecule() < 10)
        atom().increment_molecule();
    ASSERT_EQ(atom().get_nmolecule(), 10);
    atom().make_atom("C", 0, 0, 0);
    atom().make_atom("C", 1.5, 0, 0);
    atom().make_bond(0, 1, 1);
    atom().generate_bonds();
    // Molecules 0, 1 and 10 are chosen so that the last shares a pen with the first; three
    // molecules in use then give two pen definitions.
    atom().set_molecule(0, 0);
    atom().set_molecule(1, 1);
    molecule({{"O", 3, 0, 0}}, {});
    atom().set_molecule(2, 10);
    // Label style 12 colours by molecule, which replaces the element pens by the Sub pens.
    view->set_labelStyle(12);
    const QByteArray text = write("mol.asy");
    expectGolden(text, "mol.asy");
    EXPECT_EQ(text.count("pen Sub"), 2);
    EXPECT_TRUE(text.contains("pen Sub1Pen=rgb(0,0,1);"));
    EXPECT_TRUE(text.contains("pen Sub2Pen=rgb(0,1,0);"));
    EXPECT_TRUE(text.contains("draw((0,0,0) -- (150,0,0),Sub1Pen+linewidth(4));") ||
                text.contains("Sub1Pen+linewidth(4));"));
}

TEST_F(AsyTest, EachLabelHoldsItsOwnMeasurement)
{
    if (!hasGL())
        GTEST_SKIP() << "query clicks need the GL projection";
    molecule({{"C", -0.76, 0, 0}, {"C", 0.76, 0, 0}, {"O", 1.5, 1.2, 0}}, {{0, 1, 1}, {1, 2, 1}});
    placeQuery({0, 1}, Eigen::Vector3d(-1.0, 2.0, 0.0));
    placeQuery({1, 2}, Eigen::Vector3d(2.0, -2.0, 0.0));
    placeQuery({0, 1, 2}, Eigen::Vector3d(1.0, 2.5, 0.0));
    ASSERT_EQ(view->get_nquery(), 3);
    styleOnly(true, false, false, false);
    const QByteArray text = write("queries.asy");
    EXPECT_TRUE(text.contains("pen queryPen=rgb(1.0,0.0,1.0);"));
    EXPECT_EQ(text.count("pen p=queryPen;"), 3);
    auto label = [&](const char* t) { return text.count(QByteArray("label(\"") + t); };
    // The closing quote is part of the pattern, so the whole label must match. The two distances
    // differ (1.52 and about 1.41 A), so a label holding another query's value would leave one
    // count at 0.
    char a[64], b[64], c[64];
    std::snprintf(a, sizeof a, "%8.4f A\"", atom().distjm(0, 1));
    std::snprintf(b, sizeof b, "%8.4f A\"", atom().distjm(1, 2));
    std::snprintf(c, sizeof c, "%8.4f Deg\"", atom().angljm(0, 1, 2));
    EXPECT_EQ(label(a), 1) << a;
    EXPECT_EQ(label(b), 1) << b;
    EXPECT_EQ(label(c), 1) << c;
    // The lower-case p is the pen local to each query, so the stick bonds, whose pens end in Pen,
    // are not counted.
    EXPECT_EQ(text.count("p+linewidth(4));"), 6);
}

// ---------------------------------------------------------------- Asymptote itself

class AsyCompileTest : public AsyTest {
protected:
    void SetUp() override
    {
        AsyTest::SetUp();
        // A skip in SetUp also keeps the test body from running.
        if (QStandardPaths::findExecutable("asy").isEmpty())
            GTEST_SKIP() << "asy is not installed";
    }
    // Runs asy in the temporary directory, where the picture lands beside its source; -noV keeps a
    // viewer from opening. If no picture was made, the returned image is null, which callers must
    // test.
    QImage compile(const QString& file)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start("asy", {"-f", "png", "-render=0", "-noV", file});
        EXPECT_TRUE(p.waitForFinished(180000));
        EXPECT_EQ(p.exitCode(), 0) << file.toStdString() << p.readAllStandardError().toStdString()
                                   << p.readAllStandardOutput().toStdString();
        QString png = file;
        png.replace(".asy", ".png");
        return QImage(png);
    }
};

TEST_F(AsyCompileTest, EveryStyleColourModeQueriesAndACoordinateBondCompile)
{
    ASSERT_GE(load_molfile(atom(), "view/formamide.sdf"), 0);
    atom().initialTransform();
    const int fe = atom().make_atom("Fe", 3.0, 0.0, 0.0) - 1;
    atom().make_bond(0, fe, 9);
    atom().generate_bonds();
    repaint();
    // Without GL the queries are left out, but every style is still compiled.
    if (hasGL()) {
        placeQuery({0}, Eigen::Vector3d(-2.0, 2.0, 0.0));
        placeQuery({0, 1}, Eigen::Vector3d(2.0, 2.0, 0.0));
        placeQuery({0, 1, 2}, Eigen::Vector3d(2.0, -2.0, 0.0));
        placeQuery({0, 1, 2, 3}, Eigen::Vector3d(-2.0, -2.0, 0.0));
    }
    int k = 0;
    for (int mol = 0; mol < 2; ++mol)
        for (int s = 0; s < 4; ++s) {
            view->set_labelStyle(mol ? 12 : 0);
            styleOnly(s == 0, s == 1, s == 2, s == 3);
            // Each of the eight combinations has its own file name, f0 to f7, so a picture left by
            // an earlier round cannot pass for a later one.
            const QString name = QString("f%1.asy").arg(k++);
            write(name);
            EXPECT_FALSE(compile(path(name)).isNull()) << name.toStdString();
        }
}

TEST_F(AsyCompileTest, WaterPictureIsRedWhereTheOxygenIs)
{
    molecule({{"O", 0, 0, 0}, {"H", 0.757, 0.586, 0}, {"H", -0.757, 0.586, 0}}, {{0, 1, 1}, {0, 2, 1}});
    styleOnly(false, false, false, true);
    write("water.asy");
    const QImage img = compile(path("water.asy"));
    ASSERT_FALSE(img.isNull());
    // the oxygen lies below the two hydrogens, which hide its upper half:
    // the picture's lower middle is the oxygen's red
    const QRgb c = img.pixel(img.width() / 2, img.height() * 7 / 8);
    EXPECT_GT(qRed(c), 60) << std::hex << c;
    EXPECT_GT(qRed(c), 3 * (qGreen(c) + qBlue(c))) << std::hex << c;
    const QRgb h = img.pixel(img.width() / 4, img.height() / 3);
    EXPECT_LT(std::abs(qRed(h) - qGreen(h)), 20) << std::hex << h;  // a grey hydrogen
}

TEST_F(AsyTest, UnwritableFileGivesAMessageNamingIt)
{
    molecule({{"O", 0, 0, 0}, {"H", 0.96, 0, 0}}, {{0, 1, 1}});
    // The directory "missing" is never created, so opening the file fails whatever rights the test
    // runs with.
    const QString bad = path("missing/scene.asy");
    EXPECT_FALSE(view->write_asy_file(bad));
    // Must stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().kind, "message");
    EXPECT_TRUE(prompts.asked.back().text.contains(bad));
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(AsyTest, ACoordinateBondIsOneLineOnTheBondAxis)
{
    molecule({{"C", 0, 0, 0}, {"Fe", 2, 0, 0}}, {{0, 1, 9}});
    ASSERT_EQ(atom().get_nbond(), 1);
    // Makes sure the bond kept order 9; otherwise the line counts below would say nothing about
    // coordinate bonds.
    ASSERT_EQ(atom().get_bond(0).ibo, 9);
    styleOnly(true, false, false, false);
    const QByteArray text = write("coord.asy");
    EXPECT_EQ(text.count("+linewidth(4));"), 2);  // the two halves of one line
    // The pattern matches the starting point of a line, so a line shifted sideways, as in a double
    // bond, would not be counted.
    EXPECT_EQ(text.count(",0,0) -- ("), 2);       // both on the axis (y = z = 0)
}
