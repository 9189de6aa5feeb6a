/*
 * Tests the seeded and the system generator along with the two functions that turn raw bits into a
 * float. Integer draws exclude the upper bound, while float draws include both ends. Most seeded
 * tests use a fixed seed and so give the same result on each run, including the statistical ones.
 * SystemRandom has no seed to fix, so it is checked only for its bounds and for two instances that
 * differ.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace casesim {
namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr int kSamples = 20000;

struct IntRange {
  std::int32_t a;
  std::int32_t b;
};

TEST(SeededRandom, IntegerDrawStaysInHalfOpenRange) {
  // The extremes matter most: kIntMin to kIntMax is 2^32 - 1 wide, which does not fit a signed
  // 32-bit difference, and {0, 1} leaves 0 as the only legal result.
  const std::vector<IntRange> ranges = {
      {0, 10}, {-5, 5}, {0, 1}, {7, 1000003}, {kIntMin, kIntMax}, {kIntMin, kIntMin + 1}, {kIntMax - 3, kIntMax},
  };
  SeededRandom random(1);
  for (const IntRange& r : ranges) {
    for (int i = 0; i < kSamples; ++i) {
      const std::int32_t value = random.range(r.a, r.b);
      ASSERT_GE(value, r.a) << "range [" << r.a << ", " << r.b << ")";
      ASSERT_LT(value, r.b) << "range [" << r.a << ", " << r.b << ")";
    }
  }
}

TEST(SeededRandom, SmallIntegerRangeReachesEveryValue) {
  SeededRandom random(2);
  std::array<int, 10> seen{};
  for (int i = 0; i < 1000; ++i) {
    // Draws run from -5 to 4, so adding 5 gives an index from 0 to 9.
    const std::int32_t offset = random.range(-5, 5) + 5;
    ++seen[static_cast<std::size_t>(offset)];
  }
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int count) { return count > 0; }));
}

TEST(SeededRandom, EmptyIntegerRangeGivesAWithoutDrawing) {
  SeededRandom drawn(3);
  SeededRandom reference(3);
  // With b equal to a or below it there is nothing to draw, and the result is a.
  for (const IntRange& r : {IntRange{5, 5}, IntRange{5, 3}, IntRange{kIntMax, kIntMin}, IntRange{-1, -1}}) {
    EXPECT_EQ(drawn.range(r.a, r.b), r.a);
  }
  // Both generators began with seed 3, so equal next bits show that the four empty draws did not
  // advance the state.
  EXPECT_EQ(drawn.nextBits(), reference.nextBits());
}

struct FloatRange {
  float a;
  float b;
};

TEST(SeededRandom, RealDrawStaysInClosedRange) {
  // The list includes reversed ends, a single point and a range near 1e6, where floats are 0.0625
  // apart and only three values fit between the ends.
  const std::vector<FloatRange> ranges = {
      {0.0f, 1.0f}, {-1.0f, 1.0f}, {0.1f, 0.7f}, {-3.3f, 0.3f}, {3.0f, -2.0f}, {5.0f, 5.0f}, {1e6f, 1e6f + 0.125f},
  };
  SeededRandom random(4);
  for (const FloatRange& r : ranges) {
    for (int i = 0; i < kSamples; ++i) {
      const float value = random.range(r.a, r.b);
      ASSERT_GE(value, std::min(r.a, r.b)) << "range [" << r.a << ", " << r.b << "]";
      ASSERT_LE(value, std::max(r.a, r.b)) << "range [" << r.a << ", " << r.b << "]";
    }
  }
}

TEST(SeededRandom, UnitDrawCoversZeroToOneInclusive) {
  // The largest 24-bit value, 16777215, has to map to exactly 1, and its neighbour has to stay
  // below 1.
  constexpr std::uint32_t kTop = (1u << 24) - 1;
  EXPECT_EQ(unitFromBits(0), 0.0f);
  EXPECT_EQ(unitFromBits(kTop), 1.0f);
  EXPECT_LT(unitFromBits(kTop - 1), 1.0f);
  EXPECT_GT(unitFromBits(1), 0.0f);
  // Only the low 24 bits count.
  EXPECT_EQ(unitFromBits(0xFF000000u), 0.0f);
  EXPECT_EQ(unitFromBits(0xFFFFFFFFu), 1.0f);
}

TEST(SeededRandom, BothEndsOfRealRangeAreReachable) {
  // Pairs where a + (b - a) rounds away from b, in both directions.
  const std::vector<FloatRange> ranges = {
      {-3.3f, 0.3f}, {-3.3f, 0.7f}, {100.7f, 3.3f}, {1.0f, 1e-8f}, {0.0f, 1.0f}, {2.0f, 2.0f},
  };
  // The largest unit value short of 1 is where rounding is most likely to carry a result past the
  // far end.
  const float justBelowOne = unitFromBits((1u << 24) - 2);
  for (const FloatRange& r : ranges) {
    // Exact equality is intended: unit 0 gives a and unit 1 gives b without rounding error, even
    // when b is smaller than a.
    EXPECT_EQ(mapUnit(r.a, r.b, 0.0f), r.a) << "range [" << r.a << ", " << r.b << "]";
    EXPECT_EQ(mapUnit(r.a, r.b, 1.0f), r.b) << "range [" << r.a << ", " << r.b << "]";
    const float nearEnd = mapUnit(r.a, r.b, justBelowOne);
    EXPECT_GE(nearEnd, std::min(r.a, r.b));
    EXPECT_LE(nearEnd, std::max(r.a, r.b));
  }
}

TEST(SeededRandom, SameSeedGivesSameSequence) {
  SeededRandom first(42);
  SeededRandom second(42);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(first.range(0, 1000), second.range(0, 1000));
    // Integer and float draws alternate, so both kinds must advance the two generators in step.
    ASSERT_EQ(first.range(-1.0f, 1.0f), second.range(-1.0f, 1.0f));
  }
}

TEST(SeededRandom, DifferentSeedsGiveDifferentSequences) {
  SeededRandom first(42);
  SeededRandom second(43);
  int same = 0;
  for (int i = 0; i < 1000; ++i) {
    same += first.range(0, 1000) == second.range(0, 1000) ? 1 : 0;
  }
  // Independent sequences agree about once per thousand draws.
  EXPECT_LT(same, 10);
}

// Known answers of xoshiro256** seeded through splitmix64, computed independently of this code.
// They pin the sequence, so a seeded test script plays the same on every platform.
TEST(SeededRandom, MatchesReferenceSequence) {
  SeededRandom bits(42);
  for (const std::uint64_t expected :
       {0x15780b2e0c2ec716ull, 0x6104d9866d113a7eull, 0xae17533239e499a1ull, 0xecb8ad4703b360a1ull}) {
    EXPECT_EQ(bits.nextBits(), expected);
  }
  // A new generator with the same seed starts the sequence again, so these integers come from its
  // beginning and not from after the four raw draws.
  SeededRandom draws(42);
  for (const std::int32_t expected : {-833, -243, 360, 849, 983, 539, 438, 700}) {
    EXPECT_EQ(draws.range(-1000, 1000), expected);
  }
}

// Pearson's statistic over ten equally likely buckets; 27.88 is the 0.1 % critical value for
// nine degrees of freedom.
double chiSquare(const std::array<int, 10>& counts, int total) {
  const double expected = total / 10.0;
  double sum = 0.0;
  for (const int count : counts) {
    // With 100000 draws each bucket expects 10000, so a bucket holding 10100 adds 100 * 100 /
    // 10000 = 1 to the sum.
    sum += (count - expected) * (count - expected) / expected;
  }
  return sum;
}

TEST(SeededRandom, IntegerDrawIsUniform) {
  constexpr int kDraws = 100000;
  for (const std::uint64_t seed : {5ull, 6ull, 7ull}) {
    SeededRandom random(seed);
    std::array<int, 10> counts{};
    for (int i = 0; i < kDraws; ++i) {
      ++counts[static_cast<std::size_t>(random.range(0, 10))];
    }
    EXPECT_LT(chiSquare(counts, kDraws), 27.88) << "seed " << seed;
  }
}

TEST(SeededRandom, RealDrawIsUniform) {
  constexpr int kDraws = 100000;
  SeededRandom random(8);
  std::array<int, 10> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const float value = random.range(0.0f, 10.0f);
    // The range is closed, so a draw may be exactly 10.0. The minimum puts it in bucket 9 instead
    // of indexing past the array.
    ++counts[std::min<std::size_t>(static_cast<std::size_t>(value), 9)];
  }
  EXPECT_LT(chiSquare(counts, kDraws), 27.88);
}

TEST(SystemRandom, InstancesAreSeededDifferently) {
  SystemRandom first;
  SystemRandom second;
  std::array<std::uint64_t, 4> a{};
  std::array<std::uint64_t, 4> b{};
  // Four draws give 256 bits per instance, so an accidental match is not a practical concern.
  std::generate(a.begin(), a.end(), [&] { return first.nextBits(); });
  std::generate(b.begin(), b.end(), [&] { return second.nextBits(); });
  EXPECT_NE(a, b);
}

TEST(SystemRandom, DrawsStayInRange) {
  SystemRandom random;
  for (int i = 0; i < 1000; ++i) {
    const std::int32_t value = random.range(3, 9);
    ASSERT_GE(value, 3);
    ASSERT_LT(value, 9);
    const float real = random.range(-2.0f, 2.0f);
    ASSERT_GE(real, -2.0f);
    ASSERT_LE(real, 2.0f);
  }
}

}  // namespace
}  // namespace casesim
