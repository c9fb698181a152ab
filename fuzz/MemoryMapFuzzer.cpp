// The map fuzzer's round trip with the reader and the writer on memory: no
// system call per run, so far more runs in the same time. Whatever document
// the reader keeps must pass tessera-map's self-check, survive a save in
// either variant and a second load unchanged, and a second save must write
// the same bytes again. The file streams themselves are left to the disk
// fuzzer.

#include "document/MapFile.h"
#include "tools/SelfCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "round trip failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TQuietEvents events;
    TMapLists doc;
    int32_t routeFormat = 1;
    const TLoadResult result = LoadMapBytes(bytes, doc, routeFormat, events);
    Check(result == TLoadResult::Loaded || result == TLoadResult::UnexpectedEOF, "load result");
    Check(RunInvariantHolds(doc), "run invariant after load");
    Check(tools::SelfCheck(bytes, result, doc, routeFormat, std::string()).empty(),
          "tessera-map check walk, and build of dump --json equals the save");

    for (int32_t variant : {0, 1}) {
        const std::string first = SaveMapBytes(doc, variant);
        TMapLists again;
        int32_t againFormat = 7;
        Check(LoadMapBytes(first, again, againFormat, events) == TLoadResult::Loaded, "reload");
        Check(againFormat == (variant == 1 && !doc.listTemplates.empty() ? 1 : 0), "variant");

        TMapLists expected = doc;
        if (variant == 0)
            for (TPopTemplate& t : expected.listTemplates) {
                t.HasRouteObject = 0;
                t.RouteObject.clear();
            }
        Check(SameDocument(again, expected), "document after save and load");
        Check(SaveMapBytes(again, variant) == first, "second save writes the same bytes");
    }
    return 0;
}
