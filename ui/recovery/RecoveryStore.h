#pragma once
// Where recovery copies live and who holds them, without Qt:
//
//   recovery/<session>/lock       flock()ed by the editor while it runs
//   recovery/<session>/<n>.BIN    copy n, a map file exactly as Save writes it
//   recovery/<session>/<n>.json   what the copy holds and where it came from
//   recovery/discarded/           copies the user discarded (the newest kept)
//
// A session's lock is held for the life of its editor and released by the
// kernel however that editor ends, so a copy whose lock can be taken
// belongs to no living editor. Process ids are reused and prove nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recovery {

namespace fs = std::filesystem;

inline constexpr const char* kDiscardedFolder = "discarded";
inline constexpr size_t kKeepDiscarded = 5;

// The sidecar: what a copy holds and the file it came from.
struct TCopyInfo {
    std::string original;   // the map's path; empty for a map never saved
    int64_t writtenAt = 0;  // seconds since the epoch
    bool miro = true;       // the variant the window held (and the copy has)
    int64_t templates = 0, objects = 0, keysites = 0, airbases = 0, sams = 0;
    // The original file as it was when loaded or last saved.
    bool originalExisted = false;
    int64_t originalSize = 0;
    int64_t originalMtimeNs = 0;
    uint64_t originalDevice = 0;
    uint64_t originalInode = 0;
    int64_t pid = 0; // the editor that wrote it, for people reading the file
};

std::string InfoToJson(const TCopyInfo& info);
// False when the text is no sidecar of this format.
bool InfoFromJson(std::string_view text, TCopyInfo& info);

// "MIRO: 3 templates, 12 3D objects, 1 keysite, 0 airbases, 5 SAMs"
std::string CountsText(const TCopyInfo& info);

// An exclusive flock() on <folder>/lock, held while the object lives.
class TSessionLock {
public:
    // Takes the lock (making the folder and the file when missing); nullopt
    // when another process holds it or it cannot be made.
    static std::optional<TSessionLock> Take(const fs::path& folder);
    TSessionLock(TSessionLock&& other) noexcept;
    TSessionLock& operator=(TSessionLock&& other) noexcept;
    TSessionLock(const TSessionLock&) = delete;
    TSessionLock& operator=(const TSessionLock&) = delete;
    ~TSessionLock();

    const fs::path& Folder() const { return folder_; }

private:
    TSessionLock(fs::path folder, int fd);
    fs::path folder_;
    int fd_ = -1;
};

// One copy found on disk.
struct TFoundCopy {
    fs::path map;  // <n>.BIN
    fs::path info; // <n>.json (may be missing)
    TCopyInfo data;
    bool infoRead = false; // the sidecar was there and could be read
};

// The copies of an editor that no longer runs; its lock is held by this
// object, so no other editor offers them meanwhile.
struct TOrphanSession {
    TSessionLock lock;
    std::vector<TFoundCopy> copies;
};

// The sessions under root whose editor is gone and that hold copies, the
// newest copy first. Sessions found empty are removed. ownSession is skipped.
std::vector<TOrphanSession> FindOrphans(const fs::path& root, const std::string& ownSession);

// Moves a copy (and its sidecar) into root/discarded/ and keeps there only
// the kKeepDiscarded copies discarded last. False when it could not be moved.
bool DiscardCopy(const TFoundCopy& copy, const fs::path& root, const std::string& session);

// Moves a copy into folder as copy number n. False when it could not.
bool MoveCopy(const TFoundCopy& copy, const fs::path& folder, int n);

// Removes a session's folder when no copy is left in it (lock included).
void RemoveIfEmpty(const fs::path& folder);

// The files of copy n in a session folder.
fs::path CopyPath(const fs::path& folder, int n);
fs::path InfoPath(const fs::path& folder, int n);

// A session name that no other editor uses: "<pid>-<16 random hex digits>".
std::string NewSessionName();

} // namespace recovery
