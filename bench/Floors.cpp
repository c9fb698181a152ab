// The floors the editor's figures are judged against: reading and writing
// the map's bytes in one system call each, and showing an empty window.

#include "bench/Benchmarks.h"
#include "bench/Common.h"

#include <QMainWindow>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bench {

// The floor of a load: the whole file with one read() into memory the
// process never touched (mapped for it, so that the allocator cannot hand
// back pages of the previous run). Both this and LoadMap read from the page
// cache; unmapping is not timed, as freeing the document is not.
void BM_ReadWholeFile(benchmark::State& state)
{
    const size_t size = Map().size;
    for (auto _ : state) {
        const auto start = Clock::now();
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        const int fd = ::open(Map().map.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = ::read(fd, memory, size);
        ::close(fd);
        benchmark::DoNotOptimize(memory);
        state.SetIterationTime(Seconds(start, Clock::now()));
        ::munmap(memory, size);
        if (got != ssize_t(size))
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The same into memory that is already in use, as for a second load.
void BM_ReadWholeFileReused(benchmark::State& state)
{
    const size_t size = Map().size;
    std::vector<char> buffer(size);
    for (auto _ : state) {
        const auto start = Clock::now();
        const int fd = ::open(Map().map.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = ::read(fd, buffer.data(), size);
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (got != ssize_t(size))
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

namespace {

// The floor of a save: the same bytes with one write() into a temporary file
// beside the target, fsync, rename over the target, fsync of the directory:
// the steps the editor's writer takes.
bool WriteWholeFile(const fs::path& target, const std::vector<char>& bytes)
{
    const fs::path temp = target.parent_path() / ".floor.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    const bool synced = ::fsync(dfd) == 0;
    ::close(dfd);
    return synced;
}

} // namespace

void BM_WriteWholeFile(benchmark::State& state)
{
    const fs::path target = gDir / "floor.bin";
    WriteWholeFile(target, Map().bytes); // each timed write replaces an existing file
    for (auto _ : state)
        if (!WriteWholeFile(target, Map().bytes))
            state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Map().size));
}

void BM_ShowEmptyMainWindow(benchmark::State& state) { ShowWindow<QMainWindow>(state); }

} // namespace bench
