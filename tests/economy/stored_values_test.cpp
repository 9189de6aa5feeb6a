/*
 * Pins down the arithmetic used on stored numbers: non-finite input counts as 0, sums stop at the
 * largest finite float of either sign, and counters stop at the largest int.
 */
#include "economy/stored_values.h"

#include <gtest/gtest.h>

#include <limits>

namespace casesim {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SumCase {
  float a, b, sum;
};

class StoredSum : public ::testing::TestWithParam<SumCase> {};

// Both argument orders are tried, so a damaged value has to be caught on either side.
TEST_P(StoredSum, IsTheFloatSumStoppedAtTheEndsOfTheRange) {
  const SumCase& c = GetParam();
  EXPECT_EQ(stored::add(c.a, c.b), c.sum);
  EXPECT_EQ(stored::add(c.b, c.a), c.sum);
}

// 1e32 is several float steps at kMax, so that sum really overflows instead of rounding back.
// Opposite infinities give 0 because each is zeroed first; added directly they would give NaN.
INSTANTIATE_TEST_SUITE_P(Stored, StoredSum,
                         ::testing::Values(SumCase{0.1f, 0.2f, 0.1f + 0.2f}, SumCase{10.0f, -25.5f, -15.5f},
                                           SumCase{3.4e38f, 3.4e38f, kMax}, SumCase{kMax, 1e32f, kMax},
                                           SumCase{-3.4e38f, -3.4e38f, -kMax}, SumCase{kNaN, 2.0f, 2.0f},
                                           SumCase{kInf, 2.0f, 2.0f}, SumCase{-kInf, kInf, 0.0f}));

TEST(Stored, NonFiniteValuesCountAsZero) {
  EXPECT_EQ(stored::finite(kNaN), 0.0f);
  EXPECT_EQ(stored::finite(kInf), 0.0f);
  EXPECT_EQ(stored::finite(-kInf), 0.0f);
  EXPECT_EQ(stored::finite(-kMax), -kMax);
  EXPECT_EQ(stored::finite(-1.0f), -1.0f);
}

TEST(Stored, CountersStopAtTheLargestInt) {
  EXPECT_EQ(stored::increment(std::numeric_limits<std::int32_t>::max()), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(stored::increment(-1), 0);
  EXPECT_EQ(stored::increment(41), 42);
}

}  // namespace
}  // namespace casesim
