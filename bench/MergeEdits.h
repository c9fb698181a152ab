#pragma once
// The two sides of the merge benchmark: copies of the large map, each with
// its own edits scattered over every section (adds, deletes, moves and
// renames of placements and 3D objects, templates added and deleted), on
// records the other side leaves alone, so that they merge cleanly.

#include "document/MapDocument.h"

namespace bench {

constexpr int kMergeEditsPerSide = 100;

// side 0 edits records at even places, side 1 at odd ones.
TMapLists MergeSide(const TMapLists& base, int side);

} // namespace bench
