#include "model/prompt.h"
#include "model/runtimefiles.h"
#include "support/recording_prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

TEST(Prompt, WithoutHandlerAnswersRejectOrDefault)
{
    ASSERT_EQ(prompt::installed(), nullptr);
    EXPECT_EQ(prompt::question("t", "q", prompt::Yes | prompt::No), prompt::No);
    EXPECT_EQ(prompt::question("t", "q", prompt::Yes | prompt::No, prompt::Yes), prompt::Yes);
    EXPECT_EQ(prompt::information("t", "m"), prompt::Ok);
    EXPECT_EQ(prompt::message(prompt::Icon::Warning, "t", "m", prompt::Save | prompt::Discard | prompt::Cancel),
              prompt::Cancel);
    EXPECT_FALSE(prompt::openFile("t", "/tmp", {"*.sdf"}).accepted);
    EXPECT_EQ(prompt::chooseItem("t", "l", {"a", "b"}), -1);
}

TEST(Prompt, InstalledHandlerIsAsked)
{
    RecordingPrompt p;
    p.buttons.push_back(prompt::Yes);
    p.items.push_back(1);
    EXPECT_EQ(prompt::question("Keep", "Keep it?"), prompt::Yes);
    EXPECT_EQ(prompt::chooseItem("Select Structure", "", {"a", "b"}), 1);
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(p.asked[0].title, "Keep");
}

class RuntimeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        old = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        dir = tmp.path() + "/zintary-" + QString::number(getuid());
    }
    void TearDown() override { qputenv("TMPDIR", old); }
    QTemporaryDir tmp;
    QByteArray old;
    QString dir;
};

TEST_F(RuntimeFiles, MakesAPrivateFolder)
{
    QString why;
    EXPECT_EQ(runtimefiles::privateDir(&why), dir) << why.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(runtimefiles::logName(), dir + "/zinta.out");
    EXPECT_EQ(runtimefiles::backupName(), dir + "/zinta.bak");

    ASSERT_TRUE(runtimefiles::createEmpty(runtimefiles::logName()));
    QFile f;
    ASSERT_TRUE(runtimefiles::openNoFollow(f, runtimefiles::logName(), QIODevice::Append));
    f.write("line\n");
    f.close();
    QFile r(runtimefiles::logName());
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), QByteArray("line\n"));
}

TEST_F(RuntimeFiles, KeepsTheBackupACrashedCopyLeft)
{
    const QString d = runtimefiles::privateDir();
    ASSERT_FALSE(d.isEmpty());
    const QString bak = runtimefiles::backupName();
    auto put = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Nothing there, or an empty file: nothing to keep.
    EXPECT_TRUE(runtimefiles::keepCrashedBackup().isEmpty());
    put(bak, "");
    EXPECT_TRUE(runtimefiles::keepCrashedBackup().isEmpty());
    // Two crashes within one second are kept under two names.
    QStringList kept;
    for (const QByteArray& text : {QByteArray("first crash"), QByteArray("second crash")}) {
        put(bak, text);
        QString why;
        const QString k = runtimefiles::keepCrashedBackup(&why);
        ASSERT_FALSE(k.isEmpty()) << why.toStdString();
        EXPECT_TRUE(k.startsWith(d + "/zinta-crashed-")) << k.toStdString();
        EXPECT_FALSE(QFile::exists(bak));
        QFile f(k);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), text);
        kept << k;
    }
    EXPECT_NE(kept[0], kept[1]);
    // A link in the backup's place is neither followed nor moved.
    const QString victim = tmp.path() + "/victim";
    put(victim, "precious");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(bak).constData()), 0);
    EXPECT_TRUE(runtimefiles::keepCrashedBackup().isEmpty());
    EXPECT_TRUE(QFileInfo(bak).isSymLink());
}

TEST_F(RuntimeFiles, RefusesUnsafeFolders)
{
    // A folder open to others.
    ASSERT_TRUE(QDir().mkdir(dir));
    ::chmod(QFile::encodeName(dir).constData(), 0777);
    QString why;
    EXPECT_TRUE(runtimefiles::privateDir(&why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(runtimefiles::logName().isEmpty());
    ASSERT_TRUE(QDir(dir).removeRecursively());

    // A symbolic link planted under the folder's name.
    const QString target = tmp.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkdir(target));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(dir).constData()), 0);
    EXPECT_TRUE(runtimefiles::privateDir().isEmpty());
}

TEST_F(RuntimeFiles, NeverFollowsALinkToTheLogFile)
{
    const QString d = runtimefiles::privateDir();
    ASSERT_FALSE(d.isEmpty());
    const QString victim = tmp.path() + "/victim";
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("precious");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(runtimefiles::logName()).constData()), 0);
    EXPECT_FALSE(runtimefiles::createEmpty(runtimefiles::logName()));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("precious"));
}

// Temporaries of saves killed before their rename are removed at the next
// start; files that only look alike, links, folders and a save another copy
// is still making are left.
TEST_F(RuntimeFiles, RemovesTheTemporariesOfInterruptedSaves)
{
    const QString priv = runtimefiles::privateDir();
    ASSERT_FALSE(priv.isEmpty());
    const QString work = tmp.path() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    // Another running copy holds the names zinta-3.
    QLockFile other(priv + "/zinta-3.lock");
    ASSERT_TRUE(other.tryLock(0));

    auto put = [](const QString& path, bool old) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("part of a structure\n");
        f.close();
        if (old) {
            const time_t then = time(nullptr) - 2 * 3600;
            const struct utimbuf times {then, then};
            ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
        }
    };
    put(work + "/mol.sdf", true);
    put(work + "/target.sdf", true);
    struct Case {
        QString path;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {priv + "/.zinta.bak.QwErTy", false, true},    // this copy's backup
        {priv + "/.zinta-2.out.AbCdEf", false, true},  // a copy that no longer runs
        {priv + "/.zinta-3.bak.AbCdEf", true, false},  // a copy still running
        {priv + "/.notes.txt.AbCdEf", true, false},    // not a name of the program
        {priv + "/zinta.bak.AbCdEf", true, false},     // no leading dot
        {work + "/mol.sdf.HUCjEF", true, true},        // an interrupted save
        {work + "/mol.MOL2.LNXcmq", true, true},       // any saved extension, either case
        {work + "/mol.sdf.iKFjDW", false, false},      // a save under way
        {work + "/mol.sdf.backup", true, false},       // the user's own copy
        {work + "/mol.sdf.BACKUP", true, false},
        {work + "/mol.sdf.Ab1dEf", true, false},       // not six letters
        {work + "/mol.sdf.AbCdE", true, false},
        {work + "/notes.txt.AbCdEf", true, false},     // not a saved format
        {work + "/.sdf.AbCdEf", true, false},          // no name before the extension
    };
    for (const Case& c : cases)
        put(c.path, c.old);
    // Never a link (nor what it points to) or a folder.
    ASSERT_EQ(::symlink(QFile::encodeName(work + "/target.sdf").constData(),
                        QFile::encodeName(work + "/link.sdf.XyZabc").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(work + "/target.sdf").constData(),
                        QFile::encodeName(priv + "/.zinta.out.XyZabc").constData()), 0);
    ASSERT_TRUE(QDir().mkpath(work + "/dir.sdf.XyZabc"));

    const QStringList removed = runtimefiles::removeInterruptedSaves(
        {work, work + "/", tmp.path() + "/missing"}, {".sdf", ".mol2", ".znt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(removed.contains(c.path), c.removed);
        EXPECT_EQ(QFileInfo::exists(c.path), !c.removed);
    }
    EXPECT_EQ(removed.size(), 4)
        << removed.join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(work + "/link.sdf.XyZabc").isSymLink());
    EXPECT_TRUE(QFileInfo(priv + "/.zinta.out.XyZabc").isSymLink());
    EXPECT_TRUE(QFileInfo(work + "/dir.sdf.XyZabc").isDir());
    EXPECT_TRUE(QFileInfo::exists(work + "/target.sdf"));
    EXPECT_TRUE(QFileInfo::exists(work + "/mol.sdf"));
    // The lock of the copy that no longer ran is not left taken.
    EXPECT_FALSE(QFileInfo::exists(priv + "/zinta-2.lock"));
}
