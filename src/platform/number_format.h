#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casesim {

// The part of the player's locale that number text depends on. Only the decimal separator
// matters: the game never groups digits.
struct NumberCulture {
  char decimalSeparator = '.';

  // Accepts language tags as browsers give them ("de-DE", "fr", "pt-BR") and POSIX locale
  // names ("de_DE.UTF-8", "sr_RS@latin"). Empty, unknown, "C" and "POSIX" give '.'.
  static NumberCulture fromTag(std::string_view tag);
  // The first non-empty of LC_ALL, LC_NUMERIC and LANG, as the C library would pick it.
  static NumberCulture fromEnvironment();

  bool operator==(const NumberCulture&) const = default;
};

// Patterns are "0", "0.00", "0.000\n" and the like: a "0", optionally "." and a run of zeros
// giving the number of decimals, then literal text copied as it stands. Rounding is half away
// from zero on the float's shortest round-trip decimal form, so 2.675f shows as "2.68" even
// though its binary value lies just below. A value that rounds to zero shows without a sign
// ("0.00", never "-0.00"). NaN and the infinities show as "NaN", "Infinity" and "-Infinity",
// still followed by the literal text.
std::string formatNumber(float value, std::string_view pattern, const NumberCulture& culture);
// Same text appended to `out`; reusing `out` keeps per-frame label updates allocation-free.
void appendNumber(std::string& out, float value, std::string_view pattern, const NumberCulture& culture);

// Plain decimal, no grouping.
std::string formatInt(std::int32_t value);

// Reads what formatNumber writes: an optional '-', digits, and optionally the culture's
// separator followed by digits. Anything else, including the other culture's separator,
// surrounding spaces and trailing text, is rejected.
std::optional<float> parseNumber(std::string_view text, const NumberCulture& culture);

// What parseNumber reads from formatNumber(value, "0.00", culture) in that same culture, whichever
// it is, without making the text when it can: a price label read back. NaN and the infinities read
// as nothing.
std::optional<float> centsReadBack(float value);

}  // namespace casesim
