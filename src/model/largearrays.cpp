#include "model/largearrays.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace largearrays {

namespace {
constexpr std::size_t kLarge = std::size_t(2) << 20;
// Blocks from this size on come from the system in whole large pages.
constexpr std::size_t kMapped = std::size_t(768) << 10;
// Blocks from this size on come from the system in small pages: calloc may
// hand out room it has to fill with zeros first, writing every page.
constexpr std::size_t kPaged = std::size_t(64) << 10;

std::size_t mapped_length(std::size_t bytes)
{
    return (bytes + kLarge - 1) & ~(kLarge - 1);
}
}  // namespace

void advise(void* p, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!p || bytes < 2 * kLarge)
        return;
    // madvise takes whole pages; the part of the range past its first page
    // boundary is advised (the kernel uses large pages where they fit).
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = begin + bytes;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void make_pages(void* p, std::size_t bytes)
{
#if defined(__linux__)
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, Linux 5.14 on
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(p) & ~(kPage - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + bytes;
    if (p && bytes >= kPaged && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
#else
    (void)p;
    (void)bytes;
#endif
}

void* allocate_zeroed(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= kMapped) {
        // Mapped with a large page to spare, then cut to a boundary: fresh
        // anonymous pages read as zero.
        const std::size_t len = mapped_length(bytes);
        void* raw = mmap(nullptr, len + kLarge, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        const auto b = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t a = (b + kLarge - 1) & ~std::uintptr_t(kLarge - 1);
        if (a > b)
            munmap(raw, a - b);
        const std::uintptr_t tail = b + len + kLarge - (a + len);
        if (tail > 0)
            munmap(reinterpret_cast<void*>(a + len), tail);
#if defined(MADV_HUGEPAGE)
        madvise(reinterpret_cast<void*>(a), len, MADV_HUGEPAGE);
#endif
        return reinterpret_cast<void*>(a);
    }
    if (bytes >= kPaged) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
#endif
    return std::calloc(1, bytes > 0 ? bytes : 1);
}

std::shared_ptr<SharedRoom> SharedRoom::make(std::size_t bytes)
{
    if (bytes < 2 * kLarge)
        return nullptr;
    void* p = allocate_zeroed(bytes);
    if (!p)
        return nullptr;
    return std::shared_ptr<SharedRoom>(new SharedRoom(static_cast<unsigned char*>(p), bytes));
}

void* SharedRoom::take(std::size_t bytes)
{
    const std::size_t need = slice_bytes(bytes);
    if (need > size - used)
        return nullptr;
    void* slice = base + used;
    used += need;
    return slice;
}

SharedRoom::~SharedRoom() { release_zeroed(base, size); }

void release_zeroed(void* p, std::size_t bytes)
{
    if (!p)
        return;
#if defined(__linux__)
    if (bytes >= kMapped) {
        munmap(p, mapped_length(bytes));
        return;
    }
    if (bytes >= kPaged) {
        munmap(p, bytes);
        return;
    }
#endif
    std::free(p);
}

}  // namespace largearrays
