// tessera-map check: where a file is damaged or holds what the editor
// accepts silently but changes or drops on save.

#include "tools/Commands.h"
#include "tools/MapWalk.h"
#include "interchange/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tools {

namespace {

std::string Plural(int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Contents(int32_t routeFormat, int64_t t, int64_t o, int64_t k, int64_t a, int64_t s)
{
    // Any nonzero routeFormat reads as MIRO, so the walk's bool and the loader's number can both
    // be passed.
    return std::string(routeFormat ? "MIRO" : "TAVA") + ": " + Plural(t, "template", "templates") + ", "
        + Plural(o, "3D object", "3D objects") + ", " + Plural(k, "keysite", "keysites") + ", "
        + Plural(a, "airbase", "airbases") + ", " + Plural(s, "SAM", "SAMs");
}

// 0 sound, 1 warnings, 2 damaged or unreadable.
int CheckFile(const std::string& file, bool quiet)
{
    // Findings and read failures alike go to stdout through here, so --quiet silences them all and
    // leaves only the status.
    const auto say = [&](const std::string& text) {
        if (!quiet)
            std::printf("%s: %s\n", file.c_str(), text.c_str());
    };
    TWholeFile bytes;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && bytes.Read(fd);
    // errno is taken before close, which may overwrite it. It stays 0 when the open itself failed,
    // and ReadFailure then opens the file again to find the reason.
    const int readError = fd >= 0 && !read ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (!read) {
        say(ReadFailure(file, readError));
        return 2;
    }
    const TWalkResult r = WalkMap(std::string_view(bytes.Data(), bytes.Size()));
    // Warnings come out before the test for damage, so a damaged file also shows what was odd
    // ahead of the place where reading stopped.
    for (const TWalkIssue& w : r.warnings)
        say("warning at byte " + std::to_string(w.offset) + ": " + w.text);
    // With 130 warnings counted and 100 kept, this says "... and 30 more warnings".
    if (r.warningCount > int64_t(r.warnings.size()))
        say("... and " + std::to_string(r.warningCount - int64_t(r.warnings.size())) + " more warnings");
    if (!r.damaged) {
        if (r.warningCount == 0)
            say("sound (" + Contents(r.miro, r.templates, r.objects, r.keysites, r.airbases, r.sams) + ")");
        return r.warningCount ? 1 : 0;
    }
    say("damaged at byte " + std::to_string(r.stopOffset) + ": " + r.stopWhat + ": " + r.stopWhy);
    // The second read of the file only serves the message, so it is skipped when nothing is
    // printed; the status is 2 either way.
    if (!quiet) {
        // What the editor keeps comes from its own loader, not from the walk.
        TMapLists doc;
        TQuietEvents events;
        int32_t routeFormat = 1;
        LoadMap(file, doc, routeFormat, events);
        // Without a template count the variant is unknown, so the message names none and lists no
        // records.
        if (!r.countRead)
            say("the editor shows \"" + events.last + "\" and keeps an empty document, variant unchanged");
        else
            say("the editor shows \"" + events.last + "\" and keeps "
                + Contents(routeFormat, Count(doc.listTemplates), Count(doc.list3DObjects), Count(doc.listKeysites),
                           Count(doc.listAirbases), Count(doc.listSAMs)));
    }
    return 2;
}

} // namespace

// Runs CheckFile on the files in the order given and keeps the worst result: statuses 0, 2 and 1
// give exit status 2. A bad file does not stop the ones after it from being checked.
void AddCheck(CLI::App& app, int& status)
{
    CLI::App* cmd = app.add_subcommand("check", "Report whether map files are sound, and where and why not");
    cmd->footer("Exit status: 0 nothing found, 1 warnings only, 2 a damaged or unreadable file.");
    auto files = std::make_shared<std::vector<std::string>>();
    auto quiet = std::make_shared<bool>(false);
    cmd->add_option("FILE", *files, "Map files (*.BIN)")->required();
    cmd->add_flag("-q,--quiet", *quiet, "Print nothing; only the exit status tells");
    cmd->callback([files, quiet, &status] {
        status = 0;
        for (const std::string& f : *files)
            status = std::max(status, CheckFile(f, *quiet));
    });
}

} // namespace tools
