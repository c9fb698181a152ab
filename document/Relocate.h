#pragma once
// Moves of runs inside a record list as plain bytes, for types marked
// kRelocatable. Moving element by element costs several times a memmove on
// the object list of a large map. The bytes are copied through void* since
// such records are not trivially copyable; a slot whose bytes moved away is
// given a fresh empty record (never destroyed) so that nothing is freed twice.

#include "document/MapDocument.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace relocate {

template <class T>
void* Bytes(T* p)
{
    return static_cast<void*>(p);
}

// Makes slots [p, p + n), whose bytes now belong elsewhere, empty records.
template <class T>
void Refill(T* p, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
        ::new (Bytes(p + i)) T();
}

// Moves [first, first + n) of list to its end, in order; the records behind
// it move down by n.
template <class T>
void RunToEnd(TRecordList<T>& list, size_t first, size_t n)
{
    static_assert(kRelocatable<T> && std::is_nothrow_default_constructible_v<T>);
    const size_t tail = list.size() - first - n;
    if (n == 0 || tail == 0)
        return;
    const auto aside = std::make_unique_for_overwrite<std::byte[]>(n * sizeof(T));
    T* p = list.data() + first;
    std::memcpy(aside.get(), Bytes(p), n * sizeof(T));
    std::memmove(Bytes(p), Bytes(p + n), tail * sizeof(T));
    std::memcpy(Bytes(p + tail), aside.get(), n * sizeof(T));
}

// Takes [first, first + n) out of list; the records behind it move down.
template <class T>
std::vector<T> TakeRun(TRecordList<T>& list, size_t first, size_t n)
{
    static_assert(kRelocatable<T> && std::is_nothrow_default_constructible_v<T>);
    std::vector<T> run(n); // empty records: overwriting them frees nothing
    if (n == 0)
        return run;
    T* p = list.data() + first;
    const size_t tail = list.size() - first - n;
    std::memcpy(Bytes(run.data()), Bytes(p), n * sizeof(T));
    std::memmove(Bytes(p), Bytes(p + n), tail * sizeof(T));
    Refill(p + tail, n);
    list.resize(list.size() - n);
    return run;
}

// Puts run back into list at first; the records from there move up. run is
// left empty.
template <class T>
void PutRun(TRecordList<T>& list, size_t first, std::vector<T>& run)
{
    static_assert(kRelocatable<T> && std::is_nothrow_default_constructible_v<T>);
    const size_t n = run.size(), tail = list.size() - first;
    if (n == 0)
        return;
    list.resize(list.size() + n); // may throw; nothing has moved yet
    T* p = list.data() + first;
    std::memmove(Bytes(p + n), Bytes(p), tail * sizeof(T)); // over empty records
    std::memcpy(Bytes(p), Bytes(run.data()), n * sizeof(T));
    Refill(run.data(), n);
    run.clear();
}

// Erases the record at `at`; those behind it move down.
template <class T>
void Erase(TRecordList<T>& list, size_t at)
{
    static_assert(kRelocatable<T> && std::is_nothrow_default_constructible_v<T>);
    T* p = list.data() + at;
    const size_t tail = list.size() - at - 1;
    p->~T();
    std::memmove(Bytes(p), Bytes(p + 1), tail * sizeof(T));
    Refill(p + tail, 1);
    list.pop_back();
}

} // namespace relocate
