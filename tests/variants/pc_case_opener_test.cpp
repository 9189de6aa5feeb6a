#include "variants/pc_case_opener.h"

#include <gtest/gtest.h>

#include "cases/opening_history.h"
#include "economy/keys.h"
#include "support/shipped_cases.h"
#include "variants/pc_weapon_roll.h"
#include "variants/variant_rig.h"

namespace casesim {
namespace {

using casesim::ScriptedRandom;
using testing::DesktopRig;

TEST(PC_CaseOpener, HTogglesTheBarOnceEachTimeTheKeyGoesDown) {
  DesktopRig rig;
  ASSERT_TRUE(rig.bar().activeSelf());
  rig.pressKey("H");
  EXPECT_FALSE(rig.bar().activeSelf());
  rig.pressKey("H");
  EXPECT_TRUE(rig.bar().activeSelf()) << "pressed in two frames, the bar is as it was";

  // Held down, the key went down only once: later frames leave the bar alone.
  rig.pressKey("H");
  rig.game.frames(30);
  EXPECT_FALSE(rig.bar().activeSelf());
  rig.pressKey("H");
  EXPECT_TRUE(rig.bar().activeSelf());
}

TEST(PC_CaseOpener, HWhileAParentHidesTheBarSetsItsOwnFlagActive) {
  DesktopRig rig;
  rig.pressKey("H");
  ASSERT_FALSE(rig.bar().activeSelf());
  GameObject& holder = *rig.bar().parent();
  holder.setActive(false);
  for (int press = 0; press < 3; ++press) {
    rig.pressKey("H");
    // Flipping the bar's own flag would give true, false, true over the three presses. Staying
    // true shows that a press looks at whether the bar is seen.
    EXPECT_TRUE(rig.bar().activeSelf()) << "press " << press;
    EXPECT_FALSE(rig.bar().activeInHierarchy());
  }
  holder.setActive(true);
  rig.pressKey("H");
  EXPECT_FALSE(rig.bar().activeSelf()) << "once seen again, a press hides it";
}

// A stored case outside the nine reads as the first one, as the phone and streaming scenes read
// it: shown, flagged, animated and recorded as Kingdom, the stored value left as it was.
TEST(PC_CaseOpener, AStoredCaseOutsideTheNineReadsAsTheFirstCase) {
  for (const std::int32_t stored : {-1, 9, 1000}) {
    SCOPED_TRACE(stored);
    DesktopRig rig;
    rig.store().setInt(keys::activeCase, stored);
    rig.game.load(0);
    EXPECT_EQ(rig.shownModel(), 0);
    rig.openAndReveal(2);
    for (std::size_t c = 0; c < kShippedCases; ++c) EXPECT_EQ(rig.roll().caseFlag(c), c == 0) << "case " << c;
    EXPECT_EQ(rig.roll().tierRates, &rig.roll().tierWeightsOf(0));
    EXPECT_TRUE(rig.opener().openingAnims[0]->getBool("IsOpened"));
    const std::vector<history::FreeEntry> kept = history::readLatestFree(rig.store());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].caseIndex, 0);
    EXPECT_EQ(rig.store().getInt(keys::activeCase), stored);
  }
}

// The choice moves the model and the animation, never the odds of the roll under way.
TEST(PC_CaseOpener, ChoosingProtocolDuringAKingdomRollKeepsKingdomOddsAndAnimatesProtocol) {
  ScriptedRandom random;
  // Kingdom's rate 25 draws among kinds 0..2; Protocol's would draw among 8..10.
  random.queueInts({25, 2, 0});
  DesktopRig rig(&random);
  rig.roll().maxRoll = 1;
  rig.touch("OpenCase");
  rig.runUntilRolling();
  rig.touch("ChangeToProtocolCase");
  rig.runUntilRevealed();

  PC_WeaponRoll& roll = rig.roll();
  EXPECT_TRUE(roll.caseFlag(0));
  EXPECT_FALSE(roll.caseFlag(8));
  EXPECT_EQ(roll.tierRates, &roll.tierWeightsOf(0));
  ASSERT_GE(random.intCalls.size(), 2u);
  EXPECT_EQ(random.intCalls[1], (ScriptedRandom::Call<std::int32_t>{0, 3}));
  EXPECT_EQ(roll.weaponNumber, 2);
  EXPECT_EQ(rig.shownModel(), 8);
  for (std::size_t c = 0; c < kShippedCases; ++c)
    EXPECT_EQ(rig.opener().openingAnims[c]->getBool("IsOpened"), c == 8) << "case " << c;
}

}  // namespace
}  // namespace casesim
