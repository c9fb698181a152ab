// tessera-map: checks, dumps, rebuilds, converts, compares and merges map files
// without the editor's window.

#include "tools/Commands.h"

int main(int argc, char** argv)
{
    CLI::App app("Check, dump, rebuild, convert, compare and merge Tessera Editor map files (*.BIN).", "tessera-map");
    app.set_version_flag("--version", std::string("tessera-map ") + TESSERA_VERSION,
                         "Print the program's name and version and exit");
    // Exactly one subcommand must be given, so a bare run ends as a parse error with status 2.
    app.require_subcommand(1);
    app.footer("Run 'tessera-map COMMAND --help' for the options of a command. The JSON form is described in "
               TESSERA_DOC_DIR "/tessera-map.schema.json, and " TESSERA_DOC_DIR
               "/git.md shows how git diff can show map changes as record lines and how git merges maps with tessera-map merge.");
    // The merge callback runs inside parse and sets this through a reference, so it must outlive
    // that call. Starting at 2 means trouble unless a command says otherwise.
    int status = 2;
    tools::AddCheck(app, status);
    tools::AddDump(app, status);
    tools::AddBuild(app, status);
    tools::AddConvert(app, status);
    tools::AddDiff(app, status);
    tools::AddMerge(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // usage errors are trouble, as in diff(1)
        const int code = app.exit(e);
        // Help and version requests also arrive as ParseError, with code 0. The library's other
        // codes become 2, which keeps 1 for merge conflicts.
        return code == 0 ? 0 : 2;
    }
    return status;
}
