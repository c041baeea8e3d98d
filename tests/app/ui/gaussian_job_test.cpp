// Compute -> Gaussian in the real window: the input written through the
// setup dialog and Gaussian (a stand-in that records its arguments) started
// on it with the input, a single blank and the output as its arguments.

#include "app_fixture.h"

#include "model/atom.h"
#include "qm/ui/dlg_gauss.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

// The lines of a file once it exists (the stand-in runs detached).
QStringList await_lines(const QString& path)
{
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(path) && t.elapsed() < 60000)
        QTest::qWait(20);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

}  // namespace

class GaussianJobTest : public AppTest {
protected:
    MainWindow& startWithWater(const QString& program)
    {
        QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
        s.setValue(QStringLiteral("gaussianPath"), program);
        s.sync();
        MainWindow& w = start();
        prompts.files.push_back(
            chosen(QString(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf", "SDF (*.sdf *.mol)"));
        w.find_action("&Open...")->trigger();
        EXPECT_EQ(w.get_atom()->get_natom(), 3);
        prompts.asked.clear();
        return w;
    }
    void runOn(MainWindow& w, const QString& input, bool accept = true)
    {
        prompts.files.push_back(chosen(input, "Gaussian Input (*.gjf *.com)"));
        QTimer::singleShot(0, [accept] {
            if (auto* d = qobject_cast<dlgGaussSetup*>(QApplication::activeModalWidget()))
                (accept ? d->ok_button() : d->cancel_button())->click();
        });
        w.find_action("Gaussian")->trigger();
    }
};

TEST_F(GaussianJobTest, StandInReceivesInputBlankAndOutput)
{
    const QString record = tmp.path() + "/record.txt";
    qputenv("ZIN_STANDIN_OUTPUT", QByteArray(ZIN_TEST_DATA) + "/qm/water_freq.log");
    for (const QString& folder : {tmp.path() + "/plain", tmp.path() + "/run.1"}) {
        SCOPED_TRACE(folder.toStdString());
        QFile::remove(record);
        qputenv("ZIN_STANDIN_RECORD", record.toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(folder));
        MainWindow& w = startWithWater(ZIN_GAUSSIAN_STANDIN);
        const QString input = folder + "/mol.opt.gjf";
        runOn(w, input);
        ASSERT_TRUE(QFileInfo::exists(input));
        const QStringList args = await_lines(record);
        EXPECT_EQ(args, (QStringList{input, " ", folder + "/mol.out"}));
        EXPECT_TRUE(QFileInfo::exists(folder + "/mol.out"));
        ASSERT_EQ(prompts.asked.size(), 2u);  // the save dialog, then the report
        EXPECT_EQ(prompts.asked[1].title, "Gaussian Job");
        EXPECT_EQ(prompts.asked[1].text, "Gaussian Job has been submitted.");
        window.reset();
    }
    qunsetenv("ZIN_STANDIN_RECORD");
    qunsetenv("ZIN_STANDIN_OUTPUT");
}

TEST_F(GaussianJobTest, NothingStartedIsNotReportedAsSubmitted)
{
    MainWindow& w = startWithWater(tmp.path() + "/no-gaussian-here");
    runOn(w, tmp.path() + "/mol.gjf");
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].title, "Run Gaussian");
    EXPECT_NE(prompts.asked[1].text, "Gaussian Job has been submitted.");
    EXPECT_TRUE(prompts.asked[1].text.contains("no-gaussian-here"));
    window.reset();

    // A cancelled setup writes and starts nothing.
    MainWindow& w2 = startWithWater(ZIN_GAUSSIAN_STANDIN);
    runOn(w2, tmp.path() + "/never.gjf", false);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/never.gjf"));
    EXPECT_EQ(prompts.asked.size(), 1u);  // the save dialog only
    window.reset();

    MainWindow& w3 = startWithWater(QString());
    w3.find_action("Gaussian")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Run Gaussian");
    EXPECT_EQ(prompts.asked[0].text, "Path to Gaussian is not set. Use Options Menu to set the "
                                     "path to the Gaussian executable.");
}

TEST_F(GaussianJobTest, SaveAsGaussianInputGoesThroughTheDialog)
{
    MainWindow& w = startWithWater(QString());
    const QString path = tmp.path() + "/saved.gjf";
    prompts.files.push_back(chosen(path, "Gaussian Input (*.gjf *.com)"));
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<dlgGaussSetup*>(QApplication::activeModalWidget())) {
            d->list(1)->setCurrentIndex(1);  // B3LYP
            d->ok_button()->click();
        }
    });
    w.find_action("&Save")->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("# B3LYP/3-21G"));
}
