/*
 * Checks the scripted generator itself: queued values come back in order, each request is recorded
 * with its bounds, and misuse is reported while the answer falls back to the first bound. The
 * misuse tests wrap the call in EXPECT_NONFATAL_FAILURE, which absorbs the expected failure.
 */
#include "support/scripted_random.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace casesim {
namespace {

using IntCall = ScriptedRandom::Call<std::int32_t>;
using FloatCall = ScriptedRandom::Call<float>;

TEST(ScriptedRandom, ReturnsQueuedValuesAndRecordsRanges) {
  ScriptedRandom random;
  random.queueInts({2, 0}).queueFloats({0.25f, 1.0f});
  Random& generic = random;

  EXPECT_EQ(generic.range(0, 5), 2);
  EXPECT_EQ(generic.range(0.0f, 1.0f), 0.25f);
  EXPECT_EQ(generic.range(-3, 1), 0);
  // Float bounds may come reversed and both ends count, so 1.0 is accepted between 0.5 and 1.0.
  EXPECT_EQ(generic.range(1.0f, 0.5f), 1.0f);

  EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{0, 5}, {-3, 1}}));
  EXPECT_EQ(random.floatCalls, (std::vector<FloatCall>{{0.0f, 1.0f}, {1.0f, 0.5f}}));
  EXPECT_EQ(random.remainingInts(), 0u);
  EXPECT_EQ(random.remainingFloats(), 0u);
}

TEST(ScriptedRandom, EmptyIntegerRangeKeepsTheQueue) {
  ScriptedRandom random;
  random.queueInts({4});
  EXPECT_EQ(random.range(7, 7), 7);
  EXPECT_EQ(random.remainingInts(), 1u);
  EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{7, 7}}));
}

TEST(ScriptedRandom, FailsWhenQueueRunsDry) {
  ScriptedRandom random;
  // -1 lies outside both ranges, so the checks below pass only if the fallback was assigned.
  std::int32_t intValue = -1;
  float floatValue = -1.0f;
  EXPECT_NONFATAL_FAILURE(intValue = random.range(3, 8), "no integer queued");
  EXPECT_NONFATAL_FAILURE(floatValue = random.range(0.5f, 2.0f), "no float queued");
  EXPECT_EQ(intValue, 3);
  EXPECT_EQ(floatValue, 0.5f);
}

TEST(ScriptedRandom, FailsOnQueuedValueOutsideRange) {
  ScriptedRandom random;
  // 5 just misses the half-open [0, 5).
  random.queueInts({5}).queueFloats({1.5f});
  std::int32_t intValue = -1;
  float floatValue = -1.0f;
  EXPECT_NONFATAL_FAILURE(intValue = random.range(0, 5), "outside");
  EXPECT_NONFATAL_FAILURE(floatValue = random.range(0.0f, 1.0f), "outside");
  EXPECT_EQ(intValue, 0);
  EXPECT_EQ(floatValue, 0.0f);
}

}  // namespace
}  // namespace casesim
