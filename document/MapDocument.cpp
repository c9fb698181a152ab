#include "document/MapDocument.h"

#include "document/Relocate.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

void* AllocateHugeBlock(size_t bytes)
{
#ifdef M_MMAP_THRESHOLD
    // glibc raises its mmap threshold to the size of every mapped block that
    // is freed. Large lists would then grow on the heap, where the blocks they
    // leave stay resident: loading a map beside the one Undo keeps took half
    // a map more than the two maps. A fixed threshold keeps them mapped.
    static const int fixedThreshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    (void)fixedThreshold;
#endif
    void* p = ::operator new(bytes, std::align_val_t(TLargeListAllocator<char>::kHugePage));
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes, MADV_HUGEPAGE); // only advice: without it, normal pages
#endif
    return p;
}

void FreeHugeBlock(void* p) noexcept { ::operator delete(p, std::align_val_t(TLargeListAllocator<char>::kHugePage)); }

void MoveRunToEnd(TMapLists& lists, int32_t index)
{
    TPopTemplate& t = lists.listTemplates[static_cast<size_t>(index)];
    const int32_t n = t.ObjectCount;
    const int32_t f = t.FirstObject;
    auto& objects = lists.list3DObjects;
    if (n <= 0 || static_cast<int64_t>(f) + n == Count(objects))
        return;

    for (TPopTemplate& u : lists.listTemplates) {
        if (u.ObjectCount > 0 && u.FirstObject > f)
            u.FirstObject -= n;
    }
    // The run steps aside, the objects behind it move down once, and the run
    // comes back at the end: each object moves once, as plain bytes.
    relocate::RunToEnd(objects, size_t(f), size_t(n));
    t.FirstObject = Count(objects) - n;
}

void AppendToRun(TMapLists& lists, int32_t index, T3DObject object)
{
    TPopTemplate& t = lists.listTemplates[static_cast<size_t>(index)];
    auto& objects = lists.list3DObjects;
    MoveRunToEnd(lists, index);
    // A negative count is an empty run: the object starts a new run rather
    // than landing outside every run.
    if (t.ObjectCount <= 0) {
        t.FirstObject = Count(objects);
        t.ObjectCount = 0;
    }
    ++t.ObjectCount;
    objects.push_back(std::move(object));
}

void RemoveFromRun(TMapLists& lists, int32_t index, int32_t position)
{
    TPopTemplate& t = lists.listTemplates[static_cast<size_t>(index)];
    auto& objects = lists.list3DObjects;
    MoveRunToEnd(lists, index);
    --t.ObjectCount;
    relocate::Erase(objects, size_t(t.FirstObject + position));
}

void ClearDocument(TMapLists& lists)
{
    lists.listTemplates.clear();
    lists.list3DObjects.clear();
    lists.listKeysites.clear();
    lists.listAirbases.clear();
    lists.listSAMs.clear();
}

namespace {
template <class List>
void ReleaseSpare(List& list)
{
    if (list.capacity() - list.size() > list.size() / 2 + 16)
        list.shrink_to_fit();
}
} // namespace

void ReleaseSpareCapacity(TMapLists& lists)
{
    ReleaseSpare(lists.listTemplates);
    ReleaseSpare(lists.list3DObjects);
    ReleaseSpare(lists.listKeysites);
    ReleaseSpare(lists.listAirbases);
    ReleaseSpare(lists.listSAMs);
}

bool RunInvariantHolds(const TMapLists& lists)
{
    const int64_t total = Count(lists.list3DObjects);
    std::vector<bool> owned(static_cast<size_t>(total), false);
    int64_t covered = 0;
    for (const TPopTemplate& t : lists.listTemplates) {
        if (t.ObjectCount <= 0)
            continue;
        const int64_t first = t.FirstObject;
        if (first < 0 || first + t.ObjectCount > total)
            return false;
        for (int64_t k = first; k < first + t.ObjectCount; ++k) {
            if (owned[static_cast<size_t>(k)])
                return false;
            owned[static_cast<size_t>(k)] = true;
        }
        covered += t.ObjectCount;
    }
    return covered == total;
}

namespace {
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
} // namespace

bool SameRecord(const TPopTemplate& a, const TPopTemplate& b)
{
    return a.Type == b.Type && a.HasAppObject == b.HasAppObject && a.HasBaseObject == b.HasBaseObject
        && a.HasRouteObject == b.HasRouteObject && a.AppObject == b.AppObject && a.BaseObject == b.BaseObject
        && a.RouteObject == b.RouteObject && a.FirstObject == b.FirstObject && a.ObjectCount == b.ObjectCount;
}
bool SameRecord(const T3DObject& a, const T3DObject& b)
{
    return SameBits(a.X, b.X) && SameBits(a.Z, b.Z) && SameBits(a.Heading, b.Heading) && a.Name == b.Name;
}
bool SameRecord(const TKeysitePlacement& a, const TKeysitePlacement& b)
{
    return a.Template == b.Template && SameBits(a.X, b.X) && SameBits(a.Z, b.Z);
}
bool SameRecord(const TAirbasePlacement& a, const TAirbasePlacement& b)
{
    return SameBits(a.X, b.X) && SameBits(a.Z, b.Z) && a.ObjectName == b.ObjectName;
}
bool SameRecord(const TSamPlacement& a, const TSamPlacement& b) { return SameBits(a.X, b.X) && SameBits(a.Z, b.Z); }

namespace {

template <class List>
bool SameList(const List& a, const List& b)
{
    using T = typename List::value_type;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const T& x, const T& y) { return SameRecord(x, y); });
}

} // namespace

bool SameDocument(const TMapLists& a, const TMapLists& b)
{
    return SameList(a.listTemplates, b.listTemplates) && SameList(a.list3DObjects, b.list3DObjects)
        && SameList(a.listKeysites, b.listKeysites) && SameList(a.listAirbases, b.listAirbases)
        && SameList(a.listSAMs, b.listSAMs);
}
