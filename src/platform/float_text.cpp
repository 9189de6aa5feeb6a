#include "platform/float_text.h"

#include <fmt/compile.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace casesim::float_text {

namespace {

// Adds one unit in the last place; returns true when the carry runs off the front (99 -> 00).
bool incrementDigits(char* first, char* last) {
  for (char* p = last; p != first;) {
    --p;
    if (*p != '9') {
      ++*p;
      return false;
    }
    *p = '0';
  }
  return true;
}

void incrementLastPlace(DecimalDigits& digits) {
  if (incrementDigits(digits.first(), digits.last())) {
    // The digits were all nines and are zeros now: the value is the next power of ten.
    digits.storage[0] = '1';
    digits.length = 1;
    ++digits.pointPosition;
  }
}

// Reads {fmt}'s shortest form, which is fixed ("0.001", "100") or scientific ("1e-45",
// "3.4028235e+38") as it sees fit. Leading and trailing zeros only move the point, so the
// significant digits fit the storage however long the fixed form runs.
DecimalDigits fromShortestText(const char* first, const char* last) {
  const char* const exponentMark = std::find(first, last, 'e');
  DecimalDigits digits;
  std::size_t pendingZeros = 0;
  bool afterPoint = false;
  for (const char* p = first; p != exponentMark; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    if (!afterPoint) {
      ++digits.pointPosition;
    }
    if (*p == '0') {
      if (digits.length == 0) {
        --digits.pointPosition;
      } else {
        ++pendingZeros;
      }
      continue;
    }
    for (; pendingZeros > 0; --pendingZeros) {
      digits.storage[digits.length++] = '0';
    }
    digits.storage[digits.length++] = *p;
  }
  if (exponentMark != last) {
    const char* power = exponentMark + 1;
    if (power != last && *power == '+') {
      ++power;  // from_chars takes a '-' but not a '+'.
    }
    int exponent = 0;
    std::from_chars(power, last, exponent);
    digits.pointPosition += exponent;
  }
  if (digits.length == 0) {
    digits.storage[0] = '0';
    digits.length = 1;
    digits.pointPosition = 1;
  }
  return digits;
}

// "[-]digits e exponent", NUL-terminated for strtof, which then needs no radix character and
// so ignores the C locale. Labels fit the local buffer; only absurd digit runs reach the heap.
class ExponentText {
 public:
  ExponentText(bool negative, std::string_view integerDigits, std::string_view fractionDigits,
               std::ptrdiff_t exponent) {
    const std::size_t needed = integerDigits.size() + fractionDigits.size() + kSignExponentAndNul;
    char* out = local_.data();
    if (needed > local_.size()) {
      heap_.resize(needed);
      out = heap_.data();
    }
    first_ = out;
    if (negative) {
      *out++ = '-';
    }
    out = std::copy(integerDigits.begin(), integerDigits.end(), out);
    out = std::copy(fractionDigits.begin(), fractionDigits.end(), out);
    *out++ = 'e';
    out = std::to_chars(out, out + kExponentRoom, exponent).ptr;
    *out = '\0';
    last_ = out;
  }
  ExponentText(const ExponentText&) = delete;
  ExponentText& operator=(const ExponentText&) = delete;

  const char* first() const { return first_; }
  const char* last() const { return last_; }

 private:
  static constexpr std::size_t kExponentRoom = 21;
  static constexpr std::size_t kSignExponentAndNul = 1 + 1 + kExponentRoom + 1;

  std::array<char, 96> local_{};
  std::string heap_;
  const char* first_ = nullptr;
  const char* last_ = nullptr;
};

std::optional<float> readByStrtof(const ExponentText& text) {
  char* end = nullptr;
  const float value = std::strtof(text.first(), &end);
  if (end != text.last() || std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

// A double exactly halfway between two neighbouring floats: a one just past the float's 24 bits
// and nothing below it. Only for doubles in the normal float range.
bool isFloatTie(double value) {
  constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kHalfFloatUnit = std::uint64_t{1} << 28;
  return (std::bit_cast<std::uint64_t>(value) & kBelowFloat) == kHalfFloatUnit;
}

bool isNonZero(std::string_view digits) {
  return std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; });
}

}  // namespace

DecimalDigits shortestDigits(float magnitude) {
  std::array<char, 48> text{};
  const auto written = fmt::format_to_n(text.data(), text.size(), FMT_COMPILE("{}"), magnitude);
  return fromShortestText(text.data(), written.out);
}

void roundHalfUp(DecimalDigits& digits, std::ptrdiff_t kept) {
  if (kept >= static_cast<std::ptrdiff_t>(digits.count())) {
    return;
  }
  if (kept < 0) {
    digits.length = 0;  // Every digit lies below the first dropped place.
    return;
  }
  const bool roundUp = digits.first()[kept] >= '5';
  digits.length = static_cast<std::size_t>(kept);
  if (roundUp) {
    incrementLastPlace(digits);
  }
}

std::optional<float> parseDecimal(bool negative, std::string_view integerDigits, std::string_view fractionDigits) {
  const ExponentText text(negative, integerDigits, fractionDigits, -static_cast<std::ptrdiff_t>(fractionDigits.size()));
  const std::optional<float> value = readByStrtof(text);
  // Underflow to zero is out of range too, as <charconv> reports it.
  if (value && *value == 0.0f && (isNonZero(integerDigits) || isNonZero(fractionDigits))) {
    return std::nullopt;
  }
  return value;
}

std::optional<float> centsFromBinary(float value) {
  // From 2^17 on floats lie 1/128 or more apart, which leaves no value far enough from a half cent.
  constexpr float kLimit = 131072.0f;
  const float magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) return std::nullopt;
  // Exact: 24 bits times 7 bits. The shortest digits lie within half the gap to a neighbour, and
  // the gap above is never the narrower one.
  const double cents = static_cast<double>(magnitude) * 100.0;
  const float above = std::bit_cast<float>(std::bit_cast<std::uint32_t>(magnitude) + 1);
  const double halfGap = (static_cast<double>(above) - static_cast<double>(magnitude)) * 50.0;
  const double whole = std::floor(cents);
  const double fraction = cents - whole;
  if (std::fabs(fraction - 0.5) <= halfGap) return std::nullopt;
  const double rounded = fraction > 0.5 ? whole + 1.0 : whole;
  if (rounded == 0.0) return 0.0f;
  const double quotient = rounded / 100.0;
  // Rounding to double first is harmless unless the double is a tie between two floats.
  if (isFloatTie(quotient)) return std::nullopt;
  const auto nearest = static_cast<float>(quotient);
  return std::signbit(value) ? -nearest : nearest;
}

}  // namespace casesim::float_text
