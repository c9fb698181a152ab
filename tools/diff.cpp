// tessera-map diff: what changed between two map files, record by record.

#include "tools/Commands.h"
#include "interchange/MapDiff.h"

namespace tools {

// Loads both maps, wraps each in a TSavedView with its own variant, and prints the differences as
// text or JSON on stdout.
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
                "editor would save them; between MIRO and TAVA, the route names that TAVA does not store are "
                "listed.\nExit status: 0 same, 1 different, 2 trouble: a file is missing, unreadable or damaged "
                "(a damaged file is still compared as far as the editor keeps it).");
    cmd->callback([o, &status] {
        // Stays 2 when a file cannot be read, when output fails, and when either file is damaged,
        // even though the differences were printed in that last case.
        status = 2;
        TMapLists docA, docB;
        int32_t formatA = 1, formatB = 1;
        bool damagedA = false, damagedB = false;
        const bool readA = LoadForTool(o->a, docA, formatA, damagedA);
        // B is loaded even if A failed, so one run complains about both files.
        const bool readB = LoadForTool(o->b, docB, formatB, damagedB);
        if (!readA || !readB)
            return;
        const TSavedView a(docA, formatA), b(docB, formatB);
        const TMapDiff d = DiffMaps(a, b);
        const std::string text = o->json ? DiffJson(d, a, b) : DiffText(d, a, b);
        // The flush is part of the test because a short text may sit in the stream's buffer, where
        // a closed pipe or full disk has not shown yet.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            Complain("write failed");
            return;
        }
        // A damaged file is not a map to call "same" or "different".
        if (!damagedA && !damagedB)
            status = d.Same() ? 0 : 1;
    });
}

} // namespace tools
