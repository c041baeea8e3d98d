#pragma once
// Room for arrays of many elements (the store's per-atom arrays, the cell
// grid): the system is asked to back them with large pages, so that filling
// them for the first time takes a few page faults instead of one for every
// 4 kB.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace largearrays {

// Advises large pages for [p, p + bytes); does nothing for ranges of less
// than a few megabytes or where the system has no such advice.
void advise(void* p, std::size_t bytes);

// Makes the pages of [p, p + bytes) that are not made yet at once, ahead of
// writing them all (one request instead of a fault for every page); does
// nothing where the system cannot.
void make_pages(void* p, std::size_t bytes);

// Room for n elements in v (none added), advised likewise when it is made.
template <typename T>
void reserve(std::vector<T>& v, std::size_t n)
{
    if (n > v.capacity()) {
        v.reserve(n);
        advise(v.data(), n * sizeof(T));
    }
}

// Grows or shrinks v to n elements (new ones are `value`); room made for
// more elements than it had is advised before it is filled.
template <typename T>
void resize(std::vector<T>& v, std::size_t n, const T& value = T())
{
    if (n > v.capacity()) {
        v.reserve(n);
        advise(v.data(), n * sizeof(T));
    }
    v.resize(n, value);
}

// Memory whose every byte is zero: large blocks straight from the system,
// whole large pages at a large-page boundary and advised for them, blocks
// of some tens of kilobytes in small pages, so that the pages are made (and
// zeroed) only where they are first written or read. Null when there is none.
void* allocate_zeroed(std::size_t bytes);
void release_zeroed(void* p, std::size_t bytes);

// An allocator of such memory whose construction without a value leaves the
// element's bytes as they are (ZeroedArray keeps those zero).
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        void* p = allocate_zeroed(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { release_zeroed(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ZeroedAllocator<U>&) const noexcept
    {
        return false;
    }
};

// A std::vector whose room, once it is a large block, is whole large pages
// from the system (a list of a few megabytes is made with a few page faults
// instead of one for every 4 kB).
template <typename T>
using LargeVector = std::vector<T, ZeroedAllocator<T>>;

// A vector of plain values (zero bytes are the value-initialised element)
// whose room past its elements always holds zero bytes: made zero, and
// zeroed when elements leave. Growing it into that room writes nothing, so
// the pages of elements that stay zero are never touched; a value other
// than zero is written as std::vector::resize would.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable<T>::value &&
                      std::is_trivially_default_constructible<T>::value,
                  "plain values only");
    using Base = std::vector<T, ZeroedAllocator<T>>;
    Base v;
    // Zeroes the elements from n on (those about to leave).
    void zero_from(std::size_t n)
    {
        if (n < v.size())
            std::memset(static_cast<void*>(v.data() + n), 0, (v.size() - n) * sizeof(T));
    }
    static bool is_zero(const T& value)
    {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t k = 0; k < sizeof(T); ++k)
            if (b[k] != 0)
                return false;
        return true;
    }

public:
    using value_type = T;
    using iterator = typename Base::iterator;
    using const_iterator = typename Base::const_iterator;

    ZeroedArray() = default;
    ZeroedArray(const ZeroedArray&) = default;
    ZeroedArray(ZeroedArray&&) noexcept = default;
    ZeroedArray& operator=(ZeroedArray&&) noexcept = default;
    ZeroedArray& operator=(const ZeroedArray& o)
    {
        if (this != &o) {
            zero_from(o.size());
            v = o.v;
        }
        return *this;
    }

    std::size_t size() const { return v.size(); }
    std::size_t capacity() const { return v.capacity(); }
    bool empty() const { return v.empty(); }
    T* data() { return v.data(); }
    const T* data() const { return v.data(); }
    T& operator[](std::size_t i) { return v[i]; }
    const T& operator[](std::size_t i) const { return v[i]; }
    iterator begin() { return v.begin(); }
    iterator end() { return v.end(); }
    const_iterator begin() const { return v.begin(); }
    const_iterator end() const { return v.end(); }

    void reserve(std::size_t n) { v.reserve(n); }
    // New elements are value-initialised (zero), as std::vector's.
    void resize(std::size_t n)
    {
        zero_from(n);
        v.resize(n);
    }
    void resize(std::size_t n, const T& value)
    {
        const std::size_t old = v.size();
        resize(n);
        if (n > old && !is_zero(value))
            std::fill(v.begin() + static_cast<std::ptrdiff_t>(old), v.end(), value);
    }
    template <typename It>
    void assign(It first, It last)
    {
        zero_from(static_cast<std::size_t>(std::distance(first, last)));
        v.assign(first, last);
    }
    // n elements in room made anew: the first `keep` of these, then zeros
    // (the old room is given back as it is, not zeroed).
    void remake(std::size_t keep, std::size_t n)
    {
        Base fresh;
        fresh.reserve(n);
        keep = std::min({keep, n, v.size()});
        fresh.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(keep));
        fresh.resize(n);
        v.swap(fresh);
    }
    void swap(ZeroedArray& o) noexcept { v.swap(o.v); }
    // No elements and no room.
    void clear() { Base().swap(v); }
};

// ZeroedArray's own room is made and advised as it grows.
template <typename T>
void resize(ZeroedArray<T>& v, std::size_t n, const T& value = T())
{
    v.resize(n, value);
}

}  // namespace largearrays
