#pragma once
// A three-way merge of map documents, record by record: what two people
// changed since a common base, put together into one valid map.
//
// Records are matched by content within each section (a template with its
// run of 3D objects, keysites, airbases, SAMs), and a record changed on one
// side is paired with the base record it came from. Changes to different
// fields of one record are both taken; the same field changed to different
// values, or a record deleted on one side and changed on the other, is a
// conflict, resolved as asked so that the merged map is always valid.
// Keysites name templates by position: the merge renumbers them, and keeps a
// template that one side deleted while a merged keysite still names it.

#include "interchange/Records.h"

#include <string>
#include <vector>

namespace interchange {

enum class TMergeResolution {
    Ours,   // a conflicting field or record takes our version
    Theirs, // ... their version
    Union,  // both versions of a conflicting record are kept, ours first
};
const char* ResolutionName(TMergeResolution how); // "ours", "theirs", "union"

struct TMergeInput {
    const TMapLists& doc;
    int32_t routeFormat; // as loaded: 1 MIRO, 0 TAVA
};

struct TMergeConflict {
    enum Kind {
        Field,         // the same field changed to different values
        DeletedOurs,   // deleted on ours, changed on theirs
        DeletedTheirs, // changed on ours, deleted on theirs
        TemplateKept,  // a merged keysite names a template one side deleted: it stays
        Variant,       // one side saved as TAVA, the other changed route objects TAVA does not store
    } kind;
    TSection section = TSection::Template;
    // The record in each version as the text dump labels it ("sam 3",
    // "object 2.0"); empty where that version does not hold it.
    std::string base, ours, theirs;
    // Where it is in the merged map: none when left out, two when --union
    // kept both versions.
    std::vector<std::string> merged;
    // The fields concerned with their values as the text dump writes them;
    // an empty value: the field is not written in that version (the record
    // is deleted there, or a name's flag is 0).
    struct TValues {
        std::string field, base, ours, theirs;
    };
    std::vector<TValues> values;
    std::string note; // TemplateKept and Variant: what the merge did
};

struct TMergeResult {
    TMapLists doc;
    int32_t routeFormat = 0;
    std::vector<TMergeConflict> conflicts;
    bool Clean() const { return conflicts.empty(); }
};

TMergeResult MergeMaps(const TMergeInput& base, const TMergeInput& ours, const TMergeInput& theirs,
                       TMergeResolution how);
// The same, but the merged map takes ours' 3D objects (most of a large map)
// instead of a copy of them: ours is left without any.
TMergeResult MergeMapsTakingOurs(const TMergeInput& base, TMapLists& ours, int32_t oursFormat,
                                 const TMergeInput& theirs, TMergeResolution how);

} // namespace interchange
