#pragma once
// A walk over map file bytes that reads what the editor's loader reads, in
// the same order and with the same rules, but knows the offset and meaning of
// every field. It keeps no records, only counts, so it is cheap enough to
// run on every file that `check` is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct TWalkIssue {
    int64_t offset;
    std::string text;
};

struct TWalkResult {
    bool countRead = false; // the template count was read (the variant is known)
    bool miro = false;
    // Reading stopped before the end of the SAM section.
    bool damaged = false;
    int64_t stopOffset = 0; // where the field that could not be read starts
    std::string stopWhat;   // e.g. "template 12, object 3, name bytes"
    std::string stopWhy;    // e.g. "needs 7 bytes, 2 left"
    // Records the loader keeps: complete templates with their objects, and
    // the complete placements.
    int64_t templates = 0, objects = 0, keysites = 0, airbases = 0, sams = 0;
    int64_t end = 0; // offset just after the SAM section when not damaged
    std::vector<TWalkIssue> warnings; // the first kMaxWarnings
    int64_t warningCount = 0;
    static constexpr size_t kMaxWarnings = 100;
};

TWalkResult WalkMap(std::string_view bytes);

} // namespace tools
