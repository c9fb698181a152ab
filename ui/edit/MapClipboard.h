#pragma once
// Records on the system clipboard, in the companion's JSON form: a whole
// document with every key, the source map's variant and only the copied
// records, both as application/x-tessera-map+json and as plain text. So a
// copy pasted into a text editor reads as JSON, `tessera-map build` makes a
// valid map of it, and the JSON that `tessera-map dump --json` writes
// pastes into the editor.

#include "document/MapDocument.h"

#include <QString>

#include <cstdint>

namespace clipboard {

inline constexpr const char* kMimeType = "application/x-tessera-map+json";

void Put(const TMapLists& records, int32_t variant);

// The records on the clipboard; false, with what is wrong in `problem`,
// when it holds no map records.
bool Take(TMapLists& records, QString& problem);

} // namespace clipboard
