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

// One side against the base: the blocks where they differ. Outside them
// every base record is kept as it is, in order.
struct TSideAlignment {
    struct TRun {
        size_t gap, from, to; // side records [from, to) added before base record `gap`
    };
    struct TBlock {
        size_t aFrom, aTo, bFrom, bTo; // base [aFrom, aTo) became side [bFrom, bTo)
        // Per base record of the block: the side's record it became, or -1
        // when deleted; changed when that record differs.
        std::vector<int64_t> match;
        std::vector<uint8_t> changed;
        std::vector<TRun> added; // in gap order, at most one per gap
    };
    std::vector<TBlock> blocks;
};

// same(b, s): base record b and side record s are equal. alike(b, s): how
// much they share, to pair the records of a replaced block with the base
// records they most likely came from. pairing(block), when given, is called
// before alike is asked about the records of a block, with its ranges set.
TSideAlignment AlignSide(size_t nBase, size_t nSide, const std::function<bool(size_t, size_t)>& same,
                         const std::function<int(size_t, size_t)>& alike,
                         const std::function<void(const TSideAlignment::TBlock&)>& pairing = {});

struct TMergeStep {
    enum Kind : uint8_t {
        TakeOurs,       // changed on ours only
        TakeTheirs,     // changed on theirs only
        ChangedBoth,    // changed on both: merge field by field
        DeletedOurs,    // deleted on ours, changed on theirs: a conflict
        DeletedTheirs,  // changed on ours, deleted on theirs: a conflict
        DeletedQuietly, // deleted on one side and unchanged on the other, or deleted on both
        AddedOurs,      // added on ours only (or runs that differ: ours first)
        AddedTheirs,
        AddedBoth,      // added on both at the same place, the runs equal: once
    } kind;
    // Record indices in each version; -1 where the record is not there.
    int64_t base = -1, ours = -1, theirs = -1;
};

// Walks the merge in merged order: kept(base, ours, theirs, n) for n records
// unchanged on both sides, step() for every other record. sameAdded(o, t):
// record o of ours equals record t of theirs (for runs added at one place).
void MergeSequences(size_t nBase, const TSideAlignment& ours, const TSideAlignment& theirs,
                    const std::function<bool(size_t, size_t)>& sameAdded,
                    const std::function<void(size_t, size_t, size_t, size_t)>& kept,
                    const std::function<void(const TMergeStep&)>& step);

} // namespace interchange
