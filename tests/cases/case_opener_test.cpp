/*
 * Drives the phone case scene through CaseRig and checks what CaseOpener puts on screen, writes to
 * the store and hands to WeaponRoll. A typical test writes store keys, loads the scene so that
 * start-up reads them, then presses, touches or calls an operation inside a frame and reads the
 * results. Live components exist only after load(), so values held by a component are changed
 * after it. The rig's frames last 0.02 s, which lets delays be checked to the exact frame.
 * Expected costs and rank figures are read from the game content, so the tests follow a change of
 * prices.
 */
#include "cases/case_opener.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ads/ads_interstitial.h"
#include "cases/case_rig.h"
#include "economy/keys.h"
#include "economy/money_manager.h"
#include "economy/rank_manager.h"
#include "platform/rendering.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using testing::CaseRig;
using testing::framesIn;
using testing::gameContent;

const CaseContent& cases() { return gameContent().cases; }

// The component pointer is used unchecked, so the holder passed in must carry a Button.
bool interactable(GameObject& holder) { return holder.getComponent<Button>()->interactable; }
// The highlight is the enabled flag of the Image beside the button, which is independent of
// whether the button itself can be used.
bool imageShown(Button& b) { return b.gameObject().getComponent<Image>()->enabled; }

// Collects every active index instead of the first, so comparing with a one-element vector also
// proves that all the other models are hidden.
std::vector<std::size_t> activeModels(CaseOpener& opener) {
  std::vector<std::size_t> active;
  for (std::size_t i = 0; i < opener.caseObjects.size(); ++i)
    if (opener.caseObjects[i]->activeSelf()) active.push_back(i);
  return active;
}

// Works like activeModels, on the select buttons' images: an equal one-element vector means
// exactly one highlight.
std::vector<std::size_t> highlighted(CaseOpener& opener) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < opener.caseSelectButtons.size(); ++i)
    if (imageShown(*opener.caseSelectButtons[i])) shown.push_back(i);
  return shown;
}

// A cost of 250 gives "UNLOCK", a line break, then "250 KP".
std::string label(std::int32_t cost) { return "UNLOCK\n" + std::to_string(cost) + " KP"; }

TEST(CaseOpener, AnEmptyStoreShowsTheFirstCaseWithTheStripAtItsStart) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  EXPECT_EQ(activeModels(opener), std::vector<std::size_t>{0});
  EXPECT_EQ(highlighted(opener), std::vector<std::size_t>{0});
  EXPECT_EQ(opener.caseScrollTransform->position.x, 0.0f);
  EXPECT_EQ(rig.store().findFloat(keys::scrollXPos), 0.0f);
  EXPECT_EQ(opener.unlockButtonTxt->text, label(cases().caseCosts[0]));
  // The default case is shown but not saved: after three updates the key is still absent.
  rig.frames(3);
  EXPECT_FALSE(rig.store().hasKey(keys::activeCase));
}

TEST(CaseOpener, StartShowsTheStoredCaseAndPutsTheStripWhereItWas) {
  CaseRig rig;
  // Both keys go in before load(), because the opener takes them over when the scene starts.
  rig.store().setInt(keys::activeCase, 4);
  rig.store().setFloat(keys::scrollXPos, -310.0f);
  rig.load();
  CaseOpener& opener = rig.opener();
  EXPECT_EQ(activeModels(opener), std::vector<std::size_t>{4});
  EXPECT_EQ(opener.caseScrollTransform->position.x, -310.0f);
  EXPECT_EQ(opener.caseInfoTxt->text, opener.caseInfoTexts[4]);

  // The player's scrolling is written back every frame.
  opener.caseScrollTransform->position.x = -520.0f;
  rig.frame();
  EXPECT_EQ(rig.store().findFloat(keys::scrollXPos), -520.0f);
}

TEST(CaseOpener, StoredCaseOutsideTheCaseRangeReadsAsTheFirstCase) {
  // Valid indices run from 0 to 8, so -1 and 9 are the nearest values outside on either side and
  // 1000 is far out.
  for (const std::int32_t stored : {-1, 9, 1000}) {
    SCOPED_TRACE(stored);
    CaseRig rig;
    rig.store().setInt(keys::activeCase, stored);
    // Enough balance for the press further down to go through as a paid opening.
    rig.store().setFloat(keys::kestrinPoint, 10000.0f);
    EXPECT_EQ(storedActiveCase(rig.store(), kShippedCases), 0);
    rig.load();
    rig.frame();
    CaseOpener& opener = rig.opener();
    EXPECT_EQ(activeModels(opener), std::vector<std::size_t>{0});
    EXPECT_EQ(opener.unlockButtonTxt->text, label(cases().caseCosts[0]));

    // The fallback has to hold beyond the display: the payment takes the cost of case 0, the roll
    // is marked for case 0 alone, and the reveal plays the animation of case 0.
    rig.press(*opener.unlockButton);
    EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), 10000.0f - static_cast<float>(cases().caseCosts[0]));
    EXPECT_EQ(rig.roll().activeCase, std::vector<bool>({true, false, false, false, false, false, false, false, false}));
    // Calling the reveal directly spares the test the wait for the roll.
    rig.act([&] { opener.GetSkin(); });
    EXPECT_TRUE(opener.openingAnims[0]->getBool("IsOpened"));
  }
}

TEST(CaseOpener, StoredCaseInsideTheRangeIsReadAsItStands) {
  // No scene is loaded here; storedActiveCase needs only the store and the number of cases.
  CaseRig rig;
  for (std::int32_t a = 0; a < kShippedCases; ++a) {
    rig.store().setInt(keys::activeCase, a);
    EXPECT_EQ(storedActiveCase(rig.store(), kShippedCases), a);
  }
}

// One row of the table below: the first inputs are offsets from the chosen case's cost and rank
// requirement, and the last three fields are the expected states of the two paying buttons, the ad
// button and the rank note.
struct Gate {
  const char* what;
  float balanceOverCost;  // added to the case's cost
  std::int32_t rankOverRequirement;
  bool adReady;
  bool pay;
  bool ad;
  bool note;
};

// Elit has a rank requirement above 0, so both sides of it can be reached.
TEST(CaseOpener, OpeningButtonsFollowTheBalanceTheRankAndTheAd) {
  constexpr std::size_t a = 1;
  // The rows with the rank one below subtract 1, so a requirement of 0 would store a rank of -1
  // and no longer test a real rank.
  ASSERT_GT(cases().caseRankRequires[a], 0);
  // Paying needs the rank and a balance of at least the cost, the ad button needs the rank and a
  // ready ad, and the note depends on the rank alone. A balance of cost - 1 therefore turns off
  // payment but leaves the ad button on, while 100000 extra does not make up for a missing rank.
  const Gate gates[] = {
      {"balance equal to the cost", 0, 0, true, true, true, false},
      {"one unit short", -1, 0, true, false, true, false},
      {"rank above", 0, 3, false, true, false, false},
      {"rank one below", 0, -1, true, false, false, true},
      {"rank below with a fortune", 100000, -1, true, false, false, true},
      {"no ad loaded", 100000, 0, false, true, false, false},
  };
  for (const Gate& g : gates) {
    SCOPED_TRACE(g.what);
    // A new rig for each row keeps one row's store and scene from leaking into the next.
    CaseRig rig;
    rig.store().setInt(keys::activeCase, a);
    rig.store().setFloat(keys::kestrinPoint, static_cast<float>(cases().caseCosts[a]) + g.balanceOverCost);
    rig.store().setInt(keys::rankNumber, cases().caseRankRequires[a] + g.rankOverRequirement);
    rig.load();
    // Readiness lives in the component and not in the store, so it is set after loading, and one
    // more frame lets the update carry it to the button.
    rig.opener().AdsScript->isAdReady = g.adReady;
    rig.frame();
    CaseOpener& opener = rig.opener();
    EXPECT_EQ(interactable(*opener.unlockButton), g.pay);
    EXPECT_EQ(interactable(*opener.fastUnlockButton), g.pay);
    EXPECT_EQ(interactable(*opener.adsUnlockButton), g.ad);
    EXPECT_EQ(opener.rankInfo->activeSelf(), g.note);
    if (g.note) {
      EXPECT_EQ(opener.rankInfoText->text, cases().caseRankInfoTexts[a]);
    }
  }
}

// The per-frame work no longer brings back the note or the ad button an opening put away.
TEST(CaseOpener, WhileACaseIsOpenedTheNoteAndTheAdButtonStayAsTheOpeningLeftThem) {
  // No rank is stored for this case; the assertion on the note below confirms that the rank falls
  // short before the opening starts.
  constexpr std::size_t a = 8;
  CaseRig rig;
  rig.store().setInt(keys::activeCase, a);
  rig.load();
  CaseOpener& opener = rig.opener();
  opener.AdsScript->isAdReady = true;
  rig.frame();
  ASSERT_TRUE(opener.rankInfo->activeSelf());
  rig.act([&] { opener.OpenCaseWithAds(); });
  // Several updates run after the opening, since an update that still refreshed the controls would
  // bring the note back here.
  rig.frames(3);
  EXPECT_FALSE(opener.rankInfo->activeSelf());
  EXPECT_FALSE(interactable(*opener.adsUnlockButton));

  // With the rank met and an ad ready, the button keeps whatever it holds.
  rig.live<RankManager>().rankNumber = cases().caseRankRequires[a];
  // This is the telling half: rank and ad would both allow the button, so an update that
  // recomputed the flag would switch it on within these two frames.
  opener.adsUnlockButton->getComponent<Button>()->interactable = false;
  rig.frames(2);
  EXPECT_FALSE(interactable(*opener.adsUnlockButton));
  opener.adsUnlockButton->getComponent<Button>()->interactable = true;
  rig.frames(2);
  EXPECT_TRUE(interactable(*opener.adsUnlockButton));
  // Without a ready ad it is made unusable in any state.
  opener.AdsScript->isAdReady = false;
  rig.frame();
  EXPECT_FALSE(interactable(*opener.adsUnlockButton));
}

TEST(CaseOpener, ChoosingChangesTheLabelAtOnceAndTheRestAtTheNextUpdate) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  std::string labelAtOnce;
  std::vector<std::size_t> modelsAtOnce, highlightAtOnce;
  std::string infoAtOnce;
  // The values are copied inside the action because act() also runs the rest of the frame; read
  // after it, they would already show the work of the update.
  rig.act([&] {
    opener.findOperation("ChangeToAtlasCase")->invoke(opener);
    labelAtOnce = opener.unlockButtonTxt->text;
    modelsAtOnce = activeModels(opener);
    highlightAtOnce = highlighted(opener);
    infoAtOnce = opener.caseInfoTxt->text;
  });
  EXPECT_EQ(labelAtOnce, label(cases().caseCosts[4]));
  EXPECT_EQ(modelsAtOnce, std::vector<std::size_t>{0});
  EXPECT_EQ(highlightAtOnce, std::vector<std::size_t>{0});
  EXPECT_EQ(infoAtOnce, opener.caseInfoTexts[0]);

  // The frame has finished by now, so its update has moved the model, the highlight and the info
  // text to case 4.
  EXPECT_EQ(activeModels(opener), std::vector<std::size_t>{4});
  EXPECT_EQ(highlighted(opener), std::vector<std::size_t>{4});
  EXPECT_EQ(opener.caseInfoTxt->text, opener.caseInfoTexts[4]);
  EXPECT_EQ(rig.store().findInt(keys::activeCase), 4);
}

TEST(CaseOpener, EachChoiceOperationWritesItsCaseIndex) {
  // The position in this array is the index each operation must store, so the order matters.
  const char* operations[] = {"ChangeToKingdomCase",           "ChangeToElitCase",   "ChangeToLotusCase",
                              "ChangeToKingdomV2Case",         "ChangeToAtlasCase",  "ChangeToKingdomOmegaCase",
                              "ChangeToKingdomOmegaEliteCase", "ChangeToLegionCase", "ChangeToProtocolCase"};
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  // Counting down makes every choice a real change. Going up, the first operation would choose
  // case 0, which is already shown, and would pass for the model even if it did nothing.
  for (std::int32_t c = kShippedCases - 1; c >= 0; --c) {
    const Operation* op = opener.findOperation(operations[c]);
    ASSERT_NE(op, nullptr) << operations[c];
    rig.act([&] { op->invoke(opener); });
    EXPECT_EQ(rig.store().findInt(keys::activeCase), c) << operations[c];
    EXPECT_EQ(activeModels(opener), std::vector<std::size_t>{static_cast<std::size_t>(c)});
  }
}

TEST(CaseOpener, ChoosingPutsTheModelBackAtTheSpawnPointWithItsRotation) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  // Unusual values, so that a model left where it was cannot match the spawn point by chance.
  opener.spawnPoint->position = {120, 300, 0};
  opener.spawnPoint->rotation = {0, 35, 10};
  GameObject& lotus = *opener.caseObjects[2];
  // The second pass chooses the case that is already active: the model must be put back even when
  // the index does not change.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    lotus.position = {999, -50, 4};
    lotus.rotation = {90, 0, 0};
    rig.act([&] { opener.findOperation("ChangeToLotusCase")->invoke(opener); });
    EXPECT_EQ(lotus.position, opener.spawnPoint->position);
    EXPECT_EQ(lotus.rotation, opener.spawnPoint->rotation);
  }
}

TEST(CaseOpener, PaidOpeningPaysEarnsCountsAndMarksTheCaseForTheRoll) {
  constexpr std::size_t a = 3;
  // The balance is set to exactly this cost, so a correct payment leaves 0.
  const auto cost = static_cast<float>(cases().caseCosts[a]);
  CaseRig rig;
  rig.store().setInt(keys::activeCase, a);
  rig.store().setInt(keys::rankNumber, cases().caseRankRequires[a]);
  rig.store().setInt(keys::rankPoint, 7);
  rig.store().setFloat(keys::kestrinPoint, cost);
  rig.store().setFloat(keys::offer, 321.5f);
  rig.store().setInt(keys::totalCaseOpened, 41);
  rig.store().setInt(keys::adsPlayTime, 3);
  rig.load();
  CaseOpener& opener = rig.opener();
  // Takes the sound events queued during loading, so that the count after the press covers the
  // opening alone.
  rig.sounds();

  rig.press(*opener.unlockButton);
  EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), 0.0f);
  EXPECT_EQ(rig.live<MoneyManager>().kestrinPoint, 0.0f);
  EXPECT_EQ(rig.store().findInt(keys::rankPoint), 7 + cases().caseRankPoints[a]);
  EXPECT_EQ(rig.store().findFloat(keys::offer), 0.0f);
  EXPECT_EQ(rig.store().findInt(keys::totalCaseOpened), 42);
  // Paying leaves the interstitial count at 3; it is the reveal that raises it.
  EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), 3);
  EXPECT_EQ(opener.screenRenderers[a]->material(), opener.unlockedMaterial);
  // Case 0 stands for the cases not opened, whose screens keep the locked material.
  EXPECT_EQ(opener.screenRenderers[0]->material(), opener.lockedMaterial);
  EXPECT_TRUE(rig.roll().activeCase[a]);
  EXPECT_EQ(CaseRig::count(rig.sounds(), opener.openingSound->clip), 1);

  // The roll starts one second after the opening, and every case screen goes dark then.
  rig.frames(framesIn(1.0f) - 1);
  EXPECT_FALSE(rig.roll().isCaseOpened);
  EXPECT_TRUE(opener.screenRenderers[a]->enabled);
  rig.frame();
  EXPECT_TRUE(rig.roll().isCaseOpened);
  for (MeshRenderer* screen : opener.screenRenderers) EXPECT_FALSE(screen->enabled);
}

TEST(CaseOpener, AdOpeningKeepsTheBalanceButEarnsCountsAndResetsTheOffer) {
  constexpr std::size_t a = 0;
  CaseRig rig;
  rig.store().setFloat(keys::kestrinPoint, 12.0f);
  rig.store().setFloat(keys::offer, 80.0f);
  // Starting from 4 shows the reset: without it the reveal would leave 5 instead of the 1 expected
  // at the end.
  rig.store().setInt(keys::adsPlayTime, 4);
  rig.load();
  CaseOpener& opener = rig.opener();

  rig.press(*opener.adsUnlockButton);
  EXPECT_EQ(rig.logCount("Showing Ad: "), 1);
  EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), 12.0f);
  // No rank points were stored, so the total equals the award of this one opening.
  EXPECT_EQ(rig.store().findInt(keys::rankPoint), cases().caseRankPoints[a]);
  EXPECT_EQ(rig.store().findInt(keys::totalCaseOpened), 1);
  EXPECT_EQ(rig.store().findFloat(keys::offer), 0.0f);
  EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), 0);
  EXPECT_TRUE(rig.roll().activeCase[a]);

  // Its own reveal counts it as the first since the last interstitial, and shows none.
  ASSERT_GT(rig.untilReveal(), 0);
  EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), 1);
  EXPECT_EQ(rig.logCount("Showing Ad: "), 1);
}

TEST(CaseOpener, ControlsStayLockedThroughTheOpeningAndWorkAgainAfterTheReload) {
  constexpr std::size_t a = 2;
  CaseRig rig;
  rig.store().setInt(keys::activeCase, a);
  rig.store().setInt(keys::rankNumber, 24);
  rig.load();
  rig.opener().AdsScript->isAdReady = true;
  rig.frame();
  // touch() sends a finger down and up at the button's centre, so this goes through the pointer
  // handling that press() skips.
  rig.touch(*rig.opener().unlockButton->getComponent<Button>());
  ASSERT_TRUE(rig.opener().isCaseOpened);

  // The opener is a parameter because the same check runs at three moments. The select buttons are
  // locked through enabled, the top bar through interactable, so each group is read through its
  // own flag.
  auto expectLocked = [&](CaseOpener& opener) {
    EXPECT_FALSE(opener.unlockButton->activeSelf());
    EXPECT_FALSE(opener.fastUnlockButton->activeSelf());
    EXPECT_FALSE(opener.adsUnlockButton->activeSelf());
    EXPECT_FALSE(opener.rankInfo->activeSelf());
    for (Button* b : opener.caseSelectButtons) EXPECT_FALSE(b->enabled);
    for (Button* b : opener.topBarButtons) EXPECT_FALSE(b->interactable);
  };
  expectLocked(rig.opener());
  // Both touches must have no effect: the checks after the wait find case 2 still stored and the
  // case scene still active.
  rig.touch(*rig.opener().caseSelectButtons[3]);
  rig.touch(*rig.opener().topBarButtons[0]);
  rig.seconds(3.0f);
  expectLocked(rig.opener());
  EXPECT_EQ(rig.store().findInt(keys::activeCase), static_cast<std::int32_t>(a));
  EXPECT_EQ(rig.engine().activeSceneBuildIndex(), testing::kCaseScene);

  ASSERT_GT(rig.untilReveal(), 0);
  expectLocked(rig.opener());
  // The button is found by the operation bound to it, and front() relies on at least one such
  // button being in the scene.
  rig.touch(*testing::buttonsBoundTo(*rig.engine().scene(), "CaseOpener", "ReloadCase").front());
  // One more frame after the touch, as in CaseRig::reload, before the new scene's components are
  // fetched.
  rig.frame();
  CaseOpener& fresh = rig.opener();
  EXPECT_FALSE(fresh.isCaseOpened);
  EXPECT_FALSE(fresh.weaponScreen->activeSelf());
  EXPECT_EQ(activeModels(fresh), std::vector<std::size_t>{a});
  EXPECT_TRUE(fresh.unlockButton->activeSelf());
  EXPECT_TRUE(interactable(*fresh.unlockButton));
  for (Button* b : fresh.caseSelectButtons) EXPECT_TRUE(b->enabled);
  for (Button* b : fresh.topBarButtons) EXPECT_TRUE(b->interactable);
  // The flags alone do not prove that the controls work, so a real touch has to change the stored
  // case.
  rig.touch(*fresh.caseSelectButtons[3]);
  EXPECT_EQ(rig.store().findInt(keys::activeCase), 3);
}

TEST(CaseOpener, FastPaidOpeningRollsOnceAndRevealsOneSecondAfterTheNextFixedStep) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  WeaponRoll& roll = rig.roll();
  // With 30 here, a rollCount that stays at 1 to the end shows that a fast opening does not run up
  // to this figure.
  roll.maxRoll = 30;
  rig.touch(*opener.fastUnlockButton->getComponent<Button>());
  ASSERT_TRUE(opener.isCaseOpened);
  EXPECT_TRUE(roll.isFastOpen);

  int framesToFirstStep = 0;
  // The bound of 1000 frames turns a roll that never starts into a failed assertion instead of an
  // endless loop.
  while (roll.rollCount == 0 && framesToFirstStep < 1000) {
    rig.frame();
    ++framesToFirstStep;
  }
  ASSERT_EQ(roll.rollCount, 1);
  EXPECT_TRUE(roll.isCaseOpened);
  rig.frame();  // the hand-over
  EXPECT_FALSE(roll.isCaseOpened);
  EXPECT_EQ(roll.rollCount, 1);
  // The second is counted from the hand-over frame: 49 frames later the screen is still hidden,
  // and the 50th shows it.
  rig.frames(framesIn(1.0f) - 1);
  EXPECT_FALSE(opener.weaponScreen->activeSelf());
  rig.frame();
  EXPECT_TRUE(opener.weaponScreen->activeSelf());
  EXPECT_EQ(roll.rollCount, 1);
  EXPECT_EQ(rig.store().findInt(keys::itemCount), 1);
}

TEST(CaseOpener, RevealHookPlaysTheOpeningAnimationAndShowsTheRevealScreen) {
  constexpr std::size_t a = 6;
  CaseRig rig;
  rig.store().setInt(keys::activeCase, a);
  rig.load();
  CaseOpener& opener = rig.opener();
  rig.act([&] { opener.GetSkin(); });
  // Every animator is checked, so an opening that also played another case's animation would fail.
  for (std::size_t i = 0; i < opener.openingAnims.size(); ++i)
    EXPECT_EQ(opener.openingAnims[i]->getBool("IsOpened"), i == a) << i;
  EXPECT_TRUE(opener.weaponScreen->activeSelf());
  EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), 1);
}

TEST(CaseOpener, SixPaidRevealsShowExactlyOneInterstitialOnTheSixth) {
  CaseRig rig;
  rig.store().setFloat(keys::kestrinPoint, 100000.0f);
  for (int reveal = 1; reveal <= 6; ++reveal) {
    SCOPED_TRACE(reveal);
    // Each load gives a fresh scene while the store stays, and so adsPlayTime carries the count
    // from one reveal to the next.
    rig.load();
    rig.seconds(2.0f);  // the ad service starts and loads an advertisement
    rig.openFastToReveal();
    // The count runs 1, 2, 3, 4, 5 and is back at 0 on the sixth reveal, the one that shows the
    // interstitial.
    EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), reveal % 6);
    EXPECT_EQ(rig.logCount("Showing Ad: "), reveal == 6 ? 1 : 0);
    EXPECT_EQ(rig.ads.showsStarted(), reveal == 6 ? 1 : 0);
  }
}

TEST(CaseOpener, AnOpeningByAdRestartsTheCountTowardsTheNextInterstitial) {
  CaseRig rig;
  // At 5 the next reveal would be the sixth and show an interstitial, unless the opening by ad
  // resets the count first.
  rig.store().setInt(keys::adsPlayTime, 5);
  rig.store().setFloat(keys::kestrinPoint, 100000.0f);
  rig.load();
  rig.seconds(2.0f);
  // The same pair of calls as openFastToReveal, with the ad in place of the payment; the fast mode
  // is chosen before the opening.
  rig.act([&] {
    rig.opener().FastOpenCase();
    rig.opener().OpenCaseWithAds();
  });
  EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), 0);
  ASSERT_GT(rig.untilReveal(), 0);
  EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), 1);
  // The only advertisement is the one that unlocked the case; five paid reveals later comes the next.
  EXPECT_EQ(rig.logCount("Showing Ad: "), 1);
  // The reveal above left the count at 1, so these five take it through 2, 3, 4 and 5 back to 0,
  // where the second ad is logged.
  for (int reveal = 2; reveal <= 6; ++reveal) {
    rig.load();
    rig.openFastToReveal();
  }
  EXPECT_EQ(rig.store().findInt(keys::adsPlayTime), 0);
  EXPECT_EQ(rig.logCount("Showing Ad: "), 2);
}

TEST(CaseOpener, RankPointsStopAtTheIntLimitInsteadOfWrapping) {
  CaseRig rig;
  rig.load();
  RankManager& rank = rig.live<RankManager>();
  // One below the limit, so that an award of 2 or more would overflow a plain addition.
  rank.rankPoint = std::numeric_limits<std::int32_t>::max() - 1;
  std::int32_t afterOpening = 0;
  rig.act([&] {
    rig.opener().OpenCase();
    // Read inside the action, before the rest of the frame runs, so the value is the one the
    // opening itself left.
    afterOpening = rank.rankPoint;
  });
  EXPECT_EQ(afterOpening, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace casesim
