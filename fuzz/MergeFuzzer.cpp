// The three-way merge on maps made from the fuzzer's bytes: a base, and two
// sides edited from it (adds, deletes, moves, renames, templates added and
// deleted, 3D objects, variant switches). The bytes choose every map, edit
// and value, so the fuzzer steers toward the cases that reach new code.
// Every promise of the merge must hold: merge(B, X, B) = X, merge(B, B, Y) =
// Y and merge(B, X, X) = X byte for byte, both orders of X and Y hold the
// same records and conflicts, every merged map is valid, and when X and Y
// edit different records the merge is clean and holds every edit.

#include "support/MapEdits.h"
#include "support/MergeChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    edits::TFromBytes choose(std::string_view(reinterpret_cast<const char*>(data), size));
    // Edits of different records must not meet equal records, which the
    // merge cannot tell apart: those draw values from a wide range.
    const bool disjoint = choose.Chance(30);
    edits::TEditor editor(choose, !disjoint && choose.Chance(50));
    uint64_t nextId = 1;
    const edits::MapModel b = editor.Base(nextId);
    edits::MapModel x = b, y = b;
    const int nx = int(choose.Pick(30)), ny = int(choose.Pick(30));
    std::string failure;
    if (disjoint) {
        editor.Edit(x, nx, nextId, [](uint64_t id) { return id % 2 == 0; }, false);
        editor.Edit(y, ny, nextId, [](uint64_t id) { return id % 2 == 1; }, false);
        failure = merge_checks::CheckDisjoint(b, x, y);
    } else {
        const auto any = [](uint64_t) { return true; };
        editor.Edit(x, nx, nextId, any, true);
        editor.Edit(y, ny, nextId, any, true);
    }
    if (failure.empty())
        failure = merge_checks::CheckProperties(b.Bytes(), x.Bytes(), y.Bytes());
    if (!failure.empty()) {
        std::fprintf(stderr, "merge property failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
