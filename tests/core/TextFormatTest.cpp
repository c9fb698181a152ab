/*
 * Checks the text conversions of platform: Format with its small set of printf-like conversions,
 * and the functions that turn numbers into text and back. Most tests run a table of inputs and
 * expected results; others draw random values and compare them with a slow reference or with their
 * own round trip. Calls either pass the decimal separator or rely on the process-wide one, so a
 * test that changes the latter must hold a SeparatorGuard. The parser tests fill the output
 * variable beforehand, which shows whether a call wrote to it.
 */
#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using platform::Format;
using platform::FormatArg;

namespace {

// Restores the process-wide separator even when a check fails midway.
class SeparatorGuard {
public:
    SeparatorGuard() : saved_(platform::DecimalSeparator()) {}
    ~SeparatorGuard() { platform::SetDecimalSeparator(saved_); }

private:
    char saved_;
};

// Builds the format from the precision, so 3 gives "%.3f". The separator is always passed on,
// which keeps the result independent of the process-wide setting.
std::string Fixed(double v, int precision, char separator = '.')
{
    const std::string fmt = "%." + platform::IntToStr(precision) + "f";
    return Format(fmt, {v}, separator);
}

// Slow but obviously right: the full decimal expansion (a double never has
// more than 1074 decimals), rounded by hand with halves away from zero.
std::string ReferenceFixed(double v, int precision)
{
    // The largest double has 309 integer digits; with the point and 1100 decimals that makes 1410
    // characters, so the buffer is large enough.
    std::vector<char> buf(1500);
    // 1100 decimals are more than any double needs, so to_chars has nothing to round and the
    // digits are exact. The sign is left out here and put back at the end.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, 1100);
    std::string exact(buf.data(), res.ptr);
    const size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<size_t>(precision));
    // Since the digits are exact, the first dropped one decides alone. For 1.0625 with 3 decimals
    // the kept digits are 1062 and the next is 5, which gives 1063 and then "1.063".
    const bool up = exact[point + 1 + static_cast<size_t>(precision)] >= '5';
    if (up) {
        size_t k = digits.size();
        // Trailing nines turn to zeros and pass the carry on. If no other digit is left to take
        // it, a new leading 1 is needed: 9.5 with no decimals goes from "9" to "0" to "10".
        while (k > 0 && digits[k - 1] == '9')
            digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    // Counted from the end because the carry may have added a digit: 9.96 with 1 decimal becomes
    // "100", so two digits stand before the point and the result is "10.0".
    const size_t intCount = digits.size() - static_cast<size_t>(precision);
    std::string out = digits.substr(0, intCount);
    if (precision > 0)
        out += "." + digits.substr(intCount);
    // A negative value that rounds to zero gets no minus: -0.0004 with 3 decimals is "0.000".
    if (v < 0 && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

} // namespace

TEST(TextFormatFormat, FormsLines)
{
    // Copying a std::initializer_list does not copy its elements, so a Case must not be used after
    // the cases array it came from is gone.
    struct Case {
        const char* format;
        std::initializer_list<FormatArg> args;
        char separator;
        const char* expected;
    };
    const std::string_view tower = "tower";
    // Width is a minimum and counts the sign: with %3d, 3 becomes "  3" and -1 becomes " -1",
    // while 1000 keeps its four digits.
    const Case cases[] = {
        {"#%2d  X=%.0f Z=%.0f H=%3.0f Nm=%s", {3, 512.5, -20.25, double(7.6f), tower}, '.',
         "# 3  X=513 Z=-20 H=  8 Nm=tower"},
        {"#%2d  Template #%3d X=%.3f Z=%.3f", {0, 3, 1000.5, -20.0}, '.', "# 0  Template #  3 X=1000.500 Z=-20.000"},
        {"#%2d  X=%.3f Z=%.3f Name=%s", {12, 250.0, 12.25, std::string_view("XYZ")}, '.',
         "#12  X=250.000 Z=12.250 Name=XYZ"},
        {"#%2d  X=%.3f Z=%.3f", {101, double(0.1f), 7.0}, '.', "#101  X=0.100 Z=7.000"},
        {"H=%3.0f", {359.6}, '.', "H=360"},
        {"H=%3.0f", {90.0}, '.', "H= 90"},
        {"H=%3.0f", {-90.0}, '.', "H=-90"},
        {"#%2d", {12}, '.', "#12"},
        {"#%3d", {-1}, '.', "# -1"},
        {"#%3d", {1000}, '.', "#1000"},
        {"X=%.3f", {1000.5}, ',', "X=1000,500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args, c.separator), c.expected) << c.format;
}

TEST(TextFormatFormat, FixedRoundsTheExactValueHalfAwayFromZero)
{
    struct Case {
        double value;
        int precision;
        const char* expected;
    };
    // Whether a value is a tie depends on the stored double, not on the decimal in the source.
    // 0.125 is stored exactly and goes up to 0.13; 1.005 is stored slightly below itself and goes
    // down to 1.00.
    const Case cases[] = {
        // exact ties, where rounding to even would differ
        {1.0625, 3, "1.063"},
        {-1.0625, 3, "-1.063"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {0.125, 2, "0.13"},
        {0.625, 2, "0.63"},
        {-0.625, 2, "-0.63"},
        {0.96875, 4, "0.9688"},
        {12.25, 1, "12.3"},
        // the carry runs into a new leading digit
        {9.5, 0, "10"},
        {99.5, 0, "100"},
        {-999.5, 0, "-1000"},
        // not ties: the binary value lies below or above the half
        {1.005, 2, "1.00"},
        {0.15, 1, "0.1"},
        {0.35, 1, "0.3"},
        {-0.0005, 3, "-0.001"},
        {2.675, 2, "2.67"},
        {1.45, 1, "1.4"},
        {359.6, 0, "360"},
        // zero results carry no sign
        {-0.0004, 3, "0.000"},
        {-0.4, 0, "0"},
        {-0.0, 0, "0"},
        {-0.0, 2, "0.00"},
        {-std::numeric_limits<double>::denorm_min(), 3, "0.000"},
        {std::numeric_limits<double>::denorm_min(), 0, "0"},
        // all integer digits, no thousands separators
        {1e30, 0, "1000000000000000019884624838656"},
        {-1e30, 2, "-1000000000000000019884624838656.00"},
        {123456789.0, 1, "123456789.0"},
        {0.1, 20, "0.10000000000000000555"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fixed(c.value, c.precision), c.expected) << c.value << " with " << c.precision << " decimals";
}

TEST(TextFormatFormat, FixedAgreesWithFullExpansion)
{
    // The fixed seed draws the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(20240611);
    std::uniform_int_distribution<int> precisionDist(0, 9);
    std::uniform_int_distribution<int64_t> numeratorDist(-5'000'000, 5'000'000);
    std::uniform_int_distribution<int> shiftDist(0, 12);
    std::uniform_real_distribution<double> realDist(-1e6, 1e6);
    std::uniform_int_distribution<uint64_t> bitsDist;
    for (int i = 0; i < 20000; ++i) {
        double v = 0;
        switch (i % 3) {
        case 0: // dyadic fractions: many exact ties
            // A small integer over a power of two has a short exact expansion, so it often ends in
            // a 5 just where it is cut. 17 over 2^4 is 1.0625, a tie at 3 decimals.
            v = std::ldexp(static_cast<double>(numeratorDist(rng)), -shiftDist(rng));
            break;
        case 1:
            v = realDist(rng);
            break;
        // Random bits can also form an infinity or a NaN. These are drawn again, because
        // ReferenceFixed needs a decimal point in the expansion.
        default: // any finite double, tiny to huge
            do
                v = std::bit_cast<double>(bitsDist(rng));
            while (!std::isfinite(v));
            break;
        }
        const int precision = precisionDist(rng);
        // The message gives the value as its bits, from which the exact double can be rebuilt.
        ASSERT_EQ(Fixed(v, precision), ReferenceFixed(v, precision))
            << std::bit_cast<uint64_t>(v) << " with " << precision << " decimals";
    }
}

TEST(TextFormatFormat, WidthSeparatorAndSpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sign and the point count towards the width: "-3.14" has five characters, so three blanks
    // fill it up to 8.
    EXPECT_EQ(Format("[%8.2f]", {-3.14159}), "[   -3.14]");
    EXPECT_EQ(Format("[%2.3f]", {1000.5}), "[1000.500]");
    // The words for infinity and NaN ignore the precision but are padded like numbers.
    EXPECT_EQ(Format("[%5.1f][%5.1f][%5.1f]", {inf, -inf, nan}), "[  INF][ -INF][  NAN]");
    EXPECT_EQ(Format("%.0f %.2f", {inf, -inf}), "INF -INF");
    EXPECT_EQ(Format("%.1f|%.0f|%.3f", {2.5, 2.5, -0.0004}, ','), "2,5|3|0,000");
    // Without a precision, %f writes six decimals.
    EXPECT_EQ(Format("%f", {1.5}), "1.500000");
}

TEST(TextFormatFormat, IntegersStringsAndLiterals)
{
    EXPECT_EQ(Format("%d|%5d|%1d|%3d", {std::numeric_limits<int32_t>::min(), -42, 12345, 0}),
              "-2147483648|  -42|12345|  0");
    // The text of a string argument is copied as it is, so the %d inside it takes no argument.
    EXPECT_EQ(Format("[%s][%s][%4s]", {std::string_view(), std::string_view("a b%d"), std::string_view("ab")}),
              "[][a b%d][  ab]");
    EXPECT_EQ(Format("100%% of %d%%", {7}), "100% of 7%");
    // Sequences that are not supported conversions are copied and use no argument.
    EXPECT_EQ(Format("%x %-5d %05.1f %.d %d", {4}), "%x %-5d %05.1f %.d 4");
    // A percent sign with nothing after it is ordinary text.
    EXPECT_EQ(Format("end %", {}), "end %");
    // Arguments that no conversion asks for are ignored.
    EXPECT_EQ(Format("no conversions", {1, 2.0}), "no conversions");
}

TEST(TextFormatFormat, MismatchedAndMissingArgumentsWriteNothing)
{
    // A mismatched argument is still used up, so the next one lines up.
    EXPECT_EQ(Format("[%3d][%.1f][%s][%d]", {2.5, 7, 3, 9}), "[][][][9]");
    // Only the first conversion has an argument. The others write nothing at all, not even the
    // five blanks of %5d, so just the text between them is left.
    EXPECT_EQ(Format("%d-%5d-%s-%.2f.", {1}), "1---.");
    EXPECT_EQ(Format("%d", {}), "");
}

TEST(TextFormatSeparator, DefaultIsPointAndSettingItChangesTheDefaults)
{
    // Must come before the first change, since it restores the value it finds here. Other tests
    // read the default too.
    SeparatorGuard guard;
    EXPECT_EQ(platform::DecimalSeparator(), '.');
    platform::SetDecimalSeparator(',');
    EXPECT_EQ(platform::DecimalSeparator(), ',');
    EXPECT_EQ(Format("%.1f", {2.25}), "2,3");
    EXPECT_EQ(platform::FloatToStr(1.5), "1,5");
    double d = 0;
    EXPECT_TRUE(platform::TryStrToFloat("1,25", d));
    EXPECT_EQ(d, 1.25);
    // The separator replaces the point, so with a comma set the point is no longer accepted.
    EXPECT_FALSE(platform::TryStrToFloat("1.25", d));
    float f = 0;
    EXPECT_TRUE(platform::TryStrToFloat32("-0,5", f));
    EXPECT_EQ(f, -0.5f);
    platform::SetDecimalSeparator('.');
    EXPECT_EQ(Format("%.1f", {2.25}), "2.3");
}

TEST(TextFormatIntToStr, PlainDecimal)
{
    EXPECT_EQ(platform::IntToStr(0), "0");
    EXPECT_EQ(platform::IntToStr(-17), "-17");
    EXPECT_EQ(platform::IntToStr(1234567), "1234567");
    // The smallest int64_t has no positive counterpart, so a conversion that first negates its
    // input would overflow here.
    EXPECT_EQ(platform::IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(platform::IntToStr(std::numeric_limits<int64_t>::max()), "9223372036854775807");
}

TEST(TextFormatFloatToStr, FifteenSignificantDigits)
{
    struct Case {
        double value;
        char separator;
        const char* expected;
    };
    // Values are rounded to 15 significant digits and lose their trailing zeros. Exponent form
    // starts at 1E15 and below 0.0001. A widened float shows its own error: 0.1f prints as
    // 0.100000001490116. Negative zero prints as a plain 0.
    const Case cases[] = {
        {1000.5, '.', "1000.5"},
        {-20.0, '.', "-20"},
        {100.0, '.', "100"},
        {0.0, '.', "0"},
        {-0.0, '.', "0"},
        {0.1, '.', "0.1"},
        {double(0.1f), '.', "0.100000001490116"},
        {double(1e-5f), '.', "9.99999974737875E-6"},
        {0.00000762939453125, '.', "7.62939453125E-6"},
        {18446744073709551616.0, '.', "1.84467440737096E19"},
        {1e15, '.', "1E15"},
        {123456789012345.0, '.', "123456789012345"},
        {999999999999999.0, '.', "999999999999999"},
        {999999999999999.9, '.', "1E15"}, // rounds up out of the fixed range
        {0.0001, '.', "0.0001"},
        {double(0.0001f), '.', "9.99999974737875E-5"}, // the float lies just below 1e-4
        {0.00012345, '.', "0.00012345"},
        {1e-5, '.', "1E-5"},
        {1.0 / 3, '.', "0.333333333333333"},
        {-2.0 / 3, '.', "-0.666666666666667"},
        // exact halves at the 16th digit go up, not to even
        {1000000000000005.0, '.', "1.00000000000001E15"},
        {-1000000000000005.0, '.', "-1.00000000000001E15"},
        {12345678901234.25, '.', "12345678901234.3"},
        {1.5e300, '.', "1.5E300"},
        {-2.5e-300, '.', "-2.5E-300"},
        {std::numeric_limits<double>::max(), '.', "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), '.', "4.94065645841247E-324"},
        {std::numeric_limits<double>::infinity(), '.', "INF"},
        {-std::numeric_limits<double>::infinity(), '.', "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), '.', "NAN"},
        {1.5, ',', "1,5"},
        {18446744073709551616.0, ',', "1,84467440737096E19"},
        {0.00025, ',', "0,00025"},
        {7e-6, ',', "7E-6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FloatToStr(c.value, c.separator), c.expected) << c.expected;
}

TEST(TextFormatFloatToStr, ShortDecimalsSurviveTheRoundTrip)
{
    // Any decimal of at most 15 significant digits is recovered from the
    // nearest double, so printing that double and reading it back must give
    // the same double.
    std::mt19937_64 rng(7);
    // The values have to start as text of at most 15 digits. An arbitrary double can need 17, so
    // random bits would not survive the round trip here.
    std::uniform_int_distribution<int64_t> mantissaDist(1, 999'999'999'999'999);
    std::uniform_int_distribution<int> exponentDist(-320, 293); // stays below DBL_MAX
    for (int i = 0; i < 5000; ++i) {
        // Puts the two draws together as text, such as "7e-3" from 7 and -3.
        const std::string text = platform::IntToStr(mantissaDist(rng)) + "e" + platform::IntToStr(exponentDist(rng));
        double v = 0;
        ASSERT_TRUE(platform::TryStrToFloat(text, v, '.')) << text;
        const std::string printed = platform::FloatToStr(v, '.');
        double back = 0;
        ASSERT_TRUE(platform::TryStrToFloat(printed, back, '.')) << printed;
        ASSERT_EQ(back, v) << text << " printed as " << printed;
    }
}

TEST(TextFormatFloatToStr, EveryFloatSurvivesTheRoundTrip)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint32_t> bitsDist;
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(bitsDist(rng));
        // Infinities and NaNs are skipped because their printed forms, INF and NAN, are not
        // accepted by the parser.
        if (!std::isfinite(f))
            continue;
        // Nine significant digits are enough to identify any float, so 15 leave room to spare.
        const std::string printed = platform::FloatToStr(f, '.');
        float back = 0;
        ASSERT_TRUE(platform::TryStrToFloat32(printed, back, '.')) << printed;
        // Compares with ==, to which both zeros are equal. That matters for -0.0f, which prints as
        // "0" and comes back positive.
        ASSERT_EQ(back, f) << printed;
    }
}

TEST(TextFormatTryStrToFloat, AcceptsTheGrammar)
{
    struct Case {
        const char* text;
        char separator;
        double expected;
    };
    const double dmax = std::numeric_limits<double>::max();
    const double dmin = std::numeric_limits<double>::denorm_min();
    // Digits may be missing on either side of the point, or on both, so "." reads as 0. Results
    // too small for a double become zero and still succeed. 3e-324 is more than half the smallest
    // double, about 4.94e-324, so it goes up to that one. A zero mantissa stays zero whatever its
    // exponent.
    const Case cases[] = {
        {"1.5", '.', 1.5},
        {"  -2.5e3  ", '.', -2500.0},
        {"  +.5", '.', 0.5},
        {"5.", '.', 5.0},
        {".", '.', 0.0},
        {".e5", '.', 0.0},
        {"0001", '.', 1.0},
        {"1E2", '.', 100.0},
        {"1e+2", '.', 100.0},
        {"1e-2", '.', 0.01},
        {"1,5", ',', 1.5},
        {"-1,5E1 ", ',', -15.0},
        {"0.1", '.', 0.1},
        {"1.7976931348623157e308", '.', dmax},
        {"4.9e-324", '.', dmin},
        {"3e-324", '.', dmin},
        {"1e-400", '.', 0.0},
        {"100000e-400", '.', 0.0},
        {"0e99999999999999999999", '.', 0.0},
        {"0.00000000000000000000000000000000000000001e41", '.', 1.0},
        {"123456789012345678901234567890", '.', 123456789012345678901234567890.0},
    };
    for (const Case& c : cases) {
        // No case expects -99, so a call that returned true without storing a result would be
        // noticed.
        double v = -99;
        EXPECT_TRUE(platform::TryStrToFloat(c.text, v, c.separator)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }

    // zeros keep their sign
    double v = 1;
    ASSERT_TRUE(platform::TryStrToFloat("-.", v, '.'));
    // Both zeros compare equal to 0, so only signbit can tell that the minus was kept.
    EXPECT_TRUE(v == 0 && std::signbit(v));
    v = 1;
    ASSERT_TRUE(platform::TryStrToFloat("-1e-400", v, '.'));
    EXPECT_TRUE(v == 0 && std::signbit(v));
    // Starting from a negative value shows that the positive sign was written and not merely left
    // over.
    v = -1;
    ASSERT_TRUE(platform::TryStrToFloat("1e-400", v, '.'));
    EXPECT_TRUE(v == 0 && !std::signbit(v));
}

TEST(TextFormatTryStrToFloat, RejectsEverythingElse)
{
    struct Case {
        const char* text;
        char separator;
    };
    // Too large is an error, unlike too small: 1e400 is refused, and so is 0.0001e400, which is
    // still 1e396. An exponent mark needs at least one digit after it, and blanks may stand only
    // around the number, not inside it.
    const Case cases[] = {
        {"", '.'},          {"   ", '.'},         {"-", '.'},       {"+", '.'},          {"abc", '.'},
        {"1,000", '.'},     {"12.5", ','},        {"1e", '.'},      {"1e+", '.'},        {"1E-", '.'},
        {"e5", '.'},        {"inf", '.'},         {"nan", '.'},     {"INF", '.'},        {"0x10", '.'},
        {"1..2", '.'},      {"1.2.3", '.'},       {"--1", '.'},     {"+-1", '.'},        {"1 2", '.'},
        {"1.5x", '.'},      {"- 1", '.'},         {"1e 5", '.'},    {"1e5.0", '.'},      {"1e400", '.'},
        {"-1e400", '.'},    {"1.8e308", '.'},     {"0.0001e400", '.'}, {"1e99999999999999999999", '.'},
        // only spaces count as blanks
        {"\t5", '.'},      {"5\t", '.'},        {" \t 5 ", '.'},  {"\n5", '.'},         {"5\r", '.'},
        {"\v5", '.'},      {"\f5", '.'},        {"1,5\t", ','},
    };
    for (const Case& c : cases) {
        // A failed parse must leave the caller's value as it was, so that a default set beforehand
        // survives.
        double v = 42;
        EXPECT_FALSE(platform::TryStrToFloat(c.text, v, c.separator)) << '"' << c.text << '"';
        EXPECT_EQ(v, 42) << "changed by a failed parse of \"" << c.text << '"';
        float f = 42;
        EXPECT_FALSE(platform::TryStrToFloat32(c.text, f, c.separator)) << '"' << c.text << '"';
    }
}

TEST(TextFormatTryStrToFloat32, NearestFloatAndRange)
{
    struct Case {
        const char* text;
        float expected;
    };
    // Above 2^24 = 16777216 neighbouring floats lie 2 apart, so 16777217 and 16777219 are ties and
    // go to the neighbour with the even significand, 16777216 and 16777220. With a 64-bit
    // significand, extended values there are 2^-39 apart, about 1.8e-12: an excess of 1e-18 is
    // lost, while 0.00001 remains and tips 16777217.00001 up to 16777218.
    const Case cases[] = {
        {"0.1", 0.1f},
        {" -2.5 ", -2.5f},
        {"3.4e38", 3.4e38f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"3.4028235677e38", std::numeric_limits<float>::max()}, // just below the half to infinity
        {"1.4e-45", std::numeric_limits<float>::denorm_min()},
        {"1e-50", 0.0f},
        // The text is read at extended precision first and then narrowed. A
        // text just off a tie between two floats lands on the tie in extended
        // precision, and the tie goes to the even float.
        {"16777217.000000000000000001", 16777216.0f},
        {"16777217", 16777216.0f},
        {"16777219", 16777220.0f},
        {"1.0000000596046447753906250001", 1.0f},
        {"1.00000005960464477539062501", 1.0f},
        {"-16777217.000000000000000001", -16777216.0f},
        // far enough off the tie that extended precision still sees it
        {"16777217.00001", 16777218.0f},
        {"1.00000005960464478", 1.00000011920928955078125f},
    };
    for (const Case& c : cases) {
        float f = -99;
        EXPECT_TRUE(platform::TryStrToFloat32(c.text, f, '.')) << c.text;
        EXPECT_EQ(f, c.expected) << c.text;
    }
    float f = 0;
    ASSERT_TRUE(platform::TryStrToFloat32("16777217,000000000000000001", f, ','));
    EXPECT_EQ(f, 16777216.0f);
    f = 1;
    // The value is too small for a float but succeeds as zero, and the minus sign is kept.
    ASSERT_TRUE(platform::TryStrToFloat32("-1e-50", f, '.'));
    EXPECT_TRUE(f == 0 && std::signbit(f));

    // The limit is not the largest float itself but the half step above it, near 3.40282356779e38.
    // 3.40282357e38 lies just past that and is refused, though 3.4028235677e38 in the table above
    // still reads as the largest float.
    for (const char* text : {"1e39", "3.5e38", "-3.5e38", "1e400", "3.40282357e38", "1e5000"}) {
        // Set again for each text, so every refusal is checked for leaving the value alone.
        f = 7;
        EXPECT_FALSE(platform::TryStrToFloat32(text, f, '.')) << text;
        EXPECT_EQ(f, 7) << text;
    }
}

TEST(TextFormatTryStrToInt, SignedDecimalInRange)
{
    struct Good {
        const char* text;
        int32_t expected;
    };
    // Leading zeros and a plus sign are fine, and both ends of the int32_t range are included.
    const Good good[] = {
        {"0", 0}, {"+7", 7}, {"-7", -7}, {"007", 7}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
    };
    for (const Good& c : good) {
        int32_t v = -99;
        EXPECT_TRUE(platform::TryStrToInt(c.text, v)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
    // Stricter than the float parser, which allows spaces around the number. 2147483648 and
    // -2147483649 are each one step outside the range and must fail rather than wrap.
    for (const char* text :
         {"", "-", "+", "1.0", "1a", " 1", "1 ", "+-1", "-+1", "--1", "2147483648", "-2147483649", "99999999999",
          "1e3", "0x1"}) {
        int32_t v = 5;
        EXPECT_FALSE(platform::TryStrToInt(text, v)) << '"' << text << '"';
        EXPECT_EQ(v, 5) << text;
    }
}
