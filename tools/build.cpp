// tessera-map build: a map file from the JSON that dump --json writes,
// saved by the editor's own writer.

#include "tools/Commands.h"
#include "interchange/JsonForm.h"

#include <sys/stat.h>

namespace tools {

// Reads the whole JSON into a document before saving, so bad input ends the command before the
// output is touched. The callback runs while the command line is parsed, after this function has
// returned, so it shares ownership of the options.
void AddBuild(CLI::App& app, int& status)
{
    CLI::App* cmd = app.add_subcommand("build", "Write a map file from its JSON form");
    struct Options {
        std::string in, out, variant;
    };
    auto o = std::make_shared<Options>();
    cmd->add_option("IN", o->in,
                    "JSON file as written by dump --json (- for standard input); schema: " TESSERA_DOC_DIR
                    "/tessera-map.schema.json. A template's objectCount may be left out")
        ->required();
    cmd->add_option("-o,--output", o->out, "Map file to write")->required();
    cmd->add_option("--variant", o->variant, "Save as this variant instead of the one the JSON holds")
        ->check(CLI::IsMember({"tava", "miro"}));
    cmd->footer("Exit status: 0 written, 2 bad input or a failed write; then the output file is left as it was.");
    cmd->callback([o, &status] {
        // Set first so that each early return reports trouble; only the last line makes it 0.
        status = 2;
        struct stat st {};
        // On some systems fopen opens a folder for reading and only the first read fails, so a
        // folder is sorted out here and gets the same message as a missing file.
        const bool folder = o->in != "-" && ::stat(o->in.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        std::FILE* in = o->in == "-" ? stdin : folder ? nullptr : std::fopen(o->in.c_str(), "rb");
        if (!in) {
            Complain(o->in + ": " + ReadFailure(o->in));
            return;
        }
        TMapLists doc;
        int32_t routeFormat = 0;
        TJsonError error;
        const bool ok = ReadJson(in, doc, routeFormat, error);
        // Standard input was not opened here, so it is left open.
        if (in != stdin)
            std::fclose(in);
        if (!ok) {
            Complain(o->in + ": " + error.Text());
            return;
        }
        // Has to come after ReadJson, which sets routeFormat from the JSON; without --variant that
        // value stands.
        if (!o->variant.empty())
            routeFormat = o->variant == "miro" ? 1 : 0;
        TQuietEvents events;
        if (!SaveMap(o->out, doc, routeFormat, events)) {
            Complain(o->out + ": " + events.last);
            return;
        }
        status = 0;
    });
}

} // namespace tools
