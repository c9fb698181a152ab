#pragma once
// A grid of buckets over the world for one kind of placement, so that a view
// of part of the map visits only the points near it. Qt-free.
//
// The grid spans the bulk of the points (their 0.1% to 99.9% range on each
// axis); points beyond it fall into the border buckets, so one far outlier
// does not squeeze every other point into a single bucket.

#include "document/MapDocument.h"
#include "ui/map/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace mapview {

// The allocator of the document's large lists, whose resize() leaves the new
// elements unwritten (for blocks that are filled right after).
template <class T>
struct TUnfilledAllocator : TLargeListAllocator<T> {
    TUnfilledAllocator() = default;
    template <class U>
    TUnfilledAllocator(const TUnfilledAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class TGridIndex {
public:
    struct TEntry {
        float x, z;
        uint32_t index; // position in the record list
    };

    // Indexes list[i].X, list[i].Z of every record with a finite position,
    // straight from the records: a pass for the bounds, one to count the
    // buckets' entries and one to put each entry in its place.
    template <class List>
    void Build(const List& list)
    {
        Scan(list);
        ChooseGrid(list);
        Sort(list);
    }
    // The same, keeping this index's grid when it still suits the records
    // (after a small edit), which spares finding the bulk of the points.
    template <class List>
    void Rebuild(const List& list)
    {
        const size_t before = entries_.size();
        Scan(list);
        const size_t now = finite_;
        const bool suits = !start_.empty() && now <= before + before / 8 && now + before / 8 >= before;
        if (!suits)
            ChooseGrid(list);
        Sort(list);
    }
    // Records appended to the list from position `from` on, the ones before
    // unchanged: they join the buckets of the grid as it stands (a paste
    // costs a pass over the entries, not a sort of them). Many of them
    // index the whole list anew.
    template <class List>
    void Append(const List& list, size_t from)
    {
        const size_t before = entries_.size() + nonFinite_;
        if (from != before || list.size() < from || list.size() - from > before / 8) {
            Rebuild(list);
            return;
        }
        std::vector<TEntry> added;
        added.reserve(list.size() - from);
        for (size_t i = from; i < list.size(); ++i) {
            const float x = list[i].X, z = list[i].Z;
            if (std::isfinite(x) && std::isfinite(z))
                added.push_back({x, z, uint32_t(i)});
            else
                ++nonFinite_;
        }
        Insert(added);
    }

    size_t Count() const { return entries_.size(); }
    size_t NonFinite() const { return nonFinite_; }
    const TBounds& Bounds() const { return bounds_; }
    int Columns() const { return cols_; }
    int Rows() const { return rows_; }

    // Calls fn(entry) for every entry inside r (edges included).
    template <class Fn>
    void Query(const TBounds& r, Fn&& fn) const
    {
        if (!r.Intersects(bounds_))
            return;
        if (r.minX <= bounds_.minX && r.maxX >= bounds_.maxX && r.minZ <= bounds_.minZ && r.maxZ >= bounds_.maxZ) {
            for (const TEntry& e : entries_)
                fn(e);
            return;
        }
        const int c0 = Column(r.minX), c1 = Column(r.maxX), r0 = Row(r.minZ), r1 = Row(r.maxZ);
        for (int row = r0; row <= r1; ++row) {
            // The buckets of one row lie next to each other.
            const TEntry* e = entries_.data() + start_[size_t(row) * size_t(cols_) + size_t(c0)];
            const TEntry* end = entries_.data() + start_[size_t(row) * size_t(cols_) + size_t(c1) + 1];
            for (; e != end; ++e)
                if (r.Contains(e->x, e->z))
                    fn(*e);
        }
    }

    // Calls fn(begin, end) for runs of entries that hold every entry inside
    // r, and possibly some near it: for loops that clip anyway.
    template <class Fn>
    void QueryRuns(const TBounds& r, Fn&& fn) const
    {
        if (!r.Intersects(bounds_))
            return;
        const int c0 = Column(r.minX), c1 = Column(r.maxX), r0 = Row(r.minZ), r1 = Row(r.maxZ);
        if (c0 == 0 && r0 == 0 && c1 == cols_ - 1 && r1 == rows_ - 1) {
            fn(entries_.data(), entries_.data() + entries_.size());
            return;
        }
        for (int row = r0; row <= r1; ++row)
            fn(entries_.data() + start_[size_t(row) * size_t(cols_) + size_t(c0)],
               entries_.data() + start_[size_t(row) * size_t(cols_) + size_t(c1) + 1]);
    }

    // How many entries the buckets that meet r hold: an upper bound of what
    // Query(r) visits, found without visiting them.
    size_t Estimate(const TBounds& r) const
    {
        if (!r.Intersects(bounds_))
            return 0;
        const int c0 = Column(r.minX), c1 = Column(r.maxX), r0 = Row(r.minZ), r1 = Row(r.maxZ);
        size_t n = 0;
        for (int row = r0; row <= r1; ++row)
            n += start_[size_t(row) * size_t(cols_) + size_t(c1) + 1] - start_[size_t(row) * size_t(cols_) + size_t(c0)];
        return n;
    }

private:
    static constexpr size_t kQuantileSample = 16384;
    static constexpr uint32_t kNoBucket = UINT32_MAX;

    // The bounds of the finite positions and how many there are.
    template <class List>
    void Scan(const List& list)
    {
        float x0 = INFINITY, x1 = -INFINITY, z0 = INFINITY, z1 = -INFINITY;
        size_t finite = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const float x = list[i].X, z = list[i].Z;
            if (!std::isfinite(x) || !std::isfinite(z))
                continue;
            x0 = x < x0 ? x : x0;
            x1 = x > x1 ? x : x1;
            z0 = z < z0 ? z : z0;
            z1 = z > z1 ? z : z1;
            ++finite;
        }
        bounds_ = finite == 0 ? TBounds {} : TBounds {x0, z0, x1, z1};
        finite_ = finite;
        nonFinite_ = list.size() - finite;
    }
    // A grid over the bulk of the points found by Scan; an even sample of
    // them finds the bulk as well as all of them would.
    template <class List>
    void ChooseGrid(const List& list)
    {
        std::vector<float> xs, zs;
        if (finite_ >= 1000) {
            const size_t every = std::max<size_t>(1, list.size() / kQuantileSample);
            xs.reserve(list.size() / every + 1);
            zs.reserve(list.size() / every + 1);
            for (size_t i = 0; i < list.size(); i += every) {
                const float x = list[i].X, z = list[i].Z;
                if (std::isfinite(x) && std::isfinite(z)) {
                    xs.push_back(x);
                    zs.push_back(z);
                }
            }
        }
        SetGrid(xs, zs);
    }
    // Counting sort of the finite positions into the buckets of the grid.
    // The entries land all over a block too large for the caches: each
    // one's place is fetched a few records ahead, so that the waits for
    // memory overlap instead of following each other.
    template <class List>
    void Sort(const List& list)
    {
        const size_t n = list.size();
        start_.assign(size_t(cols_) * size_t(rows_) + 1, 0);
        auto bucketOf = [&](size_t i) {
            const float x = list[i].X, z = list[i].Z;
            if (!std::isfinite(x) || !std::isfinite(z))
                return kNoBucket;
            return uint32_t(Row(z)) * uint32_t(cols_) + uint32_t(Column(x));
        };
        for (size_t i = 0; i < n; ++i)
            if (const uint32_t b = bucketOf(i); b != kNoBucket)
                ++start_[b + 1];
        StartsFromCounts();
        entries_.resize(finite_);
        constexpr size_t kAhead = 16;
        uint32_t ahead[kAhead];
        for (size_t i = 0; i < n; ++i) {
            const size_t slot = i % kAhead;
            const uint32_t b = i < kAhead ? bucketOf(i) : ahead[slot];
            if (i + kAhead < n) {
                const uint32_t later = bucketOf(i + kAhead);
                ahead[slot] = later;
                if (later != kNoBucket)
                    __builtin_prefetch(entries_.data() + next_[later], 1);
            }
            if (b != kNoBucket)
                entries_[next_[b]++] = {list[i].X, list[i].Z, uint32_t(i)};
        }
    }

    void SetGrid(std::vector<float>& xs, std::vector<float>& zs);
    // start_ from the counts Sort left in start_[b + 1]; next_ from it.
    void StartsFromCounts();
    // Entries of positions after every indexed one into their buckets.
    void Insert(const std::vector<TEntry>& added);

    // Large blocks in huge pages, and left unwritten until filled: a fresh
    // block of 4 KB pages would cost a page fault per page.
    template <class T>
    using TBlock = std::vector<T, TUnfilledAllocator<T>>;

    TBlock<uint32_t> next_; // Sort's work, kept for its memory
    int Column(double x) const { return Cell(x, originX_, invW_, cols_); }
    int Row(double z) const { return Cell(z, originZ_, invH_, rows_); }
    static int Cell(double v, double origin, double inverse, int cells)
    {
        const double t = (v - origin) * inverse;
        if (!(t >= 0))
            return 0;
        if (t >= cells)
            return cells - 1;
        return int(t);
    }

    TBlock<TEntry> entries_;      // sorted by bucket, row by row
    std::vector<uint32_t> start_; // bucket b holds entries_[start_[b], start_[b + 1])
    TBounds bounds_;               // of all entries
    double originX_ = 0, originZ_ = 0, invW_ = 1, invH_ = 1; // 1 / cell size
    int cols_ = 1, rows_ = 1;
    size_t finite_ = 0, nonFinite_ = 0;
};

} // namespace mapview
