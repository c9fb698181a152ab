// The map reader and writer on the large map.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/MapGenerator.h"

#include <fstream>
#include <iterator>

namespace bench {

// Into an empty document; freeing it afterwards is not part of loading.
void BM_LoadMap(benchmark::State& state)
{
    Quiet q;
    for (auto _ : state) {
        TMapLists d;
        int32_t format = 0;
        const auto start = Clock::now();
        const TLoadResult result = LoadMap(Map().map.string(), d, format, q);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (result != TLoadResult::Loaded || !HasLargeMapShape(d))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}

// Into a document that holds the map already: the reader empties it first,
// and the lists keep their memory.
void BM_LoadMapReused(benchmark::State& state)
{
    Quiet q;
    TMapLists d;
    int32_t format = 0;
    LoadMap(Map().map.string(), d, format, q);
    for (auto _ : state) {
        const auto start = Clock::now();
        const TLoadResult result = LoadMap(Map().map.string(), d, format, q);
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (result != TLoadResult::Loaded || !HasLargeMapShape(d))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}

void BM_SaveMap(benchmark::State& state)
{
    Quiet q;
    TMapLists d;
    int32_t format = 0;
    LoadMap(Map().map.string(), d, format, q);
    const fs::path target = gDir / "saved.bin";
    SaveMap(target.string(), d, format, q);
    for (auto _ : state)
        if (!SaveMap(target.string(), d, format, q))
            state.SkipWithError("save failed");
    // The same file as loaded, byte for byte: nothing was left out.
    std::ifstream in(target, std::ios::binary);
    if (std::vector<char>(std::istreambuf_iterator<char>(in), {}) != Map().bytes)
        state.SkipWithError("the saved file differs from the loaded one");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}

} // namespace bench
