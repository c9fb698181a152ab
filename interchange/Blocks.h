#pragma once
// Output made of blocks of text that can be formatted independently: most of
// a large dump's time goes into formatting, so the blocks are formatted on
// every core and written out in order, only a few blocks ahead.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace interchange {

// Appends block b's text to out (which comes empty).
using TBlockFormatter = std::function<void(size_t b, std::string& out)>;

// Each formatting thread gets its own formatter from newFormatter; put gets
// the blocks 0..count-1 in order and returns false to stop. False when a put
// failed.
bool WriteBlocksInOrder(size_t count, const std::function<TBlockFormatter()>& newFormatter,
                        const std::function<bool(std::string_view)>& put);

} // namespace interchange
