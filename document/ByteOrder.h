#pragma once
// The map's numbers as little-endian bytes, shared by the file and memory
// streams so that both read and write them alike on any host.

#include <bit>
#include <cstdint>

inline uint32_t FromLittleEndian(const unsigned char* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void ToLittleEndian(uint32_t v, unsigned char* b)
{
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

// A float is read as the int with its bits, so that a short read keeps the
// bytes that did arrive in the float as it does in an int.
template <class Reader>
int ReadFloatBits(Reader& reader, float& target)
{
    int32_t bits = std::bit_cast<int32_t>(target);
    const int ok = reader.ReadInt(bits);
    target = std::bit_cast<float>(bits);
    return ok;
}
