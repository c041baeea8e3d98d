// MOPAC run from the program: the result files MOPAC itself writes for each
// kind of input name, and the runs that leave no result (a rejected keyword,
// a result left by an earlier run, a program that cannot start, a stop).

#include "model/progress.h"
#include "qm/mopac_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool have_mopac() { return !QStandardPaths::findExecutable(QStringLiteral("mopac")).isEmpty(); }

QString mopac() { return QStandardPaths::findExecutable(QStringLiteral("mopac")); }

const char* const kWater = "PM7 AUX\nwater\n\n"
                           "O    0.000000 1   0.000000 1   0.117300 1\n"
                           "H    0.000000 1   0.757017 1  -0.468497 1\n"
                           "H    0.000000 1  -0.757017 1  -0.468497 1\n\n";

void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct StopAtOnce : Progress {
    int yields = 0;
    void yield() override { ++yields; }
    bool stop_requested() override { return yields >= 2; }
};

}  // namespace

TEST(MopacRun, ResultNames)
{
    struct Case {
        const char* input;
        const char* aux;
        const char* out;
    };
    const Case cases[] = {
        {"/w/run.mop", "/w/run.aux", "/w/run.out"},
        {"/w/RUN.MOP", "/w/RUN.aux", "/w/RUN.out"},
        {"/w/run.dat", "/w/run.aux", "/w/run.out"},
        {"/w/run.Dat", "/w/run.aux", "/w/run.out"},
        {"/w/run.inp", "/w/run.inp.aux", "/w/run.inp.out"},
        {"/w/run", "/w/run.aux", "/w/run.out"},
        {"/w.d/run", "/w.d/run.aux", "/w.d/run.out"},
        {"/w/a.b.mop", "/w/a.b.aux", "/w/a.b.out"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mopac_run::aux_name(c.input), QString(c.aux)) << c.input;
        EXPECT_EQ(mopac_run::out_name(c.input), QString(c.out)) << c.input;
    }
}

// Each kind of name reads the file MOPAC wrote, not one of another name.
TEST(MopacRun, EachNameFindsTheFileMopacWrote)
{
    if (!have_mopac())
        GTEST_SKIP() << "mopac is not installed";
    for (const char* name : {"run.mop", "RUN.MOP", "run.dat", "run.inp", "run"}) {
        QTemporaryDir dir;
        const QString input = dir.filePath(name);
        write(input, kWater);
        const mopac_run::Result r = mopac_run::run(mopac(), input);
        EXPECT_EQ(r.status, mopac_run::Status::Finished) << name << ": " << r.message.toStdString();
        EXPECT_TRUE(QFileInfo::exists(r.aux)) << name;
        EXPECT_TRUE(contents(r.out).contains("FINAL HEAT OF FORMATION")) << name;
        // The only AUX file in the folder is the one named.
        const QStringList auxes = QDir(dir.path()).entryList({"*.aux"}, QDir::Files);
        EXPECT_EQ(auxes, QStringList{QFileInfo(r.aux).fileName()}) << name;
    }
}

TEST(MopacRun, RunsWithoutAResult)
{
    if (!have_mopac())
        GTEST_SKIP() << "mopac is not installed";
    QTemporaryDir dir;

    // MOPAC exits normally but writes no AUX file for a keyword it rejects.
    const QString bad = dir.filePath("bad.mop");
    write(bad, QByteArray(kWater).replace("PM7 AUX", "PM7 AUX NOSUCHWORD"));
    mopac_run::Result r = mopac_run::run(mopac(), bad);
    EXPECT_EQ(r.status, mopac_run::Status::NoResult);
    EXPECT_TRUE(r.message.contains(dir.filePath("bad.out")));

    // An AUX file of an earlier run is not taken for this run's result.
    const QString stale = dir.filePath("stale.mop");
    write(stale, kWater);
    ASSERT_EQ(mopac_run::run(mopac(), stale).status, mopac_run::Status::Finished);
    const QByteArray earlier = contents(dir.filePath("stale.aux"));
    QThread::msleep(20);
    write(stale, QByteArray(kWater).replace("PM7 AUX", "PM7 AUX NOSUCHWORD"));
    r = mopac_run::run(mopac(), stale);
    EXPECT_EQ(r.status, mopac_run::Status::NoResult);
    EXPECT_EQ(contents(dir.filePath("stale.aux")), earlier);  // left as it was

    // A file that is no program.
    r = mopac_run::run(bad, dir.filePath("stale.mop"));
    EXPECT_EQ(r.status, mopac_run::Status::NotStarted);
    EXPECT_FALSE(r.message.isEmpty());
    r = mopac_run::run(dir.filePath("nothing-here"), stale);
    EXPECT_EQ(r.status, mopac_run::Status::NotStarted);
}

TEST(MopacRun, StopEndsTheProgram)
{
    QTemporaryDir dir;
    // A program that would run far longer than the test.
    const QString slow = dir.filePath("slow");
    write(slow, "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString input = dir.filePath("job.mop");
    write(input, kWater);
    StopAtOnce progress;
    const mopac_run::Result r = mopac_run::run(slow, input, &progress);
    EXPECT_EQ(r.status, mopac_run::Status::Stopped);
    EXPECT_FALSE(QFileInfo::exists(r.aux));
}

// A program that fails before it writes any output file: the message names
// its exit status and what it printed, kept beside the input, not an output
// file that does not exist.
TEST(MopacRun, AFailureNamesItsStatusAndWhatItPrinted)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("job.mop");
    write(input, kWater);
    struct Case {
        const char* script;
        mopac_run::Status status;
        const char* said;
    };
    const Case cases[] = {
        {"#!/bin/sh\necho 'licence file not found' >&2\nexit 3\n", mopac_run::Status::NoResult,
         "exit status 3"},
        {"#!/bin/sh\necho 'segment fault ahead'\nkill -9 $$\n", mopac_run::Status::Crashed,
         "abnormally"},
    };
    for (const Case& c : cases) {
        const QString fake = dir.filePath("fake");
        write(fake, c.script);
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const mopac_run::Result r = mopac_run::run(fake, input);
        const std::string m = r.message.toStdString();
        EXPECT_EQ(r.status, c.status) << m;
        EXPECT_TRUE(r.message.contains(c.said)) << m;
        EXPECT_FALSE(r.message.contains(".out")) << m;
        EXPECT_EQ(r.printed, dir.filePath("job.err"));
        EXPECT_TRUE(r.message.contains(r.printed)) << m;
        const QString printed = QString::fromLatin1(contents(r.printed)).trimmed();
        EXPECT_TRUE(r.message.contains(printed)) << m;
        EXPECT_FALSE(printed.isEmpty());
    }
}

TEST(MopacRun, AJobThatStopsOnAnErrorIsNotCountedAsRun)
{
    if (!have_mopac())
        GTEST_SKIP() << "mopac is not installed";
    QTemporaryDir dir;
    // Three water single points, the second with two atoms on one place.
    const QByteArray good = "PM7 1SCF\nok\n\nO 0 1 0 1 0 1\nH 0.96 1 0 1 0 1\nH -0.24 1 0.93 1 0 1\n\n";
    const QByteArray bad = "PM7 1SCF\nbad\n\nO 0 1 0 1 0 1\nH 0.0 1 0 1 0 1\nH -0.24 1 0.93 1 0 1\n\n";
    const QString input = dir.filePath("three.mop");
    write(input, good + bad + good);
    mopac_run::run(mopac(), input);
    EXPECT_EQ(mopac_run::jobs_run(dir.filePath("three.out")), 2);
    write(input, good + good + good);
    mopac_run::run(mopac(), input);
    EXPECT_EQ(mopac_run::jobs_run(dir.filePath("three.out")), 3);
    EXPECT_EQ(mopac_run::jobs_run(dir.filePath("none.out")), 0);
}
