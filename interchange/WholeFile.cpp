/*
 * Loads a descriptor by one of two routes. A regular file of known size is read straight into an
 * anonymous mapping; a pipe, an empty file or a failed mmap goes to a loop that appends 64 KiB
 * blocks to a string. A file that outgrew its fstat size moves from the first route to the second.
 */
#include "interchange/WholeFile.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace interchange {

namespace {
// Reads up to n bytes; -1 on an error.
ssize_t ReadFully(int fd, char* p, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, p + got, n - got);
        if (r == 0)
            break;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        got += size_t(r);
    }
    return ssize_t(got);
}
} // namespace

TWholeFile::~TWholeFile()
{
    if (map_)
        ::munmap(map_, mapBytes_);
}

bool TWholeFile::Read(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        constexpr size_t kLargePage = size_t(2) << 20;
        const size_t want = size_t(st.st_size);
        // One extra byte holds the NUL, so a file of exactly 2097152 bytes gets 4194304.
        mapBytes_ = (want + 1 + kLargePage - 1) / kLargePage * kLargePage;
        void* p = ::mmap(nullptr, mapBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            map_ = static_cast<char*>(p);
            ::madvise(map_, mapBytes_, MADV_HUGEPAGE); // only a hint
            const ssize_t got = ReadFully(fd, map_, want);
            if (got < 0)
                return false;
            size_ = size_t(got);
            char next = 0;
            // A short read has already met the end; otherwise one more byte is tried to see
            // whether the file grew.
            const ssize_t more = size_ < want ? 0 : ReadFully(fd, &next, 1);
            if (more < 0)
                return false;
            if (more == 0) {
                map_[size_] = '\0';
                return true;
            }
            // the file grew since fstat: go on below with what was read
            copy_.assign(map_, size_);
            // This byte is already consumed from fd and would be lost otherwise.
            copy_ += next;
            ::munmap(map_, mapBytes_);
            // Makes Data() use copy_ and keeps the destructor from unmapping again.
            map_ = nullptr;
        }
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ReadFully(fd, buffer, sizeof buffer);
        if (n < 0)
            return false;
        copy_.append(buffer, size_t(n));
        if (size_t(n) < sizeof buffer)
            break;
    }
    size_ = copy_.size();
    return true;
}

} // namespace interchange
