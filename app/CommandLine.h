#pragma once
// --help and --version of the editor, answered before the application
// object exists: they need no window and no display.

#include <cstdio>
#include <optional>

// The exit status when the command line asks for the help or the version
// (after printing it to out); nothing when the editor is to start.
std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::FILE* out = stdout);
