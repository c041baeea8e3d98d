// The vibration panel and the van der Waals surface panel in the real window:
// Display -> IR Spectra on MOPAC's modes of formaldehyde, the animation and
// the exact geometry it gives back, the movie through the real ffmpeg, the
// frames for molecular viewers read back by RDKit and Open Babel, and
// View -> Vdw Surfaces.

#include "app_fixture.h"

#include "formats/files.h"
#include "model/atom.h"
#include "orbitals/freqData.h"
#include "orbitals/ui/dlgFreqControl.h"
#include "orbitals/ui/dlgSurface.h"
#include "orbitals/ui/plotIr.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

// Gives the answer to one file question; the filter is passed along with the path, since the same
// dialog can offer several formats.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString data(const char* name) { return QString(ZIN_TEST_DATA) + "/" + name; }

bool have(const char* program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Returns only what the program wrote to standard output, after waiting up to two minutes. A
// program that cannot be started gives an empty string, which then fails the caller's comparison.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

struct Coords {
    std::vector<double> x, y, z;
    // There is no tolerance on purpose of the tests: a geometry rebuilt by subtracting the
    // displacement could differ in the last bits, and that would not count as restored.
    bool operator==(const Coords& o) const { return x == o.x && y == o.y && z == o.z; }
};

Coords coords(const Atom& a)
{
    Coords c;
    a.save_coordinates(c.x, c.y, c.z);
    return c;
}

void spin(int ms)
{
    // A local event loop keeps timers and painting alive while the test waits. A plain sleep would
    // block them, and the animation would stand still.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// The helpers ask the window for the panel, the modes and the atoms at each call and keep no
// pointers of their own.
class VibrationWindow : public AppTest {
protected:
    dlgFreqControl* panel() const { return window->get_vibration_panel(); }
    FreqData* vib() const { return window->get_freqdata(); }
    Atom* atom() const { return window->get_atom(); }

    void open(const QString& path, const QString& filter)
    {
        prompts.files.push_back(chosen(path, filter));
        window->find_action("&Open...")->trigger();
    }
    // Formaldehyde with the normal modes of MOPAC's PM3 FORCE run, on page 11.
    void formaldehyde()
    {
        open(data("orbitals/vib/formaldehyde.aux"), "Mopac Aux (*.aux)");
        ASSERT_EQ(atom()->get_natom(), 4);
        // All 3N = 12 modes of the four atoms are stored, the six rigid motions included, while
        // the panel lists only six. An assertion that fails in this helper ends the helper, not
        // the test that called it.
        ASSERT_EQ(vib()->get_nvib(), 12);
        window->find_action("IR Spectra")->trigger();
        ASSERT_EQ(window->get_current_tool(), 11);
    }
    // Picks the messages by title, because the list of prompts can also hold other questions asked
    // on the way. The result is a copy and stays valid when the list is cleared.
    std::vector<RecordedPrompt> titled(const QString& title) const
    {
        std::vector<RecordedPrompt> v;
        for (const auto& p : prompts.asked)
            if (p.title == title)
                v.push_back(p);
        return v;
    }
    bool has_gl()
    {
        // Besides a valid context, one frame must really come out of the view. The checks run from
        // left to right, so the context is not touched when it is null and nothing is rendered
        // without it.
        GLWidget* view = window->get_glwidget();
        return view->isValid() && view->context() && view->context()->isValid() &&
               !view->render_image().isNull();
    }
    void screenshot(const QString& name)
    {
        GLWidget* view = window->get_glwidget();
        const QImage img = view->render_image();
        QDir().mkpath("screenshots");
        // The picture of the view is painted over the grabbed window at the view's own position.
        // The painter is ended before saving, since it must not be active on the pixmap any
        // longer.
        QPixmap full = window->grab();
        QPainter painter(&full);
        painter.drawImage(view->mapTo(window.get(), QPoint(0, 0)), img);
        painter.end();
        full.save("screenshots/" + name);
    }
};

TEST_F(VibrationWindow, IrSpectraWithoutModesSaysSo)
{
    MainWindow& w = start();
    // The page is remembered because a refused command must not switch to the vibration page.
    const int page = w.get_current_tool();
    w.find_action("IR Spectra")->trigger();
    const auto asked = titled("IR Setup");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "No vibration data found.");
    EXPECT_EQ(w.get_current_tool(), page);
}

TEST_F(VibrationWindow, InitializeListsEveryFrequencyAndSelectsModeZero)
{
    start();
    formaldehyde();
    QComboBox* list = panel()->get_list();
    // The 3N - 6 vibrations; the six rigid motions MOPAC stores after them
    // are not listed as modes of frequency 0.
    ASSERT_EQ(list->count(), 6);
    for (int i = 0; i < 6; ++i) {
        // The text has six significant digits, the same form the label uses for the selected mode.
        EXPECT_EQ(list->itemText(i), QString::number(vib()->get_frequency(i), 'g', 6));
        EXPECT_NE(vib()->get_frequency(i), 0.0);
    }
    // The selection is shown in three places, the list, the plot and the label, and they must
    // agree from the start.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(panel()->get_plot()->get_selectFreq(), 0);
    EXPECT_EQ(panel()->get_label()->text(), QString::number(vib()->get_frequency(0), 'g', 6));
    // MOPAC lists the C=O stretch near 1990 cm^-1 among them.
    bool co = false;
    // All twelve stored modes are searched here, not only the six in the list.
    for (int i = 0; i < 12; ++i)
        co = co || std::fabs(vib()->get_frequency(i) - 1987.0) < 20.0;
    EXPECT_TRUE(co);
}

TEST_F(VibrationWindow, DisplacementIsTwiceAmplitudeTimesComponent)
{
    start();
    formaldehyde();
    // One made-up mode: 0.5 along x on the first atom.
    for (int j = 0; j < 12; ++j)
        vib()->set_normal_mode(0, j, j == 0 ? 0.5 : 0.0);
    // The mode was changed directly in the data, so the panel is set up again before it is used.
    panel()->initialize();
    panel()->amplitude_box()->setValue(0.1);
    const Coords rest = coords(*atom());
    ASSERT_DOUBLE_EQ(panel()->get_phase(), 0.0);
    panel()->start_animation();
    panel()->timer()->stop();  // the ticks are driven by hand here
    // These are six calls. A call draws at the current phase and then moves the phase on, so the
    // sixth draws at 5 x 0.314159265, or pi/2. The sine is 1 there, and the shift is 2 x 0.1 x 0.5
    // = 0.1.
    for (int tick = 0; tick <= 5; ++tick)
        panel()->redraw();
    EXPECT_NEAR(atom()->get_x(0) - rest.x[0], 0.1, 1e-9);
    // Components of zero must leave a coordinate exactly as it was, so these checks have no
    // tolerance.
    EXPECT_EQ(atom()->get_y(0), rest.y[0]);
    EXPECT_EQ(atom()->get_x(1), rest.x[1]);
    // A cycle has 21 phases: after 21 ticks the phase is 0 again.
    for (int tick = 6; tick < 21; ++tick)
        panel()->redraw();
    // The phase runs through 0 to 20 steps of 0.314159265. One step more would pass 6.2831853, and
    // the phase is then set to exactly 0.0 rather than reduced by a full turn, which is why it can
    // be compared exactly.
    EXPECT_EQ(panel()->get_phase(), 0.0);
    panel()->stop_animation();
    EXPECT_TRUE(coords(*atom()) == rest);
}

TEST_F(VibrationWindow, StopLeavingThePageAndSecondStartKeepTheExactGeometry)
{
    MainWindow& w = start();
    formaldehyde();
    panel()->amplitude_box()->setValue(0.5);
    const Coords rest = coords(*atom());
    // Driven by the timer.
    panel()->start_button()->click();
    ASSERT_TRUE(panel()->animating());
    // However loaded the machine, the timer moves the atoms sooner or later.
    for (int i = 0; i < 600 && coords(*atom()) == rest; ++i)
        spin(100);
    EXPECT_FALSE(coords(*atom()) == rest);
    panel()->stop_button()->click();
    EXPECT_FALSE(panel()->animating());
    EXPECT_TRUE(coords(*atom()) == rest);

    // Leaving the page.
    panel()->start_button()->click();
    spin(350);
    // Switching to another page has to do the work of the Stop button: end the animation and put
    // the atoms back.
    w.set_active_tool(12);
    EXPECT_FALSE(panel()->animating());
    EXPECT_TRUE(coords(*atom()) == rest);

    // Start pressed twice keeps the first rest geometry.
    w.set_active_tool(11);
    panel()->start_button()->click();
    spin(350);
    // At this moment the atoms may be displaced. If the second start took them as the rest
    // geometry, Stop would bring back the displaced atoms.
    panel()->start_button()->click();
    spin(350);
    panel()->stop_button()->click();
    EXPECT_TRUE(coords(*atom()) == rest);
}

TEST_F(VibrationWindow, SavingDuringTheAnimationWritesTheRestGeometry)
{
    MainWindow& w = start();
    formaldehyde();
    panel()->amplitude_box()->setValue(1.0);
    const Coords rest = coords(*atom());
    panel()->start_animation();
    panel()->timer()->stop();
    // After six ticks the atoms stand at the largest swing, so a file written from the moving
    // geometry would clearly differ from the rest geometry.
    for (int tick = 0; tick < 6; ++tick)
        panel()->redraw();
    ASSERT_FALSE(coords(*atom()) == rest);
    const QString out = tmp.filePath("saved.xyz");
    prompts.files.push_back(chosen(out, "XYZ (*.xyz)"));
    w.find_action("&Save")->trigger();
    // Saving ends the animation by itself; the test has not called stop_animation().
    EXPECT_FALSE(panel()->animating());
    EXPECT_TRUE(coords(*atom()) == rest);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The atom count, a title line and four atoms make six lines. Empty lines are dropped in the
    // split, so the title must not be empty.
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 4; ++i) {
        const QStringList t = lines[2 + i].split(' ', Qt::SkipEmptyParts);
        // The first field is the element. The tolerance leaves room for coordinates rounded to
        // three decimals, which are off by up to 5e-4.
        EXPECT_NEAR(t[1].toDouble(), rest.x[i], 6e-4);
        EXPECT_NEAR(t[2].toDouble(), rest.y[i], 6e-4);
        EXPECT_NEAR(t[3].toDouble(), rest.z[i], 6e-4);
    }
}

TEST_F(VibrationWindow, ListChangeKeepsTheMovingModeAndAPlotClickChangesIt)
{
    start();
    formaldehyde();
    panel()->amplitude_box()->setValue(0.1);
    const Coords rest = coords(*atom());
    panel()->start_animation();
    panel()->timer()->stop();
    // Direction of the displacement of the first atom after a few ticks.
    auto moved_like = [&](int mode) {
        for (int tick = 0; tick < 3; ++tick)
            panel()->redraw();
        // The atoms were drawn one step before the phase that is now stored, because a redraw
        // moves the phase on after drawing. After the first three ticks the phase is 3 steps and
        // the atoms stand at sin(2 steps), about 0.588. This holds only until the phase wraps to
        // 0; the three uses below make nine ticks, well short of 21.
        const double s = std::sin(panel()->get_phase() - 0.314159265);
        bool same = true;
        for (int a = 0; a < 4; ++a) {
            const double d = atom()->get_x(a) - rest.x[a];
            // Only the x components are compared. A mode holds three values for each atom, so 3 *
            // a is the x of atom a.
            same = same && std::fabs(d - 2 * 0.1 * vib()->get_normal_mode(mode, 3 * a) * s) < 1e-9;
        }
        return same;
    };
    ASSERT_TRUE(moved_like(0));
    // Choosing in the list updates the label and the plot, but the animation goes on with mode 0.
    panel()->get_list()->setCurrentIndex(3);
    EXPECT_EQ(panel()->get_label()->text(), QString::number(vib()->get_frequency(3), 'g', 6));
    EXPECT_EQ(panel()->get_plot()->get_selectFreq(), 3);
    EXPECT_TRUE(moved_like(0));

    // A click at the height of the C=O stretch selects it and moves it.
    int co = 0;
    for (int i = 0; i < 12; ++i)
        if (std::fabs(vib()->get_frequency(i) - 1987.0) < 20.0)
            co = i;
    plotIr* plot = panel()->get_plot();
    const IrSpectrum& s = plot->spectrum();
    const double h = plot->height();
    // The inverse of the plot's scale, with a margin of 30 pixels at the top and at the bottom.
    // The lowest frequency lies at h - 30, the highest at 30, and one in the middle of the range
    // at h / 2.
    const int y = static_cast<int>(
        std::lround(h - 30 - (h - 60) * (vib()->get_frequency(co) - s.minRange) / s.Range));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The event is delivered at once, so the checks below already see its effect. The click
    // changes the plot's selection and the moving mode but leaves the list at entry 3.
    QApplication::sendEvent(plot, &press);
    EXPECT_EQ(plot->get_selectFreq(), co);
    EXPECT_EQ(panel()->get_list()->currentIndex(), 3);
    EXPECT_TRUE(moved_like(co));
    panel()->stop_animation();
    EXPECT_TRUE(coords(*atom()) == rest);
}

TEST_F(VibrationWindow, ModesOfAnotherStructureAreRefusedAndDeleteEmptiesThem)
{
    start();
    formaldehyde();
    // Keep formaldehyde and add water beside it: the modes still name 4
    // atoms from atom 0, but the store now holds 7.
    prompts.items.push_back(1);  // Keep
    open(data("perception/water.mol"), "SDF (*.sdf *.mol)");
    ASSERT_EQ(atom()->get_natom(), 7);
    const Coords before = coords(*atom());
    window->find_action("IR Spectra")->trigger();
    const auto asked = titled("IR Setup");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains("do not fit")) << asked[0].text.toStdString();
    // The panel is started directly, past the menu command that has just refused, so it has to
    // check for itself that modes and atoms match.
    panel()->start_animation();
    EXPECT_FALSE(panel()->animating());
    EXPECT_TRUE(coords(*atom()) == before);
    // Open with Delete empties the normal modes.
    prompts.items.push_back(2);  // Delete
    prompts.items.push_back(2);  // Discard, in the save question
    open(data("perception/water.mol"), "SDF (*.sdf *.mol)");
    EXPECT_EQ(vib()->get_nvib(), 0);
}

TEST_F(VibrationWindow, MovieOfOneTakeThroughFfmpeg)
{
    if (!have("ffmpeg") || !have("ffprobe"))
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    start();
    formaldehyde();
    // The frames are pictures of the view, so no movie can be made without GL.
    if (!has_gl())
        GTEST_SKIP() << "the view has no GL context to draw frames with";
    int co = 0;
    for (int i = 0; i < 12; ++i)
        if (std::fabs(vib()->get_frequency(i) - 1987.0) < 20.0)
            co = i;
    panel()->get_list()->setCurrentIndex(co);
    panel()->amplitude_box()->setValue(1.0);
    const Coords rest = coords(*atom());
    QStringList shown;
    std::vector<QImage> pictures;  // read as they are written: the frames go with the take
    // The hook is called with the path of each finished frame. It holds references to the two
    // local lists, so no take may run on beyond this test.
    panel()->set_frame_hook([&](const QString& f) {
        shown << f;
        pictures.push_back(QImage(f));
    });
    // The blank in the folder name must survive on the way to the encoder's arguments.
    QDir().mkpath(tmp.filePath("movies here"));
    const QString movieFile = tmp.filePath("movies here/test.avi");
    prompts.files.push_back(chosen(movieFile, "Save Movie File (*.avi)"));
    panel()->movie_button()->click();
    ASSERT_TRUE(panel()->recording());
    QElapsedTimer clock;
    clock.start();
    // The take is driven by the panel's timer, so the event loop has to run; after a minute the
    // wait is given up and the next check fails.
    while (panel()->recording() && clock.elapsed() < 60000)
        spin(50);
    ASSERT_FALSE(panel()->recording());
    EXPECT_TRUE(titled("Zintary").empty());
    const QString dir = tmp.filePath("movies here/test");
    ASSERT_EQ(shown.size(), 101);
    // Frames are numbered from 0 to 100 with five digits, for example test00007.png, in a folder
    // named after the movie.
    for (int k = 0; k <= 100; ++k)
        EXPECT_EQ(shown[k], QString("%1/test%2.png").arg(dir).arg(k, 5, 10, QChar('0')));
    // The movie holds the frames: none is left beside it, nor their folder.
    EXPECT_FALSE(QFileInfo::exists(dir));
    // With -count_frames the stream is really decoded, so the number tells what can be played and
    // not what the header claims. The output is the codec's name and the count.
    const QString probe = run("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                          "-show_entries", "stream=nb_read_frames,codec_name",
                                          "-of", "csv=p=0", movieFile})
                              .trimmed();
    EXPECT_EQ(probe, "mpeg4,101");
    auto frame = [&](int k) { return pictures[k]; };
    // Frame k shows phase k modulo 21. Frames 0 and 21 are the same phase, and frame 10 is at pi,
    // where the sine is practically 0 as well. Frames 5 and 15 are the two opposite extremes.
    EXPECT_EQ(frame(0), frame(10));
    EXPECT_EQ(frame(0), frame(21));
    EXPECT_NE(frame(5), frame(0));
    EXPECT_NE(frame(15), frame(0));
    EXPECT_NE(frame(5), frame(15));
    EXPECT_TRUE(coords(*atom()) == rest);
}

TEST_F(VibrationWindow, MovieNamesAndFailures)
{
    start();
    formaldehyde();
    struct Case {
        const char* name;
        QString path;
        QString text;
    };
    // A plain file where the movie's folder would need a parent directory, so that making the
    // folder must fail.
    QFile plain(tmp.filePath("a file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const std::vector<Case> cases = {
        {"upper-case extension", tmp.filePath("movie.AVI"), "Must specify a valid .avi filename"},
        {"no folder", "movie.avi", "Invalid filename. Must have full path"},
        {"folder cannot be made", tmp.filePath("a file/movie.avi"), "cannot be made"},
    };
    // An existing movie may be replaced but not appended to; the hub's
    // append flag is as before either way.
    const QString old = tmp.filePath("old.avi");
    {
        // The block closes the file, so its content is on disk before the panel is asked to write
        // to the same name.
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old movie");
    }
    prompts.items.push_back(2);  // Append
    prompts.files.push_back(chosen(old, "Save Movie File (*.avi)"));
    panel()->movie_button()->click();
    EXPECT_FALSE(panel()->recording());
    // The append answer must not stay behind in the shared flag, where it would affect the next
    // file that is written.
    EXPECT_FALSE(window->get_finfo()->get_append());
    ASSERT_EQ(titled("Zintary").size(), 1u);
    EXPECT_TRUE(titled("Zintary")[0].text.contains("cannot be appended"));

    const Coords rest = coords(*atom());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty list, so the single message found belongs to it.
        prompts.asked.clear();
        prompts.files.push_back(chosen(c.path, "Save Movie File (*.avi)"));
        panel()->movie_button()->click();
        EXPECT_FALSE(panel()->recording());
        const auto asked = titled("Zintary");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].text.contains(c.text)) << asked[0].text.toStdString();
        EXPECT_TRUE(coords(*atom()) == rest);
    }
    // A return and not a skip, because the checks above have already run and should count.
    if (!has_gl())
        return;
    // No encoder beside the program or on the search path: a message naming
    // it, the frames kept.
    const QByteArray path = qgetenv("PATH");
    // The search path is pointed at the temporary folder, which has no encoder in it. It is put
    // back as soon as the take has ended and before the assertions, so a failure cannot leave the
    // changed path to later tests.
    qputenv("PATH", tmp.path().toLocal8Bit());
    prompts.asked.clear();
    const QString movieFile = tmp.filePath("nothing.avi");
    prompts.files.push_back(chosen(movieFile, "Save Movie File (*.avi)"));
    panel()->movie_button()->click();
    // With the timer stopped the frames are drawn by hand, and the loop ends when the last redraw
    // closes the take.
    panel()->timer()->stop();
    while (panel()->recording())
        panel()->redraw();
    qputenv("PATH", path);
    const auto asked = titled("Zintary");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains("ffmpeg"));
    // The 101 frames stay in the folder named after the movie when no movie could be made from
    // them.
    EXPECT_EQ(QDir(tmp.filePath("nothing")).entryList({"test*.png"}).size(), 101);
    EXPECT_FALSE(QFile::exists(movieFile));
    EXPECT_TRUE(coords(*atom()) == rest);
}

TEST_F(VibrationWindow, FramesForViewersAsPdbAndXyz)
{
    MainWindow& w = start();
    formaldehyde();
    panel()->amplitude_box()->setValue(0.5);
    const Coords rest = coords(*atom());
    const bool appendBefore = w.get_finfo()->get_append();
    // The expected frames, from the phase the export starts at.
    std::vector<Coords> expect;
    // The frames are computed here independently of the panel. The export starts at the current
    // phase, so this has to be read before the button is clicked.
    double osc = panel()->get_phase();
    const int m = 0;
    for (int j = 0; j < 20; ++j) {
        Coords c = rest;
        for (int a = 0; a < 4; ++a) {
            const double s = std::sin(osc);
            const double dx = 0.5 * vib()->get_normal_mode(m, 3 * a) * s,
                         dy = 0.5 * vib()->get_normal_mode(m, 3 * a + 1) * s,
                         dz = 0.5 * vib()->get_normal_mode(m, 3 * a + 2) * s;
            // The shift is added twice, giving the factor of two that the animation has as well.
            c.x[a] += dx + dx;
            c.y[a] += dy + dy;
            c.z[a] += dz + dz;
        }
        expect.push_back(c);
        // One step is a twentieth of a full turn. Starting from phase 0, the 20 frames use steps 0
        // to 19 and never reach the reset below.
        osc += 0.314159265;
        if (osc > 6.2831853)
            osc = 0.0;
    }
    const QString pdb = tmp.filePath("modes.pdb");
    prompts.files.push_back(chosen(pdb, "PDB (*.pdb)"));
    panel()->vmd_button()->click();
    EXPECT_TRUE(coords(*atom()) == rest);
    // Several frames go into one file, so the append flag may be used during the export, but it
    // must come back as it was.
    EXPECT_EQ(w.get_finfo()->get_append(), appendBefore);
    // The script splits the file at its END lines and prints the number of frames, then one line
    // of coordinates for each frame. Hydrogens are kept and sanitizing is off, so all four atoms
    // are read back as written.
    const QString script =
        "import sys\nfrom rdkit import Chem\ntext=open(sys.argv[1]).read()\n"
        "import re\nblocks=[b for b in re.split(r'^END *$',text,flags=re.M) if 'ATOM' in b or 'HETATM' in b]\n"
        "print(len(blocks))\n"
        "for b in blocks:\n"
        "    m=Chem.MolFromPDBBlock(b+'END\\n',removeHs=False,sanitize=False)\n"
        "    p=m.GetConformer().GetPositions()\n"
        "    print(' '.join('%.4f'%v for r in p for v in r))\n";
    const QStringList out =
        run("/usr/bin/python3", {"-c", script, pdb}).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(out.isEmpty());
    ASSERT_EQ(out[0], "20");
    // One line with the count and 20 lines of frames, each with 4 x 3 = 12 numbers.
    ASSERT_EQ(out.size(), 21);
    for (int j = 0; j < 20; ++j) {
        const QStringList v = out[j + 1].split(' ');
        ASSERT_EQ(v.size(), 12);
        for (int a = 0; a < 4; ++a) {
            EXPECT_NEAR(v[3 * a].toDouble(), expect[j].x[a], 6e-4) << j;
            EXPECT_NEAR(v[3 * a + 1].toDouble(), expect[j].y[a], 6e-4) << j;
            EXPECT_NEAR(v[3 * a + 2].toDouble(), expect[j].z[a], 6e-4) << j;
        }
    }

    const QString xyz = tmp.filePath("modes.xyz");
    prompts.files.push_back(chosen(xyz, "XYZ (*.xyz)"));
    panel()->vmd_button()->click();
    if (have("obabel")) {
        // Open Babel writes one SMILES line for each structure it reads, so the lines count the
        // frames.
        const QStringList smi =
            run("obabel", {"-ixyz", xyz, "-osmi"}).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(smi.size(), 20);
    }
    // A save afterwards writes one structure, not a 21st frame.
    const QString after = tmp.filePath("after.xyz");
    prompts.files.push_back(chosen(after, "XYZ (*.xyz)"));
    w.find_action("&Save")->trigger();
    QFile f(after);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Six lines are again one structure of four atoms; a file with more frames would be longer.
    EXPECT_EQ(QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts).size(), 6);
}

TEST_F(VibrationWindow, AnimationScreenshotAtAnExtremeFrame)
{
    start();
    formaldehyde();
    panel()->amplitude_box()->setValue(1.0);
    // Five ticks of the timer bring the phase to pi/2, the largest swing; the
    // timer is stopped from its own tick, so a late event loop cannot add one.
    const auto stopper = QObject::connect(panel()->timer(), &QTimer::timeout, panel(), [this] {
        // Four steps give 1.257 and five give 1.571, so the limit of 1.5 is passed first at the
        // fifth tick.
        if (panel()->get_phase() > 1.5)
            panel()->timer()->stop();
    });
    panel()->start_button()->click();
    QElapsedTimer clock;
    clock.start();
    // Stopping the timer is enough to end this wait. The atoms stay displaced for the screenshot
    // until stop_animation() puts them back.
    while (panel()->animating() && clock.elapsed() < 60000)
        spin(20);
    QObject::disconnect(stopper);
    EXPECT_NEAR(panel()->get_phase(), 5 * 0.314159265, 1e-9);
    screenshot("vibration-panel-formaldehyde.png");
    panel()->stop_animation();
}

TEST_F(VibrationWindow, VdwSurfacesTogglesAndResets)
{
    MainWindow& w = start();
    open(data("app/caffeine.sdf"), "SDF (*.sdf *.mol)");
    ASSERT_EQ(atom()->get_natom(), 24);
    QAction* act = w.find_action("Vdw Surfaces");
    ASSERT_TRUE(act->isEnabled());
    act->trigger();
    EXPECT_TRUE(act->isChecked());
    EXPECT_TRUE(w.get_glwidget()->get_drawVdwSurf());
    EXPECT_EQ(w.get_current_tool(), 13);
    dlgSurface* s = w.get_surface_panel();
    EXPECT_EQ(s->iso_line()->text(), "0");
    // An iso-value out of range or not a number leaves the last one.
    for (const char* bad : {"12", "abc", "-1"}) {
        // Calculate is pressed with each bad text in turn; the value must still be the 0 the panel
        // started with.
        s->iso_line()->setText(bad);
        s->calc_button()->click();
    }
    EXPECT_EQ(s->get_isoValue(), 0.0);
    s->iso_line()->setText("0.5");
    s->color_box()->setCurrentIndex(1);
    // The fourth entry of the list stands for a resolution of 0.35, checked below.
    s->resolution_box()->setCurrentIndex(3);
    s->surface_button()->click();
    s->calc_button()->click();
    EXPECT_EQ(s->get_isoValue(), 0.5);
    EXPECT_EQ(s->get_resolution(), 0.35);
    EXPECT_EQ(s->get_surface_type(), 1);
    ASSERT_FALSE(s->surface().poly.empty());
    // Oxygen-coloured vertices lie around the oxygens.
    double ro, go, bo;
    atom()->get_atom_colorF(7, ro, go, bo);
    int oxygenColoured = 0;
    // The colours are compared exactly, so a vertex counts only when it carries the oxygen colour
    // unmixed.
    for (size_t v = 0; v < s->surface().px.size(); ++v)
        if (s->surface().pr[v] == ro && s->surface().pg[v] == go && s->surface().pb[v] == bo)
            ++oxygenColoured;
    EXPECT_GT(oxygenColoured, 50);
    if (has_gl()) {
        const QImage img = w.get_glwidget()->render_image();
        const QColor oc = QColor::fromRgbF(ro, go, bo);
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // A pixel counts as red when red is above 120 and more than twice both green and
                // blue: (200, 90, 90) counts, (200, 110, 90) does not. This leaves room for
                // shading, which changes the colour from the exact one.
                if (c.red() > 120 && c.red() > 2 * c.green() && c.red() > 2 * c.blue())
                    ++red;
            }
        EXPECT_GT(red, 100) << oc.name().toStdString();
        screenshot("vdw-surface-caffeine-by-atom.png");
    }
    // Off, and on again: the panel is reset.
    act->trigger();
    EXPECT_FALSE(act->isChecked());
    EXPECT_FALSE(w.get_glwidget()->get_drawVdwSurf());
    // Switching the surface on again must bring back the defaults, not the iso-value, colouring,
    // resolution and type set above, and must drop the old surface.
    act->trigger();
    EXPECT_EQ(s->iso_line()->text(), "0");
    EXPECT_EQ(s->get_colorBy(), 0);
    EXPECT_EQ(s->get_resolution(), 0.5);
    EXPECT_EQ(s->get_surface_type(), 0);
    EXPECT_TRUE(s->mesh_button()->isChecked());
    EXPECT_TRUE(s->surface().poly.empty());
    // Edit -> Erase resets the panel as File -> New does.
    s->iso_line()->setText("0.5");
    s->calc_button()->click();
    ASSERT_FALSE(s->surface().poly.empty());
    prompts.items.push_back(2);  // Discard
    w.find_action("Erase")->trigger();
    EXPECT_EQ(atom()->get_natom(), 0);
    EXPECT_EQ(s->iso_line()->text(), "0");
    EXPECT_TRUE(s->surface().poly.empty());
}
