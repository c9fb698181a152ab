#pragma once
// Reading and writing the map file (*.BIN) in its two variants: MIRO stores
// the template count negated and a route object per template, TAVA neither.

#include "document/MapDocument.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // A failure with what the fixed text leaves out: the file and the
    // system's reason. Shown as the fixed text alone unless overridden.
    virtual void ShowFailure(const std::string& text, const std::string& detail)
    {
        (void)detail;
        ShowMessage(text);
    }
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
// untouched; a folder counts as missing.
TLoadResult LoadMap(const std::string& fileName, TMapLists& lists, int32_t& routeFormat, TMapFileEvents& events);

// Writes lists to fileName in the variant routeFormat selects (nonzero: MIRO).
// Returns true only when the whole file is on disk; on failure the old file is
// left as it was and a message has been shown.
bool SaveMap(const std::string& fileName, const TMapLists& lists, int32_t routeFormat, TMapFileEvents& events);

// The same two on bytes in memory: LoadMapBytes reads bytes as LoadMap reads
// a file holding them (it never reports a missing or unreadable file), and
// SaveMapBytes returns the bytes SaveMap would write.
TLoadResult LoadMapBytes(std::string_view bytes, TMapLists& lists, int32_t& routeFormat, TMapFileEvents& events);
std::string SaveMapBytes(const TMapLists& lists, int32_t routeFormat);

// Encodes a document exactly as SaveMap writes it, a slice at a time, so
// that the window's thread can spread the work over several turns of its
// event loop. The document must not change between two slices: a caller
// whose document changed starts a new encoder.
class TMapEncoder {
public:
    using Clock = std::chrono::steady_clock;

    // Keeps a reference to lists, which must outlive it.
    TMapEncoder(const TMapLists& lists, int32_t routeFormat);
    TMapEncoder(TMapLists&&, int32_t) = delete;
    ~TMapEncoder();
    TMapEncoder(const TMapEncoder&) = delete;
    TMapEncoder& operator=(const TMapEncoder&) = delete;

    // Encodes until the document is done (true) or the deadline has passed.
    bool Step(Clock::time_point deadline);
    bool Done() const { return phase_ == TPhase::Done; }
    // The bytes so far, in blocks to be written one after the other.
    std::vector<std::string>& Blocks() { return blocks_; }
    size_t Size() const;

private:
    class TBlockWriter;
    enum class TPhase { Templates, Keysites, Airbases, Sams, Done };

    const TMapLists& lists_;
    bool miro_;
    TPhase phase_ = TPhase::Templates;
    size_t next_ = 0; // the next record of the phase; 0: its count comes first
    std::vector<std::string> blocks_;
};
