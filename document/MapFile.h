#pragma once
// Reading and writing the map file (*.BIN) in its two variants: MIRO stores
// the template count negated and a route object per template, TAVA neither.

#include "document/MapDocument.h"

#include <cstdint>
#include <string>

inline constexpr const char* kMsgFileMissing = "File doesn't exists";
inline constexpr const char* kMsgCannotOpen = "File cannot be opened";
inline constexpr const char* kMsgCannotCreate = "File cannot be opened/created";
inline constexpr const char* kMsgCannotWrite = "File cannot be written";
inline constexpr const char* kMsgUnexpectedEOF = "Unexpected EOF";

// What the reader and writer tell their caller while they run. The main
// window turns messages into message boxes and refreshes its views.
class TMapFileEvents {
public:
    virtual ~TMapFileEvents() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    // The document is about to be emptied for a read: a caller that keeps
    // the old document (to undo the load) moves it out of `lists` here.
    virtual void DocumentReplacing(TMapLists& lists) { (void)lists; }
    // The document has just been emptied (before anything is read).
    virtual void DocumentCleared() {}
    // RouteFormat has been set from the file's template count.
    virtual void FormatChanged() {}
};

// For callers that judge by the result instead of showing messages (the
// command-line tool, tests, fuzzers): keeps the last message.
class TQuietEvents : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override { last = text; }
    std::string last;
};

enum class TLoadResult { Loaded, FileMissing, CannotOpen, UnexpectedEOF };

// Reads fileName into lists. On "Unexpected EOF" the records completed before
// the failure stay. A missing or unreadable file leaves lists and routeFormat
// untouched.
TLoadResult LoadMap(const std::string& fileName, TMapLists& lists, int32_t& routeFormat, TMapFileEvents& events);

// Writes lists to fileName in the variant routeFormat selects (nonzero: MIRO).
// Returns true only when the whole file is on disk; on failure the old file is
// left as it was and a message has been shown.
bool SaveMap(const std::string& fileName, const TMapLists& lists, int32_t routeFormat, TMapFileEvents& events);
