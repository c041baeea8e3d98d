#include "model/runtimefiles.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

QString logName()
{
    const QString d = privateDir();
    return d.isEmpty() ? QString() : d + QStringLiteral("/zinta.out");
}

QString backupName()
{
    const QString d = privateDir();
    return d.isEmpty() ? QString() : d + QStringLiteral("/zinta.bak");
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

}  // namespace runtimefiles
