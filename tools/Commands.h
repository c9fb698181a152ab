#pragma once
// The commands of tessera-map, one file each; main.cpp wires them to the
// command line. Each sets `status` to the exit status when it runs.

#include "document/MapFile.h"
#include "interchange/JsonForm.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

namespace tools {

// The commands read and write the interchange forms.
using namespace interchange;

void AddCheck(CLI::App& app, int& status);
void AddDump(CLI::App& app, int& status);
void AddBuild(CLI::App& app, int& status);
void AddConvert(CLI::App& app, int& status);
void AddDiff(CLI::App& app, int& status);
void AddMerge(CLI::App& app, int& status);

// Prints "tessera-map: " and text on stderr.
void Complain(const std::string& text);

// What every command says of an input it cannot read: the editor's own
// message ("File doesn't exists", "File cannot be opened"), the second with
// the system's reason. readError: errno of a read that failed after the open.
std::string ReadFailure(const std::string& file, int readError = 0);

// LoadMap, with its message (prefixed by the file name) on stderr. Returns
// false only when nothing could be read (missing or unreadable file); a
// short file gives what the editor keeps and sets `damaged`.
bool LoadForTool(const std::string& file, TMapLists& doc, int32_t& routeFormat, bool& damaged);

// An output file, or stdout for "-".
class TOutput {
public:
    explicit TOutput(const std::string& path);
    ~TOutput();
    std::FILE* get() const { return f_; }
    // Closes the file; false when anything failed.
    bool Close();

private:
    std::FILE* f_;
    bool own_;
};

} // namespace tools
