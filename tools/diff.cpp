// tessera-map diff: what changed between two map files, record by record.

#include "tools/Commands.h"
#include "tools/MapDiff.h"

namespace tools {

void AddDiff(CLI::App& app, int& status)
{
    CLI::App* cmd = app.add_subcommand("diff", "Compare two map files record by record");
    struct Options {
        std::string a, b;
        bool json = false;
    };
    auto o = std::make_shared<Options>();
    cmd->add_option("A", o->a, "Old map file")->required();
    cmd->add_option("B", o->b, "New map file")->required();
    cmd->add_flag("--json", o->json, "Write the changes as JSON");
    cmd->footer("Lines: \"- \" removed, \"+ \" added, \"~ \" changed (field old -> new). Records compare as the "
                "editor would save them.\nExit status: 0 same, 1 different, 2 trouble.");
    cmd->callback([o, &status] {
        status = 2;
        TMapLists docA, docB;
        int32_t formatA = 1, formatB = 1;
        bool damaged = false;
        if (!LoadForTool(o->a, docA, formatA, damaged) || !LoadForTool(o->b, docB, formatB, damaged))
            return;
        const TSavedView a(docA, formatA), b(docB, formatB);
        const TMapDiff d = DiffMaps(a, b);
        const std::string text = o->json ? DiffJson(d, a, b) : DiffText(d, a, b);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            Complain("write failed");
            return;
        }
        status = d.Same() ? 0 : 1;
    });
}

} // namespace tools
