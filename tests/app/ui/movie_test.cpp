// The movie panel in the real window: a 25-structure butane scan played,
// stepped, looped and stopped, the counter across files, and the AVI export
// through the real ffmpeg with ffprobe's count of its frames.

#include "app_fixture.h"

#include "analysis/ui/dlgMovie.h"
#include "formats/files.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString movieData(const char* name) { return QString(ZIN_TEST_DATA) + "/analysis/movie/" + name; }

bool have(const char* program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

QString probe(const QString& movie)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", movie});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

}  // namespace

class MovieWindow : public AppTest {
protected:
    dlgMovie* panel() const { return window->get_movie_panel(); }
    void movie_open(const QString& path)
    {
        prompts.files.push_back(chosen(path, "SDF (*.sdf *.mol)"));
        panel()->read_file();
    }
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
        panel()->set_frame_hook([this](int n) {
            shown.push_back(n);
            titles << QString::fromStdString(window->get_atom()->get_struct_title());
        });
    }
    static QString title(int n) { return QString("butane C1-C2-C3-C4 %1").arg(-180 + 15 * (n - 1)); }
    std::vector<int> shown;
    QStringList titles;
};

TEST_F(MovieWindow, DisplayMovieResetsAndShowsThePage)
{
    MainWindow& w = start();
    QAction* act = w.find_action("Movie");
    ASSERT_TRUE(act->isEnabled());
    act->trigger();
    EXPECT_EQ(w.get_current_tool(), 14);
    EXPECT_EQ(panel()->label()->text(), "Structure 1/1");
    EXPECT_FALSE(panel()->keep_box()->isChecked());
    EXPECT_FALSE(panel()->reverse_box()->isEnabled());
    // The POV-Ray movie waits for the view's scene writer.
    EXPECT_FALSE(panel()->pov_button()->isEnabled());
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
    panel()->play_button()->click();
    ASSERT_EQ(shown.size(), 25u);
    for (int n = 1; n <= 25; ++n) {
        EXPECT_EQ(shown[n - 1], n);
        EXPECT_EQ(titles[n - 1], title(n));
    }
    EXPECT_EQ(w.get_atom()->get_natom(), 14);

    // Play ended on the last frame; Step wraps from there to the first and
    // goes on in order.
    EXPECT_EQ(panel()->get_current(), 25);
    shown.clear();
    titles.clear();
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
    panel()->set_frame_hook([this](int n) {
        shown.push_back(n);
        if (shown.size() == 60)
            panel()->stop_button()->click();
    });
    panel()->loop_button()->click();
    ASSERT_EQ(shown.size(), 60u);
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(shown[k], static_cast<int>(k % 25) + 1);
}

TEST_F(MovieWindow, OneStructureFileAndTheCounterAcrossFiles)
{
    MainWindow& w = start();
    w.find_action("Movie")->trigger();
    movie_open(movieData("butane_scan25.sdf"));
    for (int k = 0; k < 6; ++k)
        panel()->step_button()->click();
    EXPECT_EQ(panel()->get_current(), 7);
    // The counter is kept: frame 1 of the new file under the label 7 of 12.
    movie_open(movieData("butane_scan12.sdf"));
    EXPECT_EQ(panel()->label()->text(), "Structure 7/12");
    EXPECT_EQ(QString::fromStdString(w.get_atom()->get_struct_title()), title(1));
    record_titles();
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
    EXPECT_EQ(panel()->label()->text(), "Structure 7/12");
}

TEST_F(MovieWindow, AviExportOfTheScan)
{
    if (!have("ffmpeg") || !have("ffprobe"))
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    MainWindow& w = start();
    GLWidget* view = w.get_glwidget();
    if (view->render_image().isNull())
        GTEST_SKIP() << "the view has no GL context to draw frames with";
    w.find_action("Movie")->trigger();
    movie_open(movieData("butane_scan25.sdf"));

    // A folder of the derived name holding a picture of the user's: the
    // export takes a fresh folder and leaves the picture alone.
    const QString base = tmp.filePath("my movies");
    QDir().mkpath(base + "/scan");
    QFile mine(base + "/scan/holiday.png");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    const QString movieFile = base + "/scan.avi";
    prompts.files.push_back(chosen(movieFile, "Save Movie File (*.avi)"));
    panel()->avi_button()->click();
    EXPECT_TRUE(titled("Zintary").empty());
    EXPECT_EQ(probe(movieFile),
              QString("mpeg4,%1,%2,25").arg(view->get_XRange()).arg(view->get_YRange()));
    EXPECT_TRUE(QFile::exists(base + "/scan/holiday.png"));
    EXPECT_FALSE(QDir(base + "/scan_2").exists());

    // Over the existing movie, keeping the frames: replaced, in time.
    panel()->keep_box()->click();
    ASSERT_TRUE(panel()->keeps_files());
    prompts.items.push_back(1);  // Overwrite
    prompts.files.push_back(chosen(movieFile, "Save Movie File (*.avi)"));
    QElapsedTimer clock;
    clock.start();
    panel()->avi_button()->click();
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_TRUE(titled("Zintary").empty());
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
    const std::vector<Case> cases = {
        {tmp.filePath("scan.AVI"), "Must specify a valid .avi filename"},
        {"scan.avi", "Invalid filename. Must have full path"},
    };
    for (const Case& c : cases) {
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
    for (int frames : {10000, 10001}) {
        const QString xyz = tmp.filePath(QString("many%1.xyz").arg(frames));
        {
            QFile f(xyz);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray text;
            for (int k = 0; k < frames; ++k)
                text += "1\nframe\nHe 0.0 0.0 " + QByteArray::number(0.001 * k) + "\n";
            f.write(text);
        }
        prompts.asked.clear();
        prompts.files.push_back(chosen(xyz, "XYZ (*.xyz)"));
        panel()->read_file();
        ASSERT_EQ(panel()->get_last(), frames);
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
