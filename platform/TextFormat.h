#pragma once
// Text formatting and conversion as the forms need them, independent of the C
// library's locale: the decimal separator is passed in explicitly (by default
// the one set at start-up from the user's regional settings), and there are
// never thousands separators.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// The user's decimal separator; '.' until the application sets it.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

using FormatArg = std::variant<int32_t, double, std::string_view>;

// printf-style formatting with the conversions the forms use: %d, %Nd, %.Nf,
// %N.Mf, %s and %%. Fixed notation is rounded on the exact decimal expansion,
// halves away from zero; a result of zero has no sign; infinities and NaN
// print as INF, -INF and NAN.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args,
                   char separator = DecimalSeparator());

std::string IntToStr(int64_t value);

// General form with 15 significant digits: fixed notation for 0 and for
// magnitudes in [1e-4, 1e15), otherwise d.dddE-5 style.
std::string FloatToStr(double value, char separator = DecimalSeparator());

// Accepts optional spaces, an optional sign, digits with at most one decimal
// separator (at least one digit or the separator), an optional exponent and
// optional spaces; anything else (a tab too) fails.
bool TryStrToFloat(std::string_view text, double& value, char separator = DecimalSeparator());

// The same, read at extended precision (long double) and then narrowed to
// the nearest 32-bit float; a value beyond the float range fails as well.
bool TryStrToFloat32(std::string_view text, float& value, char separator = DecimalSeparator());

// Decimal 32-bit integer with an optional sign and nothing else.
bool TryStrToInt(std::string_view text, int32_t& value);

} // namespace platform
