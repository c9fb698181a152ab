#pragma once
// A whole input in memory, writable and followed by a NUL. A regular file
// goes into one mapping of its size, in large pages where the system gives
// them: on a large map, tens of thousands of page faults would otherwise
// cost more than reading it.

#include <cstddef>
#include <string>

namespace interchange {

class TWholeFile {
public:
    TWholeFile() = default;
    TWholeFile(const TWholeFile&) = delete;
    TWholeFile& operator=(const TWholeFile&) = delete;
    ~TWholeFile();

    // Reads fd to its end; false, with errno set, when a read failed.
    bool Read(int fd);
    char* Data() { return map_ ? map_ : copy_.data(); }
    size_t Size() const { return size_; }

private:
    std::string copy_; // a pipe, or a file that could not be mapped
    char* map_ = nullptr;
    size_t mapBytes_ = 0;
    size_t size_ = 0;
};

} // namespace interchange
