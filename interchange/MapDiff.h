#pragma once
// A record-level comparison of two documents as they would be saved: per
// section, the records removed, added and changed, aligned by content.

#include "interchange/Records.h"

#include <cstdio>
#include <string>
#include <vector>

namespace interchange {

struct TChange {
    enum Kind { Removed, Added, Changed } kind;
    TSection section;
    size_t a = 0, b = 0; // record in the old and new document (as the kind uses them)
};

struct TMapDiff {
    bool oldMiro = false, newMiro = false;
    std::vector<TChange> changes;
    bool Same() const { return oldMiro == newMiro && changes.empty(); }
};

// A removed record followed by an added one at the same place is reported
// as one changed record.
TMapDiff DiffMaps(const TSavedView& a, const TSavedView& b);

// "- keysite 5: template=0 x=1 z=2", "+ ...", "~ sam 3: x 5 -> 6"
std::string DiffText(const TMapDiff& d, const TSavedView& a, const TSavedView& b);
// Format "tessera-map-diff" version 1.
std::string DiffJson(const TMapDiff& d, const TSavedView& a, const TSavedView& b);

} // namespace interchange
