/*
 * Checks how points turn into ranks and how the badge, bar, texts and store follow. RankProgress
 * loads a stored state, queues a gain and compares each later frame with a row of its table;
 * RankClamp loads stored ranks inside and outside 0 to 24. A frame raises the rank by at most one,
 * and some widgets still show the old rank in that frame, so expectations are written frame by
 * frame. The last two tests load several scenes in a row to check where the name label is written
 * and that progress survives through the store.
 */
#include "economy/rank_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "economy/economy_rig.h"
#include "economy/keys.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// What the badge shows after one frame.
struct BadgeFrame {
  // Rank and points are the values after the frame's rank-up, if there was one.
  std::int32_t rank;
  std::int32_t points;
  std::string info;
  // The goal of the rank held before the frame's rank-up: 100 at rank 0, 200 at rank 1, 2400 at
  // rank 23. The top rank has no goal, so its bar is 1 of 1 and its text shows the points alone.
  float sliderMax;
  // Points before the rank-up, capped at the goal: 350 points against a goal of 100 give 100.
  float sliderValue;
  int badgeRank;  // the sprite follows a rank-up one frame late
};

struct ProgressCase {
  const char* name;
  std::int32_t storedRank;
  std::int32_t storedPoints;
  std::int32_t gain;  // added to the working copy in the frame after the load, as a tap would
  BadgeFrame atLoad;
  std::vector<BadgeFrame> afterGain;
};

void expectBadge(TestGame& game, const BadgeFrame& want, const std::string& where) {
  // Adds the frame's name to each failure, since one test calls this helper for several frames.
  SCOPED_TRACE(where);
  const auto& rank = game.live<RankManager>();
  EXPECT_EQ(rank.rankNumber, want.rank);
  EXPECT_EQ(rank.rankPoint, want.points);
  EXPECT_EQ(rank.rankInfoText->text, want.info);
  EXPECT_EQ(rank.rankSlider->minValue(), 0.0f);
  EXPECT_EQ(rank.rankSlider->maxValue(), want.sliderMax);
  EXPECT_EQ(rank.rankSlider->value(), want.sliderValue);
  EXPECT_EQ(rank.rankSymbol->sprite, testing::rigBadge(want.badgeRank));
  // The working copy reaches the store in the same frame.
  EXPECT_EQ(game.store.findInt(keys::rankNumber), want.rank);
  EXPECT_EQ(game.store.findInt(keys::rankPoint), want.points);
}

class RankProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(RankProgress, FramesShowBadgeBarAndPoints) {
  const ProgressCase& c = GetParam();
  TestGame game(testing::economyRig());
  // A zero in the table leaves the key unwritten, so the FreshInstall row runs on a store without
  // rank keys.
  if (c.storedRank != 0) game.store.setInt(keys::rankNumber, c.storedRank);
  if (c.storedPoints != 0) game.store.setInt(keys::rankPoint, c.storedPoints);
  game.load(testing::kRankScene);
  expectBadge(game, c.atLoad, "load frame");

  auto& rank = game.live<RankManager>();
  // The queued gain is applied within the first frame of the loop, so the first afterGain row
  // already counts it.
  game.engine->queueAction([&rank, &c] { rank.rankPoint += c.gain; });
  for (std::size_t i = 0; i < c.afterGain.size(); ++i) {
    game.frame();
    expectBadge(game, c.afterGain[i], "frame " + std::to_string(i + 1) + " after the gain");
  }
}

// In the row with a gain of 350, the first frame spends 100 and leaves 250 at rank 1, the second
// spends 200 and leaves 50 at rank 2, and the third settles at 50 of 300. The text of a rank-up
// frame pairs the points left with the old goal, hence "250 / 100".
INSTANTIATE_TEST_SUITE_P(
    RankManager, RankProgress,
    ::testing::Values(
        ProgressCase{"FreshInstall", 0, 0, 0, {0, 0, "0 / 100", 100, 0, 0}, {{0, 0, "0 / 100", 100, 0, 0}}},
        ProgressCase{"NinetyNinePoints", 0, 99, 0, {0, 99, "99 / 100", 100, 99, 0}, {{0, 99, "99 / 100", 100, 99, 0}}},
        ProgressCase{"ExactlyOneHundred",
                     0,
                     99,
                     1,
                     {0, 99, "99 / 100", 100, 99, 0},
                     {{1, 0, "0 / 100", 100, 100, 0}, {1, 0, "0 / 200", 200, 0, 1}}},
        ProgressCase{
            "GainOf350RanksUpOncePerFrame",
            0,
            0,
            350,
            {0, 0, "0 / 100", 100, 0, 0},
            {{1, 250, "250 / 100", 100, 100, 0}, {2, 50, "50 / 200", 200, 200, 1}, {2, 50, "50 / 300", 300, 50, 2}}},
        ProgressCase{
            "Rank23With2400ReachesTop", 23, 2400, 0, {24, 0, "0 / 2400", 2400, 2400, 23}, {{24, 0, "0", 1, 1, 24}}},
        ProgressCase{"PointsAtTopRankOnlyCount", 24, 5, 3000, {24, 5, "5", 1, 1, 24}, {{24, 3005, "3005", 1, 1, 24}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClampCase {
  const char* name;
  std::int32_t stored;
  std::int32_t loaded;
};

class RankClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(RankClamp, StoredRankOutsideRangeIsClampedAtLoad) {
  const ClampCase& c = GetParam();
  TestGame game(testing::economyRig());
  game.store.setInt(keys::rankNumber, c.stored);
  // Seven points are below the goal of every rank, so no rank-up can hide the result of the clamp.
  game.store.setInt(keys::rankPoint, 7);
  game.load(testing::kRankScene);

  const auto& rank = game.live<RankManager>();
  EXPECT_EQ(rank.rankNumber, c.loaded);
  EXPECT_EQ(rank.rankSymbol->sprite, testing::rigBadge(c.loaded));
  // The name label is written only in build index 4, which is the index of kRankScene.
  EXPECT_EQ(rank.rankNameTxt->text, testing::rigRankName(c.loaded));
  // The corrected rank must replace the bad one in the store as well.
  EXPECT_EQ(game.store.findInt(keys::rankNumber), c.loaded);
  EXPECT_EQ(rank.rankPoint, 7);
}

// Covers the first value past each end, -1 and 25, and the int32 extremes, where arithmetic on the
// rank could overflow. The value in range must stay as it is.
INSTANTIATE_TEST_SUITE_P(RankManager, RankClamp,
                         ::testing::Values(ClampCase{"MinusOne", -1, 0},
                                           ClampCase{"Lowest", std::numeric_limits<std::int32_t>::min(), 0},
                                           ClampCase{"TwentyFive", 25, 24},
                                           ClampCase{"Highest", std::numeric_limits<std::int32_t>::max(), 24},
                                           ClampCase{"InRange", 12, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each scene of this build holds a badge with a name label; only build index 4 may write it.
BuildList namedBadgeInEveryScene() {
  BuildList build;
  // The text is set while the scene is being built, so a later write by the component replaces it
  // and can be seen.
  for (int i = 0; i < 5; ++i)
    build.scenes.push_back([](Scene& s) { testing::addRankManager(s).rankNameTxt->text = "untouched"; });
  return build;
}

TEST(RankManager, NameLabelIsSetOnlyInBuildIndexFour) {
  TestGame game(namedBadgeInEveryScene());
  game.store.setInt(keys::rankNumber, 6);
  for (int index = 0; index < 5; ++index) {
    game.load(index);
    const std::string want = index == RankManager::kNameSceneBuildIndex ? testing::rigRankName(6) : "untouched";
    EXPECT_EQ(game.live<RankManager>().rankNameTxt->text, want) << "build index " << index;
  }
}

TEST(RankManager, RankSurvivesLeavingAndComingBack) {
  TestGame game(testing::economyRig());
  game.load(testing::kRankScene);
  auto& rank = game.live<RankManager>();
  // 130 points pay the first goal of 100 and leave 30 at rank 1, which after the return reads as
  // "30 / 200".
  game.engine->queueAction([&rank] { rank.rankPoint += 130; });
  game.frame();
  game.load(testing::kEmptyScene);
  game.load(testing::kRankScene);

  // Looks the component up again, because the earlier reference belongs to the scene that was
  // left.
  const auto& again = game.live<RankManager>();
  EXPECT_EQ(again.rankNumber, 1);
  EXPECT_EQ(again.rankPoint, 30);
  EXPECT_EQ(again.rankInfoText->text, "30 / 200");
}

}  // namespace
}  // namespace casesim
