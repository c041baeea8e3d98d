#include "formats/textfile.h"

#include "model/prompt.h"
#include "model/runtimefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace textfile {

QString qpath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string spath(const QString& path) { return QFile::encodeName(path).toStdString(); }

namespace {

bool write_all(QIODevice& dev, const std::string& text)
{
    const char* p = text.data();
    qint64 left = static_cast<qint64>(text.size());
    while (left > 0) {
        const qint64 n = dev.write(p, left);
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Replaces a file of the private folder without ever following a link: the
// text goes to a new temporary file there, which is renamed over the name.
bool replace_no_follow(const QString& path, const std::string& text, QString* why)
{
    const QFileInfo fi(path);
    QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                       QStringLiteral(".XXXXXX"));
    if (!tmp.open()) {
        if (why)
            *why = tmp.errorString();
        return false;
    }
    if (!write_all(tmp, text) || !tmp.flush()) {
        if (why)
            *why = tmp.errorString();
        return false;
    }
    const QByteArray from = QFile::encodeName(tmp.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (::rename(from.constData(), to.constData()) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    tmp.setAutoRemove(false);
    return true;
}

}  // namespace

bool write(const std::string& path, const std::string& text, bool append, bool noFollow,
           QString* why)
{
    const QString qp = qpath(path);
    if (qp.isEmpty()) {
        if (why)
            *why = QStringLiteral("no file name");
        return false;
    }
    if (append) {
        QFile f;
        bool ok;
        if (noFollow) {
            ok = runtimefiles::openNoFollow(f, qp, QIODevice::Append);
        } else {
            f.setFileName(qp);
            ok = f.open(QIODevice::Append);
        }
        if (!ok) {
            if (why)
                *why = noFollow ? QStringLiteral("cannot open the file") : f.errorString();
            return false;
        }
        if (!write_all(f, text) || !f.flush()) {
            if (why)
                *why = f.errorString();
            return false;
        }
        return true;
    }
    if (noFollow)
        return replace_no_follow(qp, text, why);
    QSaveFile f(qp);
    if (!f.open(QIODevice::WriteOnly)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    if (!write_all(f, text)) {
        if (why)
            *why = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (why)
            *why = f.errorString();
        return false;
    }
    return true;
}

std::unique_ptr<std::istream> open(const std::string& path, bool noFollow, QString* why)
{
    const QString qp = qpath(path);
    QFile f;
    bool ok;
    if (noFollow) {
        ok = !qp.isEmpty() && runtimefiles::openNoFollow(f, qp, QIODevice::ReadOnly);
    } else {
        f.setFileName(qp);
        ok = !qp.isEmpty() && QFileInfo(qp).isFile() && f.open(QIODevice::ReadOnly);
    }
    if (!ok) {
        if (why)
            *why = qp.isEmpty() ? QStringLiteral("no file name")
                                : (f.errorString().isEmpty() || noFollow
                                       ? QStringLiteral("cannot open the file")
                                       : f.errorString());
        return nullptr;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (why)
            *why = f.errorString();
        return nullptr;
    }
    return std::make_unique<std::istringstream>(data.toStdString());
}

bool blank(const std::string& line)
{
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string first_word(const std::string& line)
{
    size_t b = 0;
    while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b])))
        ++b;
    size_t e = b;
    while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e])))
        ++e;
    return line.substr(b, e - b);
}

bool to_int(const std::string& word, int& value)
{
    const char* b = word.data();
    const char* e = b + word.size();
    if (b != e && *b == '+')
        ++b;
    if (b == e)
        return false;
    int v = 0;
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    value = v;
    return true;
}

bool to_double(const std::string& word, double& value)
{
    const char* b = word.data();
    const char* e = b + word.size();
    if (b != e && *b == '+')
        ++b;
    if (b == e)
        return false;
    double v = 0.0;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::string fixed_plain(double value, int decimals)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string general6(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string general(double value, int digits)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    return std::string(buf, r.ptr);
}

std::string general_point(double value, int digits)
{
    if (!std::isfinite(value))
        return general(value, digits);
    // The exponent of the value as rounded to `digits` digits decides the
    // notation, as in printf.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                           digits - 1);
    const std::string sci(buf, r.ptr);
    const int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
    if (exponent < -4 || exponent >= digits)
        return sci;
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                      digits - 1 - exponent);
    std::string s(buf, r.ptr);
    if (s.find('.') == std::string::npos)
        s += '.';
    return s;
}

std::string pad_left(std::string s, int width)
{
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    else if (s[0] != ' ')
        s.insert(s.begin(), ' ');
    return s;
}

std::string fixed(double value, int width, int decimals)
{
    return pad_left(fixed_plain(value, decimals), width);
}

std::string exact(double value, int width, int decimals)
{
    std::string s = fixed_plain(value, decimals);
    if (static_cast<int>(s.size()) > width)
        return std::string();
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string right(long value, int width)
{
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
    return s;
}

std::string integer(long value, int width) { return pad_left(std::to_string(value), width); }

void read_error(const std::string& path, const QString& what)
{
    prompt::warning(QStringLiteral("Read Error"),
                    QStringLiteral("%1:\n%2").arg(qpath(path), what));
}

void write_error(const std::string& path, const QString& what)
{
    prompt::warning(QStringLiteral("Write Error"),
                    QStringLiteral("%1 could not be written:\n%2").arg(qpath(path), what));
}

}  // namespace textfile
