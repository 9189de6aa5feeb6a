#include "variants/twitch_case_opener.h"

#include <gtest/gtest.h>

#include "economy/keys.h"
#include "support/shipped_cases.h"
#include "variants/twitch_weapon_roll.h"
#include "variants/variant_rig.h"

namespace casesim {
namespace {

using testing::kChoices;
using testing::StreamingRig;

// The scene offers exactly the cases its roll can be told about, Atlas among them.
TEST(Twitch_CaseOpener, OffersTheFirstFiveCasesAndNoOthers) {
  StreamingRig rig;
  const std::vector<Button*>& offered = rig.opener().caseSelectButtons;
  ASSERT_EQ(offered.size(), 5u);
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    const std::vector<Button*> bound = testing::buttonsBoundTo(rig.scene(), "Twitch_CaseOpener", kChoices[c]);
    if (c < 5) {
      ASSERT_EQ(bound.size(), 1u) << kChoices[c];
      EXPECT_EQ(bound.front(), offered[c]);
    } else {
      EXPECT_TRUE(bound.empty()) << kChoices[c] << " must not be offered";
    }
  }
}

TEST(Twitch_CaseOpener, AtlasStoredAtLoadIsShownAndStaysShown) {
  StreamingRig rig;
  rig.store().setInt(keys::activeCase, 4);
  rig.game.load(0);
  EXPECT_EQ(rig.shownModel(), 4);
  rig.game.frames(10);
  EXPECT_EQ(rig.shownModel(), 4);
}

// A case the scene does not offer (left by the desktop scene on a shared store, or chosen by a
// direct call) reads as the first case everywhere: shown, flagged and animated as Kingdom.
TEST(Twitch_CaseOpener, ACaseItDoesNotOfferReadsAsTheFirstCase) {
  for (const std::int32_t stored : {5, 7, 8, -1, 42}) {
    SCOPED_TRACE(stored);
    StreamingRig rig;
    rig.store().setInt(keys::activeCase, stored);
    rig.game.load(0);
    EXPECT_EQ(rig.shownModel(), 0);
    rig.openAndReveal(2);
    EXPECT_TRUE(rig.roll().caseFlag(0));
    EXPECT_EQ(rig.roll().tierRates, &rig.roll().tierWeightsOf(0));
    EXPECT_TRUE(rig.opener().openingAnims[0]->getBool("IsOpened"));
    EXPECT_EQ(rig.store().getInt(keys::activeCase), stored) << "the stored choice is left as it was";
  }
}

TEST(Twitch_CaseOpener, AfterTheOpeningNoCaseButtonReactsUntilTheReload) {
  StreamingRig rig;
  rig.touch("ChangeToElitCase");
  rig.touch("OpenCase");
  for (Button* button : rig.opener().caseSelectButtons) {
    EXPECT_FALSE(button->enabled);
    rig.touch(*button);
  }
  EXPECT_EQ(rig.store().getInt(keys::activeCase), 1);
  rig.runUntilRevealed();
  rig.touch("ReloadCase");
  rig.game.frame();
  for (Button* button : rig.opener().caseSelectButtons) EXPECT_TRUE(button->enabled);
}

// The overlay page swaps the backdrop for a transparent or keyed one: it must be one object of
// its own, over the whole canvas, painted first.
TEST(Twitch_CaseOpener, TheBackdropIsAFullScreenObjectOfItsOwn) {
  StreamingRig rig;
  GameObject& first = *rig.scene().root().child(0);
  EXPECT_EQ(first.name, "Background");
  EXPECT_EQ(first.canvasRect(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(first.childCount(), 0u);
}

}  // namespace
}  // namespace casesim
