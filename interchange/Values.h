#pragma once
// How single values are written in the text and JSON forms: locale-free,
// and each float so that it reads back to the same 32 bits.

#include <cstdint>
#include <string>
#include <string_view>

namespace interchange {

// Shortest text that reads back to the same float ("-0" kept). Infinities are
// "inf" and "-inf"; a NaN is "nan:0x" and its 8 hex digits of bits, since
// NaNs with different payloads are different bytes on disk.
void AppendFloat(std::string& out, float value);
std::string FloatText(float value);
// The inverse; false for anything else, including finite numbers outside
// the float range.
bool ParseFloat(std::string_view text, float& value);
// A decimal int32 and nothing else.
bool ParseInt(std::string_view text, int32_t& value);

void AppendInt(std::string& out, int32_t value);

// A name as the save writes it: its bytes up to the first NUL.
inline std::string_view SavedName(std::string_view name) { return name.substr(0, name.find('\0')); }

// Double-quoted; printable ASCII stays, '"' and '\' are escaped with '\',
// every other byte is \xHH.
void AppendQuoted(std::string& out, std::string_view bytes);

// Names in JSON: byte b is the character U+00b, written as UTF-8.
std::string BytesToUtf8(std::string_view bytes);
// The inverse; false when a character lies above U+00FF or the text is not
// UTF-8.
bool Utf8ToBytes(std::string_view utf8, std::string& bytes);

bool SameBits(float a, float b);

} // namespace interchange
