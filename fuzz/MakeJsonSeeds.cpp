// Writes the JSON fuzzer's seeds: dump --json of every map seed.
//   tessera_json_seeds MAP_SEED_DIR JSON_SEED_DIR

#include "document/MapFile.h"
#include "interchange/JsonForm.h"

#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        TMapLists doc;
        int32_t routeFormat = 1;
        TQuietEvents events;
        // A seed that ends early is skipped as well, although the reader keeps its completed
        // records. So is a subfolder, which counts as missing.
        if (LoadMap(entry.path().string(), doc, routeFormat, events) != TLoadResult::Loaded)
            continue;
        // The extension is added, not replaced, so a.bin and a.dat give separate seeds.
        std::ofstream(out / (entry.path().filename().string() + ".json")) << interchange::JsonText(doc, routeFormat);
    }
    return 0;
}
