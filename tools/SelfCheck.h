#pragma once
// The promises of tessera-map, checked on one map file's bytes and on what
// the editor's loader made of them; the tests and the map fuzzer call it.
//  - the walk of `check` stops where the loader stops and counts what it keeps;
//  - for a file that loads, build(dump --json) writes the bytes of its save,
//    and the rebuilt document dumps to the same text.

#include "document/MapFile.h"

#include <string>
#include <string_view>

namespace tools {

// Returns an empty string when every promise holds, else what broke.
// scratchDir: a writable folder for the two saves; empty saves in memory.
std::string SelfCheck(std::string_view bytes, TLoadResult result, const TMapLists& loaded, int32_t routeFormat,
                      const std::string& scratchDir);

} // namespace tools
