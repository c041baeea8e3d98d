#pragma once
// Room for arrays of many elements (the store's per-atom arrays, the cell
// grid): the system is asked to back them with large pages, so that filling
// them for the first time takes a few page faults instead of one for every
// 4 kB.

#include <cstddef>
#include <vector>

namespace largearrays {

// Advises large pages for [p, p + bytes); does nothing for ranges of less
// than a few megabytes or where the system has no such advice.
void advise(void* p, std::size_t bytes);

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

// Gives v n elements, every one `value`, likewise.
template <typename T>
void assign(std::vector<T>& v, std::size_t n, const T& value = T())
{
    if (n > v.capacity()) {
        std::vector<T>().swap(v);
        v.reserve(n);
        advise(v.data(), n * sizeof(T));
    }
    v.assign(n, value);
}

}  // namespace largearrays
