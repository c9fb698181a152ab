#pragma once
// Runs the built tessera-map (and git) through the shell, as a user would.

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

struct Result {
    int status;
    std::string out;
};

// Runs a shell command line; stderr goes to the test's log.
inline Result Shell(const std::string& command)
{
    Result r{-1, {}};
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int w = pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

inline Result Tool(const std::string& args) { return Shell(std::string(TESSERA_MAP) + " " + args); }

inline std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
