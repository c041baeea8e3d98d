#include "model/settingsfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace settingsfile {

namespace {

// Larger than any settings file the program writes by far.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

// Walks one stored value as Qt keeps it (a QVariant in a data stream of
// version 4.0): every count must fit in the bytes that follow it, and only
// the kinds of value the program stores are known.
class ValueWalk {
public:
    explicit ValueWalk(const QByteArray& b) : bytes(b) {}
    bool variant(int depth)
    {
        quint32 type = 0;
        if (depth > 32 || !u32(type))
            return false;
        switch (type) {
        case QMetaType::UnknownType:
            return true;
        case QMetaType::Bool:
            return take(1);
        case QMetaType::QChar:
            return take(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Float:
        case QMetaType::QDate:
        case QMetaType::QTime:
            return take(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return take(8);
        case QMetaType::QDateTime:
            return take(9);
        case QMetaType::QColor:
            return take(11);
        case QMetaType::QRect:
        case QMetaType::QSizeF:
        case QMetaType::QPointF:
            return take(16);
        case QMetaType::QRectF:
            return take(32);
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return text();
        case QMetaType::QStringList: {
            quint32 n = 0;
            if (!count(n, 4))
                return false;
            for (quint32 k = 0; k < n; ++k)
                if (!text())
                    return false;
            return true;
        }
        case QMetaType::QVariantList: {
            quint32 n = 0;
            if (!count(n, 4))
                return false;
            for (quint32 k = 0; k < n; ++k)
                if (!variant(depth + 1))
                    return false;
            return true;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            quint32 n = 0;
            if (!count(n, 8))
                return false;
            for (quint32 k = 0; k < n; ++k)
                if (!text() || !variant(depth + 1))
                    return false;
            return true;
        }
        default:
            return false;
        }
    }

private:
    qint64 left() const { return bytes.size() - pos; }
    bool take(qint64 n)
    {
        if (n > left())
            return false;
        pos += n;
        return true;
    }
    bool u32(quint32& v)
    {
        if (left() < 4)
            return false;
        v = qFromBigEndian<quint32>(bytes.constData() + pos);
        pos += 4;
        return true;
    }
    // An element count, each element taking at least `each` bytes.
    bool count(quint32& n, qint64 each) { return u32(n) && static_cast<qint64>(n) * each <= left(); }
    // A string or byte array: its length in bytes (all ones: a null one).
    bool text()
    {
        quint32 n = 0;
        return u32(n) && (n == 0xffffffffu || take(n));
    }

    const QByteArray& bytes;
    qint64 pos = 0;
};

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The elements of one value as Qt's INI reader takes them apart: split at
// commas outside quotes, white space around an element dropped, escapes
// undone.
QList<QByteArray> elements(const QByteArray& raw)
{
    QList<QByteArray> out;
    QByteArray cur;
    int keep = 0;  // cur's length without its trailing raw white space
    bool quoted = false;
    auto finish = [&] {
        cur.truncate(keep);
        out << cur;
        cur.clear();
        keep = 0;
    };
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
            keep = cur.size();
        } else if (c == ',' && !quoted) {
            finish();
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (!cur.isEmpty())
                cur += c;
        } else if (c == '\\' && i + 1 < raw.size()) {
            const char e = raw[++i];
            static const char from[] = "abfnrtv", to[] = "\a\b\f\n\r\t\v";
            const char* f = std::strchr(from, e);
            if (e != '\0' && f) {
                cur += to[f - from];
            } else if (e == 'x' || e == 'X') {
                int v = 0;
                while (i + 1 < raw.size() && hex_digit(raw[i + 1]) >= 0)
                    v = (v * 16 + hex_digit(raw[++i])) & 0xffff;
                cur += static_cast<char>(v & 0xff);
            } else if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int d = 0; d < 2 && i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '7'; ++d)
                    v = v * 8 + (raw[++i] - '0');
                cur += static_cast<char>(v & 0xff);
            } else if (e != '\n' && e != '\r') {
                cur += e;
            }
            keep = cur.size();
        } else {
            cur += c;
            keep = cur.size();
        }
    }
    finish();
    return out;
}

// Why the file's text cannot be given to Qt; empty when it can.
QString check_text(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    QByteArray line;
    int number = 0, first = 0;
    for (const QByteArray& piece : lines) {
        ++number;
        QByteArray l = piece;
        if (l.endsWith('\r'))
            l.chop(1);
        if (line.isEmpty())
            first = number;
        line += l;
        // A value whose line ends in an odd run of backslashes goes on.
        int slashes = 0;
        while (slashes < line.size() && line[line.size() - 1 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 1) {
            line += '\n';
            continue;
        }
        const QByteArray t = line.trimmed();
        line.clear();
        if (t.isEmpty() || t[0] == '[' || t[0] == ';' || t[0] == '#')
            continue;
        const int eq = t.indexOf('=');
        if (eq < 0)
            continue;
        for (const QByteArray& e : elements(t.mid(eq + 1))) {
            if (!e.startsWith("@Variant(") || !e.endsWith(')'))
                continue;
            const QByteArray stored = e.mid(9, e.size() - 10);
            ValueWalk walk(stored);
            if (!walk.variant(0))
                return QStringLiteral("line %1 holds a stored value that is damaged or of a kind "
                                      "Zintary does not keep")
                    .arg(first);
        }
    }
    return QString();
}

// Reads a plain file whole without waiting on anything that is not one.
bool read_plain(const QString& file, QByteArray& text, QString& why)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = QStringLiteral("it cannot be opened");
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        why = QStringLiteral("it is not a plain file");
    else if (st.st_size > kMaxBytes) {
        ok = false;
        why = QStringLiteral("it is larger than a settings file can be");
    }
    if (ok) {
        text.resize(static_cast<int>(st.st_size));
        qint64 got = 0;
        while (ok && got < text.size()) {
            const ssize_t r = ::read(fd, text.data() + got, static_cast<size_t>(text.size() - got));
            if (r < 0 && errno == EINTR)
                continue;
            ok = r > 0;
            got += r > 0 ? r : 0;
        }
        if (!ok)
            why = QStringLiteral("it cannot be read");
    }
    ::close(fd);
    return ok;
#else
    const QFileInfo info(file);
    if (!info.isFile()) {
        why = QStringLiteral("it is not a plain file");
        return false;
    }
    if (info.size() > kMaxBytes) {
        why = QStringLiteral("it is larger than a settings file can be");
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("it cannot be read");
        return false;
    }
    text = f.readAll();
    return true;
#endif
}

}  // namespace

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/BriskoSoftware/Zintary10.conf");
}

Vetted vet(const QString& file)
{
    Vetted v;
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return v;
    QByteArray text;
    if (read_plain(file, text, v.why))
        v.why = check_text(text);
    if (v.why.isEmpty())
        return v;
    QString aside = file + QStringLiteral(".unreadable");
    for (int k = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++k)
        aside = file + QStringLiteral(".unreadable-%1").arg(k);
    if (QFile::rename(file, aside)) {
        v.setAside = aside;
    } else {
        // Not moved (a folder it cannot write to): still it must not be read.
        v.why += QStringLiteral("; it could not be moved aside");
    }
    return v;
}

QString message(const QString& file, const Vetted& v)
{
    if (v.why.isEmpty())
        return QString();
    if (v.setAside.isEmpty())
        return QStringLiteral("The settings file %1 cannot be used (%2). Zintary starts with its "
                              "default settings.")
            .arg(QDir::toNativeSeparators(file), v.why);
    return QStringLiteral("The settings file %1 cannot be used (%2); it was set aside as %3. "
                          "Zintary starts with its default settings.")
        .arg(QDir::toNativeSeparators(file), v.why, QDir::toNativeSeparators(v.setAside));
}

}  // namespace settingsfile
