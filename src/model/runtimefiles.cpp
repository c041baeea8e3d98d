#include "model/runtimefiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <map>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runtimefiles {

QString privateDir(QString* why)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/zintary-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = QStringLiteral("cannot create %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        if (why)
            *why = QStringLiteral("cannot inspect %1").arg(dir);
        return QString();
    }
    if (!S_ISDIR(st.st_mode)) {
        if (why)
            *why = QStringLiteral("%1 is not a folder").arg(dir);
        return QString();
    }
    if (st.st_uid != getuid()) {
        if (why)
            *why = QStringLiteral("%1 belongs to another user").arg(dir);
        return QString();
    }
    if ((st.st_mode & 0077) != 0) {
        if (why)
            *why = QStringLiteral("%1 is open to other users").arg(dir);
        return QString();
    }
    return dir;
}

namespace {

// The stem of this process's log and backup in a private folder: "zinta" for
// the first running copy, "zinta-2", "zinta-3", ... for further ones. Each
// copy holds a lock file on its stem for as long as it runs; the lock of a
// copy that ended without removing it is taken over.
QString claimedStem(const QString& dir)
{
    struct Claim {
        QString stem;
        std::unique_ptr<QLockFile> lock;
    };
    static std::map<QString, Claim> claims;
    const auto it = claims.find(dir);
    if (it != claims.end())
        return it->second.stem;
    for (int k = 1; k <= 99; ++k) {
        const QString stem = k == 1 ? QStringLiteral("zinta") : QStringLiteral("zinta-%1").arg(k);
        auto lock = std::make_unique<QLockFile>(dir + QLatin1Char('/') + stem + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            claims[dir] = Claim{stem, std::move(lock)};
            return stem;
        }
    }
    // Ninety-nine copies at once: this one gets a name of its own process.
    const QString stem = QStringLiteral("zinta-p%1").arg(QCoreApplication::applicationPid());
    claims[dir] = Claim{stem, nullptr};
    return stem;
}

}  // namespace

QString logName()
{
    const QString d = privateDir();
    return d.isEmpty() ? QString() : d + QLatin1Char('/') + claimedStem(d) + QStringLiteral(".out");
}

QString backupName()
{
    const QString d = privateDir();
    return d.isEmpty() ? QString() : d + QLatin1Char('/') + claimedStem(d) + QStringLiteral(".bak");
}

QString keepCrashedBackup(QString* why)
{
    const QString bak = backupName();
    if (bak.isEmpty())
        return QString();
    struct stat st {};
    // Nothing there, an empty file, or something that is not a plain file
    // (never followed or moved).
    if (::lstat(QFile::encodeName(bak).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size == 0)
        return QString();
    const QString stem = bak.left(bak.size() - 4);
    const QString when = QDateTime::fromSecsSinceEpoch(st.st_mtime).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int k = 1; k <= 99; ++k) {
        const QString kept = stem + QStringLiteral("-crashed-") + when +
                             (k == 1 ? QString() : QStringLiteral("-%1").arg(k)) + QStringLiteral(".bak");
        // link + unlink: never replaces a file already kept under that name.
        if (::link(QFile::encodeName(bak).constData(), QFile::encodeName(kept).constData()) == 0) {
            ::unlink(QFile::encodeName(bak).constData());
            return kept;
        }
        if (errno != EEXIST) {
            if (why)
                *why = QStringLiteral("cannot keep %1 as %2: %3")
                           .arg(bak, kept, QString::fromLocal8Bit(std::strerror(errno)));
            return QString();
        }
    }
    if (why)
        *why = QStringLiteral("cannot keep %1: too many kept backups").arg(bak);
    return QString();
}

namespace {

// Whether `suffix` is the six letters a save's temporary name ends in.
bool save_letters(const QString& suffix)
{
    if (suffix.size() != 6)
        return false;
    for (const QChar c : suffix)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

// A plain file of this user (never followed), not changed for minAge
// seconds (any age when minAge is negative).
bool own_plain_file(const QString& path, qint64 minAge)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != getuid())
        return false;
    return minAge < 0 || QDateTime::currentSecsSinceEpoch() - static_cast<qint64>(st.st_mtime) >= minAge;
}

// The target a temporary name stands for: <name> of "<name>.XXXXXX", with
// the leading dot of the private folder's names taken off when `hidden`.
QString save_target(const QString& file, bool hidden)
{
    if (hidden != file.startsWith(QLatin1Char('.')))
        return QString();
    const int dot = file.size() - 7;
    if (dot <= (hidden ? 1 : 0) || file[dot] != QLatin1Char('.') || !save_letters(file.mid(dot + 1)))
        return QString();
    return file.mid(hidden ? 1 : 0, dot - (hidden ? 1 : 0));
}

// Whether no running copy other than this one holds the lock of `stem`.
bool stem_free(const QString& dir, const QString& stem)
{
    if (stem == claimedStem(dir))
        return true;
    // A copy that found no free lock names its files by its process.
    if (stem.startsWith(QStringLiteral("zinta-p")))
        return ::kill(static_cast<pid_t>(stem.mid(7).toLongLong()), 0) != 0 && errno == ESRCH;
    QLockFile lock(dir + QLatin1Char('/') + stem + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return false;
    lock.unlock();
    return true;
}

}  // namespace

QStringList removeInterruptedSaves(const QStringList& folders, const QStringList& extensions,
                                   qint64 minAgeSeconds)
{
    QStringList removed;
    auto remove = [&](const QString& path) {
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            removed << path;
    };
    // The private folder: the log and backup of copies that no longer run.
    const QString priv = privateDir();
    if (!priv.isEmpty()) {
        const QRegularExpression runtimeName(
            QStringLiteral("^(zinta(?:-[0-9]+|-p[0-9]+)?)\\.(?:out|bak)$"));
        const QStringList names = QDir(priv).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& file : names) {
            const QRegularExpressionMatch m = runtimeName.match(save_target(file, true));
            if (m.hasMatch() && stem_free(priv, m.captured(1)) && own_plain_file(priv + QLatin1Char('/') + file, -1))
                remove(priv + QLatin1Char('/') + file);
        }
    }
    // The folders of saved files.
    QStringList seen;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString dir = QDir(folder).absolutePath();
        if (seen.contains(dir) || dir == priv)
            continue;
        seen << dir;
        struct stat st {};
        if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::System);
        for (const QString& file : names) {
            const QString target = save_target(file, false);
            bool saved = false;
            for (const QString& ext : extensions)
                saved = saved || (!ext.isEmpty() && target.size() > ext.size() &&
                                  target.endsWith(ext, Qt::CaseInsensitive));
            // Beside the user's own files a name of six letters of one case
            // ("notes.sdf.backup") is taken for the user's: the letters of a
            // temporary are random and nearly always of both cases.
            const QString letters = file.right(6);
            saved = saved && letters != letters.toLower() && letters != letters.toUpper();
            if (saved && own_plain_file(dir + QLatin1Char('/') + file, minAgeSeconds))
                remove(dir + QLatin1Char('/') + file);
        }
    }
    return removed;
}

bool openNoFollow(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    int flags = O_NOFOLLOW | O_CLOEXEC;
    if (mode & QIODevice::Append)
        flags |= O_WRONLY | O_CREAT | O_APPEND;
    else if (mode & QIODevice::WriteOnly)
        flags |= ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    else
        flags |= O_RDONLY;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool createEmpty(const QString& path)
{
    QFile f;
    return openNoFollow(f, path, QIODevice::WriteOnly);
}

bool plainSaveTarget(const QString& path, QString* why)
{
    const QFileInfo target(path);
    if (!target.exists() || target.isFile())
        return true;
    if (why)
        *why = target.isDir() ? QStringLiteral("this is a folder, not a file")
                              : QStringLiteral("this is not a plain file");
    return false;
}

}  // namespace runtimefiles
