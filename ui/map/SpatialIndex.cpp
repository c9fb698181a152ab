#include "ui/map/SpatialIndex.h"

#include <algorithm>

namespace mapview {

namespace {

constexpr size_t kPointsPerBucket = 8;
constexpr int kMaxCells = 1024; // per axis

// The values at the low and high quantile q of v (v is reordered).
void Quantiles(std::vector<float>& v, double q, double& lo, double& hi)
{
    const size_t n = v.size();
    const size_t a = size_t(double(n - 1) * q), b = n - 1 - a;
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(a), v.end());
    lo = v[a];
    std::nth_element(v.begin() + ptrdiff_t(a), v.begin() + ptrdiff_t(b), v.end());
    hi = v[b];
}

} // namespace

void TGridIndex::SetGrid(std::vector<float>& xs, std::vector<float>& zs)
{
    double x0 = bounds_.minX, x1 = bounds_.maxX, z0 = bounds_.minZ, z1 = bounds_.maxZ;
    if (!xs.empty()) {
        Quantiles(xs, 0.001, x0, x1);
        Quantiles(zs, 0.001, z0, z1);
    }
    const size_t buckets = std::max<size_t>(1, finite_ / kPointsPerBucket);
    const int side = std::clamp(int(std::sqrt(double(buckets))), 1, kMaxCells);
    cols_ = x1 > x0 ? side : 1;
    rows_ = z1 > z0 ? side : 1;
    originX_ = x0;
    originZ_ = z0;
    invW_ = x1 > x0 ? cols_ / (x1 - x0) : 1;
    invH_ = z1 > z0 ? rows_ / (z1 - z0) : 1;
}

void TGridIndex::StartsFromCounts()
{
    const size_t count = start_.size() - 1;
    for (size_t b = 0; b < count; ++b)
        start_[b + 1] += start_[b];
    next_.assign(start_.begin(), start_.end() - 1);
}

void TGridIndex::Insert(const std::vector<TEntry>& added)
{
    if (added.empty())
        return;
    for (const TEntry& e : added)
        bounds_.Add(e.x, e.z);
    // shift[b]: how many new entries go to the buckets before b, which is
    // how far bucket b's present run moves up.
    const size_t count = size_t(cols_) * size_t(rows_);
    std::vector<uint32_t> shift(count + 1, 0), bucket(added.size());
    for (size_t i = 0; i < added.size(); ++i) {
        bucket[i] = uint32_t(Row(added[i].z)) * uint32_t(cols_) + uint32_t(Column(added[i].x));
        ++shift[bucket[i] + 1];
    }
    for (size_t b = 0; b < count; ++b)
        shift[b + 1] += shift[b];
    entries_.resize(entries_.size() + added.size());
    // From the last bucket down, so that no run is overwritten before it moved.
    for (size_t b = count; b-- > 0;)
        if (shift[b] > 0 && start_[b + 1] > start_[b])
            std::copy_backward(entries_.begin() + start_[b], entries_.begin() + start_[b + 1],
                               entries_.begin() + start_[b + 1] + shift[b]);
    // Each new entry after its bucket's old run, in list order as Sort has them.
    std::vector<uint32_t> next(count);
    for (size_t b = 0; b < count; ++b)
        next[b] = start_[b + 1] + shift[b];
    for (size_t i = 0; i < added.size(); ++i)
        entries_[next[bucket[i]]++] = added[i];
    for (size_t b = 0; b <= count; ++b)
        start_[b] += shift[b];
    finite_ = entries_.size();
}

} // namespace mapview
