/*
 * Turns floats, integers and raw name bytes into text and back without losing a bit. The Append
 * functions add to the caller's string, while the parsers accept a text only as a whole and report
 * failure by returning false. NaN is spelled by its bits, because a plain "nan" would lose the
 * payload.
 */
#include "interchange/Values.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace interchange {

namespace {
uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}
constexpr char kHex[] = "0123456789abcdef";
} // namespace

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to itself when the payloads match.
bool SameBits(float a, float b) { return Bits(a) == Bits(b); }

void AppendFloat(std::string& out, float value)
{
    if (std::isnan(value)) {
        out += "nan:0x";
        const uint32_t b = Bits(value);
        // Highest digit first and always eight of them, the length ParseFloat insists on:
        // 0x7FC00000 becomes nan:0x7fc00000.
        for (int shift = 28; shift >= 0; shift -= 4)
            out += kHex[(b >> shift) & 0xF];
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float, so
    // 0.1f is "0.1". It writes no terminator, hence the append up to r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

std::string FloatText(float value)
{
    std::string s;
    AppendFloat(s, value);
    return s;
}

// Use value only after a true result; some failures have already written to it.
bool ParseFloat(std::string_view text, float& value)
{
    if (text == "inf" || text == "-inf") {
        value = text[0] == '-' ? -INFINITY : INFINITY;
        return true;
    }
    if (text.starts_with("nan:0x")) {
        std::string_view hex = text.substr(6);
        uint32_t b = 0;
        if (hex.size() != 8)
            return false;
        const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), b, 16);
        if (r.ec != std::errc() || r.ptr != hex.data() + hex.size())
            return false;
        std::memcpy(&value, &b, 4);
        // Bits that are no NaN are refused: nan:0x3f800000 would be 1.0 under a second spelling.
        return std::isnan(value);
    }
    // from_chars would also take "inf", "nan" and hex forms; numbers here are
    // plain decimals.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    if (text.empty() || text[0] == '+')
        return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1-2" passes the character test above but parsing stops at the minus, so the end check
    // refuses it. "1e99" fails through r.ec as out of range.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseInt(std::string_view text, int32_t& value)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

void AppendInt(std::string& out, int32_t value)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendQuoted(std::string& out, std::string_view bytes)
{
    out += '"';
    size_t plain = 0; // start of the run of bytes that need no escape
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            continue;
        // Flushes the plain run before the escape. For the bytes A, 0x0A, B this copies A, then
        // \x0a is written, and the append after the loop adds B.
        out.append(bytes.data() + plain, i - plain);
        plain = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(bytes.data() + plain, bytes.size() - plain);
    out += '"';
}

std::string BytesToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Each byte is taken as the code point of the same number, so 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool Utf8ToBytes(std::string_view utf8, std::string& bytes)
{
    bytes.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()
                   && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            // Reverses the split, 0xC3 0xA9 giving 0xC0 | 0x29 = 0xE9, and ++i consumes the second
            // byte.
            bytes += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            // Code points above 0xFF fit no single byte. What was decoded so far stays in bytes.
            return false;
        }
    }
    return true;
}

} // namespace interchange
