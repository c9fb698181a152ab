#pragma once
// The in-memory map: five ordered record lists. Every template owns a run of
// ObjectCount consecutive items of list3DObjects starting at FirstObject.

#include <cstdint>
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
    std::string Name;
};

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

// Records are held by value: a record leaves the document (and is freed) when
// it is erased from its list.
template <class T>
using TRecordList = std::vector<T>;

// The whole document. The main window owns one; every dialog is handed a
// reference to it.
struct TMapLists {
    TRecordList<TPopTemplate> listTemplates;
    TRecordList<T3DObject> list3DObjects;
    TRecordList<TKeysitePlacement> listKeysites;
    TRecordList<TAirbasePlacement> listAirbases;
    TRecordList<TSamPlacement> listSAMs;
};

inline int32_t Count(const auto& list) { return static_cast<int32_t>(list.size()); }

// Moves the run of template `index` to the end of list3DObjects, keeping its
// order; other non-empty runs that lay behind it move down. Linear time.
void MoveRunToEnd(TMapLists& lists, int32_t index);

// Removes the objects of template `index` from list3DObjects; every other
// non-empty run behind them moves down. The same result as MoveRunToEnd
// followed by erasing the last ObjectCount objects, with one move of the tail
// instead of two. The template keeps its (now meaningless) run fields.
void EraseRun(TMapLists& lists, int32_t index);

// The document part of ClearMap: empties the five lists.
void ClearDocument(TMapLists& lists);

// True when every non-empty run lies inside list3DObjects, no two runs
// overlap and every object belongs to exactly one run.
bool RunInvariantHolds(const TMapLists& lists);

// Field-by-field equality; floats are compared by their bits so that NaNs and
// negative zeros count as what they are.
bool SameDocument(const TMapLists& a, const TMapLists& b);
