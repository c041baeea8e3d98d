// The settings file is looked over before Qt reads it: what Qt would block
// on or abort over is moved aside, what Qt itself wrote is left alone.

#include "model/settingsfile.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(ZIN_TEST_DATA "/model/settings/") + QString::fromLatin1(name);
}

QByteArray bytes_of(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SettingsFile, WhatQtWroteIsLeftAloneAndReadsBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Zintary10.conf"));
    const QVariantList colours{QColor(10, 20, 30), QColor(Qt::red), QRect(1, 2, 3, 4)};
    QVariantMap nested;
    nested[QStringLiteral("list")] = QVariantList{1, 2.5, QStringLiteral("a, \"b\"\\c")};
    nested[QStringLiteral("bytes")] = QByteArray("\0\x7f\xff,=;\n", 8);
    {
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("geometry"), QByteArray("\x01\xd9\xd0\xcb\0\x03\0\0", 8));
        s.setValue(QStringLiteral("recentFiles"),
                   QStringList{QStringLiteral("/a b/c,d.sdf"), QStringLiteral("=x;y")});
        s.setValue(QStringLiteral("atomColors/1/QColor"), QColor(1, 2, 3, 4));
        s.setValue(QStringLiteral("colours"), colours);
        s.setValue(QStringLiteral("nested"), nested);
        s.setValue(QStringLiteral("Gaussian/Charge"), -1);
        s.setValue(QStringLiteral("Save Image Path"), QStringLiteral("/tmp/x"));
    }
    const QByteArray before = bytes_of(file);
    ASSERT_TRUE(before.contains("@Variant("));
    const settingsfile::Vetted v = settingsfile::vet(file);
    EXPECT_TRUE(v.why.isEmpty()) << v.why.toStdString();
    EXPECT_TRUE(v.setAside.isEmpty());
    EXPECT_TRUE(settingsfile::message(file, v).isEmpty());
    EXPECT_EQ(bytes_of(file), before);
    QSettings s(file, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("colours")).toList(), colours);
    EXPECT_EQ(s.value(QStringLiteral("nested")).toMap(), nested);
    EXPECT_EQ(s.value(QStringLiteral("atomColors/1/QColor")).value<QColor>(), QColor(1, 2, 3, 4));
}

// Files Qt aborts over (a stored list claiming 2^31-1 entries) or blocks
// on (a FIFO), and other things in the file's place.
TEST(SettingsFile, AnUnsafeFileIsSetAsideAndNamed)
{
    struct Case {
        const char* what;
        const char* fixture;  // nullptr: made below
        const char* why;
    };
    const Case cases[] = {
        {"a string list of 2^31-1 entries", "settings_qvariant_list_count_2147483647_startup_abort.conf",
         "line 2 holds a stored value"},
        {"a colour entry that is such a list", "settings_qvariant_colour_entry_list_bomb_startup_abort.conf",
         "line 3 holds a stored value"},
        {"a stored value cut short", nullptr, "line 2 holds a stored value"},
        {"a FIFO", nullptr, "not a plain file"},
        {"a folder", nullptr, "not a plain file"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Zintary10.conf"));
        const std::string what = c.what;
        if (c.fixture) {
            ASSERT_TRUE(QFile::copy(fixture(c.fixture), file)) << what;
        } else if (what == "a FIFO") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (what == "a folder") {
            ASSERT_TRUE(QDir().mkdir(file));
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[General]\nx=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x10\\0\\x61)\n");
        }
        const settingsfile::Vetted v = settingsfile::vet(file);
        EXPECT_NE(v.why.indexOf(QString::fromLatin1(c.why)), -1) << what << ": " << v.why.toStdString();
        EXPECT_EQ(v.setAside, file + QStringLiteral(".unreadable")) << what;
        EXPECT_FALSE(QFileInfo::exists(file)) << what;
        EXPECT_TRUE(QFileInfo::exists(v.setAside)) << what;
        const QString m = settingsfile::message(file, v);
        EXPECT_NE(m.indexOf(file), -1) << m.toStdString();
        EXPECT_NE(m.indexOf(v.setAside), -1) << m.toStdString();
        // Settings start afresh in its place.
        QSettings s(file, QSettings::IniFormat);
        EXPECT_TRUE(s.allKeys().isEmpty()) << what;
    }
}

TEST(SettingsFile, ASecondUnsafeFileDoesNotReplaceTheFirstSetAside)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Zintary10.conf"));
    const char* name = "settings_qvariant_list_count_2147483647_startup_abort.conf";
    ASSERT_TRUE(QFile::copy(fixture(name), file));
    EXPECT_EQ(settingsfile::vet(file).setAside, file + QStringLiteral(".unreadable"));
    ASSERT_TRUE(QFile::copy(fixture(name), file));
    EXPECT_EQ(settingsfile::vet(file).setAside, file + QStringLiteral(".unreadable-2"));
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".unreadable")));
}

TEST(SettingsFile, NoFileNothingDone)
{
    QTemporaryDir dir;
    const settingsfile::Vetted v = settingsfile::vet(dir.filePath(QStringLiteral("none.conf")));
    EXPECT_TRUE(v.why.isEmpty());
    EXPECT_TRUE(v.setAside.isEmpty());
}

}  // namespace
