#include "platform/TextFormat.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

// Everything here is built on <charconv>: once the toolkit runs, the C
// library's locale may use another decimal point, so printf/strtod and
// friends would give different results on different machines.

namespace platform {

namespace {

std::atomic<char> gDecimalSeparator{'.'};

// Widths and precisions above this are not taken as conversions; it bounds
// the stack buffer used for one field.
constexpr int kMaxField = 1000;

// Largest fixed text: 309 integer digits, a point, kMaxField + 1 decimals,
// plus room for a carry digit and the sign in front.
constexpr size_t kFixedBufSize = 2 + 309 + 1 + kMaxField + 1 + 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only spaces may surround a number; a tab or a line break is refused.
bool IsBlank(char c) { return c == ' '; }

void AppendPadded(std::string& out, const char* text, size_t length, int width)
{
    if (width > 0 && length < static_cast<size_t>(width))
        out.append(static_cast<size_t>(width) - length, ' ');
    if (length > 0) // an empty string_view may have no data at all
        out.append(text, length);
}

// Fixed notation with `precision` decimals, rounded on the exact value with
// halves away from zero. to_chars already rounds the exact value correctly
// except at exact ties, where it picks the even digit. A tie at N decimals
// needs v * 2^(N+1) to be an odd integer; v then has exactly N+1 decimals,
// so printing N+1 of them is exact and the trailing 5 can be rounded up by
// hand. That keeps the common case at a single short to_chars call.
void AppendFixed(std::string& out, double v, int precision, int width, char separator)
{
    if (std::isnan(v)) {
        AppendPadded(out, "NAN", 3, width);
        return;
    }
    if (std::isinf(v)) {
        if (v > 0)
            AppendPadded(out, "INF", 3, width);
        else
            AppendPadded(out, "-INF", 4, width);
        return;
    }

    const double a = std::fabs(v);
    bool tie = false;
    if (a != 0.0) {
        const double scaled = std::ldexp(a, precision + 1); // exact unless it overflows
        tie = std::isfinite(scaled) && scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) == 1.0;
    }

    char buf[kFixedBufSize];
    char* const digits = buf + 2; // room for a carry digit and the sign
    char* const bufEnd = buf + sizeof(buf);
    const auto res = std::to_chars(digits, bufEnd, a, std::chars_format::fixed, tie ? precision + 1 : precision);
    if (res.ec != std::errc()) // cannot happen with the buffer sized as above
        return;
    char* begin = digits;
    char* end = res.ptr;

    if (tie) {
        --end; // the trailing 5
        if (precision == 0)
            --end; // and the point before it
        char* p = end;
        for (;;) {
            if (p == begin) {
                *--begin = '1';
                break;
            }
            --p;
            if (*p == '.')
                continue;
            if (*p == '9') {
                *p = '0';
                continue;
            }
            ++*p;
            break;
        }
    }

    bool allZero = true;
    for (char* p = begin; p != end; ++p) {
        if (*p == '.')
            *p = separator;
        else if (*p != '0')
            allZero = false;
    }
    if (v < 0 && !allZero)
        *--begin = '-';
    AppendPadded(out, begin, static_cast<size_t>(end - begin), width);
}

void AppendInt(std::string& out, int32_t v, int width)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v);
    AppendPadded(out, buf, static_cast<size_t>(res.ptr - buf), width);
}

// Reads up to kMaxField + 1 from a digit run, so a huge number is seen as
// too large without overflowing.
size_t ReadField(std::string_view s, size_t i, int& value)
{
    value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        if (value <= kMaxField)
            value = value * 10 + (s[i] - '0');
        ++i;
    }
    return i;
}

// The text of a number as the grammar below accepted it, split into parts.
struct NumberText {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    bool hasExponent = false;
    bool negativeExponent = false;
    std::string_view expDigits;
};

// blanks [sign] digits [sep digits] [(E|e) [sign] digits] blanks, with at
// least one mantissa digit or the separator.
bool ParseNumber(std::string_view text, char separator, NumberText& n)
{
    size_t i = 0;
    const size_t size = text.size();
    while (i < size && IsBlank(text[i]))
        ++i;
    if (i < size && (text[i] == '+' || text[i] == '-'))
        n.negative = text[i++] == '-';
    size_t start = i;
    while (i < size && IsDigit(text[i]))
        ++i;
    n.intDigits = text.substr(start, i - start);
    bool hasSeparator = false;
    if (i < size && text[i] == separator) {
        hasSeparator = true;
        start = ++i;
        while (i < size && IsDigit(text[i]))
            ++i;
        n.fracDigits = text.substr(start, i - start);
    }
    if (n.intDigits.empty() && n.fracDigits.empty() && !hasSeparator)
        return false;
    if (i < size && (text[i] == 'E' || text[i] == 'e')) {
        n.hasExponent = true;
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            n.negativeExponent = text[i++] == '-';
        start = i;
        while (i < size && IsDigit(text[i]))
            ++i;
        n.expDigits = text.substr(start, i - start);
        if (n.expDigits.empty())
            return false;
    }
    while (i < size && IsBlank(text[i]))
        ++i;
    return i == size;
}

// Converts accepted text with from_chars, which wants '.', no '+' and no
// blanks. from_chars reports both overflow and underflow as out of range;
// underflow is a valid (signed) zero for us, overflow is not.
template <class Float>
bool ConvertNumber(const NumberText& n, Float& value)
{
    std::string normal;
    normal.reserve(n.intDigits.size() + n.fracDigits.size() + n.expDigits.size() + 6);
    if (n.negative)
        normal += '-';
    if (n.intDigits.empty())
        normal += '0';
    else
        normal += n.intDigits;
    normal += '.';
    normal += n.fracDigits;
    if (n.hasExponent) {
        normal += 'e';
        if (n.negativeExponent)
            normal += '-';
        normal += n.expDigits;
    }

    Float result{};
    const char* const first = normal.data();
    const char* const last = first + normal.size();
    const auto res = std::from_chars(first, last, result, std::chars_format::general);
    if (res.ptr != last)
        return false;
    if (res.ec == std::errc()) {
        value = result;
        return true;
    }
    if (res.ec != std::errc::result_out_of_range)
        return false;

    // Decimal exponent of the leading non-zero digit; at or above zero the
    // value is at least 1, so the range was exceeded upwards.
    int64_t exponent = 0;
    for (char c : n.expDigits) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > 1'000'000'000)
            break;
    }
    if (n.negativeExponent)
        exponent = -exponent;
    int64_t position = static_cast<int64_t>(n.intDigits.size()) - 1;
    bool found = false;
    for (std::string_view part : {n.intDigits, n.fracDigits}) {
        for (char c : part) {
            if (c != '0') {
                found = true;
                break;
            }
            --position;
        }
        if (found)
            break;
    }
    if (!found || exponent + position >= 0)
        return false;
    value = n.negative ? -Float(0) : Float(0);
    return true;
}

} // namespace

char DecimalSeparator() { return gDecimalSeparator.load(std::memory_order_relaxed); }

void SetDecimalSeparator(char separator) { gDecimalSeparator.store(separator, std::memory_order_relaxed); }

// A conversion whose argument is missing or of another type writes nothing
// (no padding either) but still uses up the argument, so later conversions
// keep their arguments. A '%' sequence that is not one of the supported
// conversions is copied as it stands. %f without a precision gives 6
// decimals and %Ns pads a string like a number, as printf does.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args, char separator)
{
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    const FormatArg* arg = args.begin();
    const FormatArg* const argsEnd = args.end();
    const size_t size = format.size();
    size_t i = 0;
    while (i < size) {
        const size_t percent = format.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, percent - i));

        size_t j = percent + 1;
        if (j < size && format[j] == '%') {
            out += '%';
            i = j + 1;
            continue;
        }
        // A leading 0 would be printf's zero-padding flag, which we lack.
        const bool zeroFlag = j < size && format[j] == '0';
        int width = 0;
        j = ReadField(format, j, width);
        int precision = -1;
        if (j < size && format[j] == '.') {
            const size_t digitsStart = j + 1;
            j = ReadField(format, digitsStart, precision);
            if (j == digitsStart)
                precision = -1 - kMaxField; // '.' without digits: not ours
        }
        const char conversion = j < size ? format[j] : '\0';
        const bool valid = !zeroFlag && width <= kMaxField && precision <= kMaxField
            && ((conversion == 'd' && precision == -1) || (conversion == 'f' && precision >= -1)
                || (conversion == 's' && precision == -1));
        if (!valid) {
            out += '%';
            i = percent + 1;
            continue;
        }
        i = j + 1;

        const FormatArg* current = arg != argsEnd ? arg++ : nullptr;
        if (!current)
            continue;
        switch (conversion) {
        case 'd':
            if (const int32_t* v = std::get_if<int32_t>(current))
                AppendInt(out, *v, width);
            break;
        case 'f':
            if (const double* v = std::get_if<double>(current))
                AppendFixed(out, *v, precision < 0 ? 6 : precision, width, separator);
            break;
        case 's':
            if (const std::string_view* v = std::get_if<std::string_view>(current))
                AppendPadded(out, v->data(), v->size(), width);
            break;
        }
    }
    return out;
}

std::string IntToStr(int64_t value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, res.ptr);
}

std::string FloatToStr(double value, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0.0)
        return "0";

    // A double has at most 767 significant decimals, so 800 gives the exact
    // value to round from.
    constexpr int kExactDigits = 800;
    char buf[kExactDigits + 16];
    const auto res = std::to_chars(buf, buf + sizeof(buf), std::fabs(value), std::chars_format::scientific,
                                   kExactDigits);
    if (res.ec != std::errc())
        return "0"; // cannot happen with the buffer sized as above
    // Layout: d.ddd...de[+-]xx
    const char* const ePos = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(res.ptr - buf)));
    int exponent = 0;
    {
        const char* p = ePos + 1;
        const bool negative = *p == '-';
        ++p; // to_chars always writes the exponent's sign
        std::from_chars(p, res.ptr, exponent);
        if (negative)
            exponent = -exponent;
    }

    constexpr int kSignificant = 15;
    char digits[kSignificant];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, kSignificant - 1);
    if (buf[2 + kSignificant - 1] >= '5') { // the 16th digit decides, halves go up
        int k = kSignificant - 1;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    int count = kSignificant;
    while (count > 1 && digits[count - 1] == '0')
        --count;

    std::string out;
    if (value < 0)
        out += '-';
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const int intCount = exponent + 1;
            for (int k = 0; k < intCount; ++k)
                out += k < count ? digits[k] : '0';
            if (count > intCount) {
                out += separator;
                out.append(digits + intCount, static_cast<size_t>(count - intCount));
            }
        } else {
            out += '0';
            out += separator;
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out.append(digits, static_cast<size_t>(count));
        }
    } else {
        out += digits[0];
        if (count > 1) {
            out += separator;
            out.append(digits + 1, static_cast<size_t>(count - 1));
        }
        out += 'E';
        char expBuf[8];
        const auto expRes = std::to_chars(expBuf, expBuf + sizeof(expBuf), exponent);
        out.append(expBuf, expRes.ptr);
    }
    return out;
}

// On failure the output value is left as it was.
bool TryStrToFloat(std::string_view text, double& value, char separator)
{
    NumberText n;
    return ParseNumber(text, separator, n) && ConvertNumber(n, value);
}

// Rounded twice on purpose: the text becomes the nearest extended-precision
// number, which is then narrowed to the nearest float. At a tie between two
// floats the extended value decides, so "16777217.000000000000000001" gives
// 16777216 and not 16777218.
bool TryStrToFloat32(std::string_view text, float& value, char separator)
{
    NumberText n;
    long double wide = 0;
    if (!ParseNumber(text, separator, n) || !ConvertNumber(n, wide))
        return false;
    const float narrow = static_cast<float>(wide);
    if (std::isinf(narrow))
        return false;
    value = narrow;
    return true;
}

bool TryStrToInt(std::string_view text, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (!IsDigit(text[k]))
            return false;
    // from_chars takes a '-' but no '+'; start at the '-' when there is one.
    const char* const first = text.data() + (negative ? 0 : i);
    const char* const last = text.data() + text.size();
    int32_t result = 0;
    const auto res = std::from_chars(first, last, result);
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    value = result;
    return true;
}

} // namespace platform
