#pragma once
// The record-level three-way merge of one sequence (a section, or a
// template's run of 3D objects), on indices alone: each side is aligned
// against the base by content, a record changed on a side is paired with
// the base record it came from, and the two alignments are walked together.
// What a step means for the records themselves is up to the caller.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace interchange {

// One side against the base.
struct TSideAlignment {
    // Per base record: the side's record it became, or -1 when the side
    // deleted it; changed when that record differs from the base one.
    std::vector<int64_t> match;
    std::vector<uint8_t> changed;
    // Records the side added, each run before base record `gap` (gap = the
    // base's size: at the end); in gap order, at most one run per gap.
    struct TRun {
        size_t gap, from, to;
    };
    std::vector<TRun> added;
};

// same(b, s): base record b and side record s are equal. alike(b, s): how
// many fields they share, to pair the records of a replaced block with the
// base records they most likely came from.
TSideAlignment AlignSide(size_t nBase, size_t nSide, const std::function<bool(size_t, size_t)>& same,
                         const std::function<int(size_t, size_t)>& alike);

struct TMergeStep {
    enum Kind : uint8_t {
        Kept,            // unchanged on both sides
        TakeOurs,        // changed on ours only
        TakeTheirs,      // changed on theirs only
        ChangedBoth,     // changed on both: merge field by field
        DeletedOurs,     // deleted on ours, changed on theirs: a conflict
        DeletedTheirs,   // changed on ours, deleted on theirs: a conflict
        DeletedQuietly,  // deleted on one side and unchanged on the other, or deleted on both
        AddedOurs,       // added on ours only (or runs that differ: ours first)
        AddedTheirs,
        AddedBoth,       // added on both at the same place, the runs equal: once
    } kind;
    // Record indices in each version; -1 where the record is not there.
    int64_t base = -1, ours = -1, theirs = -1;
};

// The steps in merged order. sameAdded(o, t): record o of ours equals record
// t of theirs (for runs added at the same place).
std::vector<TMergeStep> MergeSequences(size_t nBase, const TSideAlignment& ours, const TSideAlignment& theirs,
                                       const std::function<bool(size_t, size_t)>& sameAdded);

} // namespace interchange
