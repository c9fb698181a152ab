// Writes the fuzzer's seed corpus: the fixtures of the tests.
//   tessera_fuzz_seeds DIR

#include "document/MapFile.h"
#include "support/MapBytes.h"

#include <cstdio>

namespace {
class Quiet : public TMapFileEvents {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    WriteFileBytes(dir / "miro-example", MiroExample());
    WriteFileBytes(dir / "tava-example", TavaExample());
    // Four zero counts (templates, keysites, airbases, SAMs) make a complete, empty map.
    WriteFileBytes(dir / "zeros", std::vector<char>(16, 0));
    // INT32_MIN is the one negative count whose negation does not fit in int32_t.
    WriteFileBytes(dir / "min-count", MapBytes().i32(INT32_MIN).i32(1).i32(4).f32(1).f32(2).i32(0).i32(0).bytes);
    WriteFileBytes(dir / "negative", MapBytes().i32(1).i32(-3).i32(2).i32(0).i32(0).i32(-1).i32(-5).i32(-9).bytes);
    // The explicit length 5 keeps the bytes after the NUL; without it the string would be just
    // "ab".
    WriteFileBytes(dir / "nul-name",
                   MapBytes().i32(1).i32(0).i32(1).i32(5).name(std::string("ab\0cd", 5)).i32(0).i32(0).i32(0).i32(0).bytes);

    TMapLists d;
    for (int i = 0; i < 6; ++i) {
        // Count is read before the inner loop appends, so template 3 starts at object 3 (after 0 +
        // 1 + 2) and owns three. The i % 3 gives a flag of 2 as well as 0 and 1.
        d.listTemplates.push_back({i, i % 2, 1, i % 3, "app" + std::to_string(i), "b", "r", Count(d.list3DObjects), i});
        for (int k = 0; k < i; ++k)
            d.list3DObjects.push_back({float(k), -float(i), 90.5f, "o" + std::to_string(k)});
        d.listKeysites.push_back({i, float(i) * 1.5f, 2});
        d.listAirbases.push_back({1, float(i), "af" + std::to_string(i)});
        d.listSAMs.push_back({float(i), 0.1f});
    }
    Quiet events;
    // The same document is saved in both variants; the TAVA file leaves out the route data.
    bool ok = SaveMap((dir / "rich-miro").string(), d, 1, events) && SaveMap((dir / "rich-tava").string(), d, 0, events);
    return ok ? 0 : 1;
}
