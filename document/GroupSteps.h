#pragma once
// Commands over many records at once, each one undo step: deleting or moving
// a set of placements, records appended from elsewhere (a paste), and the
// 3D objects added to or taken from one template. Their cost is linear in
// the lists they touch, once, never once per record.

#include "document/EditHistory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The lists a group step changed (TStepFocus::lists).
inline constexpr unsigned kListTemplates = 1, kListKeysites = 2, kListAirbases = 4, kListSams = 8;
unsigned ListBit(TPlacementKind kind);

// Placements by kind: positions in their lists, ascending, without repeats.
struct TPlacementSet {
    std::vector<int32_t> keysites, airbases, sams;

    std::vector<int32_t>& Of(TPlacementKind kind);
    const std::vector<int32_t>& Of(TPlacementKind kind) const;
    size_t Size() const { return keysites.size() + airbases.size() + sams.size(); }
    bool Empty() const { return Size() == 0; }
    // True when every position lies inside its list.
    bool Inside(const TMapLists& lists) const;
};

// What a step over these records is called: "SAM 3" for one, else
// "42 placements".
std::string PlacementsName(const TPlacementSet& set);

// Deletes the placements of `set` (which must lie inside their lists). The
// step is named "<verb> 42 placements"; null for an empty set.
std::unique_ptr<TEditStep> DeletePlacements(TMapLists& lists, const TPlacementSet& set,
                                            const std::string& verb = "Delete");

// value + offset rounded to the nearest float once; value itself when the
// offset is zero or value is not finite. False past the float range.
bool ShiftedCoordinate(float value, float offset, float& out);

// Whether moving the set by (dx, dz) would take a coordinate past the float
// range.
bool MoveLeavesFloatRange(const TMapLists& lists, const TPlacementSet& set, float dx, float dz);
// Adds dx to X and dz to Z of every placement of `set`, each sum rounded to
// the nearest float once. An axis whose offset is zero is left bit for bit,
// and so is a coordinate that is not finite. Null when nothing changed or
// when a coordinate would leave the float range (then nothing changes).
std::unique_ptr<TEditStep> MovePlacements(TMapLists& lists, const TPlacementSet& set, float dx, float dz,
                                          const std::string& verb = "Move");

// Copies of records, as a document of their own.
TMapLists CopyPlacements(const TMapLists& lists, const TPlacementSet& set);
// Template `index` with its run (FirstObject 0).
TMapLists TemplateAsDocument(const TMapLists& lists, int32_t index);
// Lines `lines` of template `index`'s run, as the run of a template with no
// type or names.
TMapLists CopyObjects(const TMapLists& lists, int32_t index, const std::vector<int32_t>& lines);

// Readies records from elsewhere to be appended to `lists`: keysites that
// come with templates name the appended copies (template t of `records`
// becomes t + the templates `lists` holds); keysites that come alone keep
// their numbers. Returns how many keysites then name no template.
int32_t RewireKeysites(const TMapLists& lists, TMapLists& records);

// Appends every record of `records` at the end of its list: templates after
// the last template with their runs after the last 3D object, placements
// after the last of their kind. The step is named "<verb> 1 template and 42
// placements" ("<verb> SAM 100" for one placement, by its new position).
// Null when `records` is empty.
std::unique_ptr<TEditStep> AppendRecords(TMapLists& lists, TMapLists records, const std::string& verb);

// Adds objects at the end of template `index`'s run, as the template
// dialog's object Add does. Null when there are none.
std::unique_ptr<TEditStep> AppendObjects(TMapLists& lists, int32_t index, std::vector<T3DObject> objects,
                                         const std::string& name);
// Takes line `line` of template `index`'s run out, as the template dialog's
// object Delete does.
std::unique_ptr<TEditStep> DeleteObjectLine(TMapLists& lists, int32_t index, int32_t line, const std::string& name);

// The same step under another name.
std::unique_ptr<TEditStep> Renamed(std::unique_ptr<TEditStep> step, std::string name);
