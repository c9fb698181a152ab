#pragma once
// What the disk showed of a map file when the editor last read or wrote it,
// so that a change made by another program can be told from the editor's
// own: a save by rename gives a new inode, a write in place a new size or
// modification time.

#include <cstdint>
#include <string>

struct TFileStamp {
    std::string path;    // empty: the document came from no file (New)
    bool exists = false; // the file was there when stamped
    int64_t size = 0;
    int64_t mtimeNs = 0; // modification time, nanoseconds since the epoch
    uint64_t device = 0;
    uint64_t inode = 0;

    // The same path showing the same file: existence, size, time and inode.
    bool operator==(const TFileStamp&) const = default;
};

// The file at path as it is now (exists false when it cannot be looked at);
// the stamp's path is absolute.
TFileStamp StampFile(const std::string& path);

// What changed between two stamps of one file, for a person:
// "it was deleted", "its size went from 99 to 120 bytes; it was modified at
// 2024-05-01 12:00:03", "it was replaced by another file".
std::string DescribeChange(const TFileStamp& before, const TFileStamp& now);

// A local time as "2024-05-01 12:00:03".
std::string LocalTimeText(int64_t secondsSinceEpoch);

// What the window keeps of a document beside its content: the file it was
// last read from or written to, as stamped then, and the number of its
// recovery copy (0: none yet). New and Load replace it together with the
// document, and Undo and Redo of those bring it back with it.
struct TDocumentOrigin {
    TFileStamp stamp;
    int copy = 0;
};
