#include "document/FileStreams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = 1 << 16;

uint32_t FromLittleEndian(const unsigned char* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void ToLittleEndian(uint32_t v, unsigned char* b)
{
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

// ---------------------------------------------------------------- reader

TFileReader::TFileReader(const std::string& fileName)
{
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    fileSize_ = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    buf_.reset(new char[kBufferSize]);
}

TFileReader::~TFileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TFileReader::Fill()
{
    if (fd_ < 0 || eof_)
        return false;
    if (pos_ < end_)
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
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

TFileWriter::TFileWriter(const std::string& fileName)
    : target_(fileName)
{
    // Write through a symbolic link to the file it names, as an in-place
    // write would.
    char resolved[PATH_MAX];
    struct stat lst {};
    if (::lstat(fileName.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && ::realpath(fileName.c_str(), resolved))
        target_ = resolved;

    std::string dir = ".";
    auto slash = target_.rfind('/');
    if (slash != std::string::npos)
        dir = slash == 0 ? "/" : target_.substr(0, slash);
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);

    std::string pattern = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    std::string name = pattern;
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    tempName_ = name.data();
    fd_ = fd;
    buf_.reset(new char[kBufferSize]);

    // The new file gets the old one's permissions, or the usual ones for a
    // new file (mkostemp makes it private).
    struct stat st {};
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0)
        failed_ = true;
}

TFileWriter::~TFileWriter() { Discard(); }

void TFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        ::unlink(tempName_.c_str());
        tempName_.clear();
    }
}

bool TFileWriter::Flush()
{
    size_t done = 0;
    while (done < used_) {
        ssize_t n = ::write(fd_, buf_.get() + done, used_ - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            used_ = 0;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    used_ = 0;
    return true;
}

int TFileWriter::Put(const void* data, size_t size)
{
    if (fd_ < 0 || failed_)
        return 0;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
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
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    unsigned char b[4];
    ToLittleEndian(bits, b);
    return Put(b, 4);
}

int TFileWriter::WriteString(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    return text.empty() ? (fd_ >= 0 && !failed_ ? 1 : 0) : Put(text.data(), text.size());
}

bool TFileWriter::Commit()
{
    if (fd_ < 0)
        return false;
    bool ok = !failed_ && Flush() && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok && ::rename(tempName_.c_str(), target_.c_str()) == 0) {
        tempName_.clear();
        // Make the rename itself durable.
        auto slash = target_.rfind('/');
        std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }
    Discard();
    return false;
}
