/*
 * Drives the streaming scene's roll in two ways. The counter tests play whole frames through
 * touches or a value put in the store, then read the label. The draw tests skip the opening: they
 * flag one case, set maxRoll and rollCount by hand and call RollWeapon directly, so a chosen step
 * is tested alone. Scripted numbers prove which ranges are asked for and in what order, while the
 * seeded tests check which fields are written and how often each kind comes up.
 */
#include "variants/twitch_weapon_roll.h"

#include <gtest/gtest.h>

#include "cases/odds.h"
#include "economy/keys.h"
#include "support/allocation_counter.h"
#include "support/shipped_cases.h"
#include "variants/variant_rig.h"
#include "variants/variant_roll_kit.h"

namespace casesim {
namespace {

using casesim::ScriptedRandom;
using testing::StreamingRig;
using IntCall = ScriptedRandom::Call<std::int32_t>;

std::string counterText(int n) { return "A\xC3\x87ILAN KASA : " + std::to_string(n); }

// The count has to outlive the scene: each pass reloads it, yet the next opening must continue
// from the previous number.
TEST(Twitch_WeaponRoll, TheCounterShowsTheOpeningsFromAFreshStoreOn) {
  StreamingRig rig;
  EXPECT_EQ(rig.counter(), counterText(0));
  for (int opening = 1; opening <= 3; ++opening) {
    rig.touch("OpenCase");
    EXPECT_EQ(rig.counter(), counterText(opening)) << "from the fixed step after the opening";
    rig.runUntilRevealed();
    EXPECT_EQ(rig.counter(), counterText(opening));
    rig.touch("ReloadCase");
    rig.game.frame();
  }
  EXPECT_EQ(rig.counter(), counterText(3));
}

TEST(Twitch_WeaponRoll, TheCounterShowsAStoredNegativeCountWithItsSign) {
  StreamingRig rig;
  rig.store().setInt(keys::caseCount, -12);
  rig.game.frame();
  EXPECT_EQ(rig.counter(), counterText(-12));
}

// The label is rewritten at every fixed step; an idle overlay must not allocate for it.
TEST(Twitch_WeaponRoll, AnIdleFrameOfTheOverlayAllocatesNothing) {
  StreamingRig rig;
  rig.store().setInt(keys::caseCount, 123456);
  rig.game.frames(3);
  // Counting starts after three warm-up frames, so the first writing of the label is left out. The
  // count is read before counterText below, which builds strings of its own.
  const testing::AllocationCounter allocations;
  rig.game.frames(10);
  EXPECT_EQ(allocations.count(), 0u);
  EXPECT_EQ(rig.counter(), counterText(123456));
}

// The knife falls on the top draw, n - 1, so its chance is 1 in n - 1: n = 1001 gives 1 in 1000,
// and n = 21 gives 1 in 20.
struct FixedOddsRow {
  std::size_t c;
  std::int32_t n;  // the final step's draw is uniform in [1, n)
};
constexpr FixedOddsRow kFixedOdds[] = {{0, 1001}, {1, 101}, {2, 21}, {3, 101}};

// Before the final step any of the 18 kinds shows, a knife included, and wins nothing; the final
// step wins a knife only on the top draw, and otherwise one of kinds 0..16.
TEST(Twitch_WeaponRoll, CasesWithoutAKindTableDecideTheKindAtTheFinalStepOnly) {
  for (const FixedOddsRow& row : kFixedOdds) {
    SCOPED_TRACE(::testing::Message() << "case " << row.c);
    ScriptedRandom random;
    StreamingRig rig(&random);
    Twitch_WeaponRoll& roll = rig.roll();
    rig.flag(row.c);
    roll.maxRoll = 20;
    // A value no draw from [1, n) can give, so an untouched field is told apart from a written
    // one.
    roll.kingdomWeaponNumber = -3;

    // rollCount holds the steps already made: with maxRoll 20, 0 is the first step and 18 the last
    // one before the final.
    for (const std::int32_t earlier : {0, 18}) {
      random.intCalls.clear();
      roll.rollCount = earlier;
      random.queueInts({17});
      roll.RollWeapon();
      EXPECT_EQ(roll.weaponNumber, 17) << "a knife on the reel at step " << earlier + 1;
      EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{0, 18}}));
      EXPECT_EQ(roll.kingdomWeaponNumber, -3);
    }

    roll.rollCount = 19;
    random.intCalls.clear();
    random.queueInts({row.n - 1});
    roll.RollWeapon();
    EXPECT_EQ(roll.weaponNumber, kKnivesKind);
    EXPECT_EQ(roll.kingdomWeaponNumber, row.n - 1);
    EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{1, row.n}}));

    random.intCalls.clear();
    // The highest losing draw, 999 for case 0, calls for a second draw over kinds 0 to 16 only, so
    // the knife cannot come in that way.
    random.queueInts({row.n - 2, 16});
    roll.RollWeapon();
    EXPECT_EQ(roll.weaponNumber, 16);
    EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{1, row.n}, {0, 17}}));
  }
}

// rollCount is still 0 after the load, which already equals maxRoll - 1.
TEST(Twitch_WeaponRoll, WithOneStepTheOnlyStepIsTheFinalOne) {
  ScriptedRandom random;
  StreamingRig rig(&random);
  rig.flag(2);
  rig.roll().maxRoll = 1;
  random.queueInts({20});
  rig.roll().RollWeapon();
  EXPECT_EQ(rig.roll().weaponNumber, kKnivesKind);
  EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{1, 21}}));
}

// Only one of the two draw results is written by each kind of case, at any step.
TEST(Twitch_WeaponRoll, EachCaseWritesOnlyItsOwnDrawResult) {
  SeededRandom random(9);
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    SCOPED_TRACE(::testing::Message() << "case " << c);
    StreamingRig rig(&random);
    Twitch_WeaponRoll& roll = rig.roll();
    rig.flag(c);
    roll.maxRoll = 3;
    for (std::int32_t step = 0; step < roll.maxRoll; ++step) {
      // Both markers are set again before each step, so a value left by an earlier step cannot
      // pass for a new write.
      roll.weaponRateNumber = -1;
      roll.kingdomWeaponNumber = -2;
      roll.rollCount = step;
      roll.RollWeapon();
      if (c < Twitch_WeaponRoll::kFixedOddsCases) {
        EXPECT_EQ(roll.weaponRateNumber, -1);
        const bool final = step == roll.maxRoll - 1;
        EXPECT_EQ(roll.kingdomWeaponNumber >= 1, final) << "step " << step;
      } else {
        EXPECT_EQ(roll.kingdomWeaponNumber, -2);
        EXPECT_GE(roll.weaponRateNumber, 1);
        EXPECT_LE(roll.weaponRateNumber, 100);
      }
    }
  }
}

TEST(Twitch_WeaponRoll, AtlasDrawsByItsTableAtEveryStep) {
  for (const std::int32_t step : {0, 9, 19}) {
    SCOPED_TRACE(::testing::Message() << "rollCount " << step);
    ScriptedRandom random;
    StreamingRig rig(&random);
    Twitch_WeaponRoll& roll = rig.roll();
    rig.flag(4);
    roll.maxRoll = 20;
    roll.rollCount = step;
    random.queueInts({95, 16});
    roll.RollWeapon();
    EXPECT_EQ(roll.weaponNumber, 16);
    EXPECT_EQ(random.intCalls, (std::vector<IntCall>{{1, 101}, {15, 17}}));
    // One number is enough: rate 96 fixes the kind, with no second draw.
    random.queueInts({96});
    roll.RollWeapon();
    EXPECT_EQ(roll.weaponNumber, kKnivesKind);
    EXPECT_EQ(roll.weaponRateNumber, 96);
  }
}

// Seeded, so the outcome is fixed. The knife's share is small, so many final steps are drawn:
// a knife on N rather than N - 1, or a kind range that left one out, shows far beyond the
// threshold.
TEST(Twitch_WeaponRoll, FinalStepsOfTheFirstFourCasesFollowTheirKnifeOdds) {
  constexpr std::int64_t kFinalSteps = 200'000;
  SeededRandom random(31337);
  StreamingRig rig(&random);
  Twitch_WeaponRoll& roll = rig.roll();
  roll.maxRoll = 24;
  roll.rollCount = roll.maxRoll - 1;
  for (const FixedOddsRow& row : kFixedOdds) {
    rig.flag(row.c);
    std::array<std::int64_t, kKindCount> counts{};
    // Both start outside the drawable range, so the first draw replaces them.
    std::int32_t lowest = row.n, highest = 0;
    for (std::int64_t n = 0; n < kFinalSteps; ++n) {
      roll.RollWeapon();
      ++counts[static_cast<std::size_t>(roll.weaponNumber)];
      lowest = std::min(lowest, roll.kingdomWeaponNumber);
      highest = std::max(highest, roll.kingdomWeaponNumber);
    }
    const auto exact = streamingFinalStepKindChances(kStreamingFinalKnifeOneIn[row.c]);
    EXPECT_DOUBLE_EQ(exact[kKnivesKind], 1.0 / (row.n - 1));
    const testing::ChiSquare fit = testing::chiSquare(counts, exact);
    // Eighteen kinds less one; the threshold below holds for 17 degrees only.
    ASSERT_EQ(fit.degreesOfFreedom, 17);
    EXPECT_LT(fit.statistic, testing::kChiSquare17At999) << "case " << row.c;
    // Both ends must turn up: even for case 0, about 200 of the 200,000 draws should land on each.
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, row.n - 1);
  }
}

}  // namespace
}  // namespace casesim
