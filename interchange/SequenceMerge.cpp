#include "interchange/SequenceMerge.h"
#include "interchange/Align.h"

#include <algorithm>

namespace interchange {

namespace {

// Past this many base-by-side cells a replaced block is paired in order:
// the table below would take more than 4 MB.
constexpr size_t kMaxPairCells = size_t(1) << 20;

// Pairs base[h.aFrom, h.aTo) with side[h.bFrom, h.bTo) in order, so that the
// pairs share as many fields as they can. Every pair scores one more than
// the fields it shares, so that records with nothing in common still pair
// (a SAM moved in both coordinates is still that SAM); on a tie the earlier
// records pair, as a diff shows them.
std::vector<std::pair<size_t, size_t>> PairWithin(const THunk& h, const std::function<int(size_t, size_t)>& alike)
{
    const size_t r = h.aTo - h.aFrom, a = h.bTo - h.bFrom;
    std::vector<std::pair<size_t, size_t>> pairs;
    if (r == 0 || a == 0)
        return pairs;
    if (r == 1 && a == 1) {
        pairs.emplace_back(h.aFrom, h.bFrom);
        return pairs;
    }
    if ((r + 1) * (a + 1) > kMaxPairCells) {
        for (size_t i = 0; i < std::min(r, a); ++i)
            pairs.emplace_back(h.aFrom + i, h.bFrom + i);
        return pairs;
    }
    // best[i][j]: the best score of base[i..] against side[j..].
    const size_t w = a + 1;
    std::vector<int32_t> best((r + 1) * w, 0);
    std::vector<int32_t> score(r * a);
    const auto B = [&](size_t i, size_t j) -> int32_t& { return best[i * w + j]; };
    for (size_t i = r; i-- > 0;)
        for (size_t j = a; j-- > 0;) {
            const int32_t s = 1 + alike(h.aFrom + i, h.bFrom + j);
            score[i * a + j] = s;
            B(i, j) = std::max({B(i + 1, j), B(i, j + 1), s + B(i + 1, j + 1)});
        }
    for (size_t i = 0, j = 0; i < r && j < a;) {
        if (score[i * a + j] + B(i + 1, j + 1) == B(i, j)) {
            pairs.emplace_back(h.aFrom + i, h.bFrom + j);
            ++i, ++j;
        } else if (B(i + 1, j) == B(i, j)) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

} // namespace

TSideAlignment AlignSide(size_t nBase, size_t nSide, const std::function<bool(size_t, size_t)>& same,
                         const std::function<int(size_t, size_t)>& alike)
{
    TSideAlignment a;
    a.match.assign(nBase, -1);
    a.changed.assign(nBase, 0);
    size_t b = 0, s = 0;
    for (const THunk& h : Align(nBase, nSide, same)) {
        for (; b < h.aFrom; ++b, ++s)
            a.match[b] = int64_t(s);
        // Records the side added go right after the base record paired
        // before them, so that they stay in front of deleted ones.
        size_t gap = h.aFrom, next = h.bFrom;
        for (const auto& [bi, si] : PairWithin(h, alike)) {
            if (si > next)
                a.added.push_back({gap, next, si});
            a.match[bi] = int64_t(si);
            a.changed[bi] = !same(bi, si); // a block too long to align may pair equal records
            gap = bi + 1;
            next = si + 1;
        }
        if (next < h.bTo)
            a.added.push_back({gap, next, h.bTo});
        b = h.aTo;
        s = h.bTo;
    }
    for (; b < nBase; ++b, ++s)
        a.match[b] = int64_t(s);
    return a;
}

std::vector<TMergeStep> MergeSequences(size_t nBase, const TSideAlignment& ours, const TSideAlignment& theirs,
                                       const std::function<bool(size_t, size_t)>& sameAdded)
{
    std::vector<TMergeStep> steps;
    steps.reserve(nBase + 16);
    size_t nextOurs = 0, nextTheirs = 0;
    const auto runAt = [](const TSideAlignment& side, size_t& next, size_t gap) -> const TSideAlignment::TRun* {
        if (next < side.added.size() && side.added[next].gap == gap)
            return &side.added[next++];
        return nullptr;
    };
    for (size_t g = 0;; ++g) {
        const TSideAlignment::TRun* o = runAt(ours, nextOurs, g);
        const TSideAlignment::TRun* t = runAt(theirs, nextTheirs, g);
        bool equal = o && t && o->to - o->from == t->to - t->from;
        for (size_t i = 0; equal && o->from + i < o->to; ++i)
            equal = sameAdded(o->from + i, t->from + i);
        if (equal) {
            for (size_t i = 0; o->from + i < o->to; ++i)
                steps.push_back({TMergeStep::AddedBoth, -1, int64_t(o->from + i), int64_t(t->from + i)});
        } else {
            for (size_t i = o ? o->from : 0; o && i < o->to; ++i)
                steps.push_back({TMergeStep::AddedOurs, -1, int64_t(i), -1});
            for (size_t i = t ? t->from : 0; t && i < t->to; ++i)
                steps.push_back({TMergeStep::AddedTheirs, -1, -1, int64_t(i)});
        }
        if (g == nBase)
            break;
        const int64_t mo = ours.match[g], mt = theirs.match[g];
        const bool co = mo >= 0 && ours.changed[g], ct = mt >= 0 && theirs.changed[g];
        TMergeStep::Kind kind;
        if (mo >= 0 && mt >= 0)
            kind = co && ct ? TMergeStep::ChangedBoth
                : co        ? TMergeStep::TakeOurs
                : ct        ? TMergeStep::TakeTheirs
                            : TMergeStep::Kept;
        else if (mo < 0 && ct)
            kind = TMergeStep::DeletedOurs;
        else if (mt < 0 && co)
            kind = TMergeStep::DeletedTheirs;
        else
            kind = TMergeStep::DeletedQuietly;
        steps.push_back({kind, int64_t(g), mo, mt});
    }
    return steps;
}

} // namespace interchange
