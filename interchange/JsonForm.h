#pragma once
// The JSON form of a whole document (format "tessera-map", version 1; see
// docs/tessera-map.schema.json). Every field is kept as the document holds
// it; names map each byte to one character U+0000..U+00FF; a non-finite
// float is a string: "inf", "-inf" or "nan:0x" with its 8 hex digits of bits.

#include "document/MapDocument.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace interchange {

inline constexpr const char* kJsonFormat = "tessera-map";
inline constexpr int kJsonVersion = 1;

// False when a write failed. pretty: indented, each record on a line of its
// own (3D objects under their template); the same JSON otherwise.
bool WriteJson(const TMapLists& doc, int32_t routeFormat, std::FILE* out, bool pretty = false);
std::string JsonText(const TMapLists& doc, int32_t routeFormat, bool pretty = false);

struct TJsonError {
    std::string path;  // e.g. "$.templates[3].objects[0].x"
    std::string fault; // e.g. "number outside float32"
    std::string Text() const { return path + ": " + fault; }
};

// Reads the JSON form into doc (emptied first) and routeFormat. Nothing in
// the input is trusted: memory grows only with the input's size (it is read
// whole) and the records actually given.
bool ReadJson(std::FILE* in, TMapLists& doc, int32_t& routeFormat, TJsonError& error);
bool ReadJson(const char* data, size_t size, TMapLists& doc, int32_t& routeFormat, TJsonError& error);

} // namespace interchange
