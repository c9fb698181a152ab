// Feeds arbitrary bytes to the map reader. Whatever document it keeps (a
// complete one, or the part read before "Unexpected EOF") must survive a save
// in either variant and a second load unchanged, and a second save must
// write the same bytes again.

#include "fuzz/RoundTrip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Scratch files live in a private folder on /dev/shm (tmpfs): the input at a
// fixed path, rewritten in place for each run, and the saved files beside it.
struct Scratch {
    Scratch()
    {
        char tmpl[] = "/dev/shm/tessera-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::snprintf(tmpl, sizeof tmpl, "/tmp/tessera-fuzz-%d", int(getpid()));
            mkdir(tmpl, 0700);
        }
        dir = tmpl;
        input = dir + "/in.bin";
        out = dir + "/out.bin";
        fd = open(input.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    ~Scratch()
    {
        close(fd);
        unlink(input.c_str());
        unlink(out.c_str());
        rmdir(dir.c_str());
    }
    static Scratch& scratch()
    {
        static Scratch s;
        return s;
    }
    int fd = -1;
    std::string dir;
    std::string input;
    std::string out;
};

// The whole file in one read: its size is known from fstat.
std::vector<char> ReadAll(const std::string& path)
{
    std::vector<char> out;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = read(fd, out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        out.resize(done);
    }
    close(fd);
    return out;
}

} // namespace

// The scratch folder is on tmpfs, where a sync has nothing to write; the save
// path still makes its calls, answered here without a system call. A scratch
// file need not outlive the process even where the folder falls back to /tmp.
extern "C" int fsync(int) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& s = Scratch::scratch();
    if (s.fd < 0 || ftruncate(s.fd, 0) != 0 || pwrite(s.fd, data, size, 0) != ssize_t(size))
        return 0;

    TQuietEvents events;
    TMapLists doc;
    int32_t routeFormat = 1;
    const TLoadResult result = LoadMap(s.input, doc, routeFormat, events);
    fuzz::CheckRoundTrips(
        {reinterpret_cast<const char*>(data), size}, result, doc, routeFormat, s.dir,
        [&](const TMapLists& d, int32_t variant) {
            fuzz::Check(SaveMap(s.out, d, variant, events), "save");
            const std::vector<char> bytes = ReadAll(s.out);
            return std::string(bytes.begin(), bytes.end());
        },
        [&](TMapLists& d, int32_t& format) { return LoadMap(s.out, d, format, events); });
    return 0;
}
