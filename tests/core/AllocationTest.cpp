// A hostile length or count must not make the reader allocate more than the
// file could hold. The global operator new records the largest request while
// a test watches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "document/MapFile.h"
#include "support/MapBytes.h"
#include "support/Recorder.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace {
std::atomic<bool> watching {false};
std::atomic<size_t> largest {0};
} // namespace

void* operator new(size_t size)
{
    if (watching && size > largest)
        largest = size;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

// Large lists take aligned blocks; they count as well.
void* operator new(size_t size, std::align_val_t align)
{
    if (watching && size > largest)
        largest = size;
    const size_t a = static_cast<size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

TEST(ReaderAllocation, HugeLengthsAndCountsAllocateNoMoreThanTheFile)
{
    const std::vector<std::vector<char>> files = {
        // airbase name of length 2^31-1
        MapBytes().i32(0).i32(0).i32(1).f32(1).f32(2).i32(INT32_MAX).raw({'a'}).bytes,
        // template name of length 2^31-1
        MapBytes().i32(1).i32(0).i32(0).i32(1).i32(INT32_MAX).raw({'a', 'b'}).bytes,
        // counts of 2^31-1 for templates, objects and each placement kind
        MapBytes().i32(INT32_MAX).i32(INT32_MAX).i32(0).i32(0).i32(0).bytes,
        MapBytes().i32(0).i32(INT32_MAX).i32(1).bytes,
        MapBytes().i32(0).i32(0).i32(INT32_MAX).bytes,
        MapBytes().i32(0).i32(0).i32(0).i32(INT32_MAX).bytes,
    };
    for (const auto& bytes : files) {
        TempDir dir;
        WriteFileBytes(dir / "m.bin", bytes);
        TMapLists doc;
        int32_t routeFormat = 1;
        Recorder events;
        largest = 0;
        watching = true;
        TLoadResult r = LoadMap((dir / "m.bin").string(), doc, routeFormat, events);
        watching = false;
        EXPECT_EQ(r, TLoadResult::UnexpectedEOF);
        EXPECT_LT(largest.load(), size_t(1) << 20) << "largest allocation " << largest.load();
    }
}

} // namespace
