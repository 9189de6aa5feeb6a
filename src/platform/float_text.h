#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// Exact conversions between floats and decimal digits, under the number formatting: the shortest
// digits come from {fmt}, reading goes through strtof. The web build's standard library has no
// floating-point <charconv>, so this does the work on every platform alike, and the tests hold
// it against <charconv> natively.
namespace casesim::float_text {

// value = 0.d1 d2 ... dn * 10^pointPosition, digits as ASCII. No digits means zero.
struct DecimalDigits {
  std::array<char, 12> storage{};
  std::size_t length = 0;
  std::ptrdiff_t pointPosition = 0;

  char* first() { return storage.data(); }
  char* last() { return storage.data() + length; }
  const char* first() const { return storage.data(); }
  const char* last() const { return storage.data() + length; }
  std::size_t count() const { return length; }
  std::string_view view() const { return {first(), length}; }
};

// The fewest digits that read back as `magnitude` (finite, not negative), the nearest to it
// when several have that length: the float's shortest round-trip form. Zero is "0".
DecimalDigits shortestDigits(float magnitude);

// Keeps the first `kept` digits (none when negative), rounding half up in magnitude. The digits
// are exact, so the first dropped digit alone decides.
void roundHalfUp(DecimalDigits& digits, std::ptrdiff_t kept);

// The float nearest to [-]integerDigits.fractionDigits (both plain ASCII digit runs), or
// nothing when that lies outside the float range.
std::optional<float> parseDecimal(bool negative, std::string_view integerDigits, std::string_view fractionDigits);

// What parseDecimal gives for `value` (finite) rounded half up to two decimals on its shortest
// digits, signed as text is ("-" only when not zero), worked out on the binary value alone.
// Nothing when that cannot tell: a half cent within half a float gap of `value` (its digits may
// round the other way), or a result that ties between two floats.
std::optional<float> centsFromBinary(float value);

}  // namespace casesim::float_text
