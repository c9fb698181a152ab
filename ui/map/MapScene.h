#pragma once
// The placements of a document as the map sees them: one spatial index per
// kind, their counts and the hit test. Qt-free.

#include "document/MapDocument.h"
#include "ui/map/MapGeometry.h"
#include "ui/map/SpatialIndex.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mapview {

constexpr int kKinds = 3;
inline int KindIndex(TPlacementKind k) { return int(k); }
// Drawn in this order, so later kinds lie on top (and win a hit test tie):
// the few airbases are never buried under the many SAMs and keysites.
constexpr std::array<TPlacementKind, kKinds> kDrawOrder = {TPlacementKind::Sam, TPlacementKind::Keysite,
                                                         TPlacementKind::Airbase};

struct TPlacementRef {
    TPlacementKind kind = TPlacementKind::Keysite;
    int32_t index = -1;
    bool Valid() const { return index >= 0; }
    bool operator==(const TPlacementRef&) const = default;
};

using TKindMask = std::array<bool, kKinds>; // shown kinds, by KindIndex

// Fewer placements than this are indexed on one thread: starting another
// would cost more than it spares.
constexpr size_t kParallelBuildFrom = 100000;

class TMapScene {
public:
    void Build(const TMapLists& d, size_t parallelFrom = kParallelBuildFrom);
    // After an edit: indexes again only the kinds whose positions changed.
    void Update(const TMapLists& d);

    const TGridIndex& Index(TPlacementKind k) const { return index_[size_t(KindIndex(k))]; }
    size_t FiniteCount() const;
    size_t NonFiniteCount() const;
    // The bounds of every finite placement of the shown kinds.
    TBounds Bounds(const TKindMask& shown) const;

    // The shown placement whose mark centre lies nearest to (sx, sy), within
    // radius pixels; on equal distance the one drawn on top.
    TPlacementRef HitTest(const TMapView& view, double sx, double sy, double radius, const TKindMask& shown) const;

private:
    std::array<TGridIndex, kKinds> index_;
    std::array<uint64_t, kKinds> fingerprint_ {};
    std::array<size_t, kKinds> sizes_ {}; // the list lengths the fingerprints are of
};

// The position of a placement, or false when ref does not name one.
bool PlacementPosition(const TMapLists& d, const TPlacementRef& ref, float& x, float& z);

} // namespace mapview
