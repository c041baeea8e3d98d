// What the view shows and writes, driven through the real main window: query
// read-outs, atom labels, backbone and ribbon, image files, printing and the
// scene exports.

#include "app_fixture.h"

#include "model/atom.h"
#include "view/ui/camera.h"
#include "view/ui/dialogLabels.h"
#include "view/ui/dlgPovRay.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

QString fixture(const char* name) { return QString(ZIN_TEST_DATA) + "/view/" + name; }

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString g(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

void screenshot(const QImage& img, const QString& name)
{
    QDir().mkpath("screenshots");
    img.save("screenshots/" + name + ".png");
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class GraphicsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        start();
        QTest::qWaitForWindowExposed(window.get());
    }
    Atom& atom() { return *window->get_atom(); }
    GLWidget& view() { return *window->get_glwidget(); }
    bool hasGL() { return view().isValid() && view().context() && view().context()->isValid(); }

    void open(const char* name, const QString& filter = "SDF (*.sdf *.mol)")
    {
        prompts.files.push_back(chosen(fixture(name), filter));
        window->find_action("&Open...")->trigger();
        view().repaint();
    }
    QPoint pixelOf(int ia)
    {
        const Eigen::Vector3d w = view().get_camera()->project(atom().get_coord(ia));
        return QPoint(int(std::lround(w.x())), int(std::lround(w.y())));
    }
    void click(QPoint p) { QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, p); }
    // Query mode, the atoms clicked in order, then a free spot above (or
    // below) the first atom; returns the read-out texts of the repaint.
    QStringList query(const std::vector<int>& atoms, bool above)
    {
        window->find_action("Query")->trigger();
        for (int a : atoms)
            click(pixelOf(a));
        const QPoint first = pixelOf(atoms.empty() ? 0 : atoms[0]);
        click(QPoint(first.x() + 37, above ? 40 : view().height() - 40));
        view().repaint();
        return texts();
    }
    QStringList texts()
    {
        QStringList l;
        for (const GLWidget::DrawnText& t : view().get_drawn_texts())
            l << t.text;
        return l;
    }
};

TEST_F(GraphicsTest, QueriesOnEthaneReadTheGeometry)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("ethane.sdf");
    ASSERT_EQ(atom().get_natom(), 8);
    // atoms 2 and 5 are anti-periplanar-free gauche hydrogens on the two carbons
    // (RDKit on the fixture: H-C-C-H -60.003, H...H 2.5003 A, H-C-C 110.57)
    struct Case {
        std::vector<int> atoms;
        bool above;
        QString expected;
    };
    const double j4 = atom().couple(2, 0, 1, 5);
    const double phi = atom().dihdrl(2, 0, 1, 5);
    EXPECT_NEAR(std::fabs(phi), 60.003, 0.002);
    EXPECT_NEAR(atom().distjm(2, 5), 2.5003, 0.0001);
    // ethane's hydrogens are all the substituents there are: the coupling
    // rules have no case for that and give their "no rule" value
    EXPECT_NEAR(j4, -999.99, 1e-9);
    const Case cases[] = {
        {{0, 1}, true, "1.5121 A"},
        {{2, 0, 1}, true, "110.57  Deg"},
        {{2, 0, 1}, false, "110.57 Deg"},
        {{2, 5}, true, "2.5003 A  " + g(j4, 4) + " Hz  " + g(phi, 4) + "  Deg"},
        {{2, 0, 1, 5}, true, g(j4, 5) + "  Hz    " + g(phi, 5) + "  Deg"},
        {{2, 0, 1, 5}, false, g(j4, 5) + "  Hz    " + g(phi, 5) + " Deg"},
        {{0, 1, 1, 0}, true, g(atom().dihdrl(0, 1, 1, 0), 5) + "  Deg"},
    };
    for (const Case& c : cases) {
        view().init_query();
        const QStringList t = query(c.atoms, c.above);
        ASSERT_EQ(t.size(), 1) << c.expected.toStdString();
        EXPECT_EQ(t[0].toStdString(), c.expected.toStdString());
    }
    // the read-out shows as soon as the atoms are clicked, before a free
    // spot pins it
    view().init_query();
    window->find_action("Query")->trigger();
    for (int a : {0, 1})
        click(pixelOf(a));
    view().repaint();
    EXPECT_EQ(texts(), QStringList({"1.5121 A"}));
    // the leader lines: magenta pixels between the first atom and the text
    view().init_query();
    query({0, 1}, true);
    if (hasGL()) {
        const QImage img = view().render_image();
        screenshot(img, "query-ethane");
        int magenta = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == qRgb(255, 0, 255))
                    ++magenta;
        EXPECT_GT(magenta, 50);
        // half way along each leader line, from atom 0 and from atom 1 to
        // the point clicked
        const QPoint spot(pixelOf(0).x() + 37, 40);
        for (int a : {0, 1}) {
            const QPoint mid = (pixelOf(a) + spot) / 2;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = img.pixel(mid + QPoint(dx, dy)) == qRgb(255, 0, 255);
            EXPECT_TRUE(found) << "leader line of atom " << a;
        }
    }
}

TEST_F(GraphicsTest, OneAtomQueryShowsCoordinatesChargeAndChirality)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("r_2_butanol.mol");
    // the centre: the carbon bonded to the oxygen (RDKit: R)
    int o = 0;
    while (atom().get_atomnum(o) != 8)
        ++o;
    int centre = -1;
    for (int s = 0; s < 4; ++s)
        if (atom().get_iat(o, s) >= 0 && atom().get_atomnum(atom().get_iat(o, s)) == 6)
            centre = atom().get_iat(o, s);
    ASSERT_GE(centre, 0);
    const QStringList t = query({centre}, true);
    ASSERT_EQ(t.size(), 1);
    auto c = [](double v) { return std::fabs(v) < 0.0001 ? 0.01 : v; };
    const QString expected = "xyz: " + g(c(atom().get_x(centre)), 3) + "  " + g(c(atom().get_y(centre)), 3) + "  " +
                             g(c(atom().get_z(centre)), 3) + " Chrg: " + g(atom().get_charge(centre), 4) +
                             " Chiral: R";
    EXPECT_EQ(t[0].toStdString(), expected.toStdString());
}

TEST_F(GraphicsTest, ACarbonWithTwoHydrogensHasNoChiralityLabel)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("propane.sdf");
    const QStringList p = query({1}, false);
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].endsWith(" Chiral: ?")) << p[0].toStdString();
}

TEST_F(GraphicsTest, FiveClickedAtomsKeepTheFirstFourAndFiftyQueriesAreTheLimit)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("propane.sdf");
    query({3, 0, 1, 2, 4}, true);
    EXPECT_EQ(view().get_nquery(), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(view().get_qatom(0, k), std::vector<int>({3, 0, 1, 2})[k]);
    view().init_query();
    for (int q = 0; q < 50; ++q)
        query({0, 1}, true);
    EXPECT_EQ(view().get_nquery(), 50);
    EXPECT_EQ(texts().size(), 50);
    query({0, 1}, true);
    EXPECT_EQ(view().get_nquery(), 50);
    EXPECT_EQ(view().get_qatom(49, 0), 0);
}

TEST_F(GraphicsTest, AQueryOnADeletedAtomIsDroppedAtTheNextRepaint)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("propane.sdf");
    query({8, 10}, true);
    query({0, 1}, true);
    ASSERT_EQ(view().get_nquery(), 2);
    atom().delete_atom(10);
    atom().reseq();
    view().repaint();
    EXPECT_EQ(view().get_nquery(), 1);
    EXPECT_EQ(view().get_qatom(0, 0), 0);
    EXPECT_EQ(texts().size(), 1);
}

TEST_F(GraphicsTest, LabelsDialogStylesAndKeys)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("propane.sdf");
    window->find_action("Labels")->trigger();
    auto dialogs = window->findChildren<DialogLabels*>();
    ASSERT_EQ(dialogs.size(), 1);
    DialogLabels& d = *dialogs[0];
    EXPECT_EQ(d.windowTitle(), "Labels");
    ASSERT_EQ(d.style_box()->count(), 14);
    EXPECT_EQ(d.style_box()->itemText(1), "Atom  Symbols");
    EXPECT_EQ(d.style_box()->itemText(3), "Atom  Numbers(1 to n)");
    ASSERT_EQ(d.key_list()->count(), 7);
    EXPECT_EQ(d.selection_edit()->text(), "all");

    // a key while the style is "Bonds" changes nothing
    d.key_list()->setCurrentRow(4);
    EXPECT_EQ(view().get_labelSelect(), 0);

    // style 3, serial numbers 3 and 7: labels 4 and 8 beside atoms 3 and 7
    d.style_box()->setCurrentIndex(3);
    d.key_list()->setCurrentRow(0);
    d.key_list()->setCurrentRow(4);
    EXPECT_EQ(d.selection_edit()->text(), "serial ");
    QTest::keyClicks(d.selection_edit(), "3 7 ");
    view().repaint();
    const auto& drawn = view().get_drawn_texts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "4");
    EXPECT_EQ(drawn[1].text, "8");
    EXPECT_TRUE(drawn[0].at.isApprox(atom().get_coord(3) + Eigen::Vector3d(0.1, 0.1, 0.1)));

    // name key: nothing is added until a blank follows the symbol
    d.style_box()->setCurrentIndex(1);
    d.key_list()->setCurrentRow(1);
    ASSERT_EQ(d.value_list()->count(), 2);  // C, H in atom order
    EXPECT_EQ(d.value_list()->item(0)->text(), "C");
    QTest::keyClicks(d.selection_edit(), "C");
    view().repaint();
    EXPECT_TRUE(texts().isEmpty());
    QTest::keyClicks(d.selection_edit(), " ");
    view().repaint();
    EXPECT_EQ(texts(), QStringList({"C", "C", "C"}));
    // symbol labels stand at the atom's centre
    EXPECT_TRUE(view().get_drawn_texts()[0].at.isApprox(atom().get_coord(0)));

    // picking a value: type key, the first type offered
    d.style_box()->setCurrentIndex(2);
    d.key_list()->setCurrentRow(2);
    ASSERT_GE(d.value_list()->count(), 2);
    d.value_list()->setCurrentRow(1);
    view().repaint();
    int withType = 0;
    const int type = d.value_list()->item(1)->text().toInt();
    for (int i = 0; i < atom().get_natom(); ++i)
        withType += atom().get_type(i) == type;
    EXPECT_EQ(texts().size(), withType);
}

TEST_F(GraphicsTest, LabelStylesWriteTheirValues)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("propane.sdf");
    struct Case {
        int style;
        QString (*text)(Atom&, int);
    };
    const Case cases[] = {
        {1, [](Atom& a, int i) { return QString::fromStdString(a.get_atom_symbol(i)); }},
        {2, [](Atom&, int i) { return QString::number(i); }},
        {3, [](Atom&, int i) { return QString::number(i + 1); }},
        {4, [](Atom& a, int i) { return QString::number(a.get_type(i)); }},
        {5, [](Atom& a, int i) { return QString::number(a.get_tkf_type(i)); }},
        {6, [](Atom& a, int i) { return QString::number(a.get_mm3_type(i)); }},
        {7, [](Atom& a, int i) { return QString::number(a.get_mmff_type(i)); }},
        {8, [](Atom& a, int i) { return QString::number(a.get_opls_type(i)); }},
        {9, [](Atom& a, int i) { return QString::number(a.get_oplsua_type(i)); }},
        {10, [](Atom& a, int i) { return g(a.get_charge(i), 6); }},
        {11, [](Atom& a, int i) { return QString::number(a.get_molecule(i)); }},
    };
    for (const Case& c : cases) {
        view().set_labelStyle(c.style);
        view().set_labelSelect(0);
        view().repaint();
        const auto& drawn = view().get_drawn_texts();
        ASSERT_EQ(int(drawn.size()), atom().get_natom()) << c.style;
        for (int i = 0; i < atom().get_natom(); ++i)
            EXPECT_EQ(drawn[i].text, c.text(atom(), i)) << "style " << c.style << " atom " << i;
    }
    // mmff types of propane: carbons 1, hydrogens 5
    EXPECT_EQ(atom().get_mmff_type(0), 1);
    for (int style : {0, 12, 13}) {
        view().set_labelStyle(style);
        view().repaint();
        EXPECT_TRUE(texts().isEmpty()) << style;
    }
    // every tenth atom: atom 0 and 10
    view().set_labelStyle(2);
    view().set_labelSelect(5);
    view().repaint();
    EXPECT_EQ(texts(), QStringList({"0", "10"}));
    view().set_labelSelect(6);
    view().repaint();
    EXPECT_EQ(texts(), QStringList({"0"}));
}

TEST_F(GraphicsTest, LabelsAreInTheComplementOfTheBackground)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("propane.sdf");
    view().restore_background(Qt::white);
    view().set_labelStyle(1);
    view().repaint();
    ASSERT_FALSE(view().get_drawn_texts().empty());
    EXPECT_EQ(view().get_drawn_texts()[0].color, QColor(Qt::black));
    if (!hasGL())
        return;
    const QImage img = view().render_image();
    screenshot(img, "labels-propane");
    view().set_labelStyle(0);
    const QImage bare = view().render_image();
    ASSERT_EQ(img.size(), view().size());
    // the symbol adds dark pixels around each carbon
    for (int i = 0; i < 3; ++i) {
        const QPoint p = pixelOf(i);
        int added = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -4; dx <= 14; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (!img.rect().contains(q))
                    continue;
                if (img.pixel(q) == qRgb(0, 0, 0) && bare.pixel(q) != qRgb(0, 0, 0))
                    ++added;
            }
        EXPECT_GT(added, 3) << i;
    }
}

TEST_F(GraphicsTest, RibbonOfCrambin)
{
    open("1CRN.pdb", "PDB (*.pdb)");
    ASSERT_EQ(atom().get_natom(), 327);
    QAction* ribbon = window->find_action("Draw Ribbon");
    ASSERT_TRUE(ribbon->isEnabled());
    ribbon->trigger();
    ASSERT_TRUE(view().get_drawRibbon());
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(atom().get_strand1_size(), 199);
        EXPECT_EQ(atom().get_strand2_size(), 199);
        EXPECT_EQ(atom().get_strand3_size(), 199);
        EXPECT_EQ(atom().get_strand4_size(), 199);
        ribbon->trigger();
        EXPECT_FALSE(view().get_drawRibbon());
        ribbon->trigger();
        EXPECT_TRUE(view().get_drawRibbon());
    }
    // at every sample strands 1 and 2 stand on one side of the C-alpha trace,
    // 3 and 4 on the other, 2 and 4 twice as far out
    auto pt = [&](int st, int k) -> Eigen::Vector3d {
        Atom& a = atom();
        switch (st) {
        case 1: return {a.get_strand1_x(k), a.get_strand1_y(k), a.get_strand1_z(k)};
        case 2: return {a.get_strand2_x(k), a.get_strand2_y(k), a.get_strand2_z(k)};
        case 3: return {a.get_strand3_x(k), a.get_strand3_y(k), a.get_strand3_z(k)};
        default: return {a.get_strand4_x(k), a.get_strand4_y(k), a.get_strand4_z(k)};
        }
    };
    for (int k = 0; k < 199; ++k) {
        const Eigen::Vector3d s1 = pt(1, k), s2 = pt(2, k), s3 = pt(3, k), s4 = pt(4, k);
        ASSERT_TRUE(s1.allFinite() && s2.allFinite() && s3.allFinite() && s4.allFinite());
        const Eigen::Vector3d m = (s1 + s3) / 2;
        EXPECT_LT(((s2 - m) - 2 * (s1 - m)).norm(), 1e-9) << k;
        EXPECT_LT(((s4 - m) - 2 * (s3 - m)).norm(), 1e-9) << k;
    }
    // the first sample is the first guide point, beside the first C-alpha pair
    const Eigen::Vector3d ca0 = atom().get_coord(atom().get_calpha(0)), ca1 = atom().get_coord(atom().get_calpha(1));
    EXPECT_LT(((pt(1, 0) + pt(3, 0)) / 2 - (ca0 + ca1) / 2).norm(), 1e-9);
    if (hasGL()) {
        // the four strands in yellow, red, magenta and cyan lines
        const QImage img = view().render_image();
        screenshot(img, "ribbon-crambin");
        int yellow = 0, red = 0, magenta = 0, cyan = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                yellow += p == qRgb(255, 255, 0);
                red += p == qRgb(255, 0, 0);
                magenta += p == qRgb(255, 0, 255);
                cyan += p == qRgb(0, 255, 255);
            }
        EXPECT_GT(yellow, 100);
        EXPECT_GT(red, 100);
        EXPECT_GT(magenta, 100);
        EXPECT_GT(cyan, 100);
    }
    QAction* bbone = window->find_action("Draw Back Bone");
    ASSERT_TRUE(bbone->isEnabled());
    bbone->trigger();
    EXPECT_TRUE(view().get_drawBbone());
}

TEST_F(GraphicsTest, RibbonStaysOffOnANonProtein)
{
    open("propane.sdf");
    window->find_action("Draw Ribbon")->trigger();
    EXPECT_FALSE(view().get_drawRibbon());
    window->find_action("Draw Back Bone")->trigger();
    EXPECT_FALSE(view().get_drawBbone());
    EXPECT_EQ(atom().get_strand1_size(), 0);
}

TEST_F(GraphicsTest, SaveGraphicsWritesImagesAndRemembersFolderAndFilter)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("caffeine.sdf");
    QTemporaryDir out;
    // JPEG chosen, name ends in .png: the name says the kind, a PNG
    const QString pngName = out.path() + "/picture.png";
    prompts.files.push_back(chosen(pngName, "JPEG  (*.jpg)"));
    window->find_action("&Save Graphics File")->trigger();
    ASSERT_TRUE(prompts.asked.back().kind == "save");
    EXPECT_EQ(prompts.asked.back().title, "Save Image File");
    EXPECT_EQ(prompts.asked.back().filters, MainWindow::graphics_filters());
    EXPECT_TRUE(contents(pngName).startsWith("\x89PNG"));
    QImageReader png(pngName);
    EXPECT_EQ(png.format(), "png");
    EXPECT_EQ(png.size(), view().size());
    // and the other way round: JPEG data under a .jpg name chosen with PNG
    const QString jpgName = out.path() + "/picture.jpg";
    prompts.files.push_back(chosen(jpgName, "PNG (*.png)"));
    window->find_action("&Save Graphics File")->trigger();
    EXPECT_EQ(QImageReader(jpgName).format(), "jpeg");
    // a PNG lying under a .jpg name, for the overwrite question below
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(jpgName, "PNG"));

    struct Case {
        const char* name;
        const char* filter;
        const char* format;
    };
    for (const Case& c : {Case{"a.jpg", "JPEG  (*.jpg)", "jpeg"}, Case{"b.tif", "TIFF (*.tif)", "tiff"}}) {
        prompts.files.push_back(chosen(out.path() + "/" + c.name, c.filter));
        window->find_action("&Save Graphics File")->trigger();
        QImageReader r(out.path() + "/" + c.name);
        EXPECT_EQ(r.format(), QByteArray(c.format)) << c.name;
        EXPECT_FALSE(r.read().isNull()) << c.name;
    }
    // an existing file is replaced only when the user agrees
    prompts.files.push_back(chosen(jpgName, "JPEG  (*.jpg)"));
    prompts.buttons.push_back(prompt::No);
    window->find_action("&Save Graphics File")->trigger();
    EXPECT_EQ(prompts.asked.back().kind, "question");
    EXPECT_EQ(QImageReader(jpgName).format(), "png");
    prompts.files.push_back(chosen(jpgName, "JPEG  (*.jpg)"));
    prompts.buttons.push_back(prompt::Yes);
    window->find_action("&Save Graphics File")->trigger();
    EXPECT_EQ(QImageReader(jpgName).format(), "jpeg");
    prompts.files.push_back(chosen(out.path() + "/b.tif", "TIFF (*.tif)"));
    prompts.buttons.push_back(prompt::Yes);
    window->find_action("&Save Graphics File")->trigger();

    // the next dialog starts in the last folder with the last filter, also
    // after a restart
    window->find_action("&Save Graphics File")->trigger();  // cancelled
    EXPECT_EQ(prompts.asked.back().text, out.path());
    QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    EXPECT_EQ(s.value("Save Image Filter").toString(), "TIFF (*.tif)");
    EXPECT_EQ(s.value("Save Image Path").toString(), out.path());
    ASSERT_TRUE(closeWith([](MydlgExit& d) { d.exit_button()->click(); }));
    window.reset();
    start();
    window->find_action("&Save Graphics File")->trigger();  // cancelled
    EXPECT_EQ(prompts.asked.back().text, out.path());

    // an unwritable path gives a message naming it
    const QString bad = out.path() + "/missing/folder/x.png";
    prompts.files.push_back(chosen(bad, "PNG (*.png)"));
    const size_t before = prompts.asked.size();
    window->find_action("&Save Graphics File")->trigger();
    ASSERT_EQ(prompts.asked.size(), before + 2);
    EXPECT_EQ(prompts.asked.back().kind, "message");
    EXPECT_TRUE(prompts.asked.back().text.contains(bad));
}

TEST_F(GraphicsTest, AsymptoteFilterRefusesStereo)
{
    open("water.sdf");
    QTemporaryDir out;
    const QString name = out.path() + "/w.asy";
    struct Case {
        bool ss, rg;
        const char* text;
    };
    const Case cases[] = {
        {true, false, "We don't know  how to do 3D side by side stereo in a 3D PDF. Turn off side by side stereo if you want to create a 3D PDF file!"},
        {true, true, "We don't know  how to do 3D side by side stereo in a 3D PDF. Turn off side by side stereo if you want to create a 3D PDF file!"},
        {false, true, "Red_Green stereo is not supported in 3D PDF."},
    };
    for (const Case& c : cases) {
        view().set_ss_stereo(c.ss);
        view().set_rg_stereo(c.rg);
        prompts.files.push_back(chosen(name, "Asymptote-3DPdf (*.asy)"));
        window->find_action("&Save Graphics File")->trigger();
        EXPECT_EQ(prompts.asked.back().title, "3D-PDF");
        EXPECT_EQ(prompts.asked.back().text, c.text);
        EXPECT_FALSE(QFile::exists(name));
    }
    view().set_ss_stereo(0);
    view().set_rg_stereo(0);
    prompts.files.push_back(chosen(name, "Asymptote-3DPdf (*.asy)"));
    window->find_action("&Save Graphics File")->trigger();
    EXPECT_TRUE(contents(name).startsWith("import three;\n"));
}

TEST_F(GraphicsTest, PovRayFilterWritesTheSceneOfTheAcceptedDialog)
{
    open("water.sdf");
    QTemporaryDir out;
    const QString name = out.path() + "/w.pov";
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<dlgPovRay*>(w))
                if (d->isVisible())
                    for (QPushButton* b : d->findChildren<QPushButton*>())
                        if (b->text() == "Accept")
                            b->click();
    });
    prompts.files.push_back(chosen(name, "POV_Ray (*.pov)"));
    window->find_action("&Save Graphics File")->trigger();
    EXPECT_TRUE(contents(name).startsWith("/* \n   POV-Ray Scene Description File writen by \n"));
}

TEST_F(GraphicsTest, PrintKeepsTheAspectRatioFiveDevicePixelsShort)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("caffeine.sdf");
    // the print command itself: a cancelled print dialog prints nothing
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
    });
    window->find_action("&Print...")->trigger();

    QTemporaryDir out;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.path() + "/view.pdf");
    printer.setPageOrientation(QPageLayout::Portrait);
    ASSERT_TRUE(window->print_picture(printer));
    EXPECT_TRUE(contents(out.path() + "/view.pdf").startsWith("%PDF"));
    // the fitted size of a wide view on a tall page
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    QSize fitted = view().size();
    fitted.scale(page.size(), Qt::KeepAspectRatio);
    EXPECT_EQ(fitted.width(), page.width());
    EXPECT_LT(fitted.height(), page.height());
    EXPECT_EQ(window->last_print_viewport(), QRect(0, 0, fitted.width() - 5, fitted.height() - 5));

    // a printer whose painter cannot start gives a message
    QPrinter broken(QPrinter::ScreenResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(out.path() + "/missing/folder/view.pdf");
    const size_t before = prompts.asked.size();
    EXPECT_FALSE(window->print_picture(broken));
    ASSERT_EQ(prompts.asked.size(), before + 1);
    EXPECT_EQ(prompts.asked.back().text, "The printer could not be started.");
}

TEST_F(GraphicsTest, BackboneTracesEachChainInItsColour)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("nine_chains.pdb", "PDB (*.pdb)");
    ASSERT_GE(atom().get_nchain(), 9);  // the closing chain after the last TER may be empty
    window->find_action("Draw Back Bone")->trigger();
    ASSERT_TRUE(view().get_drawBbone());
    if (!hasGL())
        return;
    const QImage img = view().render_image();
    screenshot(img, "backbone-nine-chains");
    struct Case {
        int chain;
        bool red, green, blue;
    };
    for (const Case& c : {Case{0, true, false, false}, Case{1, true, true, false}, Case{8, true, true, true}}) {
        const int i = atom().get_chain_start(c.chain);
        const Eigen::Vector3d m = (atom().get_coord(atom().get_calpha(i)) + atom().get_coord(atom().get_calpha(i + 1))) / 2;
        const Eigen::Vector3d w = view().get_camera()->project(m);
        const QRgb p = img.pixel(int(std::lround(w.x())), int(std::lround(w.y())));
        const int top = std::max({qRed(p), qGreen(p), qBlue(p)});
        ASSERT_GT(top, 60) << c.chain;
        EXPECT_EQ(qRed(p) > top / 2, c.red) << c.chain << std::hex << " " << p;
        EXPECT_EQ(qGreen(p) > top / 2, c.green) << c.chain << std::hex << " " << p;
        EXPECT_EQ(qBlue(p) > top / 2, c.blue) << c.chain << std::hex << " " << p;
    }
}

TEST_F(GraphicsTest, MoleculeColourStyleRepeatsEveryTenMolecules)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("water.sdf");
    ASSERT_EQ(atom().get_natom(), 3);
    view().set_stickStyle(false);
    view().set_bsStyle(true);
    view().set_labelStyle(12);
    view().repaint();
    EXPECT_TRUE(texts().isEmpty());
    if (!hasGL())
        return;
    struct Case {
        int molecule;
        QRgb colour;  // the palette colour's direction
    };
    for (const Case& c : {Case{0, qRgb(0, 0, 255)}, Case{9, qRgb(255, 160, 166)}, Case{10, qRgb(0, 0, 255)}, Case{1, qRgb(0, 255, 0)}}) {
        for (int i = 0; i < 3; ++i)
            atom().set_molecule(i, c.molecule);
        const QImage img = view().render_image();
        const QRgb p = img.pixel(pixelOf(0));
        const double top = std::max({qRed(p), qGreen(p), qBlue(p)});
        const double ctop = std::max({qRed(c.colour), qGreen(c.colour), qBlue(c.colour)});
        ASSERT_GT(top, 30) << c.molecule;
        EXPECT_NEAR(qRed(p) / top, qRed(c.colour) / ctop, 0.15) << c.molecule << std::hex << " " << p;
        EXPECT_NEAR(qGreen(p) / top, qGreen(c.colour) / ctop, 0.15) << c.molecule << std::hex << " " << p;
        EXPECT_NEAR(qBlue(p) / top, qBlue(c.colour) / ctop, 0.15) << c.molecule << std::hex << " " << p;
    }
}

TEST_F(GraphicsTest, MetalsAreLabelledInStickStyleWhateverTheSettings)
{
    if (!hasGL())
        GTEST_SKIP() << "the view draws its texts and pictures with OpenGL (run under xvfb)";
    open("water.sdf");
    atom().set_type(0, 300);
    view().set_labelStyle(0);
    view().repaint();
    EXPECT_EQ(texts(), QStringList({"O"}));
    view().set_stickStyle(false);
    view().set_tubeStyle(true);
    view().repaint();
    EXPECT_TRUE(texts().isEmpty());
}

class OverlayTest : public GraphicsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OverlayTest, LargerProteinAndTransferRnaDrawTheirOverlays)
{
    const char* name = GetParam();
    open(name, "PDB (*.pdb)");
    ASSERT_GT(atom().get_natom(), 0) << name;
    window->find_action("Draw Back Bone")->trigger();
    window->find_action("Draw Ribbon")->trigger();
    view().repaint();
    for (int k = 0; k < atom().get_strand1_size(); ++k)
        ASSERT_TRUE(std::isfinite(atom().get_strand1_x(k)) && std::isfinite(atom().get_strand4_z(k))) << name;
    // a chain without peptide links (the RNA) leaves the strands empty
    EXPECT_TRUE(atom().get_strand1_size() == 0 || atom().get_strand1_size() == 199) << name;
}

INSTANTIATE_TEST_SUITE_P(Entries, OverlayTest, ::testing::Values("2FVD.pdb", "4TNA.pdb"));
