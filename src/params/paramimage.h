#pragma once
// Binary images of what reading a parameter file gives, kept in the user's
// cache folder so that later start-ups need not parse the file again.
//
// An image is made from one read of a source file and used only while that
// file is unchanged: its header holds the source's absolute path, size,
// modification time and a 64-bit hash of its whole content, the reader's
// stamp (a hash of the parameter sources this program was built from) and
// the length and hash of the payload. Every one of them is checked before a
// byte of the payload is taken; a stale, damaged, cut-short or foreign image
// is passed over (and made anew by the caller after its parse), never
// trusted. Images are written privately (owner-only folder and file) into a
// temporary file that is renamed over the old one, so that a reader never
// sees half an image. Files below kMinSource bytes are not worth an image.
// ZINTARY_PARAM_IMAGES=0 in the environment turns the images off.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "model/largearrays.h"

namespace paramimage {

constexpr std::uint64_t kMinSource = 64 * 1024;

// The hash of the bytes (not for security: to tell changed content).
std::uint64_t hash_bytes(const char* p, std::size_t n);

// A parameter file as an image is checked against.
struct Source {
    bool ok = false;  // opened, read whole and large enough for an image
    std::string path;  // absolute
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t hash = 0;
};

// Whether images are used at all (the environment switch).
bool enabled();
// Reads `filename` whole for its check; ok false when it cannot be read or
// is too small to be worth an image.
Source examine(const std::string& filename);
// The image file of `kind` ("tables", "survey") of the source, in the
// per-user cache folder; empty when there is no cache folder.
std::string image_path(const Source& s, const char* kind);
class FileBytes;

// The payload of a valid image (read into memory when it was checked),
// held while the object lives or while anything keeps holder().
class Image {
public:
    Image();
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    // Takes the image of `kind` when it is valid for `s`; false otherwise.
    bool load(const Source& s, const char* kind);
    const char* data() const { return body; }
    std::size_t size() const { return length; }
    // Keeps the payload's bytes where they are for as long as it is held:
    // for tables used in place.
    std::shared_ptr<const void> holder() const { return file; }

private:
    std::shared_ptr<FileBytes> file;
    const char* body = nullptr;
    std::size_t length = 0;
};
// Writes the image of `kind` for `s`; false (nothing changed) on failure.
bool store(const Source& s, const char* kind, const std::string& payload);
// How many images load has taken in this process.
std::uint64_t images_taken();

// Appends plain values, strings and vectors of rows to a payload.
class Writer {
public:
    template <class T>
    std::enable_if_t<std::is_arithmetic<T>::value> operator()(const T& v)
    {
        raw(&v, sizeof v);
    }
    void operator()(const std::string& s)
    {
        (*this)(static_cast<std::uint32_t>(s.size()));
        raw(s.data(), s.size());
    }
    template <class Row, class Fields>
    void rows(const std::vector<Row>& v, Fields fields)
    {
        (*this)(static_cast<std::uint32_t>(v.size()));
        for (const Row& r : v)
            fields(*this, const_cast<Row&>(r));
    }
    // Bytes as they stand (rows laid out for use in place).
    void append(const char* p, std::size_t n) { raw(p, n); }
    const std::string& bytes() const { return out; }

private:
    void raw(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
    std::string out;
};

// Takes the values back in the order they were written; every read is
// bounded by the payload, and a read past its end fails the reader (the
// values then read as zero) instead of reading on.
class Reader {
public:
    explicit Reader(const Image& image)
        : p(image.data()), end(image.data() + image.size()), keep(image.holder())
    {
    }
    template <class T>
    std::enable_if_t<std::is_arithmetic<T>::value> operator()(T& v)
    {
        if (static_cast<std::size_t>(end - p) < sizeof v) {
            fail();
            v = T{};
            return;
        }
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
    }
    void operator()(std::string& s)
    {
        std::uint32_t n = 0;
        (*this)(n);
        if (static_cast<std::size_t>(end - p) < n) {
            fail();
            s.clear();
            return;
        }
        s.assign(p, n);
        p += n;
    }
    template <class Row, class Fields>
    void rows(std::vector<Row>& v, Fields fields)
    {
        std::uint32_t n = 0;
        (*this)(n);
        // Every row takes at least a byte: a count beyond what is left is
        // damage, not a reason to make room for it.
        if (n > static_cast<std::size_t>(end - p)) {
            fail();
            n = 0;
        }
        v.clear();
        largearrays::resize(v, n);
        for (Row& r : v) {
            if (!good)
                break;
            fields(*this, r);
        }
        if (!good)
            v.clear();
    }
    // The next n bytes where they stand in the image (kept while holder()
    // is held); nullptr, failing the reader, when fewer are left.
    const char* take(std::size_t n)
    {
        if (static_cast<std::size_t>(end - p) < n) {
            fail();
            return nullptr;
        }
        const char* at = p;
        p += n;
        return at;
    }
    const std::shared_ptr<const void>& holder() const { return keep; }
    bool ok() const { return good; }
    bool at_end() const { return p == end; }
    // Marks the payload damaged (a value out of its range).
    void reject() { fail(); }

private:
    void fail()
    {
        good = false;
        p = end;
    }
    const char* p;
    const char* end;
    std::shared_ptr<const void> keep;
    bool good = true;
};

}  // namespace paramimage
