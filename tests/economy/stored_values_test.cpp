/*
 * Checks the arithmetic used on stored amounts and counters: damaged inputs count as zero and
 * results stop at a limit instead of overflowing. The sum is tested as a table of named cases, the
 * helpers finite and increment directly.
 */
#include "economy/stored_values.h"

#include <gtest/gtest.h>

#include <limits>

namespace casesim {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMaxAmount = keys::kMaxAmount;

// name becomes the test's suffix, so it has to be unique and made of letters, digits or
// underscores.
struct SumCase {
  const char* name;
  float a, b, sum;
};

class StoredSum : public ::testing::TestWithParam<SumCase> {};

TEST_P(StoredSum, IsTheFloatSumStoppedAtTheEndsOfTheRange) {
  const SumCase& c = GetParam();
  EXPECT_EQ(stored::add(c.a, c.b), c.sum);
  // Both orders are checked, so a non-finite value has to be replaced on either side.
  EXPECT_EQ(stored::add(c.b, c.a), c.sum);
}

// Inputs are cleaned before adding: infinity and 2 give 2, and the two infinities give 0 where a
// plain sum would be NaN. The limit acts on the result, so 3.4e38 twice gives kMaxAmount and not
// infinity. A negative sum is allowed: 10 - 25.5 stays -15.5, and the lower end is -kMaxAmount.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredSum,
    ::testing::Values(SumCase{"Tenths", 0.1f, 0.2f, 0.1f + 0.2f}, SumCase{"BelowZero", 10.0f, -25.5f, -15.5f},
                      // Sums stop at the largest amount a save keeps, whatever the floats could hold.
                      SumCase{"PastTheLargest", 3.4e38f, 3.4e38f, kMaxAmount},
                      SumCase{"TheLargestAndMore", kMax, 1e32f, kMaxAmount},
                      SumCase{"TheLargestAmountAndMore", kMaxAmount, 1.0e6f, kMaxAmount},
                      SumCase{"PastTheLowest", -3.4e38f, -3.4e38f, -kMaxAmount},
                      SumCase{"NotANumber", kNaN, 2.0f, 2.0f}, SumCase{"Infinity", kInf, 2.0f, 2.0f},
                      SumCase{"BothInfinities", -kInf, kInf, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// finite replaces just NaN and the infinities. It applies no limit and no floor, so -kMax passes
// through although it lies below -kMaxAmount.
TEST(Stored, NonFiniteValuesCountAsZero) {
  EXPECT_EQ(stored::finite(kNaN), 0.0f);
  EXPECT_EQ(stored::finite(kInf), 0.0f);
  EXPECT_EQ(stored::finite(-kInf), 0.0f);
  EXPECT_EQ(stored::finite(-kMax), -kMax);
  EXPECT_EQ(stored::finite(-1.0f), -1.0f);
}

// Adding one to the largest int would be signed overflow, which is undefined, so the counter stays
// there. A negative counter still counts up from where it is.
TEST(Stored, CountersStopAtTheLargestInt) {
  EXPECT_EQ(stored::increment(std::numeric_limits<std::int32_t>::max()), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(stored::increment(-1), 0);
  EXPECT_EQ(stored::increment(41), 42);
}

}  // namespace
}  // namespace casesim
