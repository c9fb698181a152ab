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
std::vector<std::pair<size_t, size_t>> PairWithin(const THunk& h, const std::function<int(size_t, size_t)>& alike,
                                                  const std::function<void(const TSideAlignment::TBlock&)>& pairing,
                                                  const TSideAlignment::TBlock& block)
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
    if (pairing)
        pairing(block);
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
                         const std::function<int(size_t, size_t)>& alike,
                         const std::function<void(const TSideAlignment::TBlock&)>& pairing)
{
    TSideAlignment a;
    for (const THunk& h : Align(nBase, nSide, same)) {
        TSideAlignment::TBlock& b = a.blocks.emplace_back();
        b.aFrom = h.aFrom, b.aTo = h.aTo, b.bFrom = h.bFrom, b.bTo = h.bTo;
        b.match.assign(h.aTo - h.aFrom, -1);
        b.changed.assign(h.aTo - h.aFrom, 0);
        // Records the side added go right after the base record paired
        // before them, so that they stay in front of deleted ones.
        size_t gap = h.aFrom, next = h.bFrom;
        for (const auto& [bi, si] : PairWithin(h, alike, pairing, b)) {
            if (si > next)
                b.added.push_back({gap, next, si});
            b.match[bi - h.aFrom] = int64_t(si);
            b.changed[bi - h.aFrom] = !same(bi, si); // a block too long to align may pair equal records
            gap = bi + 1;
            next = si + 1;
        }
        if (next < h.bTo)
            b.added.push_back({gap, next, h.bTo});
    }
    return a;
}

namespace {

// Where one side stands while the base is walked.
class TCursor {
public:
    TCursor(const TSideAlignment& a, size_t nBase) : a_(a), nBase_(nBase) {}

    // The first base position from g on where this side has a block.
    size_t NextBlock() const { return b_ < a_.blocks.size() ? a_.blocks[b_].aFrom : nBase_; }
    // The side's index of base record g, which lies outside every block.
    size_t Kept(size_t g) const { return size_t(int64_t(g) + offset_); }

    // The run this side added before base record g: [from, to), or empty.
    std::pair<size_t, size_t> AddedAt(size_t g) const
    {
        if (const TSideAlignment::TBlock* b = In(g, true))
            for (const TSideAlignment::TRun& r : b->added)
                if (r.gap == g)
                    return {r.from, r.to};
        return {0, 0};
    }
    // Done with gap g: a block ends with its last gap.
    void PassGap(size_t g)
    {
        if (b_ < a_.blocks.size() && a_.blocks[b_].aTo == g) {
            offset_ = int64_t(a_.blocks[b_].bTo) - int64_t(a_.blocks[b_].aTo);
            ++b_;
        }
    }
    // What became of base record g: the side's record (-1: deleted), and
    // whether it changed.
    std::pair<int64_t, bool> At(size_t g) const
    {
        if (const TSideAlignment::TBlock* b = In(g, false))
            return {b->match[g - b->aFrom], b->changed[g - b->aFrom] != 0};
        return {int64_t(Kept(g)), false};
    }

private:
    const TSideAlignment& a_;
    size_t nBase_;
    size_t b_ = 0;
    int64_t offset_ = 0;

    const TSideAlignment::TBlock* In(size_t g, bool gap) const
    {
        if (b_ >= a_.blocks.size())
            return nullptr;
        const TSideAlignment::TBlock& b = a_.blocks[b_];
        return b.aFrom <= g && (gap ? g <= b.aTo : g < b.aTo) ? &b : nullptr;
    }
};

} // namespace

void MergeSequences(size_t nBase, const TSideAlignment& ours, const TSideAlignment& theirs,
                    const std::function<bool(size_t, size_t)>& sameAdded,
                    const std::function<void(size_t, size_t, size_t, size_t)>& kept,
                    const std::function<void(const TMergeStep&)>& step)
{
    TCursor o(ours, nBase), t(theirs, nBase);
    for (size_t g = 0;;) {
        const size_t next = std::min({o.NextBlock(), t.NextBlock(), nBase});
        if (next > g) {
            kept(g, o.Kept(g), t.Kept(g), next - g);
            g = next;
        }
        const auto [oFrom, oTo] = o.AddedAt(g);
        const auto [tFrom, tTo] = t.AddedAt(g);
        bool equal = oTo > oFrom && oTo - oFrom == tTo - tFrom;
        for (size_t i = 0; equal && oFrom + i < oTo; ++i)
            equal = sameAdded(oFrom + i, tFrom + i);
        if (equal) {
            for (size_t i = 0; oFrom + i < oTo; ++i)
                step({TMergeStep::AddedBoth, -1, int64_t(oFrom + i), int64_t(tFrom + i)});
        } else {
            for (size_t i = oFrom; i < oTo; ++i)
                step({TMergeStep::AddedOurs, -1, int64_t(i), -1});
            for (size_t i = tFrom; i < tTo; ++i)
                step({TMergeStep::AddedTheirs, -1, -1, int64_t(i)});
        }
        o.PassGap(g);
        t.PassGap(g);
        if (g == nBase)
            break;
        const auto [mo, co] = o.At(g);
        const auto [mt, ct] = t.At(g);
        if (mo >= 0 && mt >= 0 && !co && !ct) {
            kept(g, size_t(mo), size_t(mt), 1);
        } else {
            TMergeStep::Kind kind;
            if (mo >= 0 && mt >= 0)
                kind = co && ct ? TMergeStep::ChangedBoth : co ? TMergeStep::TakeOurs : TMergeStep::TakeTheirs;
            else if (mo < 0 && ct)
                kind = TMergeStep::DeletedOurs;
            else if (mt < 0 && co)
                kind = TMergeStep::DeletedTheirs;
            else
                kind = TMergeStep::DeletedQuietly;
            step({kind, int64_t(g), mo, mt});
        }
        ++g;
    }
}

} // namespace interchange
