#pragma once
// Binary little-endian streams over one file. Numbers are copied as bytes, so
// neither the host's byte order nor the C library's locale matter.

#include "document/ByteOrder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <memory>

struct stat;

class TFileReader {
public:
    explicit TFileReader(const std::string& fileName);
    virtual ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Each returns 1 when every byte was read, 0 on a short read. A reader
    // whose open failed reads nothing and returns 0.
    int ReadInt(int32_t& target)
    {
        if (end_ - pos_ >= 4) { // the common case, kept inline
            target = static_cast<int32_t>(FromLittleEndian(reinterpret_cast<const unsigned char*>(buf_.get() + pos_)));
            pos_ += 4;
            return 1;
        }
        return ReadIntSlow(target);
    }
    int ReadFloat(float& target) { return ReadFloatBits(*this, target); }
    // Reads `length` bytes into buffer (which then holds what was read, so
    // buffer.c_str() is NUL-terminated right after it). Length 0 reads nothing
    // and returns 1; a negative length returns 0. The buffer grows only as bytes
    // arrive, so a huge length in a short file allocates no more than the file.
    int ReadString(int32_t length, std::string& buffer);

    // Bytes left before the end of the file as its size stood when opened
    // (0 when that size is unknown). Only a hint for reserving memory.
    int64_t BytesLeftHint() const { return fileSize_ > consumed_ + int64_t(pos_) ? fileSize_ - consumed_ - int64_t(pos_) : 0; }

private:
    int ReadIntSlow(int32_t& target);
    bool Fill();
    size_t Take(char* out, size_t wanted);

    int fd_ = -1;
    std::unique_ptr<char[]> buf_; // uninitialised: filled by read()
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    int64_t fileSize_ = 0;
    int64_t consumed_ = 0; // bytes dropped from the front of buf_
};

// Saves a file without putting the old one at risk where the system allows
// it. The new bytes go to a temporary file beside the target (unnamed where
// the file system has O_TMPFILE, so a crash leaves nothing behind), and
// Commit() flushes, syncs and puts it in the target's place.
//
// A target that may not be written (its mode bits, a read-only mount, an
// immutable file, a folder) is refused at once and stays untouched. Where a
// replacement would change what other users of the file see, the target is
// overwritten in place on Commit() instead: when no temporary file can be
// made beside it, when it has other hard links (they keep seeing the map),
// when its owner and group cannot be given to a new file, and when it is no
// regular file. Then the whole content is held in memory, room for it is
// reserved first, and the old bytes are at risk only while they are
// overwritten.
class TFileWriter {
public:
    explicit TFileWriter(const std::string& fileName);
    virtual ~TFileWriter(); // drops the temporary file unless committed
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // True when Commit() overwrites the target itself.
    bool InPlace() const { return inPlace_; }

    // Each returns 1 on success and 0 on failure; a failure is remembered and
    // makes Commit() fail.
    int WriteInt(int32_t value);
    int WriteFloat(float value);
    int WriteString(std::string_view text); // bytes up to the first NUL
    int WriteBytes(std::string_view bytes);  // every byte, NULs included

    // True only when every byte is on disk under the target's name.
    bool Commit();
    // The system's error number of the first step that failed (0: none
    // known), for telling the user why.
    int Error() const { return error_; }

private:
    bool OpenTemporary(const struct stat* old);
    bool CommitInPlace();
    bool CommitReplace();
    bool LinkUnnamed(std::string& name);
    int Put(const void* data, size_t size);
    bool Flush();
    void Discard();
    void RememberError(); // keeps errno when it is the first failure

    std::string target_;
    std::string dir_;  // the target's folder
    std::string base_; // the target's name within it
    bool targetExisted_ = false;
    bool inPlace_ = false;
    bool unnamed_ = false;  // an O_TMPFILE file, given a name only on Commit()
    std::string tempName_;  // a named temporary file
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    std::string whole_; // in place: everything written so far
};
