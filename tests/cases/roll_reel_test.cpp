/*
 * Plays case openings on a CaseRig one frame at a time and holds the reel's tiles and strip
 * against the roll that drives them. The tile tests read rollCount after each frame to tell
 * whether a flip has happened, and compare pictures as material pointers, so a match means the
 * same material object. Player options are set before openCase, which loads the scene, while live
 * components are fetched after it.
 */
#include "cases/roll_reel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "cases/case_rig.h"
#include "cases/odds.h"
#include "platform/rendering.h"

namespace casesim {
namespace {

using testing::CaseRig;

// One index serves as the stored active case, the gun screen's place in its list and the row of
// the kind tables.
constexpr std::int32_t kCase = 6;

// Stores the case and rank before loading, lets one frame pass, then opens the case; the roll
// itself is left to the caller's frame loop.
void openCase(CaseRig& rig) {
  rig.store().setInt(keys::activeCase, kCase);
  rig.store().setInt(keys::rankNumber, 24);
  rig.load();
  rig.frame();
  rig.act([&] { rig.opener().OpenCase(); });
}

// The pictures of the kinds case c can drop.
std::set<const Material*> kindsOf(CaseRig& rig, std::int32_t c) {
  const auto chances = kindChances(testing::gameContent().cases.kindTables[static_cast<std::size_t>(c)]);
  std::set<const Material*> kinds;
  // A kind's index in the chances is also its index in the case's picture list, so a kind with
  // chance 0 is left out by position.
  for (std::size_t k = 0; k < chances.size(); ++k)
    if (chances[k] > 0) kinds.insert(rig.roll().picturesOf(static_cast<std::size_t>(c))[k]);
  return kinds;
}

// A snapshot from left to right, taken so that one frame's tiles can be compared with the next
// frame's.
std::vector<const Material*> tilePictures(const RollReel& reel) {
  std::vector<const Material*> pictures;
  for (const MeshRenderer* tile : reel.tiles) pictures.push_back(tile->material());
  return pictures;
}

TEST(RollReel, TheCentreTileIsAlwaysWhatTheGunScreenShowsAndTheOlderFlipsStandToItsLeft) {
  CaseRig rig;
  openCase(rig);
  const RollReel& reel = rig.live<RollReel>();
  const MeshRenderer& screen = *rig.roll().gunScreenRenderers[kCase];
  const std::set<const Material*> caseKinds = kindsOf(rig, kCase);
  std::vector<const Material*> flips;
  std::int32_t seen = 0;
  int checked = 0;
  while (!rig.opener().weaponScreen->activeSelf()) {
    rig.frame();
    // rollCount has grown, so the gun screen now holds the newest flip's picture; the list keeps
    // them oldest first.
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
    // To its left the flips before, newest nearest; where no flip has been, the case's own kinds.
    for (std::size_t i = 0; i < reel.tiles.size(); ++i) {
      const MeshRenderer& tile = *reel.tiles[i];
      EXPECT_TRUE(tile.enabled) << "tile " << i << " is empty";
      // How many flips ago this tile passed the centre. The min holds tiles right of the centre at
      // 0, where the unsigned subtraction would otherwise wrap round.
      const std::size_t back = RollReel::kCentre - std::min(i, RollReel::kCentre);
      if (i < RollReel::kCentre && back < flips.size()) {
        // With three flips made, the tile next to the centre has back 1 and shows flips[1], the
        // second flip; back 3 has no flip yet and falls to the check below.
        EXPECT_EQ(tile.material(), flips[flips.size() - 1 - back]);
      } else if (i != RollReel::kCentre) {
        EXPECT_TRUE(caseKinds.contains(tile.material())) << "tile " << i << " shows a kind the case never drops";
      }
    }
    ++checked;
  }
  EXPECT_EQ(seen, rig.roll().maxRoll);
  // More frames checked than flips made means the tiles were also compared between flips.
  EXPECT_GT(checked, rig.roll().maxRoll);
}

TEST(RollReel, AtAFlipOnlyTheTileReachingTheMarkerChangesItsPicture) {
  CaseRig rig;
  openCase(rig);
  const RollReel& reel = rig.live<RollReel>();
  std::int32_t seen = 0;
  std::vector<const Material*> before;
  int flipsChecked = 0;
  while (!rig.opener().weaponScreen->activeSelf()) {
    rig.frame();
    if (!reel.reel->activeSelf()) continue;
    const std::vector<const Material*> now = tilePictures(reel);
    if (rig.roll().rollCount > seen + 1) ADD_FAILURE() << "two flips in one frame";
    // At the first flip there is no earlier snapshot to compare with, which is why the count at
    // the end is maxRoll - 1.
    if (rig.roll().rollCount == seen + 1 && !before.empty()) {
      // The strip moved one tile left: tile i now stands where tile i + 1 stood.
      for (std::size_t i = 0; i + 1 < now.size(); ++i) {
        // The centre is left out because the tile arriving there takes the rolled kind's picture,
        // whatever it showed while waiting on the right.
        if (i != RollReel::kCentre) {
          EXPECT_EQ(now[i], before[i + 1]) << "tile " << i << " at flip " << seen + 1;
        }
      }
      ++flipsChecked;
    }
    seen = rig.roll().rollCount;
    before = now;
  }
  EXPECT_EQ(flipsChecked, rig.roll().maxRoll - 1);
}

TEST(RollReel, TheTilesAheadTakeNothingFromTheRandomGenerator) {
  // Both rigs start from the same seed: the reel showing changes no draw.
  const auto wonWith = [](bool reelRuns) {
    CaseRig rig;
    openCase(rig);
    rig.live<RollReel>().enabled = reelRuns;
    rig.untilReveal();
    // The price is drawn after the kind and the skin, so one extra draw by the reel would shift it
    // too.
    return std::tuple{rig.roll().weaponNumber, rig.roll().itemNumber, rig.roll().weaponPrice};
  };
  EXPECT_EQ(wonWith(true), wonWith(false));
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
    // Subtracting half the reel's width measures from the middle of the window, so a reel whose
    // width changes does not look like a moving strip.
    if (reel.reel->activeSelf()) at.push_back(reel.strip->position.x - reel.reel->size.x / 2);
  }
  EXPECT_FLOAT_EQ(reel.reel->size.x, reel.wideWidth) << "the reel ends as wide as the case block";
  // The last frame before the loop ends counts as rest, so the final entry becomes 0 and one tile
  // to the right becomes 1.
  const float settled = at.back();
  for (float& x : at) x = (x - settled) / reel.tileWidth;
  return at;
}

TEST(RollReel, TheStripSlidesOneTileAtEachFlipAndStepsUnderReducedMotion) {
  const std::vector<float> sliding = stripPositions(false);
  const std::vector<float> stepping = stripPositions(true);
  ASSERT_FALSE(sliding.empty());
  // Both runs last equally many frames: reduced motion changes how the strip moves, not how long
  // the roll takes.
  ASSERT_EQ(sliding.size(), stepping.size());
  for (const float x : stepping) EXPECT_FLOAT_EQ(x, 0.0f);
  // Each flip puts the strip back by up to one tile, from where it eases to rest.
  float furthest = 0.0f;
  int moving = 0;
  for (std::size_t i = 1; i < sliding.size(); ++i) {
    EXPECT_GE(sliding[i], 0.0f);
    EXPECT_LE(sliding[i], 1.0f);
    furthest = std::max(furthest, sliding[i]);
    // Starts from the second frame, as each position is compared with the one before it.
    if (sliding[i] != sliding[i - 1]) ++moving;
  }
  EXPECT_GT(moving, static_cast<int>(sliding.size()) / 2) << "the strip moves in most frames of the roll";
  EXPECT_GT(furthest, 0.5f);
}

// Opens the case by hand instead of through openCase, because the note must first be seen hidden.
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
  // One step is made even when the roll is skipped, since that step picks the kind to reveal.
  EXPECT_EQ(rig.roll().rollCount, 1);
  EXPECT_EQ(rig.store().findInt(keys::itemCount), 1);
}

}  // namespace
}  // namespace casesim
