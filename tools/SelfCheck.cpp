/*
 * Checks that independent routes through the tools agree on one map file. SelfCheck first holds
 * the result of WalkMap against what the loader returned. For a file that loaded, it then sends
 * the document through JSON and back and compares both the saves and the text dumps of the two
 * documents. The first mismatch ends the check with its description.
 */
#include "tools/SelfCheck.h"
#include "interchange/JsonForm.h"
#include "interchange/TextForm.h"
#include "tools/MapWalk.h"

#include <fstream>
#include <iterator>

namespace tools {

using namespace interchange;

namespace {

std::string Saved(const TMapLists& doc, int32_t routeFormat, const std::string& file)
{
    if (file.empty())
        return SaveMapBytes(doc, routeFormat);
    TQuietEvents events;
    if (!SaveMap(file, doc, routeFormat, events))
        return "(save failed)";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string SelfCheck(std::string_view bytes, TLoadResult result, const TMapLists& loaded, int32_t routeFormat,
                      const std::string& scratchDir)
{
    const TWalkResult w = WalkMap(bytes);
    if (w.damaged != (result == TLoadResult::UnexpectedEOF))
        return "walk and loader disagree on whether the file is complete";
    // Compared for damaged files too, so the walk must drop a half-read record just as the loader
    // does.
    if (w.templates != Count(loaded.listTemplates) || w.objects != Count(loaded.list3DObjects)
        || w.keysites != Count(loaded.listKeysites) || w.airbases != Count(loaded.listAirbases)
        || w.sams != Count(loaded.listSAMs))
        return "walk and loader disagree on the records kept";
    if (w.countRead && w.miro != (routeFormat == 1))
        return "walk and loader disagree on the variant";
    if (w.damaged && (w.stopOffset < 0 || size_t(w.stopOffset) > bytes.size()))
        return "walk stops outside the file";
    // A file that did not load completely is done here; the round trip is promised only for one
    // that did.
    if (result != TLoadResult::Loaded)
        return "";

    TMapLists rebuilt;
    // -1 is neither variant, so a reader that left it unset would fail the comparison below.
    int32_t rebuiltFormat = -1;
    TJsonError error;
    const std::string json = JsonText(loaded, routeFormat);
    if (!ReadJson(json.data(), json.size(), rebuilt, rebuiltFormat, error))
        return "dump --json does not read back: " + error.Text();
    if (rebuiltFormat != routeFormat)
        return "the variant changed on the way through JSON";
    // An empty scratchDir must give an empty name, not "/saved.bin", because Saved takes an empty
    // name to mean saving in memory.
    const auto scratch = [&](const char* name) { return scratchDir.empty() ? std::string() : scratchDir + name; };
    if (Saved(rebuilt, rebuiltFormat, scratch("/rebuilt.bin")) != Saved(loaded, routeFormat, scratch("/saved.bin")))
        return "build of dump --json differs from the editor's save";
    if (TextDump(TSavedView(rebuilt, rebuiltFormat)) != TextDump(TSavedView(loaded, routeFormat)))
        return "the rebuilt document dumps to other text";
    return "";
}

} // namespace tools
