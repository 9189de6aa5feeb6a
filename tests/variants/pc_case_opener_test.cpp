#include "variants/pc_case_opener.h"

#include <gtest/gtest.h>

#include "economy/keys.h"
#include "items/inventory_manager.h"
#include "variants/pc_weapon_roll.h"
#include "variants/variant_rig.h"
#include "variants/variant_roll_kit.h"

namespace casesim {
namespace {

using casesim::ScriptedRandom;
using testing::kChoices;
using testing::VariantRig;

struct DesktopRig : VariantRig<PC_CaseOpener, PC_WeaponRoll> {
  explicit DesktopRig(Random* random = nullptr) : VariantRig(makeDesktopBuild(testing::gameContent()), random) {}
  GameObject& bar() { return *opener().caseSelectBar; }
};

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
    EXPECT_TRUE(rig.bar().activeSelf()) << "press " << press;
    EXPECT_FALSE(rig.bar().activeInHierarchy());
  }
  holder.setActive(true);
  rig.pressKey("H");
  EXPECT_FALSE(rig.bar().activeSelf()) << "once seen again, a press hides it";
}

TEST(PC_CaseOpener, AFreshStoreShowsKingdomAndOpensIt) {
  DesktopRig rig;
  EXPECT_EQ(rig.shownModel(), 0);
  rig.touch("OpenCase");
  for (std::size_t c = 0; c < kCaseCount; ++c) EXPECT_EQ(variants::caseFlag(rig.roll(), c), c == 0) << "case " << c;
  EXPECT_FALSE(rig.store().hasKey(keys::activeCase));
}

// Each choice writes its index and places its model; the next frame shows only that model, and
// an opening then flags that case alone and unlocks its screen.
TEST(PC_CaseOpener, EachChoiceIsShownAtTheNextFrameAndFlaggedAtTheOpening) {
  for (std::size_t c = 0; c < kCaseCount; ++c) {
    SCOPED_TRACE(kChoices[c]);
    DesktopRig rig;
    PC_CaseOpener& opener = rig.opener();
    GameObject& model = *opener.caseObjects[c];
    model.position = {1, 2, 0};
    model.rotation = {0, 0, 33};
    rig.touch(kChoices[c]);
    EXPECT_EQ(rig.store().getInt(keys::activeCase), static_cast<std::int32_t>(c));
    EXPECT_EQ(model.position, opener.spawnPoint->position);
    EXPECT_EQ(model.rotation, opener.spawnPoint->rotation);
    rig.game.frame();
    EXPECT_EQ(rig.shownModel(), static_cast<int>(c));

    rig.touch("OpenCase");
    EXPECT_FALSE(opener.unlockButton->activeSelf());
    EXPECT_TRUE(opener.isCaseOpened);
    EXPECT_EQ(opener.screenRenderers[c]->material(), opener.unlockedMaterial);
    for (std::size_t other = 0; other < kCaseCount; ++other) {
      EXPECT_EQ(variants::caseFlag(rig.roll(), other), other == c) << "flag " << other;
      EXPECT_EQ(opener.screenRenderers[other]->material() == opener.unlockedMaterial, other == c) << "screen " << other;
    }
  }
}

TEST(PC_CaseOpener, AStoredCaseOutsideTheNineChangesNothing) {
  for (const std::int32_t stored : {-1, 9, 1000}) {
    SCOPED_TRACE(stored);
    DesktopRig rig;
    rig.store().setInt(keys::activeCase, stored);
    rig.game.frame();
    EXPECT_EQ(rig.shownModel(), 0) << "the models stay as they were";
    rig.touch("OpenCase");
    for (std::size_t c = 0; c < kCaseCount; ++c) EXPECT_FALSE(variants::caseFlag(rig.roll(), c));
  }
}

TEST(PC_CaseOpener, RollWeaponDarkensTheCaseScreensAndStartsTheRollASecondLater) {
  DesktopRig rig;
  rig.touch("OpenCase");
  rig.game.frames(48);
  EXPECT_FALSE(rig.roll().isCaseOpened) << "still within the second after the opening";
  rig.runUntilRolling();
  for (MeshRenderer* screen : rig.opener().screenRenderers) EXPECT_FALSE(screen->enabled);
}

// Openings in separate loads each add one, and nothing else of the opening reaches the store.
TEST(PC_CaseOpener, OpeningsInSeparateLoadsCountInCaseCountAndWriteNothingElse) {
  DesktopRig rig;
  rig.store().setInt(keys::caseCount, 40);
  for (int opening = 1; opening <= 2; ++opening) {
    rig.openAndReveal(3);
    EXPECT_EQ(rig.store().getInt(keys::caseCount), 40 + opening);
    rig.touch("ReloadCase");
    rig.game.frame();
    EXPECT_TRUE(rig.opener().unlockButton->activeSelf()) << "a fresh scene after the reload";
  }
  EXPECT_EQ(rig.storedKeys(), std::set<std::string>{std::string(keys::caseCount)});

  rig.touch("ChangeToAtlasCase");
  EXPECT_EQ(rig.storedKeys(), (std::set<std::string>{std::string(keys::caseCount), std::string(keys::activeCase)}));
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
  EXPECT_TRUE(roll.isKingdomCase);
  EXPECT_FALSE(roll.isProtocolCase);
  EXPECT_EQ(roll.tierRates, &roll.kingdomTiers);
  ASSERT_GE(random.intCalls.size(), 2u);
  EXPECT_EQ(random.intCalls[1], (ScriptedRandom::Call<std::int32_t>{0, 3}));
  EXPECT_EQ(roll.weaponNumber, 2);
  EXPECT_EQ(rig.shownModel(), 8);
  for (std::size_t c = 0; c < kCaseCount; ++c)
    EXPECT_EQ(rig.opener().openingAnims[c]->getBool("IsOpened"), c == 8) << "case " << c;
}

TEST(PC_CaseOpener, TheSceneKeepsNoInventory) {
  DesktopRig rig;
  EXPECT_EQ(rig.game.engine->find<InventoryManager>(), nullptr);
}

}  // namespace
}  // namespace casesim
