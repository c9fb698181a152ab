// Feeds arbitrary bytes to the map reader. Whatever document it keeps (a
// complete one, or the part read before "Unexpected EOF") must survive a save
// in either variant and a second load unchanged, and a second save must
// write the same bytes again.

#include "document/MapFile.h"
#include "tools/SelfCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class Quiet : public TMapFileEvents {
public:
    void ShowMessage(const std::string&) override {}
};

struct Scratch {
    Scratch()
    {
        fd = memfd_create("tessera-fuzz-input", 0);
        input = "/proc/self/fd/" + std::to_string(fd);
        char tmpl[] = "/dev/shm/tessera-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::snprintf(tmpl, sizeof tmpl, "/tmp/tessera-fuzz-%d", int(getpid()));
            mkdir(tmpl, 0700);
        }
        dir = tmpl;
    }
    int fd = -1;
    std::string input;
    std::string dir;
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

std::vector<char> ReadAll(const std::string& path)
{
    std::vector<char> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "round trip failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& s = scratch();
    if (ftruncate(s.fd, 0) != 0 || pwrite(s.fd, data, size, 0) != ssize_t(size))
        return 0;

    Quiet events;
    TMapLists doc;
    int32_t routeFormat = 1;
    const TLoadResult result = LoadMap(s.input, doc, routeFormat, events);
    Check(result == TLoadResult::Loaded || result == TLoadResult::UnexpectedEOF, "load result");
    Check(RunInvariantHolds(doc), "run invariant after load");
    Check(tools::SelfCheck({reinterpret_cast<const char*>(data), size}, result, doc, routeFormat, s.dir).empty(),
          "tessera-map check walk, and build of dump --json equals the save");

    for (int32_t variant : {0, 1}) {
        const std::string out = s.dir + "/out.bin";
        Check(SaveMap(out, doc, variant, events), "save");
        TMapLists again;
        int32_t againFormat = 7;
        Check(LoadMap(out, again, againFormat, events) == TLoadResult::Loaded, "reload");
        Check(againFormat == (variant == 1 && !doc.listTemplates.empty() ? 1 : 0), "variant");

        TMapLists expected = doc;
        if (variant == 0)
            for (TPopTemplate& t : expected.listTemplates) {
                t.HasRouteObject = 0;
                t.RouteObject.clear();
            }
        Check(SameDocument(again, expected), "document after save and load");

        const std::vector<char> first = ReadAll(out);
        Check(SaveMap(out, again, variant, events), "second save");
        Check(ReadAll(out) == first, "second save writes the same bytes");
    }
    return 0;
}
