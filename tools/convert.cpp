// tessera-map convert: the editor's variant switch followed by a save.

#include "tools/Commands.h"

namespace tools {

// Loads the input and saves it with the routeFormat that --to asks for. The variant found in the
// input is not consulted, so converting to the same variant is a plain load and save.
void AddConvert(CLI::App& app, int& status)
{
    CLI::App* cmd = app.add_subcommand("convert", "Save a map file in the other (or the same) variant");
    struct Options {
        std::string in, out, to;
    };
    auto o = std::make_shared<Options>();
    cmd->add_option("IN", o->in, "Map file to read")->required();
    cmd->add_option("-o,--output", o->out, "Map file to write")->required();
    cmd->add_option("--to", o->to, "Variant to save")->required()->check(CLI::IsMember({"tava", "miro"}));
    cmd->footer("Exit status: 0 written, 2 trouble. A damaged input is refused: convert writes nothing then. "
                "Converting to TAVA drops the route names (TAVA has no route objects); a note on standard error "
                "gives their number.");
    cmd->callback([o, &status] {
        status = 2;
        TMapLists doc;
        int32_t routeFormat = 1;
        TQuietEvents events;
        const TLoadResult loaded = LoadMap(o->in, doc, routeFormat, events);
        // Stricter than LoadForTool, which goes on with a short file: saving only the records kept
        // would make an incomplete map look whole. A short file gets the editor's message, other
        // failures the reason from ReadFailure.
        if (loaded != TLoadResult::Loaded) {
            Complain(o->in + ": " + (loaded == TLoadResult::UnexpectedEOF ? events.last : ReadFailure(o->in)));
            return;
        }
        const bool miro = o->to == "miro";
        if (!SaveMap(o->out, doc, miro ? 1 : 0, events)) {
            Complain(o->out + ": " + events.last);
            return;
        }
        // TAVA has no route objects: say what the new file lacks.
        int64_t routes = 0;
        // Counts the templates whose route flag is nonzero, once the save has worked, so the note
        // speaks only of a file that was written.
        if (!miro)
            for (const TPopTemplate& t : doc.listTemplates)
                routes += t.HasRouteObject != 0;
        if (routes > 0)
            Complain("note: " + o->out + ": " + std::to_string(routes) + (routes == 1 ? " route name" : " route names")
                     + " not stored (TAVA has no route objects; tessera-map diff " + o->in + " " + o->out
                     + " lists them)");
        // The note about dropped route names is information, not failure, so the status is still
        // 0.
        status = 0;
    });
}

} // namespace tools
