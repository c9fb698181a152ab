#pragma once
// The placements chosen on the map, any number of them of every kind, as a
// bit per record: a hit test asks for one record in constant time and a
// repaint for every visible one. Qt-free.

#include "document/GroupSteps.h"
#include "ui/map/MapScene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mapview {

class TMapSelection {
public:
    void Clear();
    bool Empty() const { return Size() == 0; }
    size_t Size() const { return count_[0] + count_[1] + count_[2]; }
    size_t Count(TPlacementKind kind) const { return count_[size_t(KindIndex(kind))]; }

    bool Contains(TPlacementKind kind, uint32_t index) const
    {
        const std::vector<uint64_t>& bits = bits_[size_t(KindIndex(kind))];
        const size_t word = index / 64;
        return word < bits.size() && (bits[word] >> (index % 64) & 1) != 0;
    }
    bool Contains(const TPlacementRef& ref) const { return ref.Valid() && Contains(ref.kind, uint32_t(ref.index)); }

    void Add(const TPlacementRef& ref);
    void Remove(const TPlacementRef& ref);
    void Toggle(const TPlacementRef& ref);
    // Records 0 to count - 1 of a kind.
    void AddAll(TPlacementKind kind, int32_t count);
    void ClearKind(TPlacementKind kind);

    // The one placement when exactly one is chosen, else an invalid ref.
    TPlacementRef Single() const;
    // The positions of a kind, ascending.
    std::vector<int32_t> Indices(TPlacementKind kind) const;
    TPlacementSet AsSet() const;
    static TMapSelection Of(const TPlacementSet& set);

    bool operator==(const TMapSelection& other) const;

private:
    std::array<std::vector<uint64_t>, kKinds> bits_;
    std::array<size_t, kKinds> count_ {};
};

// "42 selected: 12 keysites, 30 SAMs"; empty when nothing is.
std::string SelectionText(const TMapSelection& selection);

// Adds every placement of a shown kind whose position lies in `area`.
void SelectArea(TMapSelection& selection, const TMapScene& scene, const TBounds& area, const TKindMask& shown);

} // namespace mapview
