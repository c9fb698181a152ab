#pragma once
// The text of one line in the object and placement list boxes. The number in
// front is the record's position, printed as given.

#include "document/MapDocument.h"

#include <string>
#include <vector>

std::string ObjectLine(int32_t position, const T3DObject& object);
std::string KeysiteLine(int32_t position, const TKeysitePlacement& keysite);
std::string AirbaseLine(int32_t position, const TAirbasePlacement& airbase);
std::string SamLine(int32_t position, const TSamPlacement& sam);

// The object lines of one template's run, position 0 first.
std::vector<std::string> RunLines(const TMapLists& lists, const TPopTemplate& t);
