#include "tools/Commands.h"

#include <cerrno>
#include <cstring>

namespace tools {

void Complain(const std::string& text) { std::fprintf(stderr, "tessera-map: %s\n", text.c_str()); }

bool LoadForTool(const std::string& file, TMapLists& doc, int32_t& routeFormat, bool& damaged)
{
    TQuietEvents events;
    routeFormat = 1; // the editor's value before any load
    const TLoadResult r = LoadMap(file, doc, routeFormat, events);
    damaged = r == TLoadResult::UnexpectedEOF;
    if (r == TLoadResult::Loaded)
        return true;
    if (damaged)
        Complain(file + ": " + events.last + "; going on with what the editor keeps (see tessera-map check)");
    else
        Complain(file + ": " + events.last);
    return damaged;
}

TOutput::TOutput(const std::string& path)
    : f_(path == "-" ? stdout : std::fopen(path.c_str(), "wb")), own_(path != "-")
{
    if (!f_)
        Complain(path + ": " + std::strerror(errno));
}

TOutput::~TOutput() { Close(); }

bool TOutput::Close()
{
    if (!f_)
        return false;
    bool ok = std::ferror(f_) == 0 && std::fflush(f_) == 0;
    if (own_)
        ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    return ok;
}

} // namespace tools
