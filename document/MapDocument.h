#pragma once
// The in-memory map: five ordered record lists. Every template owns a run of
// ObjectCount consecutive items of list3DObjects starting at FirstObject.

#include "document/BlockList.h"
#include "document/Name.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct TPopTemplate {
    int32_t Type = 0;
    int32_t HasAppObject = 0;   // any nonzero value means present; kept as read
    int32_t HasBaseObject = 0;
    int32_t HasRouteObject = 0; // only the MIRO variant stores it
    std::string AppObject;
    std::string BaseObject;
    std::string RouteObject;
    int32_t FirstObject = 0;
    int32_t ObjectCount = 0;
};

struct T3DObject {
    float X = 0;
    float Z = 0;
    float Heading = 0;
    TName Name;
};
// Its floats and its name may all move as plain bytes: runs of objects move
// with memmove (see MoveRunToEnd).
template <>
inline constexpr bool kRelocatable<T3DObject> = true;
static_assert(sizeof(T3DObject) == 32);

struct TKeysitePlacement {
    int32_t Template = 0; // index in listTemplates, never range-checked on load
    float X = 0;
    float Z = 0;
};

struct TAirbasePlacement {
    float X = 0;
    float Z = 0;
    std::string ObjectName;
};

struct TSamPlacement {
    float X = 0;
    float Z = 0;
};

// Large lists ask the kernel for huge pages: a map of a million objects then
// takes a few hundred page faults instead of tens of thousands, which is most
// of the time of a first load on some machines.
void* AllocateHugeBlock(size_t bytes); // throws std::bad_alloc
void FreeHugeBlock(void* p) noexcept;

template <class T>
struct TLargeListAllocator {
    using value_type = T;
    static constexpr size_t kHugeFrom = size_t(4) << 20; // bytes
    static constexpr size_t kHugePage = size_t(2) << 20;

    TLargeListAllocator() = default;
    template <class U>
    TLargeListAllocator(const TLargeListAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kHugeFrom)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(AllocateHugeBlock(RoundUp(bytes)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n * sizeof(T) < kHugeFrom)
            std::allocator<T>().deallocate(p, n);
        else
            FreeHugeBlock(p);
    }
    friend bool operator==(const TLargeListAllocator&, const TLargeListAllocator&) { return true; }

private:
    static size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
};

// Records are held by value: a record leaves the document (and is freed) when
// it is erased from its list.
template <class T>
using TRecordList = std::vector<T, TLargeListAllocator<T>>;

// Keysites and SAMs are plain records that users add and delete one at a
// time anywhere in lists of up to millions: they are kept in blocks, so that
// a delete in the middle does not move every record behind it.
template <class T>
using TPlacementList = TBlockList<T>;

// The whole document. The main window owns one; every dialog is handed a
// reference to it.
struct TMapLists {
    TRecordList<TPopTemplate> listTemplates;
    TRecordList<T3DObject> list3DObjects;
    TPlacementList<TKeysitePlacement> listKeysites;
    TRecordList<TAirbasePlacement> listAirbases;
    TPlacementList<TSamPlacement> listSAMs;
};

inline int32_t Count(const auto& list) { return static_cast<int32_t>(list.size()); }

// Moves the run of template `index` to the end of list3DObjects, keeping its
// order; other non-empty runs that lay behind it move down. Linear time:
// each object behind the run moves once.
void MoveRunToEnd(TMapLists& lists, int32_t index);

// The object commands of the template dialog. Both first move the run of
// template `index` to the end of list3DObjects when it lies elsewhere, so
// that no other template's run changes its place afterwards.
// Appends object as the last of the run; an empty run (or a negative
// count, as a file may hold) starts anew at the end of the list.
void AppendToRun(TMapLists& lists, int32_t index, T3DObject object);
// Removes the object at `position` of the run (0 <= position < ObjectCount).
void RemoveFromRun(TMapLists& lists, int32_t index, int32_t position);

// The document part of ClearMap: empties the five lists.
void ClearDocument(TMapLists& lists);

// A list read into storage lent by a larger document gives back what it
// does not need (more than half again its size).
void ReleaseSpareCapacity(TMapLists& lists);

// True when every non-empty run lies inside list3DObjects, no two runs
// overlap and every object belongs to exactly one run.
bool RunInvariantHolds(const TMapLists& lists);

// Field-by-field equality; floats are compared by their bits so that NaNs and
// negative zeros count as what they are.
bool SameDocument(const TMapLists& a, const TMapLists& b);
bool SameRecord(const TPopTemplate& a, const TPopTemplate& b);
bool SameRecord(const T3DObject& a, const T3DObject& b);
bool SameRecord(const TKeysitePlacement& a, const TKeysitePlacement& b);
bool SameRecord(const TAirbasePlacement& a, const TAirbasePlacement& b);
bool SameRecord(const TSamPlacement& a, const TSamPlacement& b);

// The three kinds of placement, for code that treats their lists alike.
enum class TPlacementKind { Keysite, Airbase, Sam };
