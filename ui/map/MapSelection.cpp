/*
 * Keeps the chosen placements as one bit per record with a running count per kind, so that asking
 * for a size needs no scan. Add and Remove change a bit and its count together, and only when the
 * bit really changes; Toggle, Of and SelectArea go through them. Single, Indices and AsSet read
 * whole words, so a set bit that is not counted would break them.
 */
#include "ui/map/MapSelection.h"

#include <bit>

namespace mapview {

void TMapSelection::Clear()
{
    for (auto& bits : bits_)
        bits.clear();
    count_ = {};
}

void TMapSelection::Add(const TPlacementRef& ref)
{
    if (!ref.Valid() || Contains(ref))
        return;
    std::vector<uint64_t>& bits = bits_[size_t(KindIndex(ref.kind))];
    const size_t word = size_t(ref.index) / 64;
    if (word >= bits.size())
        bits.resize(word + 1, 0);
    bits[word] |= uint64_t(1) << (ref.index % 64);
    ++count_[size_t(KindIndex(ref.kind))];
}

void TMapSelection::Remove(const TPlacementRef& ref)
{
    if (!Contains(ref))
        return;
    bits_[size_t(KindIndex(ref.kind))][size_t(ref.index) / 64] &= ~(uint64_t(1) << (ref.index % 64));
    --count_[size_t(KindIndex(ref.kind))];
}

void TMapSelection::Toggle(const TPlacementRef& ref)
{
    if (Contains(ref))
        Remove(ref);
    else
        Add(ref);
}

void TMapSelection::AddAll(TPlacementKind kind, int32_t count)
{
    // Cleared before the test, so that a count of zero or less leaves the kind empty.
    ClearKind(kind);
    if (count <= 0)
        return;
    std::vector<uint64_t>& bits = bits_[size_t(KindIndex(kind))];
    bits.assign((size_t(count) + 63) / 64, ~uint64_t(0));
    // Bits past the last record must stay 0, or Indices would return records that were never
    // counted. For a count of 70 there are two words, and the last becomes (1 << 6) - 1: bits 0 to
    // 5, for records 64 to 69. A multiple of 64 keeps its last word full.
    if (count % 64 != 0)
        bits.back() = (uint64_t(1) << (count % 64)) - 1;
    count_[size_t(KindIndex(kind))] = size_t(count);
}

void TMapSelection::ClearKind(TPlacementKind kind)
{
    bits_[size_t(KindIndex(kind))].clear();
    count_[size_t(KindIndex(kind))] = 0;
}

TPlacementRef TMapSelection::Single() const
{
    if (Size() != 1)
        return {};
    // With one bit set in all, the first word that is not 0 holds it: bit 6 of word 1 is record
    // 70.
    for (int k = 0; k < kKinds; ++k) {
        const std::vector<uint64_t>& bits = bits_[size_t(k)];
        for (size_t w = 0; w < bits.size(); ++w)
            if (bits[w] != 0)
                return {TPlacementKind(k), int32_t(w * 64 + size_t(std::countr_zero(bits[w])))};
    }
    return {};
}

std::vector<int32_t> TMapSelection::Indices(TPlacementKind kind) const
{
    std::vector<int32_t> out;
    out.reserve(Count(kind));
    const std::vector<uint64_t>& bits = bits_[size_t(KindIndex(kind))];
    // b &= b - 1 clears the lowest set bit, so each turn yields the next higher index.
    for (size_t w = 0; w < bits.size(); ++w)
        for (uint64_t b = bits[w]; b != 0; b &= b - 1)
            out.push_back(int32_t(w * 64 + size_t(std::countr_zero(b))));
    return out;
}

TPlacementSet TMapSelection::AsSet() const
{
    TPlacementSet set;
    set.keysites = Indices(TPlacementKind::Keysite);
    set.airbases = Indices(TPlacementKind::Airbase);
    set.sams = Indices(TPlacementKind::Sam);
    return set;
}

TMapSelection TMapSelection::Of(const TPlacementSet& set)
{
    TMapSelection s;
    for (int k = 0; k < kKinds; ++k)
        for (int32_t i : set.Of(TPlacementKind(k)))
            s.Add({TPlacementKind(k), i});
    return s;
}

// Compares indices, not words: Remove can leave zero words at the end, so equal selections may
// hold vectors of different lengths.
bool TMapSelection::operator==(const TMapSelection& other) const
{
    for (int k = 0; k < kKinds; ++k)
        if (Indices(TPlacementKind(k)) != other.Indices(TPlacementKind(k)))
            return false;
    return true;
}

std::string SelectionText(const TMapSelection& selection)
{
    if (selection.Empty())
        return {};
    struct Name {
        TPlacementKind kind;
        const char *one, *many;
    };
    // In the order of the main window's lists.
    const Name names[] = {{TPlacementKind::Keysite, "keysite", "keysites"},
                          {TPlacementKind::Airbase, "airbase", "airbases"},
                          {TPlacementKind::Sam, "SAM", "SAMs"}};
    std::string text = std::to_string(selection.Size()) + " selected:";
    bool first = true;
    for (const Name& n : names) {
        const size_t count = selection.Count(n.kind);
        if (count == 0)
            continue;
        text += (first ? " " : ", ") + std::to_string(count) + ' ' + (count == 1 ? n.one : n.many);
        first = false;
    }
    return text;
}

// Adds to what is already chosen. Records without a finite position are not in the index and so
// are not reached.
void SelectArea(TMapSelection& selection, const TMapScene& scene, const TBounds& area, const TKindMask& shown)
{
    for (int k = 0; k < kKinds; ++k) {
        if (!shown[size_t(k)])
            continue;
        const TPlacementKind kind = TPlacementKind(k);
        scene.Index(kind).Query(area, [&](const TGridIndex::TEntry& e) { selection.Add({kind, int32_t(e.index)}); });
    }
}

} // namespace mapview
