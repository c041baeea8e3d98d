// In normal use the program writes nothing to standard output or standard
// error: a structure opened, minimised and saved in the real window, with
// both streams caught in files while it happens.

#include "app_fixture.h"

#include "compute/ui/dlgDock.h"
#include "compute/ui/dlgDynam.h"
#include "confsearch/ui/dlgGridSearch.h"
#include "model/atom.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Sends file descriptors 1 and 2 into files while it lives.
class CaughtStreams {
public:
    CaughtStreams(const QString& out, const QString& err)
    {
        // Text still buffered from before must go to the real streams now; flushed later, it would
        // end up in the files and count as the program's output.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        // Keeps duplicates of the original descriptors, without which the destructor could not
        // bring the streams back.
        saved[0] = dup(1);
        saved[1] = dup(2);
        const int o = open(out.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Redirecting the descriptors catches every writer in the process, whether it uses
        // iostream, stdio or write.
        dup2(o, 1);
        dup2(e, 2);
        // Descriptors 1 and 2 now refer to the files by themselves, so the extra ones can go.
        close(o);
        close(e);
    }
    ~CaughtStreams()
    {
        // The same flush in the other direction: what was printed while caught has to reach the
        // files before 1 and 2 point back to the real streams.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        dup2(saved[0], 1);
        dup2(saved[1], 2);
        close(saved[0]);
        close(saved[1]);
    }
    // A copy would restore and close the same saved descriptors a second time.
    CaughtStreams(const CaughtStreams&) = delete;
    CaughtStreams& operator=(const CaughtStreams&) = delete;

private:
    int saved[2] = {-1, -1};
};

// What the program wrote; the notes of the off-screen platform plugin that
// the tests run on (it lacks some window calls) are not the program's own.
QByteArray contents(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives a text that is not empty, so it fails the comparison and
    // does not pass for silence.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("(unreadable)");
    QByteArray kept;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith("This plugin does not support"))
            kept += line + '\n';
    return kept;
}

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

}  // namespace

TEST_F(AppTest, OpenMinimiseAndSavePrintNothing)
{
    const QString out = tmp.filePath("stdout.txt");
    const QString err = tmp.filePath("stderr.txt");
    const QString saved = tmp.filePath("minimised.sdf");
    // The results are kept outside the block and checked after it, so a failure message goes to
    // the real output and not into the caught file.
    int natom = 0;
    bool written = false;
    {
        // Declared before the window starts, so output from the start counts too.
        CaughtStreams caught(out, err);
        MainWindow& w = start();
        prompts.files.push_back(
            chosen(QString(ZIN_TEST_DATA) + "/app/caffeine.sdf", "SDF (*.sdf *.mol)"));
        w.find_action("&Open...")->trigger();
        w.find_action("Minimize")->trigger();
        prompts.files.push_back(chosen(saved, "SDF (*.sdf *.mol)"));
        w.find_action("&Save")->trigger();
        natom = w.get_atom()->get_natom();
        written = QFile::exists(saved);
        // Runs the events still pending while the streams are caught, so that late output is not
        // missed.
        QApplication::processEvents();
    }
    EXPECT_EQ(natom, 24);
    EXPECT_TRUE(written);
    EXPECT_EQ(contents(out), QByteArray()) << "standard output";
    EXPECT_EQ(contents(err), QByteArray()) << "standard error";
}

// The first hour's jobs one after the other: open, minimise, normal modes,
// dynamics, a grid search, docking against a second copy and a save.
TEST_F(AppTest, EveryJobOfTheFirstHourPrintsNothing)
{
    const QString out = tmp.filePath("stdout.txt");
    const QString err = tmp.filePath("stderr.txt");
    const QString butane = QString(ZIN_TEST_DATA) + "/confsearch/butane_start.sdf";
    const QString saved = tmp.filePath("docked.sdf");
    const QString sdf = "SDF (*.sdf *.mol)";
    // Clicks the first button with exactly this text and returns false when there is none, so a
    // missing button shows up in the result.
    auto press = [](QWidget* w, const QString& text) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return true;
            }
        return false;
    };
    bool vibrated = false, dynamics = false, grid = false, docked = false;
    int natom = 0;
    {
        CaughtStreams caught(out, err);
        MainWindow& w = start();
        prompts.files.push_back(chosen(butane, sdf));
        w.find_action("&Open...")->trigger();
        w.find_action("Minimize")->trigger();

        prompts.files.push_back(chosen(tmp.filePath("butane.vib"), "Vibration File (*.vib)"));
        w.find_action("Normal Vibrational Modes")->trigger();
        vibrated = QFile::exists(tmp.filePath("butane.vib"));

        w.find_action("Dynamics")->trigger();
        // A dialog that does not appear leaves its flag false. The failure is then reported after
        // the block, and the remaining jobs still run.
        if (auto* d = w.findChild<dlgDynam*>()) {
            d->field(0)->setText("200");
            d->run_button()->click();
            // Read straight after the click, so the flag also requires that the run has ended by
            // the time the click returns.
            dynamics = !w.job_running();
        }

        w.find_action("Grid Search")->trigger();
        if (auto* g = w.findChild<dlgGridSearch*>()) {
            press(g, "All Rotatable Bonds");
            // This choice answers Set Job File and must be queued before that button is pressed.
            // The chosen name is grid.sdf, while the file looked for after the run is grid1.sdf.
            prompts.files.push_back(chosen(tmp.filePath("grid.sdf"), sdf));
            press(g, "Set Job File");
            // The order matters: the button is pressed first, and the file is looked for
            // afterwards.
            grid = press(g, "Run Grid Search") && QFile::exists(tmp.filePath("grid1.sdf"));
            g->close();
        }

        prompts.items.push_back(1);  // Keep: a second butane to dock against
        prompts.files.push_back(chosen(butane, sdf));
        w.find_action("&Open...")->trigger();
        w.find_action("Dock")->trigger();
        // value(0) gives null for an empty list, where indexing would be invalid.
        if (auto* d = w.findChildren<dlgDock*>().value(0)) {
            d->steps_field()->setText("100");
            d->run_button()->click();
            docked = !w.job_running();
        }

        prompts.files.push_back(chosen(saved, sdf));
        w.find_action("&Save")->trigger();
        natom = w.get_atom()->get_natom();
        QApplication::processEvents();
    }
    EXPECT_TRUE(vibrated);
    EXPECT_TRUE(dynamics);
    EXPECT_TRUE(grid);
    EXPECT_TRUE(docked);
    EXPECT_GT(natom, 0);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(contents(out), QByteArray()) << "standard output";
    EXPECT_EQ(contents(err), QByteArray()) << "standard error";
}
