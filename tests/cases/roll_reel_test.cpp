#include "cases/roll_reel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cases/case_rig.h"
#include "platform/rendering.h"

namespace casesim {
namespace {

using testing::CaseRig;

constexpr std::int32_t kCase = 6;

void openCase(CaseRig& rig) {
  rig.store().setInt(keys::activeCase, kCase);
  rig.store().setInt(keys::rankNumber, 24);
  rig.load();
  rig.frame();
  rig.act([&] { rig.opener().OpenCase(); });
}

TEST(RollReel, TheCentreTileIsAlwaysWhatTheGunScreenShowsAndTheOlderFlipsStandToItsLeft) {
  CaseRig rig;
  openCase(rig);
  const RollReel& reel = rig.live<RollReel>();
  const MeshRenderer& screen = *rig.roll().gunScreenRenderers[kCase];
  std::vector<const Material*> flips;
  std::int32_t seen = 0;
  int checked = 0;
  while (!rig.opener().weaponScreen->activeSelf()) {
    rig.frame();
    if (rig.roll().rollCount > seen) {
      seen = rig.roll().rollCount;
      flips.push_back(screen.material());
    }
    if (flips.empty()) {
      EXPECT_FALSE(reel.reel->activeSelf()) << "the reel shows before the first flip";
      continue;
    }
    ASSERT_TRUE(reel.reel->activeInHierarchy());
    ASSERT_NE(reel.centreTile(), nullptr);
    EXPECT_TRUE(reel.centreTile()->enabled);
    EXPECT_EQ(reel.centreTile()->material(), screen.material()) << "after flip " << seen;
    // To its left the flips before, newest nearest; to its right nothing has been drawn yet.
    for (std::size_t i = 0; i < reel.tiles.size(); ++i) {
      const MeshRenderer& tile = *reel.tiles[i];
      if (i > RollReel::kCentre) {
        EXPECT_FALSE(tile.enabled);
      } else if (const std::size_t back = RollReel::kCentre - i; back < flips.size()) {
        EXPECT_TRUE(tile.enabled);
        if (back > 0) {
          EXPECT_EQ(tile.material(), flips[flips.size() - 1 - back]);
        }
      }
    }
    ++checked;
  }
  EXPECT_EQ(seen, rig.roll().maxRoll);
  EXPECT_GT(checked, rig.roll().maxRoll);
}

// Where the strip stands after each frame, from the first flip to the reveal, as tile widths
// right of where it settles in the middle of the window.
std::vector<float> stripPositions(bool reducedMotion) {
  CaseRig rig;
  rig.engine().setPlayerOptions({.reducedMotion = reducedMotion});
  openCase(rig);
  const RollReel& reel = rig.live<RollReel>();
  std::vector<float> at;
  while (!rig.opener().weaponScreen->activeSelf()) {
    rig.frame();
    if (reel.reel->activeSelf()) at.push_back(reel.strip->position.x - reel.reel->size.x / 2);
  }
  EXPECT_FLOAT_EQ(reel.reel->size.x, reel.wideWidth) << "the reel ends as wide as the case block";
  const float settled = at.back();
  for (float& x : at) x = (x - settled) / reel.tileWidth;
  return at;
}

TEST(RollReel, TheStripSlidesOneTileAtEachFlipAndStepsUnderReducedMotion) {
  const std::vector<float> sliding = stripPositions(false);
  const std::vector<float> stepping = stripPositions(true);
  ASSERT_FALSE(sliding.empty());
  ASSERT_EQ(sliding.size(), stepping.size());
  for (const float x : stepping) EXPECT_FLOAT_EQ(x, 0.0f);
  // Each flip puts the strip back by up to one tile, from where it eases to rest.
  float furthest = 0.0f;
  int moving = 0;
  for (std::size_t i = 1; i < sliding.size(); ++i) {
    EXPECT_GE(sliding[i], 0.0f);
    EXPECT_LE(sliding[i], 1.0f);
    furthest = std::max(furthest, sliding[i]);
    if (sliding[i] != sliding[i - 1]) ++moving;
  }
  EXPECT_GT(moving, static_cast<int>(sliding.size()) / 2) << "the strip moves in most frames of the roll";
  EXPECT_GT(furthest, 0.5f);
}

TEST(RollReel, WhileTheRollRunsTheCaseNoteTakesTheButtonsPlace) {
  CaseRig rig;
  rig.store().setInt(keys::activeCase, kCase);
  rig.load();
  rig.frame();
  const RollReel& reel = rig.live<RollReel>();
  EXPECT_FALSE(reel.caseNote->activeInHierarchy());
  rig.act([&] { rig.opener().OpenCase(); });
  EXPECT_TRUE(reel.caseNote->activeInHierarchy());
  EXPECT_TRUE(reel.caseNoteTxt->text.starts_with(testing::gameContent().cases.titles[kCase] + "\nknife 1 in "));
  EXPECT_FALSE(rig.opener().unlockButton->activeInHierarchy());
}

TEST(RollReel, SkipTheRollSendsEveryOpeningStraightToItsRevealAsFastOpenDoes) {
  CaseRig rig;
  rig.engine().setPlayerOptions({.skipRoll = true});
  openCase(rig);
  ASSERT_GT(rig.untilReveal(), 0);
  EXPECT_EQ(rig.roll().rollCount, 1);
  EXPECT_EQ(rig.store().findInt(keys::itemCount), 1);
}

}  // namespace
}  // namespace casesim
