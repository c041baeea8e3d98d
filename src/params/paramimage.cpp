#include "params/paramimage.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QString>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The build gives the stamp of the parameter sources; without it no image
// is used or made.
#ifndef ZIN_PARAMS_STAMP
#define ZIN_PARAMS_STAMP 0
#endif

namespace paramimage {

// A file's bytes, read whole into memory: what is checked is what is used,
// whatever happens to the file afterwards (truncated, rewritten in place).
// Only a regular file is read; the open does not wait on a FIFO or device.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    // False when the file cannot be read or holds more than `cap` bytes.
    bool open(const std::string& path, std::uint64_t cap)
    {
        bytes.clear();
#ifdef Q_OS_UNIX
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return false;
        struct stat st;
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                  static_cast<std::uint64_t>(st.st_size) <= cap;
        if (ok) {
            bytes.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            while (ok && got < bytes.size()) {
                const ssize_t r = ::read(fd, &bytes[got], bytes.size() - got);
                if (r < 0 && errno == EINTR)
                    continue;
                ok = r > 0;
                if (ok)
                    got += static_cast<std::size_t>(r);
            }
            // A file that grew while it was read is not the one examined.
            char extra;
            ok = ok && ::read(fd, &extra, 1) == 0;
        }
        ::close(fd);
        if (!ok)
            bytes.clear();
        return ok;
#else
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return false;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                           &std::fclose);
        if (!in || std::fseek(in.get(), 0, SEEK_END) != 0)
            return false;
        const long size = std::ftell(in.get());
        if (size < 0 || static_cast<std::uint64_t>(size) > cap ||
            std::fseek(in.get(), 0, SEEK_SET) != 0)
            return false;
        bytes.resize(static_cast<std::size_t>(size));
        if (size > 0 && std::fread(&bytes[0], 1, bytes.size(), in.get()) != bytes.size()) {
            bytes.clear();
            return false;
        }
        return true;
#endif
    }
    const char* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }

private:
    std::string bytes;
};

namespace {

constexpr char kMagic[8] = {'Z', 'I', 'N', 'P', 'I', 'M', 'G', '1'};
constexpr std::uint32_t kOrder = 0x01020304u;  // tells another byte order
constexpr std::uint64_t kMaxPayload = std::uint64_t{1} << 30;

// The reader's stamp: which parameter sources made this program. Stale as
// soon as any of them changes, so that an image never outlives the code
// that read its file.
constexpr std::uint64_t reader_stamp() { return static_cast<std::uint64_t>(ZIN_PARAMS_STAMP); }

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

struct Header {
    char magic[8];
    std::uint32_t order;
    std::uint32_t path_len;
    std::uint64_t stamp, kind, size;
    std::int64_t mtime_ns;
    std::uint64_t hash, payload_size, payload_hash;
};

std::uint64_t kind_code(const char* kind) { return hash_bytes(kind, std::strlen(kind)); }

std::atomic<std::uint64_t> taken{0};

}  // namespace

std::uint64_t hash_bytes(const char* p, std::size_t n)
{
    // Four running values over 32 bytes at a time (independent, so that
    // they go at the speed of the loads), then the rest eight bytes at a
    // time; each step a bijection of the running value, so that a change of
    // any one word changes the result; the four mixed together at the end.
    constexpr std::uint64_t k = 0x9fb21c651e98df25ull;
    auto step = [](std::uint64_t h, std::uint64_t w) {
        h ^= w;
        return ((h << 27) | (h >> 37)) * k;
    };
    std::uint64_t h0 = 0x9e3779b97f4a7c15ull ^ n, h1 = 0xc2b2ae3d27d4eb4full,
                  h2 = 0x165667b19e3779f9ull, h3 = 0x27d4eb2f165667c5ull;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, 32);
        h0 = step(h0, w[0]);
        h1 = step(h1, w[1]);
        h2 = step(h2, w[2]);
        h3 = step(h3, w[3]);
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h0 = step(h0, w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, n - i);
    h1 = step(h1, tail);
    return mix(mix(h0) ^ (mix(h1) * 3) ^ (mix(h2) * 5) ^ (mix(h3) * 7));
}

bool enabled()
{
    if (reader_stamp() == 0)
        return false;
    const char* v = std::getenv("ZINTARY_PARAM_IMAGES");
    return !(v && (std::strcmp(v, "0") == 0 || std::strcmp(v, "off") == 0));
}

Source examine(const std::string& filename)
{
    Source s;
    FileBytes text;
    if (!text.open(filename, kMaxPayload) || text.size() < kMinSource)
        return s;
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(filename, ec);
    if (ec)
        return s;
    const auto t = std::filesystem::last_write_time(abs, ec);
    if (ec)
        return s;
    s.path = abs.lexically_normal().string();
    s.size = text.size();
    s.mtime_ns = static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
    s.hash = hash_bytes(text.data(), text.size());
    s.ok = true;
    return s;
}

std::string image_path(const Source& s, const char* kind)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        return std::string();
    const std::string name = std::filesystem::path(s.path).filename().string();
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx",
                  static_cast<unsigned long long>(hash_bytes(s.path.data(), s.path.size())));
    return (base + "/zintary/params/").toStdString() + name + "-" + tag + "." + kind;
}

namespace {
void prune_temporaries(const QString& dir, const char* kind);
}

bool Image::load(const Source& s, const char* kind)
{
    file.reset();
    body = nullptr;
    length = 0;
    if (!s.ok || !enabled())
        return false;
    const std::string path = image_path(s, kind);
    if (path.empty())
        return false;
    prune_temporaries(QFileInfo(QString::fromStdString(path)).absolutePath(), kind);
#ifdef Q_OS_UNIX
    // Only an image of this user's own is read.
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists() || info.ownerId() != static_cast<uint>(::getuid()))
        return false;
#endif
    auto bytes = std::make_shared<FileBytes>();
    if (!bytes->open(path, kMaxPayload + sizeof(Header) + s.path.size()))
        return false;
    Header h;
    if (bytes->size() < sizeof h)
        return false;
    std::memcpy(&h, bytes->data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.order != kOrder ||
        h.stamp != reader_stamp() || h.kind != kind_code(kind) || h.size != s.size ||
        h.mtime_ns != s.mtime_ns || h.hash != s.hash || h.path_len != s.path.size() ||
        h.payload_size > kMaxPayload ||
        bytes->size() != sizeof h + h.path_len + h.payload_size ||
        std::memcmp(bytes->data() + sizeof h, s.path.data(), s.path.size()) != 0)
        return false;
    const char* at = bytes->data() + sizeof h + h.path_len;
    if (hash_bytes(at, static_cast<std::size_t>(h.payload_size)) != h.payload_hash)
        return false;
    body = at;
    length = static_cast<std::size_t>(h.payload_size);
    file = std::move(bytes);
    ++taken;
    return true;
}

Image::Image() = default;
Image::~Image() = default;

std::uint64_t images_taken() { return taken.load(); }

namespace {

// Removes this user's images of `kind` in `dir` whose source file no longer
// exists (a parameter file copied to a folder since deleted, an old
// installation): each image is named after its source's path, so without
// this the folder would keep one for every path ever read. Only regular
// files that carry an image header are looked at; an image whose source
// is still there is left alone.
void prune_orphans(const QString& dir, const char* kind)
{
    const QString suffix = QStringLiteral(".") + QString::fromLatin1(kind);
    const QFileInfoList entries =
        QDir(dir).entryInfoList({QStringLiteral("*") + suffix}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& info : entries) {
#ifdef Q_OS_UNIX
        if (info.ownerId() != static_cast<uint>(::getuid()))
            continue;
#endif
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        Header h;
        if (f.read(reinterpret_cast<char*>(&h), sizeof h) != static_cast<qint64>(sizeof h) ||
            std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.order != kOrder ||
            h.path_len == 0 || h.path_len > 65536)
            continue;
        const QByteArray source = f.read(h.path_len);
        f.close();
        if (source.size() != static_cast<int>(h.path_len))
            continue;
        std::error_code ec;
        const bool gone = !std::filesystem::exists(std::string(source.constData(),
                                                               static_cast<std::size_t>(source.size())),
                                                   ec) &&
                          !ec;
        if (gone)
            QFile::remove(info.absoluteFilePath());
    }
}

// Removes the temporaries of writes that never reached their rename (a
// run killed or crashed while writing an image). A writer holds a lock on
// its temporary for as long as it lives, so a temporary whose lock can be
// taken belongs to no running writer.
void prune_temporaries(const QString& dir, const char* kind)
{
#ifdef Q_OS_UNIX
    const QString pattern = QStringLiteral("*.") + QString::fromLatin1(kind) + QStringLiteral(".??????");
    const QFileInfoList entries = QDir(dir).entryInfoList({pattern}, QDir::Files | QDir::NoSymLinks |
                                                                         QDir::Hidden | QDir::System);
    for (const QFileInfo& info : entries) {
        if (info.ownerId() != static_cast<uint>(::getuid()))
            continue;
        const QByteArray name = QFile::encodeName(info.absoluteFilePath());
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.constData());
        ::close(fd);
    }
#else
    (void)dir;
    (void)kind;
#endif
}

}  // namespace

bool store(const Source& s, const char* kind, const std::string& payload)
{
    if (!s.ok || !enabled() || payload.size() > kMaxPayload)
        return false;
    const std::string path = image_path(s, kind);
    if (path.empty())
        return false;
    const QString file = QString::fromStdString(path);
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    // The folders this program made are the user's alone.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(dir, owner);
    QFile::setPermissions(QFileInfo(dir).absolutePath(), owner);

    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.order = kOrder;
    h.path_len = static_cast<std::uint32_t>(s.path.size());
    h.stamp = reader_stamp();
    h.kind = kind_code(kind);
    h.size = s.size;
    h.mtime_ns = s.mtime_ns;
    h.hash = s.hash;
    h.payload_size = payload.size();
    h.payload_hash = hash_bytes(payload.data(), payload.size());

    // Written whole into a temporary file beside it (made for this user
    // alone), then renamed over the old image: a reader finds the old image
    // or the new one, never a part. Not synced to disk: an image a crash
    // cut short fails its checks and is made again.
    QTemporaryFile out(file + ".XXXXXX");
    out.setAutoRemove(true);
    if (!out.open())
        return false;
#ifdef Q_OS_UNIX
    // Held until `out` closes: tells a later run's prune that this
    // temporary's writer is still at work.
    ::flock(out.handle(), LOCK_EX | LOCK_NB);
#endif
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool written =
        out.write(reinterpret_cast<const char*>(&h), sizeof h) == sizeof h &&
        out.write(s.path.data(), static_cast<qint64>(s.path.size())) ==
            static_cast<qint64>(s.path.size()) &&
        out.write(payload.data(), static_cast<qint64>(payload.size())) ==
            static_cast<qint64>(payload.size()) &&
        out.flush();
    out.close();
    if (!written || std::rename(QFile::encodeName(out.fileName()).constData(),
                                QFile::encodeName(file).constData()) != 0)
        return false;  // the temporary file goes with `out`
    out.setAutoRemove(false);  // it is the image now
    prune_orphans(dir, kind);
    return true;
}

}  // namespace paramimage
