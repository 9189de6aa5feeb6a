#include "platform/float_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace casesim::float_text {

namespace {

__extension__ typedef unsigned __int128 UInt128;

// Nine significant digits always read back as the same float.
constexpr int kMaxFloatDigits = 9;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

void trimTrailingZeros(DecimalDigits& digits) {
  while (digits.count() > 1 && *(digits.last() - 1) == '0') {
    --digits.length;
  }
}

// If some candidate of a precision reads back, the nearest of every higher precision does too,
// so the shortest precision can be found by bisection. `candidateAt(precision)` returns an
// optional DecimalDigits.
template <typename CandidateAt>
DecimalDigits shortestByBisection(CandidateAt candidateAt) {
  int low = 1;
  int high = kMaxFloatDigits;
  std::optional<DecimalDigits> shortest;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (std::optional<DecimalDigits> candidate = candidateAt(middle)) {
      shortest = candidate;
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  if (!shortest) {
    shortest = candidateAt(kMaxFloatDigits);
  }
  trimTrailingZeros(*shortest);
  return *shortest;
}

// ---- Exact integer path -------------------------------------------------------------------

// Beyond these binary exponents the products below would not fit 128 bits.
constexpr int kMinExactExponent = -64;
constexpr int kMaxExactExponent = 60;

struct BinaryFloat {
  std::uint32_t mantissa = 0;
  int exponent = 0;  // value = mantissa * 2^exponent
  bool lowerGapHalved = false;
};

BinaryFloat decompose(float magnitude) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const std::uint32_t biased = bits >> 23;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (biased == 0) {
    return {fraction, -149, false};
  }
  // At a power of two the float below is half as far away as the one above.
  return {fraction | 0x800000u, static_cast<int>(biased) - 150, fraction == 0 && biased > 1};
}

constexpr std::array<UInt128, 39> makePowersOfTen() {
  std::array<UInt128, 39> powers{};
  UInt128 power = 1;
  for (UInt128& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}
constexpr std::array<UInt128, 39> kPowersOfTen = makePowersOfTen();

UInt128 powerOfTen(int exponent) { return kPowersOfTen[static_cast<std::size_t>(exponent)]; }

// A non-negative rational as its integer part and whether nothing was cut off.
struct Truncated {
  std::uint64_t whole = 0;
  bool exact = true;
};

// The float and the midpoints to its neighbours, each times 10^scale. A decimal strictly between
// low and high (or on them, for an even mantissa) reads back as the float.
struct DecimalWindow {
  Truncated low;
  Truncated value;
  Truncated high;
  bool boundsReadBack = false;
  int decimalExponent = 0;  // 10^decimalExponent <= value < 10^(decimalExponent + 1)
  int scale = 0;
};

// Ten significant digits: one more than a float ever needs, so every precision can be rounded
// from them.
constexpr int kWindowDigits = kMaxFloatDigits + 1;

// numerator / 2^shift * 10^scale, truncated.
Truncated scaleDown(UInt128 numerator, unsigned shift, int scale) {
  if (scale >= 0) {
    const UInt128 product = numerator * powerOfTen(scale);
    const UInt128 mask = (UInt128{1} << shift) - 1;
    return {static_cast<std::uint64_t>(product >> shift), (product & mask) == 0};
  }
  const UInt128 denominator = powerOfTen(-scale) << shift;
  return {static_cast<std::uint64_t>(numerator / denominator), numerator % denominator == 0};
}

DecimalWindow decimalWindow(const BinaryFloat& f) {
  // Four times the mantissa leaves room for the quarter-step lower bound at a power of two.
  const UInt128 value = UInt128{f.mantissa} * 4;
  const UInt128 high = value + 2;
  const UInt128 low = value - (f.lowerGapHalved ? 1 : 2);
  const int exponent = f.exponent - 2;
  const unsigned widen = exponent > 0 ? static_cast<unsigned>(exponent) : 0;
  const unsigned shift = exponent < 0 ? static_cast<unsigned>(-exponent) : 0;

  DecimalWindow window;
  // floor(log2 v * log10 2) is the decimal exponent or one below it.
  const int binaryExponentOfTop = 31 - std::countl_zero(f.mantissa) + f.exponent;
  window.decimalExponent = (binaryExponentOfTop * 78913) >> 18;
  window.scale = kWindowDigits - 1 - window.decimalExponent;
  window.value = scaleDown(value << widen, shift, window.scale);
  if (window.value.whole >= static_cast<std::uint64_t>(powerOfTen(kWindowDigits))) {
    ++window.decimalExponent;
    --window.scale;
    window.value = scaleDown(value << widen, shift, window.scale);
  }
  window.low = scaleDown(low << widen, shift, window.scale);
  window.high = scaleDown(high << widen, shift, window.scale);
  window.boundsReadBack = f.mantissa % 2 == 0;
  return window;
}

bool readsBack(const DecimalWindow& w, std::uint64_t scaled) {
  if (w.boundsReadBack) {
    const bool aboveLow = scaled > w.low.whole || (scaled == w.low.whole && w.low.exact);
    return aboveLow && scaled <= w.high.whole;
  }
  const bool belowHigh = scaled < w.high.whole || (scaled == w.high.whole && !w.high.exact);
  return scaled > w.low.whole && belowHigh;
}

DecimalDigits digitsOf(std::uint64_t candidate, std::ptrdiff_t pointOffset) {
  DecimalDigits digits;
  char* const end = std::to_chars(digits.first(), digits.storage.data() + digits.storage.size(), candidate).ptr;
  digits.length = static_cast<std::size_t>(end - digits.first());
  digits.pointPosition = static_cast<std::ptrdiff_t>(digits.length) + pointOffset;
  return digits;
}

std::optional<DecimalDigits> exactCandidate(const DecimalWindow& w, int precision) {
  const auto unit = static_cast<std::uint64_t>(powerOfTen(kWindowDigits - precision));
  const std::uint64_t quotient = w.value.whole / unit;
  const std::uint64_t remainder = w.value.whole % unit;
  const std::uint64_t half = unit / 2;
  // Nearest, ties to even as <charconv> breaks them; a cut-off tail lifts an apparent tie.
  const bool up = remainder > half || (remainder == half && (!w.value.exact || quotient % 2 == 1));
  const std::uint64_t nearest = quotient + (up ? 1 : 0);
  for (const std::uint64_t candidate : {nearest, nearest + 1}) {
    // Just above a power of two the gap below is half the gap above, so the nearest candidate
    // can miss while the next one up still reads back.
    if (readsBack(w, candidate * unit)) {
      return digitsOf(candidate, w.decimalExponent + 1 - precision);
    }
  }
  return std::nullopt;
}

// ---- printf path ----------------------------------------------------------------------------

// Reads "d.ddde+xx". The radix character is skipped, not matched: printf's follows the locale.
DecimalDigits fromScientific(const char* first, const char* last) {
  const char* const exponent = std::find(first, last, 'e');
  DecimalDigits digits;
  for (const char* p = first; p != exponent && digits.length < digits.storage.size(); ++p) {
    if (isDigit(*p)) {
      digits.storage[digits.length++] = *p;
    }
  }
  const char* power = exponent == last ? last : exponent + 1;
  if (power != last && *power == '+') {
    ++power;  // from_chars takes a '-' but not a '+'.
  }
  int exponentValue = 0;
  std::from_chars(power, last, exponentValue);
  digits.pointPosition = exponentValue + 1;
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

bool readsBackAs(const DecimalDigits& digits, float magnitude) {
  const ExponentText text(false, digits.view(), {}, digits.pointPosition - static_cast<std::ptrdiff_t>(digits.count()));
  const std::optional<float> value = readByStrtof(text);
  return value && *value == magnitude;
}

// The nearest decimal of `precision` significant digits, or the next one up, if either reads
// back as `magnitude`.
std::optional<DecimalDigits> printfCandidate(float magnitude, int precision) {
  std::array<char, 32> text{};
  const int length = std::snprintf(text.data(), text.size(), "%.*e", precision - 1, static_cast<double>(magnitude));
  const DecimalDigits nearest =
      fromScientific(text.data(), text.data() + std::clamp(length, 0, static_cast<int>(text.size()) - 1));
  DecimalDigits above = nearest;
  incrementLastPlace(above);
  for (const DecimalDigits& candidate : {nearest, above}) {
    if (readsBackAs(candidate, magnitude)) {
      return candidate;
    }
  }
  return std::nullopt;
}

bool isNonZero(std::string_view digits) {
  return std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; });
}

}  // namespace

DecimalDigits shortestDigits(float magnitude) {
  const BinaryFloat f = decompose(magnitude);
  if (f.mantissa == 0) {
    DecimalDigits zero;
    zero.storage[0] = '0';
    zero.length = 1;
    zero.pointPosition = 1;
    return zero;
  }
  if (f.exponent < kMinExactExponent || f.exponent > kMaxExactExponent) {
    return shortestDigitsByPrintf(magnitude);
  }
  const DecimalWindow window = decimalWindow(f);
  return shortestByBisection([&](int precision) { return exactCandidate(window, precision); });
}

DecimalDigits shortestDigitsByPrintf(float magnitude) {
  return shortestByBisection([&](int precision) { return printfCandidate(magnitude, precision); });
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

}  // namespace casesim::float_text
