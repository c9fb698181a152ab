#pragma once
// Aligns two sequences by content with Myers' O(ND) algorithm: a longest
// common subsequence, found quickly when the sequences differ in few places.

#include <cstddef>
#include <functional>
#include <vector>

namespace interchange {

// a[aFrom, aTo) was replaced by b[bFrom, bTo); either range may be empty.
struct THunk {
    size_t aFrom, aTo, bFrom, bTo;
    friend bool operator==(const THunk&, const THunk&) = default;
};

// Past this many removed plus added records (after the common head and
// tail), the rest is shown as one replaced block: the search costs time and
// memory that grow with the square of the edits (16 MB at this limit).
inline constexpr size_t kMaxEdits = 2048;

// same(i, j): whether a[i] equals b[j].
std::vector<THunk> Align(size_t n, size_t m, const std::function<bool(size_t, size_t)>& same,
                         size_t maxEdits = kMaxEdits);

} // namespace interchange
