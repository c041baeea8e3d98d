// Compute -> Dynamics and Compute -> Dock through the real window: the dialogs
// with their first values, a sampled run, a stop during a long run, a docking
// run, and screenshots of both dialogs.

#include "app_fixture.h"

#include "compute/ui/dlgDock.h"
#include "compute/ui/dlgDynam.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>

#include <fstream>
#include <sstream>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString dynData(const char* name) { return QString(ZIN_TEST_DATA) + "/compute/dynam/" + name; }

std::string slurp(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

void shoot(QWidget* w, const QString& name)
{
    QDir().mkpath("screenshots");
    w->adjustSize();
    EXPECT_TRUE(w->grab().save("screenshots/" + name));
}

}  // namespace

class DynamicsWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/mmff94.prm"))
            GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
    }
    void open(const QString& path)
    {
        prompts.files.push_back(chosen(path, "SDF (*.sdf *.mol)"));
        window->find_action("&Open...")->trigger();
    }
    template <typename D>
    D* newest()
    {
        const auto all = window->findChildren<D*>();
        return all.isEmpty() ? nullptr : all.last();
    }
};

TEST_F(DynamicsWindow, DialogShowsTheSettingsAndRunsWithSamples)
{
    MainWindow& w = start();
    open(dynData("ethanol.sdf"));
    ASSERT_GT(w.get_atom()->get_natom(), 0);
    QAction* act = w.find_action("Dynamics");
    ASSERT_TRUE(act);
    EXPECT_TRUE(act->isEnabled());
    act->trigger();
    dlgDynam* d = newest<dlgDynam>();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    const QStringList expected = {"100000", "1", "300", "300", "0", "0.001", "1", "0"};
    // Fields in the order run time, time step, sample and bath temperature,
    // viscosity, heat-transfer and equilibration time, sampling interval.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(d->field(k)->text(), expected[k]) << k;
    EXPECT_FALSE(d->sample_box()->isChecked());
    shoot(d, "dynamics-dialog.png");

    // Sampling on: the file comes through the save prompt.
    const QString file = tmp.path() + "/samples.sdf";
    prompts.files.push_back(chosen(file, "SDF (*.sdf *.mol)"));
    d->sample_box()->click();
    EXPECT_TRUE(d->sample_box()->isChecked());
    EXPECT_EQ(d->sample_file_field()->text(), file);
    EXPECT_EQ(d->sample_interval()->text(), "50");
    d->field(0)->setText("1000");
    d->sample_interval()->setText("100");
    const std::string logBefore = slurp(QString::fromStdString(w.get_finfo()->get_zntOutname()));
    d->run_button()->click();
    EXPECT_FALSE(w.job_running());
    EXPECT_EQ(w.get_current_tool(), 7);
    const std::string log = slurp(QString::fromStdString(w.get_finfo()->get_zntOutname()));
    EXPECT_NE(log.find("Start Dynamics Run ", logBefore.size()), std::string::npos);
    EXPECT_EQ(count_of(log, "\nTemperature: "), 1);
    EXPECT_EQ(count_of(slurp(file), "$$$$"), 10);
    // The output window shows the real temperature, not a capped 99.
    const QString line = w.get_output_window()->line_text(1);
    EXPECT_TRUE(line.startsWith("500   ")) << line.toStdString();
    EXPECT_TRUE(line.contains(" K ")) << line.toStdString();
    // The dialog and its object are released after the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.findChildren<dlgDynam*>().isEmpty());
}

TEST_F(DynamicsWindow, StopEndsALongRunAndTheWindowAnswers)
{
    MainWindow& w = start();
    open(dynData("hexane.sdf"));
    w.find_action("Dynamics")->trigger();
    dlgDynam* d = newest<dlgDynam>();
    ASSERT_TRUE(d);
    d->field(0)->setText("100000000");
    // A zero timer fires once per pass of the event loop, and during the run
    // only the job itself lets the loop pass: after ten passes the window is
    // known to answer, and Stop is pressed from the tenth.
    int passes = 0;
    bool lockedDuringRun = false;
    QPushButton* stop = w.get_output_window()->stop_button();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++passes != 10)
            return;
        lockedDuringRun = w.job_running() && !w.find_action("Minimize")->isEnabled();
        stop->click();
    });
    ticker.start(0);
    QElapsedTimer clock;
    clock.start();
    d->run_button()->click();
    const qint64 ms = clock.elapsed();
    ticker.stop();
    EXPECT_TRUE(lockedDuringRun);
    EXPECT_GE(passes, 10);
    EXPECT_LT(ms, 60000) << "a hundred million steps are not run: Stop ends the run";
    EXPECT_FALSE(w.job_running());
    EXPECT_TRUE(w.find_action("Minimize")->isEnabled());
}

TEST_F(DynamicsWindow, DockWithOneMoleculeDoesNothing)
{
    MainWindow& w = start();
    open(dynData("ethanol.sdf"));
    ASSERT_GT(w.get_atom()->get_natom(), 0);
    w.find_action("Dock")->trigger();
    EXPECT_EQ(newest<dlgDock>(), nullptr);
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "Dock");
    EXPECT_TRUE(prompts.asked.back().text.startsWith("Docking needs two molecules"));
}

TEST_F(DynamicsWindow, DockDialogRuns)
{
    MainWindow& w = start();
    open(dynData("water.sdf"));
    // A second water beside the first: "Keep" the structure on screen.
    prompts.items.push_back(1);
    open(dynData("water.sdf"));
    ASSERT_EQ(w.get_atom()->get_natom(), 6);
    ASSERT_EQ(w.get_atom()->get_nmolecule(), 1);
    w.find_action("Dock")->trigger();
    dlgDock* d = newest<dlgDock>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->steps_field()->text(), "5000");
    EXPECT_EQ(d->distance_field()->text(), "0.5");
    EXPECT_EQ(d->angle_field()->text(), "15");
    EXPECT_EQ(d->interval_field()->text(), "");
    d->minimize_box()->click();
    EXPECT_EQ(d->interval_field()->text(), "500");
    d->minimize_box()->click();
    EXPECT_EQ(d->interval_field()->text(), "");
    shoot(d, "dock-dialog.png");
    d->steps_field()->setText("200");
    d->run_button()->click();
    EXPECT_FALSE(w.job_running());
    EXPECT_GT(w.get_output_window()->filled_lines(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.findChildren<dlgDock*>().isEmpty());
}
