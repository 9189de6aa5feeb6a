/*
 * Checks conversions between floats and decimal digits, taking the standard library's <charconv>
 * as the reference and small worked tables where rounding needs its own answers. Two generators
 * supply floats whose shortest digits must equal those of to_chars, while the parse test hands the
 * same sign, integer and fraction digits to parseDecimal and to from_chars. Decimal numbers are
 * digit strings plus a point position counted from the front, so "2675" with position 1 is 2.675
 * and "5" with position -2 is 0.005.
 */
#include "platform/float_text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace casesim::float_text {
namespace {

// The edges of the float range and every power of two with its neighbours, where the gap to
// the float below halves.
std::vector<float> edgeFloats() {
  // The largest float has to be listed by hand, since the loop below goes no higher than 2^127 and
  // its next neighbour.
  std::vector<float> values = {0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max()};
  // 2^-149 is the smallest subnormal and 2^127 the largest power of two a float can hold, so each
  // power is exact and its upper neighbour stays finite.
  for (int exponent = -149; exponent <= 127; ++exponent) {
    const float power = std::ldexp(1.0f, exponent);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0f));
    values.push_back(std::nextafter(power, std::numeric_limits<float>::infinity()));
  }
  return values;
}

// Floats the game shows (whole numbers, prices in cents) and random bit patterns.
std::vector<float> commonFloats() {
  std::vector<float> values;
  for (int i = 0; i <= 20000; ++i) {
    values.push_back(static_cast<float>(i));
    values.push_back(static_cast<float>(i) / 100.0f);
    // Reaches 199400 at i = 20000. The products above 2^24 may already be rounded before the
    // division, which gives less regular values than plain cents.
    values.push_back(static_cast<float>(i) * 997.0f / 100.0f);
  }
  // The fixed seed makes a failing value come back on the next run.
  SeededRandom random(11);
  // The loop above leaves 60003 values, so this adds 39997 random ones; counting the size keeps
  // the total fixed however many patterns are dropped.
  while (values.size() < 100000) {
    // Shifting by 33 leaves 31 bits, so the sign bit is clear and no value is negative.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random.nextBits() >> 33));
    // Patterns with all exponent bits set are infinities or NaNs, which have no digits to compare.
    if (std::isfinite(value)) {
      values.push_back(value);
    }
  }
  return values;
}

// <charconv>'s shortest scientific form, as digits and point position.
std::pair<std::string, std::ptrdiff_t> charconvDigits(float value) {
  std::array<char, 32> text{};
  char* const end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific).ptr;
  const std::string scientific(text.data(), end);
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') {
      digits += c;
    }
  }
  // Scientific form has one digit before its point, so the point position is the exponent plus
  // one: 1234.5 prints as 1.2345e+03 and becomes "12345" with position 4, and 0.05 prints as 5e-02
  // and becomes "5" with position -1.
  return {digits, std::stoi(scientific.substr(e + 1)) + 1};
}

// The bit pattern in the message identifies the float exactly, which its printed decimal might
// not.
void expectCharconvDigits(const DecimalDigits& actual, float value) {
  const auto [expectedDigits, expectedPoint] = charconvDigits(value);
  ASSERT_EQ(actual.view(), expectedDigits) << "bits " << std::bit_cast<std::uint32_t>(value);
  ASSERT_EQ(actual.pointPosition, expectedPoint) << "bits " << std::bit_cast<std::uint32_t>(value);
}

TEST(FloatText, ShortestDigitsMatchCharconv) {
  for (const std::vector<float>& values : {edgeFloats(), commonFloats()}) {
    for (const float value : values) {
      // A fatal assertion only leaves the helper it stands in; this wrapper also ends the test, so
      // one mismatch does not repeat for thousands of values.
      ASSERT_NO_FATAL_FAILURE(expectCharconvDigits(shortestDigits(value), value));
    }
  }
}

struct ParseCase {
  bool negative;
  std::string integerDigits;
  std::string fractionDigits;
};

// Gives no value when from_chars reports an error, such as a number out of float range, or when it
// stops before the end of the text.
std::optional<float> charconvParse(const ParseCase& c) {
  const std::string text = (c.negative ? "-" : "") + c.integerDigits + "." + c.fractionDigits;
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

TEST(FloatText, ParseMatchesCharconv) {
  // 16777217 is 2^24 + 1, halfway between two floats, so it tests the tie. The long zero runs test
  // scale: one case is far below the smallest float, and another is just 7 behind 200 leading
  // zeros.
  std::vector<ParseCase> cases = {
      {false, "0", "0"},
      {true, "0", "0"},
      {false, "1", "5"},
      {true, "123456", "78"},
      {false, "2", "675"},
      {false, "16777217", "0"},
      {false, "340282356779733661637539395458142568448", "0"},  // Past the largest float.
      {false, "1" + std::string(40, '0'), "0"},
      {false, "0", std::string(50, '0') + "1"},
      {false, std::string(200, '0') + "7", std::string(150, '0')},
  };
  for (int cents = 0; cents < 100000; cents += 7) {
    // Adding 100 and dropping the first character keeps the leading zero of the cents: 707 gives
    // "7" and "07". Odd amounts are negative, and the step of 7 makes the signs alternate.
    cases.push_back({cents % 2 == 1, std::to_string(cents / 100), std::to_string(100 + cents % 100).substr(1)});
  }
  for (const ParseCase& c : cases) {
    EXPECT_EQ(parseDecimal(c.negative, c.integerDigits, c.fractionDigits), charconvParse(c))
        << (c.negative ? "-" : "") << c.integerDigits << "." << c.fractionDigits;
  }
}

// The kept field counts digits from the front, not decimals. Rounding to cents therefore keeps
// pointPosition + 2 digits: 3 for 2.675, 0 for 0.005 and -1 for 0.0005.
struct RoundCase {
  std::string_view digits;
  std::ptrdiff_t pointPosition;
  std::ptrdiff_t kept;
  std::string_view expectedDigits;
  std::ptrdiff_t expectedPointPosition;
};

DecimalDigits makeDigits(std::string_view text, std::ptrdiff_t pointPosition) {
  DecimalDigits digits;
  std::copy(text.begin(), text.end(), digits.first());
  digits.length = text.size();
  digits.pointPosition = pointPosition;
  return digits;
}

TEST(FloatText, RoundHalfUpCarriesIntoNewDigit) {
  // With 0 kept, a leading 5 still carries into a new digit, so 0.005 becomes 0.01, but with -1
  // kept nothing is left. A carry through nines drops the zeros and moves the point: 9.95 to one
  // digit is "1" with position 2, that is 10.
  const std::vector<RoundCase> cases = {
      {"2675", 1, 3, "268", 1}, {"2674", 1, 3, "267", 1}, {"9999993", 0, 2, "1", 1}, {"5", -2, 0, "1", -1},
      {"4", -2, 0, "", -2},     {"5", -3, -1, "", -3},    {"125", 1, 5, "125", 1},   {"995", 1, 1, "1", 2},
  };
  for (const RoundCase& c : cases) {
    DecimalDigits digits = makeDigits(c.digits, c.pointPosition);
    roundHalfUp(digits, c.kept);
    EXPECT_EQ(digits.view(), c.expectedDigits) << c.digits << " kept " << c.kept;
    EXPECT_EQ(digits.pointPosition, c.expectedPointPosition) << c.digits << " kept " << c.kept;
  }
}

struct CentsCase {
  float value;
  std::optional<float> expected;
};

// The binary value answers for ordinary prices, and declines where its digits could round the
// other way (a half cent within reach), where floats are too sparse, and off the finite range.
TEST(FloatText, CentsFromBinaryAnswersOnlyWhereTheDigitsCannotDisagree) {
  // 2.675f is stored slightly below 2.675, so its binary value would round to 2.67 while its
  // digits round to 2.68. Just under 131072 neighbouring floats are 1/128 apart, less than a cent;
  // from there on they are 1/64 apart, more than a cent.
  const std::vector<CentsCase> cases = {
      {19.99f, 19.99f},
      {0.01f, 0.01f},
      {1234.567f, 1234.57f},
      {-7.5f, -7.5f},
      {0.004f, 0.0f},
      {131071.0f, 131071.0f},
      {0.125f, std::nullopt},
      {2.675f, std::nullopt},
      {1048576.125f, std::nullopt},
      {131072.0f, std::nullopt},
      {1e30f, std::nullopt},
      {std::numeric_limits<float>::infinity(), std::nullopt},
  };
  for (const CentsCase& c : cases) EXPECT_EQ(centsFromBinary(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace casesim::float_text
