#include "model/prompt.h"
#include "model/runtimefiles.h"
#include "support/recording_prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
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
    for (const QByteArray text : {QByteArray("first crash"), QByteArray("second crash")}) {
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
