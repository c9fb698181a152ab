// tessera-map convert: the editor's variant switch followed by a save.

#include "tools/Commands.h"

namespace tools {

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
    cmd->footer("Exit status: 0 written, 2 trouble. A damaged input is refused: convert writes nothing then.");
    cmd->callback([o, &status] {
        status = 2;
        TMapLists doc;
        int32_t routeFormat = 1;
        TQuietEvents events;
        if (LoadMap(o->in, doc, routeFormat, events) != TLoadResult::Loaded) {
            Complain(o->in + ": " + events.last);
            return;
        }
        if (!SaveMap(o->out, doc, o->to == "miro" ? 1 : 0, events)) {
            Complain(o->out + ": " + events.last);
            return;
        }
        status = 0;
    });
}

} // namespace tools
