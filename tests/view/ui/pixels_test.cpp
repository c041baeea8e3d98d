// What the view draws, read back from the frame buffer: atoms in their element
// colours where the camera projects them, the background elsewhere. Needs an
// OpenGL context (the test command runs these under a virtual X server).

#include "view_fixture.h"

#include <QDir>
#include <QImage>

namespace {

const std::vector<ViewAtom> kWater = {{"O", 0.0, 0.0, 0.0}, {"H", 0.757, 0.586, 0.0}, {"H", -0.757, 0.586, 0.0}};
const std::vector<ViewBond> kWaterBonds = {{0, 1, 1}, {0, 2, 1}};

// The pictures are for looking at and go to a directory under the working directory. The result of
// saving is not checked, so a failed save does not fail a test.
void save(const QImage& img, const QString& name)
{
    QDir().mkpath("screenshots");
    img.save("screenshots/" + name + ".png");
}

// The pixel's colour divided by the brightest channel, so that lighting does
// not matter.
bool looksLike(QRgb p, double r, double g, double b)
{
    // A half-lit red of (128, 0, 0) has m of about 0.5 and scales back to (1, 0, 0), which matches
    // pure red. Greys of different brightness all scale to (1, 1, 1), so this can tell a grey from
    // a hue but not one grey from another.
    const double m = std::max({qRed(p), qGreen(p), qBlue(p)}) / 255.0;
    const double cm = std::max({r, g, b});
    // Nearly black pixels are refused: their ratios would be mostly rounding, and pure black would
    // divide by zero.
    if (m < 0.1)
        return false;
    return std::fabs(qRed(p) / 255.0 / m - r / cm) < 0.12 && std::fabs(qGreen(p) / 255.0 / m - g / cm) < 0.12 &&
           std::fabs(qBlue(p) / 255.0 / m - b / cm) < 0.12;
}

}  // namespace

class PixelTest : public ViewTest {
protected:
    // The base set-up runs first because it makes the view that hasGL and the tests rely on. A
    // skip raised here keeps the test body from running.
    void SetUp() override
    {
        ViewTest::SetUp();
        if (!hasGL())
            GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    }
    // Sets all four flags on every call, so that no style is left over from an earlier draw, and
    // repaints before the picture is read.
    QImage draw(bool stick, bool tube, bool bs, bool cpk)
    {
        view->set_stickStyle(stick);
        view->set_tubeStyle(tube);
        view->set_bsStyle(bs);
        view->set_cpkStyle(cpk);
        repaint();
        return view->render_image();
    }
};

TEST_F(PixelTest, BallAndStickShowsElementColoursOnTheBackground)
{
    molecule(kWater, kWaterBonds);
    const QImage img = draw(false, false, true, false);
    save(img, "water-ballstick");
    // The image must have this size for pixelOf and pixel to serve directly as positions in it.
    ASSERT_EQ(img.size(), QSize(800, 600));
    EXPECT_TRUE(looksLike(img.pixel(pixelOf(0)), 1, 0, 0)) << std::hex << img.pixel(pixelOf(0));
    EXPECT_TRUE(looksLike(img.pixel(pixelOf(1)), 0.9, 0.9, 0.9)) << std::hex << img.pixel(pixelOf(1));
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(790, 590), qRgb(0, 0, 0));
}

TEST_F(PixelTest, StickBondsAreHalfInEachAtomsColour)
{
    molecule(kWater, kWaterBonds);
    // A background other than black, so the corner check below shows that the chosen colour
    // reaches the picture.
    view->restore_background(QColor(40, 60, 90));
    const QImage img = draw(true, false, false, false);
    save(img, "water-stick");
    const Eigen::Vector3d o = atom().get_coord(0), h = atom().get_coord(1);
    // The colour changes halfway along the bond, so a quarter of the way from the oxygen is in its
    // red half and three quarters is in the hydrogen's half. Sticks are compared exactly, without
    // looksLike: 0.9 of 255 comes out as 230.
    EXPECT_EQ(img.pixel(pixel(o + 0.25 * (h - o))), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(pixel(o + 0.75 * (h - o))), qRgb(230, 230, 230));
    EXPECT_EQ(img.pixel(10, 10), qRgb(40, 60, 90));
}

TEST_F(PixelTest, EveryStyleDraws)
{
    molecule({{"C", -0.75, 0.0, 0.0}, {"O", 0.56, 0.3, 0.0}, {"N", -1.4, 1.2, 0.1}, {"H", -1.2, -0.9, 0.3}},
             {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}});
    const struct {
        const char* name;
        bool stick, tube, bs, cpk;
    } styles[] = {{"stick", true, false, false, false},
                  {"tubes", false, true, false, false},
                  {"ballstick", false, false, true, false},
                  {"cpk", false, false, false, true}};
    for (const auto& s : styles) {
        // The spheres are drawn zoomed out. The scale is not set back, which is harmless only
        // while this style stays last in the list.
        if (s.cpk)
            view->set_screenScale(0.6);
        const QImage img = draw(s.stick, s.tube, s.bs, s.cpk);
        save(img, QString("formamide-like-") + s.name);
        // Looks at every fourth pixel in both directions, 200 by 150 samples in an 800 by 600
        // picture, and asks for more than 20 that differ from the background.
        int lit = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4)
                lit += img.pixel(x, y) != qRgb(0, 0, 0);
        EXPECT_GT(lit, 20) << s.name;
        // The nitrogen is drawn blue wherever a style puts something on it.
        if (!s.cpk) {
            // For sticks the sample is (3 N + C) / 4, a quarter of the way from the nitrogen to
            // the carbon and so the middle of the nitrogen's half of the bond. The other styles
            // are sampled at the atom itself.
            EXPECT_TRUE(looksLike(img.pixel(s.stick ? pixel((atom().get_coord(2) * 3 + atom().get_coord(0)) / 4)
                                                    : pixelOf(2)),
                                  0, 0, 1))
                << s.name;
        }
    }
}

TEST_F(PixelTest, AnUnbondedAtomIsMarkedInTheHighlightColour)
{
    // Without bonds the stick style has no half-bond to show for these atoms, so the mark is all
    // that can be seen of them.
    molecule({{"Na", 0.0, 0.0, 0.0}, {"Cl", 2.8, 0.0, 0.0}}, {});
    const QImage img = draw(true, false, false, false);
    // black background: the highlight is white
    const QRgb p = img.pixel(pixelOf(0));
    EXPECT_GT(qRed(p), 200);
    EXPECT_GT(qGreen(p), 200);
    EXPECT_GT(qBlue(p), 200);
}

TEST_F(PixelTest, MarksOfAtomsNoLongerInTheStoreAreSkipped)
{
    molecule(kWater, kWaterBonds);
    // The store holds atoms 0 to 2. Each kind of mark below gets at least one index outside that
    // range, both beyond the end and negative, and drawing has to pass over them without reading
    // past the store.
    fixed.set_fixed_atoms(99);
    fixed.set_fixed_dist_atoms(0, 500, 1.0, 5.0);
    fixed.set_fixed_angle_atoms(-3, 0, 77, 90.0, 1.0);
    fixed.set_fixed_tor_atoms(0, 1, 2, 3000, 60.0);
    atom().add_selatom(42);
    atom().add_selbnd({1, 77});
    atom().set_clickmode(12);
    // Two hits leave a query open, so an unfinished one is drawn as well.
    for (int a : {0, 1})
        click(pixelOf(a));
    atom().set_selected_molecule(12);
    for (bool tubes : {false, true}) {
        const QImage img = draw(!tubes, tubes, false, false);
        EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 0));
        EXPECT_NE(img.pixel(pixelOf(0)), qRgb(0, 0, 0));  // the real atoms are still drawn
    }
}

TEST_F(PixelTest, ATorsionRestraintIsDrawnAndADriveTorsionOnlyWhileItDrives)
{
    // Butane-like chain laid out flat so that the 1-4 line crosses empty space.
    molecule({{"C", -3.0, 0.0, 0.0}, {"C", -1.0, 1.0, 0.0}, {"C", 1.0, 1.0, 0.0},
              {"C", 3.0, 0.0, 0.0}},
             {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
    // The outer atoms lie at y = 0 and the inner bond at y = 1, so the middle of the 1-4 line is a
    // pixel that no bond covers. Whatever shows there comes from the torsion mark.
    const QPoint mid = pixel((atom().get_coord(0) + atom().get_coord(3)) / 2);
    // Draws anew on each call, so every check sees the restraints as they are at that moment.
    auto magenta = [&] {
        const QImage img = draw(true, false, false, false);
        return looksLike(img.pixel(mid), 1, 0, 1);
    };
    EXPECT_FALSE(magenta());
    fixed.set_fixed_tor_data(0, 1, 2, 3, -180, 180, 30);  // kept for the next drive
    fixed.set_driving(true);
    EXPECT_TRUE(magenta());
    fixed.set_driving(false);
    EXPECT_FALSE(magenta());
    fixed.set_fixed_tor_atoms(0, 1, 2, 3, 60.0);  // a restraint
    EXPECT_TRUE(magenta());
}
