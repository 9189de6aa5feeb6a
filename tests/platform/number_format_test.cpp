/*
 * Checks the text form of numbers: formatting by pattern and decimal separator, parsing that
 * accepts just the given culture's form, and the choice of culture from a language tag or the
 * environment. Most tests walk a table of inputs and expected results. The centsReadBack tests
 * have no table of answers; they hold the function to what formatting with "0.00" and parsing
 * again gives, at chosen edges, on random bits and around half cents. The environment test changes
 * variables of the whole process and relies on a guard object to put them back.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace casesim {
namespace {

// Fixed cultures, so the results do not depend on the locale of the machine running the tests.
const NumberCulture kPoint{'.'};
const NumberCulture kComma{','};

// The views point at string literals, which live as long as the program.
struct FormatCase {
  float value;
  std::string_view pattern;
  NumberCulture culture;
  std::string_view expected;
};

TEST(NumberFormat, FormatsByPatternAndCulture) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Rounding works on the shortest decimal digits, with halves going away from zero: 0.125 gives
  // 0.13 and -2.5 gives -3. The sign is settled after rounding, so -0.004 prints 0.00 but -0.005
  // prints -0.01. The float nearest to 123456789 is 123456792, yet its shortest digits give
  // 123456790. An empty pattern prints no decimals.
  const std::vector<FormatCase> cases = {
      {0.9999993f, "0.00", kPoint, "1.00"},
      {10.0050001f, "0.00", kPoint, "10.01"},
      {0.125f, "0.00", kPoint, "0.13"},
      {-1.5f, "0", kPoint, "-2"},
      {1.0f, "0.000\n", kPoint, "1.000\n"},
      {1.0f, "0.00", kComma, "1,00"},
      {-12.345f, "0.000\n", kComma, "-12,345\n"},
      // Shortest forms "2.675", "1.005", "0.045": the binary values lie just below the half.
      {2.675f, "0.00", kPoint, "2.68"},
      {1.005f, "0.00", kPoint, "1.01"},
      {0.045f, "0.00", kPoint, "0.05"},
      {0.005f, "0.00", kPoint, "0.01"},
      {0.004f, "0.00", kPoint, "0.00"},
      {2.5f, "0", kPoint, "3"},
      {-2.5f, "0", kPoint, "-3"},
      {0.5f, "0", kPoint, "1"},
      {0.4f, "0", kPoint, "0"},
      {3.14159f, "0.0000", kPoint, "3.1416"},
      {1.5f, "0.000", kPoint, "1.500"},
      {7.0f, "0", kPoint, "7"},
      // Carries that add an integer digit.
      {9.995f, "0.00", kPoint, "10.00"},
      {99.5f, "0", kPoint, "100"},
      {-999.9996f, "0.000", kPoint, "-1000.000"},
      {123456.78f, "0.00", kPoint, "123456.78"},
      {123456.78f, "0", kPoint, "123457"},
      {123456.78f, "0.00", kComma, "123456,78"},
      {1e10f, "0", kPoint, "10000000000"},
      // Large values show their shortest digits too, not the exact binary integer.
      {123456789.0f, "0", kPoint, "123456790"},
      {16777216.0f, "0.0", kPoint, "16777216.0"},
      {std::numeric_limits<float>::max(), "0", kPoint, "340282350000000000000000000000000000000"},
      {std::numeric_limits<float>::denorm_min(), "0.00", kPoint, "0.00"},
      // Nobody wants to read "-0.00" on a wallet.
      {0.0f, "0.00", kPoint, "0.00"},
      {-0.0f, "0.00", kPoint, "0.00"},
      {-0.0f, "0", kPoint, "0"},
      {-0.004f, "0.00", kPoint, "0.00"},
      {-0.4f, "0", kPoint, "0"},
      {-0.005f, "0.00", kPoint, "-0.01"},
      {std::numeric_limits<float>::quiet_NaN(), "0.00", kComma, "NaN"},
      {kInf, "0.00", kPoint, "Infinity"},
      {-kInf, "0\n", kComma, "-Infinity\n"},
      // Whatever follows the number part is copied as it stands.
      {12.0f, "0 KP", kPoint, "12 KP"},
      {12.0f, "0.", kPoint, "12."},
      {12.25f, "", kPoint, "12"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatNumber(c.value, c.pattern, c.culture), c.expected)
        << "value " << c.value << " pattern \"" << c.pattern << "\" separator " << c.culture.decimalSeparator;
  }
}

// The result is "$", then "1,50", then "2" with its line break. Each call adds at the end and uses
// its own culture.
TEST(NumberFormat, AppendKeepsExistingText) {
  std::string out = "$";
  appendNumber(out, 1.5f, "0.00", kComma);
  appendNumber(out, 2.0f, "0\n", kPoint);
  EXPECT_EQ(out, "$1,502\n");
}

// The lowest value is the one whose positive counterpart does not fit an int32, so it cannot be
// printed by negating it first.
TEST(NumberFormat, FormatsIntegersWithoutGrouping) {
  const std::vector<std::pair<std::int32_t, std::string_view>> cases = {
      {0, "0"},
      {-5, "-5"},
      {1234567, "1234567"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(formatInt(value), expected);
  }
}

// Holds a string and not a view, because some texts are put together at run time and a view of
// them would dangle.
struct ParseCase {
  std::string text;
  NumberCulture culture;
  std::optional<float> expected;
};

TEST(NumberFormat, ParsesOnlyTheCulturesForm) {
  // The accepted form is an optional minus, digits, and possibly the separator with digits after
  // it. The other culture's separator makes the text invalid and is not skipped as grouping, so
  // "1.50" never turns into 150. A 1 with 40 zeros is above the largest float, about 3.4e38, and
  // gives no value instead of infinity.
  const std::vector<ParseCase> cases = {
      {"1,50", kComma, 1.5f},
      {"1.50", kPoint, 1.5f},
      {"-2", kComma, -2.0f},
      {"0", kPoint, 0.0f},
      {"123456,78", kComma, 123456.78f},
      {"0.1", kPoint, 0.1f},
      // Long digit runs still parse in a comma culture.
      {std::string(70, '0') + "1,5", kComma, 1.5f},
      {"1.50", kComma, std::nullopt},
      {"1,50", kPoint, std::nullopt},
      {"", kPoint, std::nullopt},
      {"-", kPoint, std::nullopt},
      {"abc", kPoint, std::nullopt},
      {"1.5x", kPoint, std::nullopt},
      {" 1.5", kPoint, std::nullopt},
      {"1.5 ", kPoint, std::nullopt},
      {"+1", kPoint, std::nullopt},
      {"--1", kPoint, std::nullopt},
      {"1.", kPoint, std::nullopt},
      {",5", kComma, std::nullopt},
      {"1.2.3", kPoint, std::nullopt},
      {"1,2,3", kComma, std::nullopt},
      {"1e5", kPoint, std::nullopt},
      {"0x10", kPoint, std::nullopt},
      {"nan", kPoint, std::nullopt},
      {"inf", kPoint, std::nullopt},
      {"NaN", kPoint, std::nullopt},
      {"1" + std::string(40, '0'), kPoint, std::nullopt},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(parseNumber(c.text, c.culture), c.expected)
        << "text \"" << c.text << "\" separator " << c.culture.decimalSeparator;
  }
}

TEST(NumberFormat, ParseReadsBackFormattedPrices) {
  for (const float value : {0.0f, 0.01f, 2.675f, 19.99f, 123456.78f, -7.5f, 1e7f}) {
    const std::string pointText = formatNumber(value, "0.00", kPoint);
    const std::optional<float> fromPoint = parseNumber(pointText, kPoint);
    const std::optional<float> fromComma = parseNumber(formatNumber(value, "0.00", kComma), kComma);
    ASSERT_TRUE(fromPoint.has_value()) << pointText;
    EXPECT_EQ(fromPoint, fromComma) << pointText;
    // Half a cent covers the rounding, as when 2.675 comes back as 2.68. The second term leaves
    // room for the spacing of floats, which is already about 0.0078 near 123456.78.
    EXPECT_NEAR(*fromPoint, value, 0.005f + value * 1e-7f) << pointText;
  }
}

// A price label read back the long way: the text made, then parsed.
std::optional<float> readBackThroughText(float value, const NumberCulture& culture) {
  return parseNumber(formatNumber(value, "0.00", culture), culture);
}

// Bit for bit, so that -0 and +0 differ, and NaN would equal itself.
void expectSameReadBack(float value, const NumberCulture& culture) {
  // centsReadBack takes no culture, so one result has to match the text route for either
  // separator.
  const std::optional<float> expected = readBackThroughText(value, culture);
  const std::optional<float> actual = centsReadBack(value);
  // Stops this helper before an empty result is dereferenced. The calling loop goes on with its
  // next value.
  ASSERT_EQ(actual.has_value(), expected.has_value()) << "bits " << std::bit_cast<std::uint32_t>(value);
  if (expected) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*actual), std::bit_cast<std::uint32_t>(*expected))
        << "value " << formatNumber(value, "0.000000000", kPoint) << " bits " << std::bit_cast<std::uint32_t>(value);
  }
}

TEST(NumberFormat, CentsReadBackMatchesTheTextAtTheEdges) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kMax = std::numeric_limits<float>::max();
  // From 131072 on, neighbouring floats lie 0.015625 apart, more than a cent; just below they are
  // half as far. From 16777216 on, a float has no fraction left. These are the places where a
  // calculation in cents and the text could part.
  const std::vector<float> values = {0.0f,
                                     -0.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     -0.004f,
                                     0.005f,
                                     -0.005f,
                                     0.125f,
                                     2.675f,
                                     19.99f,
                                     -7.5f,
                                     131071.99f,
                                     131072.0f,
                                     1048576.125f,
                                     16777216.0f,
                                     1e20f,
                                     kMax,
                                     -kMax,
                                     kInf,
                                     -kInf,
                                     std::numeric_limits<float>::quiet_NaN()};
  for (const float value : values) {
    expectSameReadBack(value, kPoint);
    expectSameReadBack(value, kComma);
  }
  // What the label shows: no "-0.00", and no number at all for NaN or the infinities.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(*centsReadBack(-0.004f)), 0u);
  EXPECT_EQ(centsReadBack(std::numeric_limits<float>::quiet_NaN()), std::nullopt);
  EXPECT_EQ(centsReadBack(-kInf), std::nullopt);
  // The label spells the shortest digits, 34028235 followed by zeros, and those parse to the very
  // same float.
  EXPECT_EQ(centsReadBack(kMax), kMax);
}

TEST(NumberFormat, CentsReadBackMatchesTheTextOnRandomBits) {
  // A fixed seed, so a failure comes back with the same value on the next run.
  SeededRandom random(29);
  for (int i = 0; i < 1'000'000; ++i) {
    // Any 32 bits make a float, so NaNs, infinities and tiny values turn up as well. Prices near a
    // half cent are rare in such a mix, which is why they get a test of their own.
    const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(random.nextBits() >> 32));
    expectSameReadBack(value, i % 16 == 0 ? kComma : kPoint);
  }
}

// Most values whose digits could round either way sit within a few floats of a half cent.
TEST(NumberFormat, CentsReadBackMatchesTheTextNearHalfCents) {
  constexpr int kFloatsAround = 3;
  // Takes an odd count of half cents: 535 stands for 2.675. Neighbouring bit patterns are
  // neighbouring floats, so adding 1 to the bits walks from three below the nearest float to three
  // above it. The smallest input, 0.005, is far enough from zero for the subtraction not to wrap.
  const auto around = [](double halfCents) {
    const float nearest = static_cast<float>(halfCents / 200.0);
    std::uint32_t bits = std::bit_cast<std::uint32_t>(nearest) - kFloatsAround;
    for (int k = -kFloatsAround; k <= kFloatsAround; ++k, ++bits) {
      expectSameReadBack(std::bit_cast<float>(bits), kPoint);
      expectSameReadBack(-std::bit_cast<float>(bits), kPoint);
    }
  };
  // Every half cent up to $300, then a spread over every magnitude the shortcut answers and beyond.
  for (std::int64_t cents = 0; cents < 30'000; ++cents) around(static_cast<double>(2 * cents + 1));
  SeededRandom random(31);
  for (int i = 0; i < 40'000; ++i) {
    // The power of two is drawn first and the cents below it second, which gives small prices as
    // fair a share as large ones. A single draw over the whole range would seldom land on a small
    // amount.
    const std::int32_t below = std::int32_t{1} << random.range(0, 26);
    around(2.0 * random.range(0, below) + 1.0);
  }
}

struct TagCase {
  std::string_view tag;
  char separator;
};

TEST(NumberCulture, FromTagPicksSeparatorByLanguage) {
  // The language is the part before the first "-", "_", "." or "@", in either case, and the region
  // has no say. It must match as a whole: "deutsch" does not count as "de". Unknown, malformed and
  // empty tags get the point.
  const std::vector<TagCase> cases = {
      {"de-DE", ','},      {"de_DE.UTF-8", ','}, {"fr", ','},
      {"pt-BR", ','},      {"sr_RS@latin", ','}, {"de@euro", ','},
      {"DE-de", ','},      {"nb_NO", ','},       {"ru_RU.KOI8-R", ','},
      {"en-US", '.'},      {"en_GB.UTF-8", '.'}, {"ja_JP", '.'},
      {"zh-Hans-CN", '.'}, {"fil-PH", '.'},      {"C", '.'},
      {"C.UTF-8", '.'},    {"POSIX", '.'},       {"", '.'},
      {"d", '.'},          {"deutsch", '.'},     {"xx-YY", '.'},
      {"1de", '.'},
  };
  for (const TagCase& c : cases) {
    EXPECT_EQ(NumberCulture::fromTag(c.tag).decimalSeparator, c.separator) << "tag \"" << c.tag << "\"";
  }
}

// Restores the locale variables a test changes, so other tests see the real environment.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const char* value = std::getenv(kNames[i]);
      // Copied, because later changes to the environment may invalidate the pointer from getenv.
      // An empty optional records that the variable was unset, which differs from set but empty.
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  // A variable that was unset at the start is removed again, not left behind as an empty one.
  ~LocaleEnvironment() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      assign(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
  }
  // A copy would write the saved values back a second time, at the end of its own life.
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

  // A null pointer removes the variable, while "" sets it to an empty text. The table below needs
  // both.
  void set(const char* lcAll, const char* lcNumeric, const char* lang) {
    assign("LC_ALL", lcAll);
    assign("LC_NUMERIC", lcNumeric);
    assign("LANG", lang);
  }

 private:
  static void assign(const char* name, const char* value) {
    if (value) {
      // The 1 asks setenv to overwrite; with 0 a variable that already exists would keep its old
      // value.
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

  // The position in this list is also the index into saved_.
  static constexpr std::array<const char*, 3> kNames = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::array<std::optional<std::string>, 3> saved_;
};

struct EnvironmentCase {
  const char* lcAll;
  const char* lcNumeric;
  const char* lang;
  char separator;
};

TEST(NumberCulture, FromEnvironmentTakesFirstNonEmptyVariable) {
  // An empty variable is passed over like an unset one, so "" twice lets LANG decide. "C" is not
  // empty, so it wins over a German LANG and gives the point.
  const std::vector<EnvironmentCase> cases = {
      {nullptr, nullptr, nullptr, '.'},
      {nullptr, nullptr, "de_DE.UTF-8", ','},
      {nullptr, "en_US.UTF-8", "de_DE.UTF-8", '.'},
      {"fr_FR.UTF-8", "en_US.UTF-8", "en_US.UTF-8", ','},
      {"", "", "de_DE.UTF-8", ','},
      {"", "it_IT", "en_US", ','},
      {"C", nullptr, "de_DE.UTF-8", '.'},
  };
  LocaleEnvironment environment;
  for (const EnvironmentCase& c : cases) {
    // Sets or clears all three variables each time, so nothing from the previous case carries
    // over.
    environment.set(c.lcAll, c.lcNumeric, c.lang);
    EXPECT_EQ(NumberCulture::fromEnvironment().decimalSeparator, c.separator)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LC_NUMERIC=" << (c.lcNumeric ? c.lcNumeric : "(unset)")
        << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace casesim
