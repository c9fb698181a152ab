/*
 * Builds the heap form of a name too long to sit inline.
 */
#include "document/Name.h"

#include <stdexcept>

void TName::SetHeap(const char* s, size_t n)
{
    if (n > kMaxHeapSize)
        throw std::length_error("TName: name too long");
    char* p = new char[n + 1];
    std::memcpy(p, s, n);
    p[n] = '\0';
    // The tag must land in byte 15: the word's top byte on little-endian, its lowest on
    // big-endian.
    uint64_t word = n;
    if constexpr (std::endian::native == std::endian::little)
        word |= uint64_t(kHeap) << 56;
    else
        word = word << 8 | kHeap;
    std::memcpy(bytes_, &p, sizeof p);
    std::memcpy(bytes_ + 8, &word, 8);
}
