/*
 * Looks through the arguments for a request for the help or the version, prints the answer to the
 * given stream and turns the outcome into an exit status. An empty result lets the caller go on
 * starting up.
 */
#include "app/CommandLine.h"

#include <cstring>

namespace {

constexpr const char* kHelp =
    "Usage: tessera-editor [FILE]\n"
    "       tessera-editor [OPTION]\n"
    "Edit the binary map placement files (*.BIN) of a flight simulation map in one window.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Print this help and exit\n"
    "  --version      Print the program's name and version and exit\n"
    "\n"
    "FILE is loaded at start as the Load button would load it; other maps are\n"
    "loaded and saved with the Load and Save buttons of the window.\n"
    "tessera-map(1) checks, dumps and converts map files without a window.\n";

} // namespace

std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::FILE* out)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break; // what follows is not an option
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kHelp, out);
            // Output may wait in the stream's buffer, so a failed write, to a full disk for
            // instance, may only show at this flush; it gives status 1.
            return std::fflush(out) == 0 ? 0 : 1;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::fprintf(out, "tessera-editor %s\n", TESSERA_VERSION);
            return std::fflush(out) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}
