/*
 * Reads a file through one 64 KiB buffer, and saves one so that new content takes over at
 * Commit(). In the reader, pos_ to end_ marks the unread part of buf_; Fill() moves that part to
 * the front and reads more, and the read methods loop over it. The writer's constructor settles
 * how the save goes: closed with an error, a temporary file, or the target itself. Put() then
 * collects bytes in buf_ or whole_ to match, and Commit() ends the writer, since fd_ is -1
 * afterwards and later writes return 0.
 */
#include "document/FileStreams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = 1 << 16;

} // namespace

// ---------------------------------------------------------------- reader

TFileReader::TFileReader(const std::string& fileName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    // A folder can be opened for reading, so it is turned away here. fd_ is set only after this
    // check, which keeps IsOpen() false.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    // Pipes and devices have no useful size; 0 makes BytesLeftHint() return 0 for them.
    fileSize_ = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    buf_.reset(new char[kBufferSize]);
}

TFileReader::~TFileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Makes at most one successful read per call, so a pipe that delivers 10 bytes is served with
// those 10. Returns whether unread bytes are present, and once eof_ is set it does not read again.
bool TFileReader::Fill()
{
    if (fd_ < 0 || eof_)
        return false;
    if (pos_ < end_)
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    // consumed_ takes over what pos_ loses, so their sum stays the offset in the file: 0 + 65536
    // becomes 65536 + 0.
    consumed_ += static_cast<int64_t>(pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < kBufferSize) {
        ssize_t got = ::read(fd_, buf_.get() + end_, kBufferSize - end_);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            eof_ = true; // end of file and read errors alike end the data
            break;
        }
        end_ += static_cast<size_t>(got);
        break;
    }
    return end_ > 0;
}

// Copies across as many refills as it takes; a count below wanted means that the data ended.
size_t TFileReader::Take(char* out, size_t wanted)
{
    size_t done = 0;
    while (done < wanted) {
        if (pos_ == end_ && !Fill())
            break;
        size_t n = std::min(wanted - done, end_ - pos_);
        std::memcpy(out + done, buf_.get() + pos_, n);
        pos_ += n;
        done += n;
    }
    return done;
}

// Handles a number that straddles two fills or is cut off by the end of the file. In the second
// case just the low bytes of target change: 0x11223344 with AA BB arriving becomes 0x1122BBAA, and
// the result is 0.
int TFileReader::ReadIntSlow(int32_t& target)
{
    unsigned char b[4] = {0, 0, 0, 0};
    size_t got = Take(reinterpret_cast<char*>(b), 4);
    if (got < 4) {
        // keep the bytes that did arrive, as a short read does
        if (got > 0) {
            unsigned char old[4];
            ToLittleEndian(static_cast<uint32_t>(target), old);
            std::memcpy(old, b, got);
            target = static_cast<int32_t>(FromLittleEndian(old));
        }
        return 0;
    }
    target = static_cast<int32_t>(FromLittleEndian(b));
    return 1;
}

int TFileReader::ReadString(int32_t length, std::string& buffer)
{
    buffer.clear();
    // This must come before the cast below, which would turn -1 into an enormous size.
    if (length < 0)
        return 0;
    size_t wanted = static_cast<size_t>(length);
    while (buffer.size() < wanted) {
        if (pos_ == end_ && !Fill())
            return 0;
        size_t n = std::min(wanted - buffer.size(), end_ - pos_);
        buffer.append(buf_.get() + pos_, n);
        pos_ += n;
    }
    return 1;
}

// ---------------------------------------------------------------- writer

namespace {

// write() may take fewer bytes than offered, so the rest is offered again until none is left; a
// signal before any byte went out is just a retry. Size 0 succeeds without a call.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A rename or a new name lives in the folder, not in the file, so syncing the file alone would not
// make it last through a power loss.
void SyncFolder(const std::string& dir)
{
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// The longest file name the folder takes.
size_t NameMax(const std::string& dir)
{
    // pathconf gives -1 both for an error and for no limit; 255 serves in either case.
    const long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : 255;
}

// ".name.XXXXXX", the name cut short where the whole would pass the limit.
std::string TemporaryPattern(const std::string& dir, const std::string& base)
{
    constexpr size_t kExtra = 8; // the dot in front and ".XXXXXX"
    // With a limit of 255 the room is 247: a 250 byte name keeps its first 247, and 1 + 247 + 7 is
    // 255 again.
    const size_t room = NameMax(dir) - kExtra;
    const std::string stem = base.size() > room ? base.substr(0, room) : base;
    return (dir == "/" ? "" : dir) + "/." + stem + ".XXXXXX";
}

// An unnamed file can get a name through /proc without any privilege.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

} // namespace

TFileWriter::TFileWriter(const std::string& fileName)
    : target_(fileName)
{
    // Write through a symbolic link to the file it names, as an in-place
    // write would.
    char resolved[PATH_MAX];
    struct stat lst {};
    if (::lstat(fileName.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && ::realpath(fileName.c_str(), resolved))
        target_ = resolved;

    const auto slash = target_.rfind('/');
    // "a.map" gives "." and "a.map", "/a.map" gives "/" and "a.map", "/x/a.map" gives "/x" and
    // "a.map". The temporary file must be in this folder because rename() and linkat() do not
    // cross file systems.
    dir_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
    base_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);

    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0) {
        // Only a missing file means a new one. Other failures, such as a folder that may not be
        // searched, leave the writer closed with the error kept.
        if (errno != ENOENT) {
            RememberError();
            return;
        }
        if (OpenTemporary(nullptr))
            buf_.reset(new char[kBufferSize]);
        return;
    }

    // Opening the target for writing asks the system every question at once
    // (mode bits, read-only mount, immutable flag, folder) and changes nothing.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        RememberError();
        return;
    }
    // Asked again of the open descriptor, so that the choice below rests on the file really
    // opened, not on what the path named a moment ago.
    if (::fstat(fd, &st) != 0) {
        RememberError();
        ::close(fd);
        return;
    }
    targetExisted_ = true;
    if (S_ISREG(st.st_mode) && st.st_nlink == 1 && OpenTemporary(&st)) {
        ::close(fd);
        buf_.reset(new char[kBufferSize]);
        return;
    }
    // O_NONBLOCK kept the open from hanging on a pipe without a reader. It is cleared now, or a
    // slow device could fail a write with EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    inPlace_ = true;
}

// A new file beside the target with the old one's owner, group and
// permissions, or the usual ones for a new file.
bool TFileWriter::OpenTemporary(const struct stat* old)
{
    int fd = -1;
    // CommitReplace() names an unnamed file through this folder, so without it a named temporary
    // file is made from the start.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed_ = fd >= 0;
    }
    if (fd < 0) {
        // mkostemp writes the chosen letters over the X's in this string, which then is the real
        // name.
        std::string name = TemporaryPattern(dir_, base_);
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            RememberError();
            return false;
        }
        tempName_ = name;
    }
    fd_ = fd;

    mode_t mode;
    if (old) {
        // Keeps the set-id and sticky bits too. The mode is applied after fchown because a change
        // of owner can clear the set-id bits.
        mode = old->st_mode & 07777;
        struct stat now {};
        const bool same = ::fstat(fd, &now) == 0 && now.st_uid == old->st_uid && now.st_gid == old->st_gid;
        if (!same && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Not an error: the target is then written in place.
            Discard(); // a replacement would take the file from its owner or group
            return false;
        }
    } else {
        // The mask can be read only by setting it, so it is put back at once. With 022 a new file
        // gets 0644; without the fchmod below it would keep the 0600 it was created with.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        RememberError();
        Discard();
        return false;
    }
    return true;
}

void TFileWriter::RememberError()
{
    if (error_ == 0)
        error_ = errno;
}

TFileWriter::~TFileWriter() { Discard(); }

// Used by the destructor and by failed steps alike. It is harmless to repeat, since fd_ and
// tempName_ are reset; after a successful rename tempName_ is already empty and nothing is
// unlinked.
void TFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_); // an unnamed file goes with it
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        ::unlink(tempName_.c_str());
        tempName_.clear();
    }
    unnamed_ = false;
}

// Drops the buffered bytes on failure as well; failed_ then stops further writes and makes
// Commit() fail.
bool TFileWriter::Flush()
{
    if (!WriteAll(fd_, buf_.get(), used_)) {
        RememberError();
        failed_ = true;
        used_ = 0;
        return false;
    }
    used_ = 0;
    return true;
}

int TFileWriter::Put(const void* data, size_t size)
{
    if (fd_ < 0 || failed_)
        return 0;
    const char* p = static_cast<const char*>(data);
    // Nothing reaches the target before Commit(), so a save given up halfway leaves it as it was.
    if (inPlace_) {
        whole_.append(p, size);
        return 1;
    }
    while (size > 0) {
        // A full buffer is written when more data comes, not before: with 65534 bytes held, a 4
        // byte number puts 2 in, flushes, and puts 2 in the empty buffer. Commit() flushes the
        // remainder.
        if (used_ == kBufferSize && !Flush())
            return 0;
        size_t n = std::min(size, kBufferSize - used_);
        std::memcpy(buf_.get() + used_, p, n);
        used_ += n;
        p += n;
        size -= n;
    }
    return 1;
}

int TFileWriter::WriteInt(int32_t value)
{
    unsigned char b[4];
    ToLittleEndian(static_cast<uint32_t>(value), b);
    return Put(b, 4);
}

int TFileWriter::WriteFloat(float value)
{
    unsigned char b[4];
    ToLittleEndian(std::bit_cast<uint32_t>(value), b);
    return Put(b, 4);
}

int TFileWriter::WriteString(std::string_view text)
{
    // find() gives npos where there is no NUL, and min() then takes the whole text.
    return WriteBytes(text.substr(0, std::min(text.size(), text.find('\0'))));
}

int TFileWriter::WriteBytes(std::string_view bytes)
{
    return bytes.empty() ? (fd_ >= 0 && !failed_ ? 1 : 0) : Put(bytes.data(), bytes.size());
}

bool TFileWriter::Commit()
{
    if (fd_ < 0)
        return false;
    const bool ok = inPlace_ ? CommitInPlace() : CommitReplace();
    if (!ok)
        RememberError();
    // Some file systems report a failed write only at close. Commit() then returns false even if
    // the new file already has the target's name.
    if (fd_ >= 0 && ::close(fd_) != 0) {
        RememberError();
        failed_ = true;
    }
    fd_ = -1;
    if (!ok) {
        Discard();
        return false;
    }
    SyncFolder(dir_);
    return !failed_;
}

bool TFileWriter::CommitInPlace()
{
    if (failed_)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) {
        // Claim the room first: a full disk or a file size limit then stops
        // the save before the first old byte is gone.
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            && whole_.size() > limit.rlim_cur) {
            // Set by hand because no system call failed here; Commit() records errno as the
            // reason.
            errno = EFBIG;
            return false;
        }
        // KEEP_SIZE reserves blocks without changing the file's length. Errors other than these
        // three, such as a file system without fallocate, let the save go on without a
        // reservation.
        if (!whole_.empty() && ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(whole_.size())) != 0
            && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
            return false;
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            return false;
    }
    if (!WriteAll(fd_, whole_.data(), whole_.size()))
        return false;
    // Cuts off the old tail: 60 new bytes over 100 old ones leave 40 to drop. Pipes and devices
    // have no length to set and are skipped.
    if (regular && (::ftruncate(fd_, static_cast<off_t>(whole_.size())) != 0 || ::fsync(fd_) != 0))
        return false;
    whole_.clear();
    whole_.shrink_to_fit();
    return true;
}

bool TFileWriter::CommitReplace()
{
    // The sync must precede the rename, or a crash could leave the target's name on a file whose
    // bytes never reached the disk.
    if (failed_ || !Flush() || ::fsync(fd_) != 0)
        return false;
    if (!unnamed_) {
        if (::rename(tempName_.c_str(), target_.c_str()) != 0)
            return false;
        tempName_.clear();
        return true;
    }

    // A new map gets its name in one step; an old one is replaced through a
    // name that exists only between these two calls.
    const std::string proc = ProcPath(fd_);
    // linkat never overwrites. If the name has been taken since the constructor looked, this fails
    // and the route through a temporary name follows.
    if (!targetExisted_
        && ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    std::string name;
    if (!LinkUnnamed(name))
        return false;
    if (::rename(name.c_str(), target_.c_str()) != 0) {
        ::unlink(name.c_str());
        return false;
    }
    return true;
}

// Gives the unnamed file a fresh temporary name beside the target.
bool TFileWriter::LinkUnnamed(std::string& name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string proc = ProcPath(fd_);
    const std::string pattern = TemporaryPattern(dir_, base_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return false;
        name = pattern;
        // Overwrites the six X's; the - 1 leaves out the closing NUL, so a byte of 64 gives 64 %
        // 62 = 2, the letter c.
        for (size_t i = 0; i < 6; ++i)
            name[name.size() - 6 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Only a name already in use is worth another try with new letters.
        if (errno != EEXIST)
            return false;
    }
    return false;
}
