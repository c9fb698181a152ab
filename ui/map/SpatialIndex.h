#pragma once
// A grid of buckets over the world for one kind of placement, so that a view
// of part of the map visits only the points near it. Qt-free.
//
// The grid spans the bulk of the points (their 0.1% to 99.9% range on each
// axis); points beyond it fall into the border buckets, so one far outlier
// does not squeeze every other point into a single bucket.

#include "ui/map/MapGeometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mapview {

class TGridIndex {
public:
    struct TEntry {
        float x, z;
        uint32_t index; // position in the record list
    };

    // Indexes list[i].X, list[i].Z of every record with a finite position.
    template <class List>
    void Build(const List& list)
    {
        std::vector<TEntry> entries;
        Collect(list, entries);
        Build(std::move(entries));
    }
    template <class List>
    void Rebuild(const List& list)
    {
        // Into memory kept from the last time: fresh large blocks would cost
        // a page fault per 4 KB.
        std::vector<TEntry> entries = std::move(scratch_);
        Collect(list, entries);
        Rebuild(std::move(entries));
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
    void Build(std::vector<TEntry> entries);
    // The same, keeping this index's grid when it still suits the entries
    // (after a small edit), which spares finding the bulk of the points.
    void Rebuild(std::vector<TEntry> entries);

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
    // The finite positions of `list` into `entries` (emptied first); counts
    // the others.
    template <class List>
    void Collect(const List& list, std::vector<TEntry>& entries)
    {
        entries.clear();
        entries.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const float x = list[i].X, z = list[i].Z;
            if (std::isfinite(x) && std::isfinite(z))
                entries.push_back({x, z, uint32_t(i)});
        }
        nonFinite_ = list.size() - entries.size();
    }

    void Sort(std::vector<TEntry>& entries);
    // Entries of positions after every indexed one into their buckets.
    void Insert(const std::vector<TEntry>& added);

    std::vector<TEntry> scratch_;            // the last input, kept for its memory
    std::vector<uint32_t> bucketOf_, next_; // the same for Sort's work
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

    std::vector<TEntry> entries_;  // sorted by bucket, row by row
    std::vector<uint32_t> start_;  // bucket b holds entries_[start_[b], start_[b + 1])
    TBounds bounds_;               // of all entries
    double originX_ = 0, originZ_ = 0, invW_ = 1, invH_ = 1; // 1 / cell size
    int cols_ = 1, rows_ = 1;
    size_t nonFinite_ = 0;
};

} // namespace mapview
