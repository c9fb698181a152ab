#include "ui/map/MapScene.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace mapview {

namespace {

// The count and every position's bits, each record's term injective in its
// X (and its Z) for a given place: an edit of one record always changes the
// sum, and the loop has no chain of dependent steps. The sum is also taken
// over the first `prefix` records, so that records appended after them are
// told from other edits in the same pass.
struct TFingerprints {
    uint64_t whole = 0;
    uint64_t prefix = 0;
};

template <class List>
TFingerprints Fingerprint(const List& list, size_t prefix = 0)
{
    uint64_t h = 0, atPrefix = 0;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (i == prefix)
            atPrefix = h;
        uint32_t x = 0, z = 0;
        std::memcpy(&x, &list[i].X, 4);
        std::memcpy(&z, &list[i].Z, 4);
        h += (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(z) * 0xC2B2AE3D27D4EB4Full + i);
    }
    if (prefix >= n)
        atPrefix = h;
    return {h ^ (uint64_t(n) << 1), atPrefix ^ (uint64_t(std::min(prefix, n)) << 1)};
}

} // namespace

void TMapScene::Build(const TMapLists& d, size_t parallelFrom)
{
    const size_t k = size_t(KindIndex(TPlacementKind::Keysite)), a = size_t(KindIndex(TPlacementKind::Airbase)),
                 s = size_t(KindIndex(TPlacementKind::Sam));
    auto keysites = [&] {
        index_[k].Build(d.listKeysites);
        fingerprint_[k] = Fingerprint(d.listKeysites).whole;
    };
    auto others = [&] {
        index_[a].Build(d.listAirbases);
        fingerprint_[a] = Fingerprint(d.listAirbases).whole;
        index_[s].Build(d.listSAMs);
        fingerprint_[s] = Fingerprint(d.listSAMs).whole;
    };
    sizes_[k] = d.listKeysites.size();
    sizes_[a] = d.listAirbases.size();
    sizes_[s] = d.listSAMs.size();
    if (sizes_[k] + sizes_[a] + sizes_[s] < parallelFrom) {
        keysites();
        others();
        return;
    }
    // The keysites on another core; the other two kinds, about as many
    // records on a large map, here. The indexes share nothing.
    std::exception_ptr failed;
    {
        std::jthread worker([&] {
            try {
                keysites();
            } catch (...) {
                failed = std::current_exception();
            }
        });
        others();
    }
    if (failed)
        std::rethrow_exception(failed);
}

void TMapScene::Update(const TMapLists& d)
{
    auto update = [this](TPlacementKind kind, const auto& list) {
        const size_t k = size_t(KindIndex(kind));
        const TFingerprints f = Fingerprint(list, sizes_[k]);
        if (f.whole == fingerprint_[k])
            return;
        // Records only appended (a paste, an Add) join the index as it is.
        if (list.size() > sizes_[k] && f.prefix == fingerprint_[k])
            index_[k].Append(list, sizes_[k]);
        else
            index_[k].Rebuild(list);
        fingerprint_[k] = f.whole;
        sizes_[k] = list.size();
    };
    update(TPlacementKind::Keysite, d.listKeysites);
    update(TPlacementKind::Airbase, d.listAirbases);
    update(TPlacementKind::Sam, d.listSAMs);
}

size_t TMapScene::FiniteCount() const
{
    size_t n = 0;
    for (const TGridIndex& i : index_)
        n += i.Count();
    return n;
}

size_t TMapScene::NonFiniteCount() const
{
    size_t n = 0;
    for (const TGridIndex& i : index_)
        n += i.NonFinite();
    return n;
}

TBounds TMapScene::Bounds(const TKindMask& shown) const
{
    TBounds b;
    for (int k = 0; k < kKinds; ++k) {
        const TBounds& i = index_[size_t(k)].Bounds();
        if (shown[size_t(k)] && !i.Empty()) {
            b.Add(i.minX, i.minZ);
            b.Add(i.maxX, i.maxZ);
        }
    }
    return b;
}

TPlacementRef TMapScene::HitTest(const TMapView& view, double sx, double sy, double radius, const TKindMask& shown) const
{
    double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    view.ToWorld(sx - radius, sy - radius, x0, z0);
    view.ToWorld(sx + radius, sy + radius, x1, z1);
    TBounds around;
    around.Add(x0, z0);
    around.Add(x1, z1);

    TPlacementRef best;
    double bestDistance = radius * radius;
    for (TPlacementKind kind : kDrawOrder) {
        if (!shown[size_t(KindIndex(kind))])
            continue;
        Index(kind).Query(around, [&](const TGridIndex::TEntry& e) {
            const TScreenPoint p = view.ToScreen(e.x, e.z);
            const double d = (p.x - sx) * (p.x - sx) + (p.y - sy) * (p.y - sy);
            // <= : later kinds and later records lie on top.
            if (d <= bestDistance) {
                bestDistance = d;
                best = {kind, int32_t(e.index)};
            }
        });
    }
    return best;
}

bool PlacementPosition(const TMapLists& d, const TPlacementRef& ref, float& x, float& z)
{
    auto take = [&](const auto& list) {
        if (ref.index < 0 || ref.index >= Count(list))
            return false;
        x = list[size_t(ref.index)].X;
        z = list[size_t(ref.index)].Z;
        return true;
    };
    switch (ref.kind) {
    case TPlacementKind::Keysite:
        return take(d.listKeysites);
    case TPlacementKind::Airbase:
        return take(d.listAirbases);
    case TPlacementKind::Sam:
        return take(d.listSAMs);
    }
    return false;
}

} // namespace mapview
