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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace textfile {

QString qpath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string spath(const QString& path) { return QFile::encodeName(path).toStdString(); }

namespace {

const char kBom[] = "\xEF\xBB\xBF";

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
    if (!write_all(tmp, text) || !tmp.flush() || tmp.error() != QFileDevice::NoError) {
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
    // A save puts a new file in the target's place: a FIFO, a device or a
    // folder there is not the user's file and is never replaced.
    if (!runtimefiles::plainSaveTarget(qp, why))
        return false;
    // An append writes the old text and the new record to a new file that
    // then takes the old one's place, so that a failed append leaves the
    // file as it was.
    std::string whole;
    const std::string* out = &text;
    if (append) {
        QFile f;
        bool exists;
        if (noFollow) {
            exists = runtimefiles::openNoFollow(f, qp, QIODevice::ReadOnly);
        } else {
            f.setFileName(qp);
            exists = QFileInfo::exists(qp) && f.open(QIODevice::ReadOnly);
            if (!exists && QFileInfo::exists(qp)) {
                if (why)
                    *why = f.errorString();
                return false;
            }
        }
        if (exists) {
            const QByteArray old = f.readAll();
            if (f.error() != QFileDevice::NoError) {
                if (why)
                    *why = f.errorString();
                return false;
            }
            whole.reserve(static_cast<std::size_t>(old.size()) + text.size());
            whole.assign(old.constData(), static_cast<std::size_t>(old.size()));
            whole += text;
            out = &whole;
        }
    }
    if (noFollow)
        return replace_no_follow(qp, *out, why);
    QSaveFile f(qp);
    if (!f.open(QIODevice::WriteOnly)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    // Every write and the flush are checked before the new file replaces the
    // old one: a full disk or a size limit shows only there.
    if (!write_all(f, *out) || !f.flush() || f.error() != QFileDevice::NoError) {
        if (why)
            *why = f.errorString().isEmpty() ? QStringLiteral("the file could not be written in full")
                                             : f.errorString();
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

namespace {

// A read-only stream buffer over an open file, filled a block at a time.
class FileBuf final : public std::streambuf {
public:
    explicit FileBuf(std::unique_ptr<QFile> f) : file(std::move(f)), block(new char[kBlock]) {}

    // The next line without its end ("\n", "\r\n", "\n\r" or a lone "\r") appended
    // to `line`, straight from the block: false at the end of the file.
    bool take_line(std::string& line)
    {
        for (;;) {
            if (gptr() == egptr() && underflow() == traits_type::eof())
                return false;
            const char* b = gptr();
            const char* e = egptr();
            // The line end: the first "\n", or a "\r" before it.
            const char* p = static_cast<const char*>(std::memchr(b, '\n', static_cast<std::size_t>(e - b)));
            if (!p)
                p = e;
            if (returns)
                if (const void* r = std::memchr(b, '\r', static_cast<std::size_t>(p - b)))
                    p = static_cast<const char*>(r);
            line.append(b, static_cast<std::size_t>(p - b));
            if (p == e) {
                setg(eback(), egptr(), egptr());
                continue;
            }
            const char end = *p;
            setg(eback(), const_cast<char*>(p) + 1, egptr());
            const int pair = end == '\r' ? '\n' : '\r';
            if (sgetc() == pair)
                sbumpc();
            return true;
        }
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // A record read from where the count found it is a few lines: the
        // first block after opening or moving is small.
        const qint64 want = filled ? kBlock : kFirstBlock;
        const qint64 n = file->read(block.get(), want);
        if (n <= 0)
            return traits_type::eof();
        filled = true;
        setg(block.get(), block.get(), block.get() + n);
        returns = std::memchr(block.get(), '\r', static_cast<std::size_t>(n)) != nullptr;
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        const qint64 here = file->pos() - static_cast<qint64>(egptr() - gptr());
        qint64 to = off;
        if (dir == std::ios_base::cur)
            to = here + off;
        else if (dir == std::ios_base::end)
            to = file->size() + off;
        return seekpos(pos_type(to), std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        const qint64 to = static_cast<qint64>(pos);
        if (to < 0 || !file->seek(to))
            return pos_type(off_type(-1));
        setg(block.get(), block.get(), block.get());
        filled = false;
        return pos;
    }

private:
    static constexpr qint64 kBlock = 1 << 16;
    static constexpr qint64 kFirstBlock = 1 << 13;
    std::unique_ptr<QFile> file;
    std::unique_ptr<char[]> block;  // uninitialised: only what a read filled is looked at
    bool filled = false;
    bool returns = true;  // whether the block holds a "\r"
};

class FileStream : public std::istream {
public:
    explicit FileStream(std::unique_ptr<QFile> f) : std::istream(nullptr), buf(std::move(f))
    {
        rdbuf(&buf);
    }

private:
    FileBuf buf;
};

}  // namespace

namespace {

// Opens the file for reading: with noFollow never through a symbolic link,
// else only when it is a plain file. When it cannot, why says what stood in
// the way.
bool open_for_reading(QFile& f, const QString& qp, bool noFollow, QString* why)
{
    auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (qp.isEmpty())
        return refuse(QStringLiteral("no file name"));
    const QFileInfo info(qp);
    if (!info.exists() && !info.isSymLink())
        return refuse(QStringLiteral("the file does not exist"));
    if (info.isDir())
        return refuse(QStringLiteral("this is a folder, not a file"));
    if (noFollow) {
        if (!runtimefiles::openNoFollow(f, qp, QIODevice::ReadOnly))
            return refuse(QStringLiteral("cannot open the file"));
        return true;
    }
    if (!info.isFile())
        return refuse(QStringLiteral("this is not a plain file"));
    f.setFileName(qp);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(f.errorString());
    return true;
}

// A UTF-8 byte-order mark is no part of the text: a file at its beginning
// is moved past one. Offsets in the stream stay those of the file.
bool skip_bom(QFile& f) { return f.pos() != 0 || f.peek(3) != QByteArray(kBom) || f.seek(3); }

}  // namespace

std::unique_ptr<std::istream> open(const std::string& path, bool noFollow, QString* why)
{
    const QString qp = qpath(path);
    auto f = std::make_unique<QFile>();
    if (!open_for_reading(*f, qp, noFollow, why))
        return nullptr;
    // The file is read a block at a time as the reader goes, never held whole.
    if (!skip_bom(*f)) {
        if (why)
            *why = f->errorString();
        return nullptr;
    }
    return std::make_unique<FileStream>(std::move(f));
}

std::unique_ptr<std::istream> open_at(const std::string& path, long long offset, bool noFollow,
                                      QString* why)
{
    const QString qp = qpath(path);
    auto f = std::make_unique<QFile>();
    if (!open_for_reading(*f, qp, noFollow, why))
        return nullptr;
    if (offset < 0 || offset > f->size() || !f->seek(offset)) {
        if (why)
            *why = QStringLiteral("the file is shorter than it was");
        return nullptr;
    }
    if (!skip_bom(*f)) {
        if (why)
            *why = QStringLiteral("cannot open the file");
        return nullptr;
    }
    return std::make_unique<FileStream>(std::move(f));
}

std::istream& getline(std::istream& in, std::string& line)
{
    line.clear();
    std::istream::sentry ok(in, true);
    if (!ok)
        return in;
    std::streambuf* sb = in.rdbuf();
    // (The exact type is asked for: FileBuf is final, and this is
    // cheaper than a cast that would look through a hierarchy for each line.)
    if (sb && typeid(*sb) == typeid(FileBuf)) {
        auto* fb = static_cast<FileBuf*>(sb);
        if (!fb->take_line(line))
            in.setstate(line.empty() ? (std::ios::eofbit | std::ios::failbit) : std::ios::eofbit);
        return in;
    }
    for (;;) {
        const int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(line.empty() ? (std::ios::eofbit | std::ios::failbit) : std::ios::eofbit);
            return in;
        }
        if (c == '\n' || c == '\r') {
            if (sb->sgetc() == (c == '\r' ? '\n' : '\r'))
                sb->sbumpc();
            return in;
        }
        line += static_cast<char>(c);
    }
}

bool blank(const std::string& line)
{
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

namespace {
// The blanks of the "C" locale's isspace, without a call per character.
constexpr bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::string_view trim_view(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b]))
        ++b;
    while (e > b && is_blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string trim(const std::string& s)
{
    return std::string(trim_view(s));
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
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

bool to_int(std::string_view word, int& value)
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

namespace {
// A plain decimal ("-12.345", "7", "0.5"): its value, correctly rounded as
// from_chars gives it (digits as an exact integer over an exact power of
// ten, one division); false for anything else (exponents, long mantissas),
// which from_chars reads.
bool plain_decimal(const char* b, const char* e, double& value)
{
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = b != e && *b == '-';
    if (negative)
        ++b;
    std::uint64_t digits = 0;
    int count = 0, decimals = -1;
    for (; b != e; ++b) {
        const char c = *b;
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            if (++count > 15)
                return false;
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    double v = static_cast<double>(digits);
    if (decimals > 0)
        v /= kTens[decimals];
    value = negative ? -v : v;
    return true;
}
}  // namespace

bool to_double(std::string_view word, double& value)
{
    const char* b = word.data();
    const char* e = b + word.size();
    if (b != e && *b == '+')
        ++b;
    if (b == e)
        return false;
    if (plain_decimal(b, e, value))
        return true;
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
