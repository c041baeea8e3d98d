// The outside movie encoder run and the frame folder beside a movie, with
// the real ffmpeg and ffprobe.
#include "analysis/movieEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool have(const char* program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// ffprobe's frame count, codec and size of the first video stream.
QString probe(const QString& movie)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames,codec_name,width,height", "-of", "csv=p=0",
                        movie});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

void frames(const QString& dir, int n, int w = 64, int h = 48)
{
    for (int k = 0; k < n; ++k) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(4 * k, 100, 255 - 4 * k));
        ASSERT_TRUE(img.save(QDir(dir).filePath(movie::frame_name(k) + ".png"), "PNG"));
    }
}

}  // namespace

TEST(MovieEncoder, FrameNamesAndFolders)
{
    EXPECT_EQ(movie::frame_name(0), "test00000");
    EXPECT_EQ(movie::frame_name(100), "test00100");
    EXPECT_EQ(movie::frame_name(12345), "test12345");
    QTemporaryDir tmp;
    const QString movieFile = tmp.filePath("my movie.avi");
    QString why;
    // Made beside the movie, named like it.
    const QString first = movie::frame_folder(movieFile, {}, &why);
    EXPECT_EQ(first, tmp.filePath("my movie"));
    EXPECT_TRUE(QDir(first).exists());
    // Empty or holding only the take's own frames: used again.
    EXPECT_EQ(movie::frame_folder(movieFile, {}, &why), first);
    QFile(first + "/test00000.png").open(QIODevice::WriteOnly);
    EXPECT_EQ(movie::frame_folder(movieFile, {"test00000.png"}, &why), first);
    // A file of the user's there: a fresh folder, the user's file untouched.
    QFile(first + "/holiday.png").open(QIODevice::WriteOnly);
    const QString second = movie::frame_folder(movieFile, {"test00000.png"}, &why);
    EXPECT_EQ(second, tmp.filePath("my movie_2"));
    EXPECT_TRUE(QFile::exists(first + "/holiday.png"));
    // A folder that cannot be made.
    EXPECT_TRUE(movie::frame_folder("/proc/nonexistent/x.avi", {}, &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

TEST(MovieEncoder, JoinsFramesAndReplacesAnOldMovie)
{
    if (!have("ffmpeg") || !have("ffprobe"))
        GTEST_SKIP() << "needs ffmpeg and ffprobe";
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("frames with blanks");
    QDir().mkpath(dir);
    frames(dir, 12);
    const QString out = tmp.filePath("out movie.avi");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older movie");
    }
    QElapsedTimer clock;
    clock.start();
    const movie::Result r =
        movie::encode(movie::find_encoder(QString()), dir, "test%5d.png", out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The encoder never waits on a question about the existing file.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_EQ(probe(out), "mpeg4,64,48,12");
}

TEST(MovieEncoder, FailuresNameTheProgramAndKeepTheFrames)
{
    QTemporaryDir tmp;
    frames(tmp.path(), 3);
    // No encoder at all.
    movie::Result r = movie::encode(QString(), tmp.path(), "test%5d.png", tmp.filePath("a.avi"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("ffmpeg"));
    // A program that cannot start.
    r = movie::encode(tmp.filePath("no-such-encoder"), tmp.path(), "test%5d.png",
                      tmp.filePath("a.avi"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("no-such-encoder"));
    if (have("ffmpeg")) {
        // The encoder fails: its exit status and last lines are reported.
        r = movie::encode(movie::find_encoder(QString()), tmp.path(), "test%5d.png",
                          "/proc/no/such/folder/a.avi");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains("failed")) << r.message.toStdString();
        // Frames that are not there.
        r = movie::encode(movie::find_encoder(QString()), tmp.path(), "none%5d.png",
                          tmp.filePath("b.avi"));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(QFile::exists(tmp.filePath("b.avi")));
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(QFile::exists(QDir(tmp.path()).filePath(movie::frame_name(k) + ".png")));
    // The search path is the fallback; a program folder with its own wins.
    QFile own(tmp.filePath("ffmpeg"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("#!/bin/sh\nexit 0\n");
    own.close();
    own.setPermissions(own.permissions() | QFileDevice::ExeOwner);
    EXPECT_EQ(movie::find_encoder(tmp.path()), tmp.filePath("ffmpeg"));
}
