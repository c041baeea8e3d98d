#pragma once
// Room for arrays of many elements (the store's per-atom arrays, the cell
// grid): the system is asked to back them with large pages, so that filling
// them for the first time takes a few page faults instead of one for every
// 4 kB.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Zeroed room that several arrays share: one block from the system in
// large pages, handed out in slices (ZeroedArray::remake_in), so that arrays
// too small for a large page of their own are made a large page at a time.
// The block is given back when the last array holding a slice of it lets go.
class SharedRoom {
public:
    // A block of `bytes` (the sum of the slices' slice_bytes), or null where
    // so little is better made array by array (less than two large pages)
    // or the system has none.
    static std::shared_ptr<SharedRoom> make(std::size_t bytes);
    // What a slice of `bytes` takes of a block (slices begin at a cache
    // line's boundary).
    static std::size_t slice_bytes(std::size_t bytes) { return (bytes + 63) & ~std::size_t(63); }
    // The next slice of `bytes`, zero; null when the block has no more room.
    void* take(std::size_t bytes);
    ~SharedRoom();
    SharedRoom(const SharedRoom&) = delete;
    SharedRoom& operator=(const SharedRoom&) = delete;

private:
    SharedRoom(unsigned char* p, std::size_t bytes) : base(p), size(bytes) {}
    unsigned char* base;
    std::size_t size, used = 0;
};

// An array of plain values (zero bytes are the value-initialised element)
// whose room past its elements always holds zero bytes: made zero, and
// zeroed when elements leave. Growing it into that room writes nothing, so
// the pages of elements that stay zero are never touched; a value other
// than zero is written as std::vector::resize would. Its room is its own
// (allocate_zeroed) or a slice of a SharedRoom; a copy's room is its own.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable<T>::value &&
                      std::is_trivially_default_constructible<T>::value,
                  "plain values only");
    T* p = nullptr;
    std::size_t n = 0, cap = 0;
    std::shared_ptr<SharedRoom> shared;  // the block p lies in, when it is a slice

    static T* own_room(std::size_t c)
    {
        if (c == 0)
            return nullptr;
        void* r = allocate_zeroed(c * sizeof(T));
        if (!r)
            throw std::bad_alloc();
        return static_cast<T*>(r);
    }
    void let_go() noexcept
    {
        if (p && !shared)
            release_zeroed(p, cap * sizeof(T));
        shared.reset();
        p = nullptr;
        n = cap = 0;
    }
    // Into room r of c zero elements, the first `keep` elements taken along.
    void move_to(T* r, std::size_t c, std::shared_ptr<SharedRoom> s, std::size_t keep)
    {
        keep = std::min({keep, n, c});
        if (keep > 0)
            std::memcpy(static_cast<void*>(r), static_cast<const void*>(p), keep * sizeof(T));
        let_go();
        p = r;
        cap = c;
        n = keep;
        shared = std::move(s);
    }
    // Zeroes the elements from k on (those about to leave).
    void zero_from(std::size_t k)
    {
        if (k < n)
            std::memset(static_cast<void*>(p + k), 0, (n - k) * sizeof(T));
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
    using iterator = T*;
    using const_iterator = const T*;

    ZeroedArray() = default;
    ZeroedArray(const ZeroedArray& o) : p(own_room(o.n)), n(o.n), cap(o.n)
    {
        if (n > 0)
            std::memcpy(static_cast<void*>(p), static_cast<const void*>(o.p), n * sizeof(T));
    }
    ZeroedArray(ZeroedArray&& o) noexcept { swap(o); }
    ~ZeroedArray() { let_go(); }
    ZeroedArray& operator=(ZeroedArray&& o) noexcept
    {
        if (this != &o) {
            let_go();
            swap(o);
        }
        return *this;
    }
    ZeroedArray& operator=(const ZeroedArray& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }

    std::size_t size() const { return n; }
    std::size_t capacity() const { return cap; }
    bool empty() const { return n == 0; }
    T* data() { return p; }
    const T* data() const { return p; }
    T& operator[](std::size_t i) { return p[i]; }
    const T& operator[](std::size_t i) const { return p[i]; }
    iterator begin() { return p; }
    iterator end() { return p + n; }
    const_iterator begin() const { return p; }
    const_iterator end() const { return p + n; }

    void reserve(std::size_t c)
    {
        if (c > cap)
            move_to(own_room(c), c, nullptr, n);
    }
    // New elements are value-initialised (zero), as std::vector's; room
    // grows as std::vector's does (to at least twice the elements).
    void resize(std::size_t k)
    {
        zero_from(k);
        if (k > cap)
            reserve(std::max(k, 2 * n));
        n = k;
    }
    void resize(std::size_t k, const T& value)
    {
        const std::size_t old = n;
        resize(k);
        if (k > old && !is_zero(value))
            std::fill(p + old, p + k, value);
    }
    // The elements of [first, last), which do not lie in this array.
    template <typename It>
    void assign(It first, It last)
    {
        const auto count = static_cast<std::size_t>(std::distance(first, last));
        if (count > cap) {
            T* r = own_room(count);
            let_go();
            p = r;
            cap = count;
        } else {
            zero_from(count);
        }
        std::copy(first, last, p);
        n = count;
    }
    // n elements in room made anew: the first `keep` of these, then zeros
    // (the old room is given back as it is, not zeroed).
    void remake(std::size_t keep, std::size_t c)
    {
        move_to(own_room(c), c, nullptr, keep);
        n = c;
    }
    // As remake, in the next slice of `room` (room of its own where there is
    // no block or the block has no more room).
    void remake_in(const std::shared_ptr<SharedRoom>& room, std::size_t keep, std::size_t c)
    {
        void* r = room && c > 0 ? room->take(c * sizeof(T)) : nullptr;
        if (!r) {
            remake(keep, c);
            return;
        }
        move_to(static_cast<T*>(r), c, room, keep);
        n = c;
    }
    void swap(ZeroedArray& o) noexcept
    {
        std::swap(p, o.p);
        std::swap(n, o.n);
        std::swap(cap, o.cap);
        shared.swap(o.shared);
    }
    // No elements and no room.
    void clear() { let_go(); }
};

// ZeroedArray's own room is made and advised as it grows.
template <typename T>
void resize(ZeroedArray<T>& v, std::size_t n, const T& value = T())
{
    v.resize(n, value);
}

// A run of atom numbers moved by `delta` (a copy of a stretch of a store
// made further on): out[k] = in[k] + delta for k < count, where zeroStays
// a zero entry (an empty neighbour slot) staying zero. True when every
// in[k] was below `limit`. Four entries at a time where the processor has
// SSE2.
inline bool moved_ints(int* out, const int* in, std::size_t count, int delta, bool zeroStays,
                       int limit)
{
    std::size_t k = 0;
    bool below = true;
#if defined(__SSE2__)
    const __m128i d = _mm_set1_epi32(delta), lim = _mm_set1_epi32(limit),
                  zero = _mm_setzero_si128();
    __m128i ok = _mm_cmpeq_epi32(zero, zero);
    auto run = [&](auto keepZero) {
        for (; k + 4 <= count; k += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
            const __m128i add = keepZero ? _mm_andnot_si128(_mm_cmpeq_epi32(v, zero), d) : d;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi32(v, add));
            ok = _mm_and_si128(ok, _mm_cmplt_epi32(v, lim));
        }
    };
    if (zeroStays)
        run(std::true_type());
    else
        run(std::false_type());
    below = _mm_movemask_epi8(ok) == 0xffff;
#endif
    for (; k < count; ++k) {
        below &= in[k] < limit;
        out[k] = in[k] + (zeroStays && in[k] == 0 ? 0 : delta);
    }
    return below;
}

}  // namespace largearrays
