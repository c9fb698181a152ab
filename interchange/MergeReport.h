#pragma once
// The report of a merge: every conflict with the record in each version, the
// fields and their three values, and how it was resolved; as text lines or
// as JSON (format "tessera-map-merge", version 1).

#include "interchange/MapMerge.h"

#include <string>

namespace interchange {

// A first line naming the map and the number of conflicts, then one line per
// conflict, e.g.
//   conflict: sam 3 (ours sam 3, theirs sam 4; merged sam 3): x: base 5, ours 6, theirs 7; took ours
std::string MergeReportText(const TMergeResult& r, TMergeResolution how, const std::string& map);
std::string MergeReportJson(const TMergeResult& r, TMergeResolution how, const std::string& map);

} // namespace interchange
