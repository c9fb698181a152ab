// The map fuzzer's round trip with the reader and the writer on memory: no
// system call per run, so far more runs in the same time. Whatever document
// the reader keeps must pass tessera-map's self-check, survive a save in
// either variant and a second load unchanged, and a second save must write
// the same bytes again. The file streams themselves are left to the disk
// fuzzer.

#include "fuzz/RoundTrip.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TQuietEvents events;
    TMapLists doc;
    int32_t routeFormat = 1;
    const TLoadResult result = LoadMapBytes(bytes, doc, routeFormat, events);
    std::string saved;
    fuzz::CheckRoundTrips(
        bytes, result, doc, routeFormat, std::string(),
        [&](const TMapLists& d, int32_t variant) { return saved = SaveMapBytes(d, variant); },
        [&](TMapLists& d, int32_t& format) { return LoadMapBytes(saved, d, format, events); });
    return 0;
}
