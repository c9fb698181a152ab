/*
 * Builds a list of named maps as bytes in memory, from whole examples to odd values and data cut
 * short. The helpers chain MapBytes calls, so the order of the calls is the order of the fields in
 * the file. Fixtures gathers their results with maps written out field by field.
 */
#pragma once
// Small map files, each showing one thing the tools must get right.

#include "document/MapFile.h"
#include "support/MapBytes.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<char>;

struct Fixture {
    std::string name;
    Bytes bytes;
};

// Copies the bit pattern unchanged. A conversion by value would turn 0x7fc00000 into the number
// 2143289344 instead of a NaN.
inline float FloatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A TAVA file with no templates and the given SAMs.
inline Bytes SamsOnly(std::initializer_list<std::pair<float, float>> sams)
{
    MapBytes b;
    // The SAM count is the fourth number, after three zero counts, and has to match the x, z pairs
    // that follow.
    b.i32(0).i32(0).i32(0).i32(int32_t(sams.size()));
    for (auto [x, z] : sams)
        b.f32(x).f32(z);
    return b.bytes;
}

// One TAVA template with approximation flag `flag` and name `app`, then no placements.
inline Bytes OneTemplate(int32_t flag, const std::string& app)
{
    MapBytes b;
    b.i32(1).i32(0).i32(7).i32(flag);
    // A name is present only behind a nonzero flag: 5 carries one just as 1 does, while after 0
    // the next number follows at once.
    if (flag != 0)
        b.name(app);
    return b.i32(0).i32(0).i32(0).i32(0).bytes;
}

// n must not exceed b.size(), or the range runs past the end.
inline Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); }

inline std::vector<Fixture> Fixtures()
{
    Bytes trailing = MiroExample();
    trailing.insert(trailing.end(), {'x', 'y', 'z'});
    std::string allBytes;
    // The counter is an int because a char could not reach 256. Byte 0 is left out, so the name
    // has 255 bytes.
    for (int c = 1; c < 256; ++c)
        allBytes += char(c);
    return {
        {"miro-example", MiroExample()},
        {"tava-example", TavaExample()},
        {"zeros", Bytes(16, 0)},
        {"min-count", MapBytes().i32(INT32_MIN).i32(0).i32(0).i32(0).bytes},
        {"min-count-keysite", MapBytes().i32(INT32_MIN).i32(1).i32(4).f32(1).f32(2).i32(0).i32(0).bytes},
        {"negative-counts", MapBytes().i32(1).i32(-3).i32(2).i32(0).i32(0).i32(-1).i32(-5).i32(-9).bytes},
        {"zero-counts-after-negative-objects", MapBytes().i32(1).i32(-3).i32(2).i32(0).i32(0).i32(0).i32(0).i32(0).bytes},
        {"nul-name", OneTemplate(1, std::string("ab\0cd", 5))},
        {"cut-name", OneTemplate(1, "ab")},
        {"flag-5", OneTemplate(5, "ab")},
        {"flag-1", OneTemplate(1, "ab")},
        {"flag-0", OneTemplate(0, "")},
        {"all-name-bytes", OneTemplate(1, allBytes)},
        {"trailing-bytes", trailing},
        {"minus-zero", SamsOnly({{-0.0f, 1}})},
        {"plus-zero", SamsOnly({{0.0f, 1}})},
        {"nan-a", SamsOnly({{FloatFromBits(0x7fc00000), 1}})},
        {"nan-b", SamsOnly({{FloatFromBits(0xffc00001), 1}})},
        {"infinities", SamsOnly({{INFINITY, -INFINITY}, {FloatFromBits(1), 3.4028235e38f}})},
        {"miro-no-route", MapBytes().i32(-1).i32(0).i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).bytes},
        {"keysite-outside", MapBytes().i32(0).i32(2).i32(0).f32(1).f32(2).i32(-1).f32(1).f32(2).i32(0).i32(0).bytes},
        {"empty", Bytes()},
        {"short-in-object", Prefix(MiroExample(), 50)},
        {"short-in-sams", Prefix(MiroExample(), 97)},
        {"negative-name-length", MapBytes().i32(0).i32(0).i32(1).f32(1).f32(2).i32(-4).bytes},
    };
}
