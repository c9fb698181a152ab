#pragma once
// The checks both map fuzzers make once the reader has kept a document: it
// passes tessera-map's self-check, survives a save in either variant and a
// second load unchanged (less the route data TAVA does not store), and a
// second save writes the same bytes again. The two fuzzers differ only in
// where the bytes go: a file or memory.

#include "document/MapFile.h"
#include "tools/SelfCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "round trip failed: %s\n", what);
        std::abort();
    }
}

// save(doc, variant) gives the bytes it wrote; load(doc, format) reads back
// what the last save wrote. `scratchDir` is where the self-check saves (empty:
// in memory).
template <class Save, class Load>
void CheckRoundTrips(std::string_view input, TLoadResult result, const TMapLists& doc, int32_t routeFormat,
                     const std::string& scratchDir, Save save, Load load)
{
    Check(result == TLoadResult::Loaded || result == TLoadResult::UnexpectedEOF, "load result");
    Check(RunInvariantHolds(doc), "run invariant after load");
    Check(tools::SelfCheck(input, result, doc, routeFormat, scratchDir).empty(),
          "tessera-map check walk, and build of dump --json equals the save");

    for (int32_t variant : {0, 1}) {
        const std::string first = save(doc, variant);
        TMapLists again;
        int32_t againFormat = 7;
        Check(load(again, againFormat) == TLoadResult::Loaded, "reload");
        Check(againFormat == (variant == 1 && !doc.listTemplates.empty() ? 1 : 0), "variant");

        TMapLists expected = doc;
        if (variant == 0)
            for (TPopTemplate& t : expected.listTemplates) {
                t.HasRouteObject = 0;
                t.RouteObject.clear();
            }
        Check(SameDocument(again, expected), "document after save and load");
        Check(save(again, variant) == first, "second save writes the same bytes");
    }
}

} // namespace fuzz
