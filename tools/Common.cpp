/*
 * Holds what several commands share: messages on stderr, loading a map with its complaint, and an
 * output stream that reports write errors when closed.
 */
#include "tools/Commands.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {

void Complain(const std::string& text) { std::fprintf(stderr, "tessera-map: %s\n", text.c_str()); }

std::string ReadFailure(const std::string& file, int readError)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return kMsgFileMissing; // as the editor's Load decides it
    // Without a readError the file is opened once more just to learn errno; if that open succeeds,
    // the message carries no reason.
    int error = readError;
    if (error == 0) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            error = errno;
        else
            ::close(fd);
    }
    return error ? std::string(kMsgCannotOpen) + " (" + std::strerror(error) + ")" : std::string(kMsgCannotOpen);
}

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
        Complain(file + ": " + ReadFailure(file));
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
    // fclose stands first in the expression, so the file is closed even when the flush has already
    // failed.
    if (own_)
        ok = std::fclose(f_) == 0 && ok;
    // A null f_ keeps the destructor from closing again after an explicit Close; such a second
    // call returns false.
    f_ = nullptr;
    return ok;
}

} // namespace tools
