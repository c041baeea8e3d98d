// The movie panel in the real window: a 25-structure butane scan played,
// stepped, looped and stopped, the counter across files, and the AVI export
// through the real ffmpeg with ffprobe's count of its frames.

#include "app_fixture.h"

#include "analysis/ui/dlgMovie.h"
#include "analysis/ui/plotArea.h"
#include "formats/files.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

// ZIN_TEST_DATA must be a string literal set by the build; the name is appended below its
// analysis/movie folder.
QString movieData(const char* name) { return QString(ZIN_TEST_DATA) + "/analysis/movie/" + name; }

// findExecutable searches PATH and gives an empty string when the program is not there, which is
// what lets a test skip itself instead of failing.
bool have(const char* program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Asks ffprobe about the first video stream. -count_frames makes it decode the stream and count
// what it read, so the last field does not rely on the file's header. The csv form without the
// section name gives one line such as "mpeg4,800,600,12". If ffprobe fails to start, the result is
// empty and the callers' comparisons fail.
QString probe(const QString& movie)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", movie});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

}  // namespace

// Fixture for the movie panel inside the real window. A test calls start(), queues answers in
// prompts, presses the panel's own buttons, and then compares the recorded prompts, the frames
// seen by the hook and the atom store with what it expects.
class MovieWindow : public AppTest {
protected:
    // Looked up through the window on each call, so start() has to come first.
    dlgMovie* panel() const { return window->get_movie_panel(); }
    // The answer is queued before read_file(), because read_file() asks for its file and has
    // finished reading when it returns.
    void movie_open(const QString& path)
    {
        prompts.files.push_back(chosen(path, "SDF (*.sdf *.mol)"));
        panel()->read_file();
    }
    // Picks the recorded prompts with exactly this title, in the order they were asked. The result
    // is a copy, so clearing prompts.asked afterwards does not touch it. Since the record grows
    // through a test, a test that counts messages after an earlier step clears it first.
    std::vector<RecordedPrompt> titled(const QString& title) const
    {
        std::vector<RecordedPrompt> v;
        for (const auto& p : prompts.asked)
            if (p.title == title)
                v.push_back(p);
        return v;
    }
    // The titles of the frames shown, by the frame hook.
    void record_titles()
    {
        // The hook runs once per frame shown and gets the 1-based frame number. It fills shown and
        // titles together, so the same index in both means the same frame. The title is read from
        // the atom store, which proves that the structure itself changed and not just the counter.
        panel()->set_frame_hook([this](int n) {
            shown.push_back(n);
            titles << QString::fromStdString(window->get_atom()->get_struct_title());
        });
    }
    // The title the scan files give to frame n: the angle starts at -180 and grows by 15 a frame.
    // Frame 1 is -180, frame 8 is -180 + 15 * 7 = -75, and frame 25 is 180.
    static QString title(int n) { return QString("butane C1-C2-C3-C4 %1").arg(-180 + 15 * (n - 1)); }
    std::vector<int> shown;
    QStringList titles;
};

TEST_F(MovieWindow, DisplayMovieResetsAndShowsThePage)
{
    MainWindow& w = start();
    // Triggering the menu action goes through the window's own wiring, so the test covers the page
    // switch as well as the panel's reset.
    QAction* act = w.find_action("Movie");
    ASSERT_TRUE(act->isEnabled());
    act->trigger();
    EXPECT_EQ(w.get_current_tool(), 14);
    EXPECT_EQ(panel()->label()->text(), "Structure 1/1");
    EXPECT_FALSE(panel()->keep_box()->isChecked());
    EXPECT_FALSE(panel()->reverse_box()->isEnabled());
    // The window gives the panel the view's scene writer.
    EXPECT_TRUE(panel()->pov_button()->isEnabled());
}

TEST_F(MovieWindow, PlayStepLoopAndStop)
{
    MainWindow& w = start();
    w.find_action("Movie")->trigger();
    movie_open(movieData("butane_scan25.sdf"));
    EXPECT_EQ(panel()->label()->text(), "Structure 1/25");
    EXPECT_EQ(panel()->progress()->minimum(), 1);
    EXPECT_EQ(panel()->progress()->maximum(), 25);
    EXPECT_EQ(QString::fromStdString(w.get_atom()->get_struct_title()), title(1));
    record_titles();

    // Stop while idle has no lasting effect.
    panel()->stop_button()->click();
    // The click returns when the play has ended, so the recorded frames can be checked straight
    // after it.
    panel()->play_button()->click();
    // A fatal check, because the loop below indexes both lists up to 24.
    ASSERT_EQ(shown.size(), 25u);
    for (int n = 1; n <= 25; ++n) {
        EXPECT_EQ(shown[n - 1], n);
        EXPECT_EQ(titles[n - 1], title(n));
    }
    // Butane is C4H10, which makes 4 + 10 = 14 atoms.
    EXPECT_EQ(w.get_atom()->get_natom(), 14);

    // Play ended on the last frame; Step wraps from there to the first and
    // goes on in order.
    EXPECT_EQ(panel()->get_current(), 25);
    shown.clear();
    titles.clear();
    // One step more than the file has frames: starting from frame 25, the first step shows 1, the
    // 25th shows 25 and the 26th shows 1 again.
    for (int k = 0; k < 26; ++k)
        panel()->step_button()->click();
    ASSERT_EQ(shown.size(), 26u);
    for (int k = 0; k < 25; ++k) {
        EXPECT_EQ(shown[k], k + 1);
        EXPECT_EQ(titles[k], title(k + 1));
    }
    EXPECT_EQ(shown[25], 1);

    // Loop runs until Stop.
    shown.clear();
    // Replaces the recording hook, so titles is no longer filled. Stop has to be pressed from
    // inside the hook: the loop click below does not return until the loop ends, and no later line
    // could press it. Sixty frames are two full rounds of 25 and ten more.
    panel()->set_frame_hook([this](int n) {
        shown.push_back(n);
        if (shown.size() == 60)
            panel()->stop_button()->click();
    });
    panel()->loop_button()->click();
    // Exactly 60, so no further frame is shown once Stop has been pressed in the hook.
    ASSERT_EQ(shown.size(), 60u);
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(shown[k], static_cast<int>(k % 25) + 1);
}

TEST_F(MovieWindow, OneStructureFileAndTheCounterAcrossFiles)
{
    MainWindow& w = start();
    w.find_action("Movie")->trigger();
    movie_open(movieData("butane_scan25.sdf"));
    // Six steps from frame 1 bring the counter to 7.
    for (int k = 0; k < 6; ++k)
        panel()->step_button()->click();
    EXPECT_EQ(panel()->get_current(), 7);
    // The counter is kept: frame 1 of the new file under the label 7 of 12.
    movie_open(movieData("butane_scan12.sdf"));
    EXPECT_EQ(panel()->label()->text(), "Structure 7/12");
    EXPECT_EQ(QString::fromStdString(w.get_atom()->get_struct_title()), title(1));
    record_titles();
    // The step goes on from the kept counter, not from the structure on view: the label said 7
    // while frame 1 was shown, and the next frame is 8, with the title that belongs to 8.
    panel()->step_button()->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], 8);
    EXPECT_EQ(titles[0], title(8));

    // A file of one structure: the box, and the store as it was.
    const int natom = w.get_atom()->get_natom();
    movie_open(movieData("butane_one.sdf"));
    const auto asked = titled("Movie Setup");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "There appears to be only one structure in this file.");
    EXPECT_EQ(w.get_atom()->get_natom(), natom);
    // The label still names the frame last shown.
    EXPECT_EQ(panel()->label()->text(), "Structure 8/12");
}

TEST_F(MovieWindow, AviExportOfTheScan)
{
    if (!have("ffmpeg") || !have("ffprobe"))
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    MainWindow& w = start();
    GLWidget* view = w.get_glwidget();
    // Checked before the export, since the frames are pictures drawn by this view; without a GL
    // context the test is skipped rather than failed.
    if (view->render_image().isNull())
        GTEST_SKIP() << "the view has no GL context to draw frames with";
    w.find_action("Movie")->trigger();
    movie_open(movieData("butane_scan25.sdf"));

    // A folder of the derived name holding a picture of the user's: the
    // export takes a fresh folder and leaves the picture alone.
    const QString base = tmp.filePath("my movies");
    // Makes the parent and the "scan" folder in one call. The name matters: it is the one the
    // export derives from scan.avi, so the folder is already taken. The blank in "my movies" also
    // puts a path with a space through ffmpeg.
    QDir().mkpath(base + "/scan");
    QFile mine(base + "/scan/holiday.png");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    const QString movieFile = base + "/scan.avi";
    prompts.files.push_back(chosen(movieFile, "Save Movie File (*.avi)"));
    panel()->avi_button()->click();
    // An empty list here means the export reported no problem in a message box.
    EXPECT_TRUE(titled("Zintary").empty());
    // The movie has the size of the view in pixels and one frame for each of the 25 structures.
    EXPECT_EQ(probe(movieFile),
              QString("mpeg4,%1,%2,25").arg(view->get_XRange()).arg(view->get_YRange()));
    EXPECT_TRUE(QFile::exists(base + "/scan/holiday.png"));
    // "scan" was taken, so the frames went to a folder numbered _2, and with the keep box off that
    // folder is removed after the export.
    EXPECT_FALSE(QDir(base + "/scan_2").exists());

    // Over the existing movie, keeping the frames: replaced, in time.
    panel()->keep_box()->click();
    ASSERT_TRUE(panel()->keeps_files());
    prompts.items.push_back(1);  // Overwrite
    prompts.files.push_back(chosen(movieFile, "Save Movie File (*.avi)"));
    QElapsedTimer clock;
    clock.start();
    panel()->avi_button()->click();
    // A generous limit that catches an export which stalls because the target file already exists.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_TRUE(titled("Zintary").empty());
    // "scan" still holds the picture, so the frames go to scan_2 once more; this time they stay,
    // one picture per structure.
    EXPECT_EQ(QDir(base + "/scan_2").entryList({"test*.png"}).size(), 25);
    EXPECT_TRUE(probe(movieFile).endsWith(",25"));
}

TEST_F(MovieWindow, ExportNamesAreChecked)
{
    MainWindow& w = start();
    w.find_action("Movie")->trigger();
    movie_open(movieData("butane_scan25.sdf"));
    struct Case {
        QString path;
        QString text;
    };
    // The first name has a full path but an upper-case extension, which shows that the extension
    // check is case-sensitive. The second has the right extension but no folder, so it reaches the
    // path check.
    const std::vector<Case> cases = {
        {tmp.filePath("scan.AVI"), "Must specify a valid .avi filename"},
        {"scan.avi", "Invalid filename. Must have full path"},
    };
    for (const Case& c : cases) {
        // Without this the second case would also count the message of the first, and the size
        // check would see two.
        prompts.asked.clear();
        prompts.files.push_back(chosen(c.path, "Save Movie File (*.avi)"));
        panel()->avi_button()->click();
        const auto asked = titled("Zintary");
        ASSERT_EQ(asked.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(asked[0].text, c.text);
    }
}

TEST_F(MovieWindow, TenThousandFramesPassAndOneMoreIsRefused)
{
    MainWindow& w = start();
    w.find_action("Movie")->trigger();
    // The limit is inclusive: 10000 frames are the largest count accepted, and 10001 the smallest
    // refused.
    for (int frames : {10000, 10001}) {
        const QString xyz = tmp.filePath(QString("many%1.xyz").arg(frames));
        {
            // The inner block closes the file before the panel reads it; otherwise part of the
            // text could still be in the write buffer.
            QFile f(xyz);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray text;
            // The smallest valid XYZ frame: an atom count of 1, a comment line and one helium
            // atom. It moves 0.001 along z per frame, so the frames differ.
            for (int k = 0; k < frames; ++k)
                text += "1\nframe\nHe 0.0 0.0 " + QByteArray::number(0.001 * k) + "\n";
            f.write(text);
        }
        // Drops the prompts of the first round, so that the counts below belong to this file
        // alone.
        prompts.asked.clear();
        prompts.files.push_back(chosen(xyz, "XYZ (*.xyz)"));
        panel()->read_file();
        // Proves that the whole file was read; without it a reader that stopped early could pass
        // for an accepted export.
        ASSERT_EQ(panel()->get_last(), frames);
        // No answer is queued here. With 10000 frames the save dialog is reached and recorded
        // under its title; with 10001 the refusal is what gets recorded.
        panel()->avi_button()->click();  // the save dialog is cancelled
        const auto refused = titled("Zintary Movie Maker");
        if (frames > 10000) {
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].text, "More than 10,000 structures. Can not handle. Please "
                                       "contact Brisko Software");
        } else {
            EXPECT_TRUE(refused.empty());
            EXPECT_EQ(titled("Save Movie File").size(), 1u);
        }
    }
}

// The POV-Ray movie with a scene writer of the test's own (a sphere per
// atom): the real POV-Ray renders each scene to an 800 x 600 picture.
TEST_F(MovieWindow, PovRayMovieRendersEachFrame)
{
    if (!have("povray") || !have("ffmpeg") || !have("ffprobe"))
        GTEST_SKIP() << "needs povray, ffmpeg and ffprobe";
    MainWindow& w = start();
    w.find_action("Movie")->trigger();
    Atom* atom = w.get_atom();
    bool asked = false;
    // Two callbacks: the first runs before a movie and returns whether to go on, the second writes
    // the scene for the frame on view to the given path. The assignment in the first sets the flag
    // and yields true in one step. Both use locals of this test, which live longer than the clicks
    // below.
    panel()->set_scene_writer([&asked] { return asked = true; },
                              [atom](const QString& path) {
                                  QFile f(path);
                                  if (!f.open(QIODevice::WriteOnly))
                                      return false;
                                  // The camera sits on the z axis looking at the origin, with a
                                  // light and a white background, so that each scene is complete
                                  // without an include file.
                                  QByteArray s = "camera { location <0, 0, -12> look_at <0, 0, 0> }\n"
                                                 "light_source { <10, 10, -10> color rgb 1 }\n"
                                                 "background { color rgb <1, 1, 1> }\n";
                                  // Coordinates are read from the atom store at the time of the
                                  // call, so each scene holds the frame then on view. Hydrogen
                                  // gets a radius of 0.3 and the other elements 0.7.
                                  for (int i = 0; i < atom->get_natom(); ++i)
                                      s += QString("sphere { <%1, %2, %3>, %4 pigment { color rgb "
                                                   "<0.2, 0.3, 0.9> } }\n")
                                               .arg(atom->get_x(i))
                                               .arg(atom->get_y(i))
                                               .arg(atom->get_z(i))
                                               .arg(atom->get_atomnum(i) == 1 ? 0.3 : 0.7)
                                               .toLatin1();
                                  // A short write counts as a failure, which the panel learns from
                                  // the returned false.
                                  return f.write(s) == s.size();
                              });
    ASSERT_TRUE(panel()->pov_button()->isEnabled());
    movie_open(movieData("butane_scan12.sdf"));
    // Keeps the scenes and pictures after the movie is made, because the checks below count them.
    panel()->keep_box()->click();
    const QString base = tmp.filePath("pov movies");
    QDir().mkpath(base);
    prompts.files.push_back(chosen(base + "/scan.pov", "Movie File (*.pov)"));
    panel()->pov_button()->click();
    EXPECT_TRUE(asked);
    // Any message box is a failure here, reported with its own text so that the cause can be read
    // in the test log.
    for (const auto& m : titled("Zintary"))
        ADD_FAILURE() << m.text.toStdString();
    // The folder takes the chosen name without its extension, and the movie is written beside it
    // as scan.avi, although the name chosen ends in .pov.
    const QDir frames(base + "/scan");
    EXPECT_EQ(frames.entryList({"test*.pov"}).size(), 12);
    const QStringList pngs = frames.entryList({"test*.png"});
    ASSERT_EQ(pngs.size(), 12);
    for (const QString& p : pngs)
        EXPECT_EQ(QImage(frames.filePath(p)).size(), QSize(800, 600)) << p.toStdString();
    EXPECT_EQ(probe(base + "/scan.avi"), "mpeg4,800,600,12");

    // Stop pressed once the fifth frame is done: a movie of five frames.
    panel()->set_frame_hook([this](int n) {
        if (n == 6)
            panel()->stop_button()->click();
    });
    prompts.files.push_back(chosen(base + "/short.pov", "Movie File (*.pov)"));
    panel()->pov_button()->click();
    EXPECT_EQ(probe(base + "/short.avi"), "mpeg4,800,600,5");

    // Names with the wrong extension.
    prompts.asked.clear();
    prompts.files.push_back(chosen(base + "/scan.Pov", "Movie File (*.pov)"));
    panel()->pov_button()->click();
    const auto refused = titled("Zintary");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "Must specify a valid .pov filename");

    // No renderer on the search path: its message, nothing rendered.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tmp.path().toLocal8Bit());
    prompts.asked.clear();
    prompts.files.push_back(chosen(base + "/none.pov", "Movie File (*.pov)"));
    panel()->pov_button()->click();
    // Restored before the checks: a failing ASSERT leaves the test at once, and the shortened PATH
    // would then stay in force for the tests that follow.
    qputenv("PATH", path);
    const auto missing = titled("Zintary");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_TRUE(missing[0].text.contains("povray"));
    EXPECT_FALSE(QFile::exists(base + "/none.avi"));
}

// The window's own scene writer: its options are asked once per movie, and a
// frame holding an element the first frame did not have (chlorine) still
// names only declared textures, so POV-Ray renders every frame.
TEST_F(MovieWindow, PovRayMovieWithTheViewsSceneWriter)
{
    if (!have("povray") || !have("ffmpeg") || !have("ffprobe"))
        GTEST_SKIP() << "needs povray, ffmpeg and ffprobe";
    MainWindow& w = start();
    w.find_action("Movie")->trigger();
    ASSERT_TRUE(panel()->pov_button()->isEnabled());
    // Makes one SDF record of a carbon with four partners: `first` at distance d and three
    // hydrogens. Both records have five atoms, so the two frames differ in an element and a bond
    // length, not in size.
    auto molfile = [](const char* title, const char* first, double d) {
        // The four partners lie along the corners of a cube, which gives tetrahedral directions. A
        // point (c, c, c) is c times the root of 3 from the origin, so c = d / sqrt(3): for 1.78
        // that is about 1.028. For the hydrogens 0.629 * 1.732 is about 1.09.
        const double h = 0.629, c = d / std::sqrt(3.0);
        struct A {
            const char* el;
            double x, y, z;
        };
        const A atoms[] = {{"C", 0, 0, 0}, {first, c, c, c}, {"H", -h, -h, h}, {"H", -h, h, -h},
                           {"H", h, -h, -h}};
        // The counts line of a V2000 molfile has fixed columns: 5 atoms, then 4 bonds, each three
        // characters wide. The two lines after the title belong to the header and must be there.
        QString m = QString("%1\n  test\n\n  5  4  0  0  0  0  0  0  0  0999 V2000\n").arg(title);
        // Atom lines have fixed columns too: three numbers of width 10 with four decimals, a
        // blank, and the symbol padded to three characters, so "C" and "Cl" leave the fields after
        // them in place.
        for (const A& a : atoms)
            m += QString("%1%2%3 %4 0  0  0  0  0  0  0  0  0  0  0  0\n")
                     .arg(a.x, 10, 'f', 4)
                     .arg(a.y, 10, 'f', 4)
                     .arg(a.z, 10, 'f', 4)
                     .arg(QString(a.el).leftJustified(3));
        // Single bonds from atom 1, the carbon, to atoms 2 to 5.
        for (int k = 2; k <= 5; ++k)
            m += QString("  1%1  1  0\n").arg(k, 3);
        // The $$$$ line closes an SDF record, so two results can simply be joined into one file.
        return m + "M  END\n$$$$\n";
    };
    const QString sdf = tmp.filePath("methanes.sdf");
    {
        QFile f(sdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((molfile("methane", "H", 1.09) + molfile("chloromethane", "Cl", 1.78)).toLatin1());
    }
    movie_open(sdf);
    ASSERT_EQ(panel()->get_last(), 2);
    const QString base = tmp.filePath("own");
    QDir().mkpath(base);
    prompts.files.push_back(chosen(base + "/methanes.pov", "Movie File (*.pov)"));
    int shown = 0;
    // Queued before the click, since the options dialog is modal and holds the click until it is
    // answered. The timer fires in the dialog's own event loop and accepts it. It fires once, so a
    // second options dialog would find nobody to close it.
    QTimer::singleShot(0, [&shown] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++shown;
            d->accept();
        }
    });
    panel()->pov_button()->click();
    // Zero would mean that no dialog was open when the timer fired.
    EXPECT_EQ(shown, 1);
    for (const auto& m : titled("Zintary"))
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(probe(base + "/methanes.avi"), "mpeg4,800,600,2");
}

namespace {

// One point of the path: its energy and the coordinates of the atoms in a flat list, so that atom
// a has x, y and z at 3 * a, 3 * a + 1 and 3 * a + 2.
struct AuxPoint {
    double energy;
    std::vector<double> xyz;
};

// The point blocks of a MOPAC AUX file, read here on their own: the
// POTENTIAL value ("D" exponent) and the coordinates after the block's
// bracketed header.
std::vector<AuxPoint> aux_points(const QString& path, int natom)
{
    // A file that does not open gives empty text and so no points; the caller's check on the
    // number of points then fails.
    QFile f(path);
    f.open(QIODevice::ReadOnly | QIODevice::Text);
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
    std::vector<AuxPoint> points;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains("REF_POINT"))
            continue;
        AuxPoint p{0.0, {}};
        int k = i + 1;
        // Walks from the REF_POINT line to the first header of the form "[..]=", picking up the
        // energy on the way. The POTENTIAL line has an equals sign but no bracket, so it does not
        // end the search.
        for (; k < lines.size() && !lines[k].contains("]="); ++k)
            if (lines[k].contains("POTENTIAL"))
                p.energy = lines[k].section('=', 1).trimmed().replace('D', 'E').toDouble();
        // k stands on the header line, so the row of atom a is line k + 1 + a.
        for (int a = 0; a < natom; ++a)
            for (const QString& t : lines[k + 1 + a].split(' ', Qt::SkipEmptyParts))
                p.xyz.push_back(t.toDouble());
        points.push_back(p);
    }
    return points;
}

double dist(const Atom& a, int i, int j)
{
    return std::hypot(a.get_x(i) - a.get_x(j), a.get_y(i) - a.get_y(j), a.get_z(i) - a.get_z(j));
}

// Collects the bonded atoms of i from its 15 partner slots. A negative entry is an empty slot; the
// scan goes over the empty ones, so a gap between two partners does no harm.
std::vector<int> partners(const Atom& a, int i)
{
    std::vector<int> v;
    for (int s = 0; s < 15; ++s)
        if (a.get_iat(i, s) >= 0)
            v.push_back(a.get_iat(i, s));
    return v;
}

}  // namespace

TEST_F(MovieWindow, MopacDrcAndIrcPathsPlayWithTheirProfile)
{
    MainWindow& w = start();
    Atom* atom = w.get_atom();
    w.find_action("Movie")->trigger();
    struct Case {
        const char* file;
        int natom;
        bool irc;
    };
    // One file of each kind. The irc flag decides what is expected: check_mopac_file gives 1 for
    // an IRC file and 2 for a DRC file, and Reverse is on offer for the IRC alone.
    for (const Case& c : {Case{"water_drc.aux", 3, false}, Case{"hcn_irc.aux", 3, true}}) {
        SCOPED_TRACE(c.file);
        const QString path = movieData(c.file);
        EXPECT_EQ(dlgMovie::check_mopac_file(path.toStdString()), c.irc ? 1 : 2);
        // Read by the test's own parser, so the panel's reader is compared with the file and not
        // with itself.
        const auto points = aux_points(path, c.natom);
        ASSERT_GT(points.size(), 5u);
        prompts.files.push_back(chosen(path, "Mopac Aux (*.aux)"));
        panel()->read_file();
        ASSERT_TRUE(panel()->playing_path());
        // The label reads "Structure 1/N", and the part after the slash is N.
        EXPECT_EQ(panel()->label()->text().section('/', 1).toInt(),
                  static_cast<int>(points.size()));
        EXPECT_TRUE(panel()->get_plot()->isVisibleTo(panel()));
        EXPECT_EQ(panel()->reverse_box()->isEnabled(), c.irc);
        const MopacPath& mp = panel()->mopac_path();
        ASSERT_EQ(mp.npoints(), static_cast<int>(points.size()));
        for (size_t k = 0; k < points.size(); ++k)
            EXPECT_DOUBLE_EQ(mp.energy[k], points[k].energy) << k;
        // Every frame holds its block's coordinates; the marker follows.
        std::vector<int> marks;
        int checked = 0;
        // The hook holds references to locals of this loop pass, which is why it is taken off
        // again at the end of the pass.
        panel()->set_frame_hook([&](int n) {
            marks.push_back(panel()->get_plot()->get_point());
            const auto& xyz = points[n - 1].xyz;
            for (int a = 0; a < c.natom; ++a) {
                // Both sides are taken relative to atom 0, so a shift of the whole molecule does
                // not count as a difference.
                const double sx = atom->get_x(a) - atom->get_x(0), ex = xyz[3 * a] - xyz[0];
                const double sy = atom->get_y(a) - atom->get_y(0), ey = xyz[3 * a + 1] - xyz[1];
                EXPECT_NEAR(sx, ex, 1e-9);
                EXPECT_NEAR(sy, ey, 1e-9);
            }
            ++checked;
        });
        panel()->play_button()->click();
        // Makes sure the comparisons in the hook really ran, once for each point.
        EXPECT_EQ(checked, static_cast<int>(points.size()));
        for (size_t k = 0; k < marks.size(); ++k)
            ASSERT_EQ(marks[k], static_cast<int>(k) + 1);
        if (c.irc) {
            // At the transition state H bridges C and N; at the end of the
            // path it is bonded to one of them only, and C-N stays bonded.
            const int C = 0, N = 1, H = 2;
            panel()->set_frame_hook(nullptr);
            panel()->reverse_box()->setChecked(false);
            // Goes straight to a point by its 1-based number. Reverse is switched off first so
            // that 1 is the first point of the path.
            panel()->do_mopac_irc(1);
            const double dC0 = dist(*atom, H, C), dN0 = dist(*atom, H, N);
            // The shorter of the two distances is above 1.15, so H is at a bonding distance from
            // neither C nor N.
            EXPECT_GT(std::min(dC0, dN0), 1.15);
            panel()->do_mopac_irc(mp.npoints());
            const auto hp = partners(*atom, H);
            // Fatal, because the next line uses the first partner. Exactly one partner means that
            // the bond on the other side is gone.
            ASSERT_EQ(hp.size(), 1u);
            EXPECT_LT(dist(*atom, H, hp[0]), 1.1);
            const auto cp = partners(*atom, C);
            EXPECT_NE(std::find(cp.begin(), cp.end(), N), cp.end());
            // Reverse IRC plays from the last point to the first.
            panel()->reverse_box()->setChecked(true);
            // Empties the list of the forward play, so that its first and last entries are those
            // of the reverse play.
            marks.clear();
            panel()->set_frame_hook([&](int) { marks.push_back(panel()->get_plot()->get_point()); });
            panel()->stop_button()->click();
            panel()->play_button()->click();
            ASSERT_EQ(marks.size(), points.size());
            EXPECT_EQ(marks.front(), mp.npoints());
            EXPECT_EQ(marks.back(), 1);
            panel()->reverse_box()->setChecked(false);
            // Back to the first point, structure and marker both, so that the plot printed below
            // and the screenshot show the same place on the path.
            panel()->do_mopac_irc(1);
            panel()->get_plot()->update_point(1);

            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            const QString pdf = tmp.filePath("irc.pdf");
            printer.setOutputFileName(pdf);
            panel()->print_plot(printer);
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // A PDF file starts with these four characters; an empty or failed print does not.
            EXPECT_TRUE(f.read(4) == "%PDF");
            QDir().mkpath("screenshots");
            GLWidget* view = w.get_glwidget();
            // The GL picture is rendered on its own and painted over the grab of the window at the
            // place of the view. mapTo turns the view's corner into window coordinates.
            const QImage img = view->render_image();
            QPixmap full = w.grab();
            QPainter painter(&full);
            painter.drawImage(view->mapTo(&w, QPoint(0, 0)), img);
            // The painter has to be finished before the pixmap it draws on is saved.
            painter.end();
            full.save("screenshots/movie-panel-hcn-irc.png");
        }
        // The hook refers to marks, checked and points, which end with this loop pass; a frame
        // shown by the next file would otherwise run it on dead objects.
        panel()->set_frame_hook(nullptr);
    }
    // A path file that cannot be read leaves the structure as it was.
    const int natom = atom->get_natom();
    const QString broken = tmp.filePath("broken.aux");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The header promises nine numbers for three atoms, but the second row holds a word in
        // place of a number and the third row is absent.
        f.write(" KEYWORDS=\" PM7 DRC AUX\"\n ATOM_EL[03]=\n O H H\n ATOM_X:ANGSTROMS[09]=\n"
                "  0.0 0.0 0.0\n  0.96 zero 0.0\n");
    }
    prompts.asked.clear();
    prompts.files.push_back(chosen(broken, "Mopac Aux (*.aux)"));
    panel()->read_file();
    EXPECT_EQ(titled("Movie Setup").size(), 1u);
    EXPECT_EQ(atom->get_natom(), natom);
}

TEST_F(MovieWindow, PathFilesThatCannotBePlayedLeaveThePanel)
{
    MainWindow& w = start();
    Atom* atom = w.get_atom();
    w.find_action("Movie")->trigger();
    // Gives the panel something to lose: each refused file must leave these 25 frames and this
    // structure in place.
    movie_open(movieData("butane_scan25.sdf"));
    const int natom = atom->get_natom();
    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    // Each text has a proper head and one defect: the symbol Xq, or no REF_POINT block at all. The
    // last field is a piece of the message that must name the defect.
    const std::vector<Case> cases = {
        {"an element the table does not know",
         " KEYWORDS=\" PM7 DRC AUX\"\n ATOM_EL[02]=\n Xq H\n ATOM_X:ANGSTROMS[06]=\n"
         "  0.0 0.0 0.0\n  1.0 0.0 0.0\n REF_POINT=0\n POTENTIAL:KCAL/MOL=1.0\n"
         " ATOM_X_UPDATED:A[06]=\n  0.0 0.0 0.0\n  1.0 0.0 0.0\n",
         "Xq"},
        {"a path without points",
         " KEYWORDS=\" PM7 IRC AUX\"\n ATOM_EL[02]=\n C O\n ATOM_X:ANGSTROMS[06]=\n"
         "  0.0 0.0 0.0\n  1.1 0.0 0.0\n",
         "only one structure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.filePath("path.aux");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        prompts.asked.clear();
        prompts.files.push_back(chosen(path, "Mopac Aux (*.aux)"));
        panel()->read_file();
        const auto asked = titled("Movie Setup");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].text.contains(c.says)) << asked[0].text.toStdString();
        // Refused before the panel switches to a path, so the butane scan stays the current movie.
        EXPECT_FALSE(panel()->playing_path());
        EXPECT_EQ(atom->get_natom(), natom);
        EXPECT_EQ(panel()->get_last(), 25);
    }
}

// Gaussian reaction paths from hand-made outputs and a formatted checkpoint
// file: the frames offered, each frame's coordinates from its row, bonds
// that break and form along the path, and the marker on the profile.
TEST_F(MovieWindow, GaussianPathsPlayWithTheirProfile)
{
    MainWindow& w = start();
    Atom* atom = w.get_atom();
    w.find_action("Movie")->trigger();
    struct Case {
        const char* file;
        const char* filter;
        int natom, frames;
    };
    // Covers both kinds of output rows, Z-matrix and Cartesian, and the checkpoint file, each with
    // the number of atoms and frames expected.
    const std::vector<Case> cases = {
        {"water_irc_zmat.out", "Gaussian IRC (*.out)", 3, 4},
        {"ethane_irc_zmat.out", "Gaussian IRC (*.out)", 8, 20},
        {"hcn_irc_cart.out", "Gaussian IRC (*.out)", 3, 6},
        {"hcn_irc.fchk", "Gaussian Fchk (*.fch *.fchk)", 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        prompts.asked.clear();
        prompts.files.push_back(chosen(movieData(c.file), c.filter));
        panel()->read_file();
        // Both titles can carry a reading error, so a message under either one fails the test with
        // its text.
        for (const char* box : {"Read IRC", "Movie Setup"})
            for (const auto& m : titled(box))
                ADD_FAILURE() << m.text.toStdString();
        ASSERT_TRUE(panel()->playing_path());
        EXPECT_EQ(atom->get_natom(), c.natom);
        EXPECT_EQ(panel()->get_last(), c.frames);
        EXPECT_EQ(panel()->label()->text().section('/', 1).toInt(), c.frames);
        EXPECT_TRUE(panel()->get_plot()->isVisibleTo(panel()));
        EXPECT_TRUE(panel()->reverse_box()->isEnabled());
        const GaussianPath& gp = panel()->gauss_path();
        std::vector<int> marks;
        std::vector<double> rows;
        // Compares each frame with its own row while it is on view; after the play only the last
        // frame would be left to look at.
        panel()->set_frame_hook([&](int n) {
            marks.push_back(panel()->get_plot()->get_point());
            // Atom 1 to atom 2 as the row gives it (Z-matrix: the first
            // bond; Cartesian: the coordinates' distance).
            const auto& r = gp.zmatrix[n - 1];
            // A Cartesian row lists x, y, z atom by atom, so entries 0 to 2 are atom 1 and 3 to 5
            // are atom 2. Frames count from 1 and rows from 0, hence n - 1.
            const double want = gp.izmat ? r[0]
                                         : std::hypot(r[3] - r[0], r[4] - r[1], r[5] - r[2]);
            EXPECT_NEAR(dist(*atom, 0, 1), want, 1e-9) << n;
        });
        panel()->play_button()->click();
        ASSERT_EQ(marks.size(), static_cast<size_t>(c.frames));
        for (size_t k = 0; k < marks.size(); ++k)
            EXPECT_EQ(marks[k], static_cast<int>(k) + 1);
        // The hook holds references to gp and marks, which go out of scope at the end of this
        // pass.
        panel()->set_frame_hook(nullptr);
    }

    // Water: the stretched O-H bond is there in frame 1 and gone by frame 4.
    prompts.files.push_back(chosen(movieData("water_irc_zmat.out"), "Gaussian IRC (*.out)"));
    panel()->read_file();
    panel()->do_gauss_irc(1);
    auto bonded = [atom](int i, int j) {
        const auto p = partners(*atom, i);
        return std::find(p.begin(), p.end(), j) != p.end();
    };
    EXPECT_TRUE(bonded(0, 1));
    EXPECT_TRUE(bonded(0, 2));
    // Atom 0 is the oxygen. The bond to atom 2 must survive, which shows that bonds are worked out
    // anew for the frame and not just dropped.
    panel()->do_gauss_irc(4);
    EXPECT_FALSE(bonded(0, 1));
    EXPECT_TRUE(bonded(0, 2));

    // HCN: H on C at the start, bridging half-way, on N at the end.
    prompts.files.push_back(chosen(movieData("hcn_irc_cart.out"), "Gaussian IRC (*.out)"));
    panel()->read_file();
    const int C = 0, N = 1, H = 2;
    panel()->do_gauss_irc(1);
    // The whole list is compared, so H has the carbon as its single partner.
    EXPECT_EQ(partners(*atom, H), std::vector<int>{C});
    panel()->do_gauss_irc(4);
    EXPECT_GT(std::min(dist(*atom, H, C), dist(*atom, H, N)), 1.15);
    // Reverse IRC plays from the last frame to the first.
    panel()->reverse_box()->setChecked(true);
    std::vector<int> marks;
    panel()->set_frame_hook([&](int) { marks.push_back(panel()->get_plot()->get_point()); });
    panel()->play_button()->click();
    // The markers run backwards too: the plot follows the frame on view, not the count of frames
    // played.
    EXPECT_EQ(marks, (std::vector<int>{6, 5, 4, 3, 2, 1}));
    panel()->set_frame_hook(nullptr);
    panel()->reverse_box()->setChecked(false);
}

TEST_F(MovieWindow, GaussianPathsThatCannotBePlayedLeaveThePanel)
{
    MainWindow& w = start();
    Atom* atom = w.get_atom();
    w.find_action("Movie")->trigger();
    movie_open(movieData("butane_scan25.sdf"));
    const int natom = atom->get_natom();
    // A file known to play, used as the base of the damaged ones; each of those loses one line.
    QFile good(movieData("water_irc_zmat.out"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray water = good.readAll();
    struct Case {
        const char* name;
        QByteArray text;
        const char* filter;
        const char* says;
    };
    // The first two cases edit a copy of the good text. If the line to remove were not found,
    // replace would change nothing, the file would play and the check for one message would fail.
    // The checkpoint names two result arrays for point 1 but a single geometry array, so they
    // cannot be matched.
    const std::vector<Case> cases = {
        {"no point count", QByteArray(water).replace(" TOTAL NUMBER OF POINTS:  4\n", ""),
         "Gaussian IRC (*.out)", "Could not find number of points in IRC file."},
        {"an atom table of other atoms",
         QByteArray(water).replace("      3          1        0.000000   -0.763239   -0.477047\n", ""),
         "Gaussian IRC (*.out)", "atoms"},
        {"a checkpoint with two result arrays",
         "Number of atoms                            I                1\n"
         "Atomic numbers                             I   N=           1\n           2\n"
         "Current cartesian coordinates              R   N=           3\n  0.0 0.0 0.0\n"
         "IRC Number of geometries                   I                1\n"
         "IRC Number of variables                    I                3\n"
         "IRC point       1 Results for each geome   R   N=           2\n -1.0 0.0\n"
         "IRC point       1 Results for each geome   R   N=           2\n -1.0 0.0\n"
         "IRC point       1 Geometries               R   N=           3\n  0.0 0.0 0.0\n",
         "Gaussian Fchk (*.fch *.fchk)", "pair up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension follows the filter, so that name and chosen file type agree.
        const QString path = tmp.filePath(QString(c.filter).contains("Fchk") ? "p.fchk" : "p.out");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        prompts.asked.clear();
        prompts.files.push_back(chosen(path, c.filter));
        panel()->read_file();
        // Errors in Gaussian paths come under this title, not under "Movie Setup" as for the MOPAC
        // files.
        const auto asked = titled("Read IRC");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].text.contains(c.says)) << asked[0].text.toStdString();
        EXPECT_FALSE(panel()->playing_path());
        EXPECT_EQ(atom->get_natom(), natom);
        // The 25 frames of the butane scan are still there, so the failed read did not replace the
        // movie that was loaded.
        EXPECT_EQ(panel()->get_last(), 25);
    }
}
