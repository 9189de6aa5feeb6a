/*
 * Writes numbers as text and reads them back, with a decimal comma or point chosen from a language
 * tag. appendNumber() splits its pattern into a count of decimals and literal text, rounds the
 * value's decimal digits to that count, lays them around the separator and adds the literal.
 * parseNumber() is stricter and takes only an optional minus, digits and possibly a separator with
 * more digits. centsReadBack() joins both ways to give the value that remains after a trip through
 * two decimals.
 */
#include "platform/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/float_text.h"

namespace casesim {

namespace {

// Languages whose everyday decimal separator is a comma. Everything else gets a point,
// which is also what the C and POSIX locales use.
constexpr std::array<std::string_view, 47> kCommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "nb", "nl",
    "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi",
};
// The binary search in usesDecimalComma() would miss languages if the table were out of order.
static_assert(std::is_sorted(kCommaLanguages.begin(), kCommaLanguages.end()));

constexpr std::size_t kMaxLanguageLength = 3;

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The language subtag is everything before the region, codeset or modifier.
std::string_view languageSubtag(std::string_view tag) {
  // "de_DE.UTF-8" gives "de". When no delimiter is found, npos is cut down to the size and the
  // whole tag is kept.
  return tag.substr(0, std::min(tag.find_first_of("-_.@"), tag.size()));
}

bool usesDecimalComma(std::string_view tag) {
  const std::string_view subtag = languageSubtag(tag);
  // "C" is too short and "POSIX" too long, so both get the point.
  if (subtag.size() < 2 || subtag.size() > kMaxLanguageLength ||
      !std::all_of(subtag.begin(), subtag.end(), isAsciiLetter)) {
    return false;
  }
  // The table is in lower case, so "DE" has to be lowered before the search.
  std::array<char, kMaxLanguageLength> lowered{};
  for (std::size_t i = 0; i < subtag.size() && i < lowered.size(); ++i) {
    lowered[i] = asciiLower(subtag[i]);
  }
  return std::binary_search(kCommaLanguages.begin(), kCommaLanguages.end(),
                            std::string_view(lowered.data(), subtag.size()));
}

struct NumberPattern {
  std::size_t decimals = 0;
  std::string_view literal;
};

// "0.00 kg" gives two decimals and the literal " kg". A pattern that does not start with '0' is
// literal as a whole, and the number is still written in front of it without decimals.
NumberPattern parsePattern(std::string_view pattern) {
  NumberPattern parsed{0, pattern};
  if (pattern.empty() || pattern.front() != '0') {
    return parsed;
  }
  std::size_t end = 1;
  if (pattern.size() > 1 && pattern[1] == '.') {
    // The search starts after the point, and npos becomes the pattern's size: "0." counts no
    // zeros, so its point stays in the literal.
    const std::size_t zeros = std::min(pattern.find_first_not_of('0', 2), pattern.size()) - 2;
    // A '.' without zeros after it is literal text, not a decimal point.
    if (zeros > 0) {
      parsed.decimals = zeros;
      end = 2 + zeros;
    }
  }
  parsed.literal = pattern.substr(end);
  return parsed;
}

void appendNonFinite(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else {
    out += value < 0.0f ? "-Infinity" : "Infinity";
  }
}

void appendFinite(std::string& out, float value, const NumberPattern& pattern, char separator) {
  float_text::DecimalDigits digits = float_text::shortestDigits(std::fabs(value));
  // The cut is counted from the first digit: digits 12345 with the point after two of them and two
  // decimals are cut after four.
  float_text::roundHalfUp(digits, digits.pointPosition + static_cast<std::ptrdiff_t>(pattern.decimals));

  // Tested after rounding, so that -0.001 with two decimals becomes "0.00" without a minus.
  const bool isZero = std::all_of(digits.first(), digits.last(), [](char c) { return c == '0'; });
  if (std::signbit(value) && !isZero) {
    out += '-';
  }
  const std::size_t count = digits.count();
  const std::ptrdiff_t point = digits.pointPosition;
  // Integer part: the digits before the point, then zeros up to the point; "0" if none.
  if (point <= 0) {
    out += '0';
  } else {
    const auto integerDigits = static_cast<std::size_t>(point);
    const std::size_t written = std::min(integerDigits, count);
    out.append(digits.first(), written);
    // Digits 12 with the point at 4 give "1200".
    out.append(integerDigits - written, '0');
  }
  if (pattern.decimals == 0) {
    return;
  }
  // Fraction: zeros down to the first digit, the digits, then zeros to the pattern's width.
  out += separator;
  // A negative point means zeros between the separator and the first digit: digit 5 with point -2
  // and three decimals gives "0.005". The minimum keeps these zeros within the pattern's width.
  const auto leadingZeros = std::min(pattern.decimals, static_cast<std::size_t>(std::max<std::ptrdiff_t>(-point, 0)));
  const auto fractionStart = static_cast<std::size_t>(std::max<std::ptrdiff_t>(point, 0));
  const std::size_t fractionDigits = count > fractionStart ? count - fractionStart : 0;
  out.append(leadingZeros, '0');
  out.append(digits.first() + fractionStart, fractionDigits);
  // The subtraction is unsigned and relies on the rounding having left no digit beyond the
  // pattern's width. Digits 15 with point 1 and three decimals give "1.500".
  out.append(pattern.decimals - leadingZeros - fractionDigits, '0');
}

bool isDigitRun(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isDigit); }

}  // namespace

NumberCulture NumberCulture::fromTag(std::string_view tag) { return NumberCulture{usesDecimalComma(tag) ? ',' : '.'}; }

NumberCulture NumberCulture::fromEnvironment() {
  // The first variable that is set and not empty decides, even if its language is unknown:
  // LC_ALL=C wins over a German LANG and gives a point.
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return fromTag(value);
    }
  }
  return NumberCulture{};
}

// Appends to what `out` already holds. The pattern's literal also follows NaN and the infinities.
void appendNumber(std::string& out, float value, std::string_view pattern, const NumberCulture& culture) {
  const NumberPattern parsed = parsePattern(pattern);
  if (std::isfinite(value)) {
    appendFinite(out, value, parsed, culture.decimalSeparator);
  } else {
    appendNonFinite(out, value);
  }
  out += parsed.literal;
}

std::string formatNumber(float value, std::string_view pattern, const NumberCulture& culture) {
  std::string out;
  appendNumber(out, value, pattern, culture);
  return out;
}

std::string formatInt(std::int32_t value) {
  std::array<char, 12> text{};
  // Twelve characters hold "-2147483648", so the call cannot fail.
  char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

std::optional<float> parseNumber(std::string_view text, const NumberCulture& culture) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  const std::size_t at = text.find(culture.decimalSeparator);
  const std::string_view integerDigits = text.substr(0, at);
  const std::string_view fractionDigits = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
  // Digits are required on both sides of a separator, so "5.", ".5" and a lone "-" are refused, as
  // are a plus sign, spaces and a second separator.
  if (!isDigitRun(integerDigits) || (at != std::string_view::npos && !isDigitRun(fractionDigits))) {
    return std::nullopt;
  }
  return float_text::parseDecimal(negative, integerDigits, fractionDigits);
}

std::optional<float> centsReadBack(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  // The text below is only built when this shortcut gives no answer.
  if (const std::optional<float> quick = float_text::centsFromBinary(value)) return quick;
  // The separator is the same both ways, so any culture reads its own text alike.
  std::string text;
  const NumberCulture culture;
  appendNumber(text, value, "0.00", culture);
  return parseNumber(text, culture);
}

}  // namespace casesim
