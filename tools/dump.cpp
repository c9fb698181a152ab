// tessera-map dump: the document as text lines (for line diffs) or as JSON
// (for scripts, and for build).

#include "tools/Commands.h"
#include "interchange/JsonForm.h"
#include "interchange/TextForm.h"

namespace tools {

// Loads the map, opens the output and writes text unless --json is given. A damaged file that
// could be read in part still ends with status 0 once its records are written.
void AddDump(CLI::App& app, int& status)
{
    CLI::App* cmd = app.add_subcommand("dump", "Write a map file as text lines or as JSON");
    struct Options {
        std::string file, out = "-";
        bool json = false, text = false, pretty = false;
    };
    auto o = std::make_shared<Options>();
    cmd->add_option("FILE", o->file, "Map file (*.BIN)")->required();
    auto* json = cmd->add_flag("--json", o->json,
                               "The whole document as JSON (schema: " TESSERA_DOC_DIR "/tessera-map.schema.json)");
    // Giving --text together with --json is refused while parsing, so the callback need only look
    // at the json flag.
    auto* text = cmd->add_flag("--text", o->text, "One line per record, as the editor would save it (the default)")
                     ->excludes(json);
    cmd->add_flag("--pretty", o->pretty, "With --json: indented, one record a line")->needs(json)->excludes(text);
    cmd->add_option("-o,--output", o->out, "Output file (default: standard output)");
    cmd->footer("Exit status: 0 written, 2 trouble. A short file is dumped as far as the editor keeps it, with a "
                "note on standard error.");
    cmd->callback([o, &status] {
        TMapLists doc;
        int32_t routeFormat = 1;
        bool damaged = false;
        status = 2;
        if (!LoadForTool(o->file, doc, routeFormat, damaged))
            return;
        // Opened only after the input has loaded, because opening for writing empties an existing
        // file; a missing input thus leaves an old dump alone.
        TOutput out(o->out);
        if (!out.get())
            return;
        const bool ok = o->json ? WriteJson(doc, routeFormat, out.get(), o->pretty) : WriteText(TSavedView(doc, routeFormat), out.get());
        // Close is part of success, since buffered data may fail to reach the disk only then. If
        // the writing itself failed, the destructor closes the file.
        if (ok && out.Close())
            status = 0;
        else
            Complain(o->out + ": write failed");
    });
}

} // namespace tools
