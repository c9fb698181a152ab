// Feeds arbitrary bytes to the JSON reader of tessera-map build. Input it
// accepts must give a document whose memory stays within a small multiple of
// the input, and whose save reads back to the same text dump.

#include "document/MapFile.h"
#include "interchange/JsonForm.h"
#include "interchange/TextForm.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string& ScratchFile()
{
    static const std::string file = [] {
        char tmpl[] = "/dev/shm/tessera-json-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::snprintf(tmpl, sizeof tmpl, "/tmp/tessera-json-%d", int(getpid()));
            mkdir(tmpl, 0700);
        }
        return std::string(tmpl) + "/built.bin";
    }();
    return file;
}

template <class List>
size_t Bytes(const List& list)
{
    return list.capacity() * sizeof(typename List::value_type);
}

size_t NameBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
size_t NameBytes(const TName& s) { return s.HeapBytes(); }

// What the document holds on the heap.
size_t HeapBytes(const TMapLists& d)
{
    size_t n = Bytes(d.listTemplates) + Bytes(d.list3DObjects) + Bytes(d.listKeysites) + Bytes(d.listAirbases)
        + Bytes(d.listSAMs);
    for (const TPopTemplate& t : d.listTemplates)
        n += NameBytes(t.AppObject) + NameBytes(t.BaseObject) + NameBytes(t.RouteObject);
    for (const T3DObject& o : d.list3DObjects)
        n += NameBytes(o.Name);
    for (const TAirbasePlacement& a : d.listAirbases)
        n += NameBytes(a.ObjectName);
    return n;
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "JSON build failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMapLists doc;
    int32_t routeFormat = 0;
    interchange::TJsonError error;
    if (!interchange::ReadJson(reinterpret_cast<const char*>(data), size, doc, routeFormat, error)) {
        Check(!error.path.empty() && error.path[0] == '$' && !error.fault.empty(), "an error names a path and a fault");
        Check(doc.listTemplates.empty() && doc.list3DObjects.empty() && doc.listSAMs.empty(), "nothing kept on error");
        return 0;
    }
    Check(RunInvariantHolds(doc), "run invariant");
    Check(HeapBytes(doc) <= 8 * size + 4096, "memory within a small multiple of the input");

    TQuietEvents events;
    Check(SaveMap(ScratchFile(), doc, routeFormat, events), "save");
    TMapLists again;
    int32_t againFormat = 7;
    Check(LoadMap(ScratchFile(), again, againFormat, events) == TLoadResult::Loaded, "the saved file loads");
    // A MIRO document without templates is saved with the count 0 and reads
    // back as TAVA; the records dump the same all the same.
    Check(againFormat == (routeFormat != 0 && !doc.listTemplates.empty() ? 1 : 0), "the saved variant reads back");
    Check(interchange::TextDump(interchange::TSavedView(doc, againFormat)) == interchange::TextDump(interchange::TSavedView(again, againFormat)),
          "the saved file dumps to the same text");
    return 0;
}
