/*
 * Runs the phone, desktop and streaming rigs on ten-case content and follows one choice through
 * each: a press stores the case index, the opening rolls from that case's tables, and the result
 * is read back from the roll, the screen or the history. Two content sets feed the rigs, alike in
 * use except that one also puts the case in the streaming offer. State passes between scenes
 * through the store, so a test writes balance, rank or active case before the load or frame that
 * reads it.
 */
#include <gtest/gtest.h>

#include <string>

#include "cases/case_opener.h"
#include "cases/case_rig.h"
#include "cases/drop_rates_panel.h"
#include "cases/opening_history.h"
#include "cases/weapon_roll.h"
#include "content/ten_case_content.h"
#include "economy/keys.h"
#include "items/inventory_manager.h"
#include "items/item_card.h"
#include "items/item_number.h"
#include "platform/rendering.h"
#include "protocol/scene_query.h"
#include "variants/variant_rig.h"

// A tenth case added as content alone (one entry in cases.json and its two pictures in art.json)
// is chosen, opened and won in each build, under the names the same rules give the nine.
namespace casesim {
namespace {

using testing::CaseRig;
using testing::DesktopRig;
using testing::StreamingRig;

// Zero-based, so the tenth case is 9; the same number indexes the per-case tables and is the value
// stored under keys::activeCase.
constexpr std::int32_t kTenth = 9;
constexpr int kInventoryScene = 3;

// The function-local static is loaded on the first call and lives to the end of the run, so
// references into it stay valid across tests.
const Content& tenCases() {
  static const Content content = TenCaseFolder().load();
  return content;
}

const Content& tenCasesOfferingTheTenth() {
  static const Content content = TenCaseFolder(/*offered=*/true).load();
  return content;
}

// The kind `rate` gives in the tenth case's table covers `kind`.
bool tenthTableGives(std::int32_t rate, std::int32_t kind) {
  // Both ends of a rate band count, and the first row holding the rate decides alone. With a row
  // of rates 20 to 29 and kinds 0 to 2, rate 29 accepts kind 2 and refuses kind 3, whatever later
  // rows say.
  for (const KindRow& row : tenCases().cases.kindTables[kTenth])
    if (rate >= row.rateFrom && rate <= row.rateTo) return kind >= row.kindFrom && kind <= row.kindTo;
  // A rate that no row covers is a failure too, so a gap in the table cannot pass unnoticed.
  return false;
}

// Reads a field by its textual name, which lets the tests check names formed for the new case that
// no C++ member spells out.
std::string shown(const Engine& engine, const std::string& field) {
  return showField(engine, parseFieldPath(field, false));
}

// The holder must carry a Button, as the result of getComponent is used unchecked.
bool interactable(GameObject& holder) { return holder.getComponent<Button>()->interactable; }

TEST(TenthCase, TheContentHoldsItAfterTheNineWithItsOwnPictures) {
  const CaseContent& cases = tenCases().cases;
  // Fatal on a mismatch, because the lines below index position 9.
  ASSERT_EQ(cases.names.size(), 10u);
  EXPECT_EQ(cases.names[kTenth], kTenthCase);
  EXPECT_TRUE(tenCases().art.has(cases.caseModels[kTenth]));
  EXPECT_TRUE(tenCases().art.has(cases.caseScreens[kTenth]));
  EXPECT_EQ(cases.streaming.offer.size(), 5u);
  EXPECT_EQ(tenCasesOfferingTheTenth().cases.streaming.offer.back(), kTenth);
}

// Locked below its rank, open at it: the press pays, rolls by its table and weights, and the win
// is a card of the inventory.
TEST(TenthCase, IsChosenUnlockedOpenedAndLandsInTheInventoryOnThePhone) {
  const CaseContent& cases = tenCases().cases;
  CaseRig rig(nullptr, RuntimePlatform::Other, tenCases());
  // The extra 100 is what must remain after the press, which shows that the exact cost was taken
  // once.
  const float balance = static_cast<float>(cases.caseCosts[kTenth]) + 100.0f;
  rig.store().setFloat(keys::kestrinPoint, balance);
  // One rank short of the requirement, the nearest value that must still lock the case; the
  // balance already suffices, so rank alone holds the button back.
  rig.store().setInt(keys::rankNumber, cases.caseRankRequires[kTenth] - 1);
  rig.load();
  rig.frame();
  CaseOpener& opener = rig.opener();
  ASSERT_EQ(opener.caseSelectButtons.size(), 10u);
  rig.press(*opener.caseSelectButtons[kTenth]);
  rig.frame();
  EXPECT_EQ(rig.store().findInt(keys::activeCase), kTenth);
  EXPECT_EQ(opener.caseInfoTxt->text, opener.caseInfoTexts[kTenth]);
  EXPECT_EQ(opener.unlockButtonTxt->text, opener.unlockLabel(kTenth));
  EXPECT_FALSE(interactable(*opener.unlockButton));
  EXPECT_EQ(opener.rankInfoText->text, "Requires rank 21: Gilded Hand");

  rig.store().setInt(keys::rankNumber, cases.caseRankRequires[kTenth]);
  rig.load();
  rig.frame();
  // The opener is fetched anew here, since the reference above was taken before the second load.
  ASSERT_TRUE(interactable(*rig.opener().unlockButton));
  rig.press(*rig.opener().unlockButton);
  EXPECT_EQ(rig.store().findFloat(keys::kestrinPoint), 100.0f);
  ASSERT_GT(rig.untilReveal(), 0);

  WeaponRoll& roll = rig.roll();
  // Compares addresses: the roll must point at the case's own weights, not at an equal table of
  // another case. The next line then checks the values against the content.
  EXPECT_EQ(roll.tierRates, &roll.tierWeightsOf(kTenth));
  EXPECT_EQ(*roll.tierRates, cases.tierWeights[kTenth]);
  EXPECT_TRUE(tenthTableGives(roll.weaponRateNumber, roll.weaponNumber));
  EXPECT_EQ(unpack(roll.itemNumber).kind, roll.weaponNumber);
  EXPECT_EQ(shown(rig.engine(), "WeaponRoll.meridianTiers"), shown(rig.engine(), "WeaponRoll.tierRates"));
  const std::vector<history::Entry> latest = history::readLatest(rig.store(), 1);
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0].caseIndex, kTenth);

  // Copied out before the inventory scene is loaded, because the roll belongs to the scene being
  // left.
  const ItemAddress won = unpack(roll.itemNumber);
  rig.game.load(kInventoryScene);
  const InventoryManager& inventory = rig.live<InventoryManager>();
  ASSERT_EQ(inventory.parentTransform->childCount(), 1u);
  const GameObject& card = *inventory.parentTransform->child(0);
  EXPECT_EQ(
      card.child(card::kItemImage)->getComponent<Image>()->sprite,
      tenCases().catalogue.kinds[static_cast<std::size_t>(won.kind)].sprites[static_cast<std::size_t>(won.index)]);
}

TEST(TenthCase, TheDropRatesPanelListsIt) {
  CaseRig rig(nullptr, RuntimePlatform::Other, tenCases());
  rig.store().setInt(keys::activeCase, kTenth);
  rig.load();
  DropRatesPanel& rates = rig.live<DropRatesPanel>();
  rig.act([&] { rates.Open(); });
  EXPECT_TRUE(rates.panel->activeInHierarchy());
  EXPECT_EQ(rates.caseNameTxt->text, "Meridian Case");
  EXPECT_EQ(rates.kindChanceTxts[kKnivesKind]->text, "20.00 %");
}

TEST(TenthCase, IsChosenAndOpenedOnTheDesktop) {
  DesktopRig rig(tenCases());
  ASSERT_EQ(rig.opener().caseObjects.size(), 10u);
  rig.touch("ChangeToMeridianCase");
  rig.game.frame();
  EXPECT_EQ(rig.store().getInt(keys::activeCase), kTenth);
  EXPECT_EQ(rig.shownModel(), kTenth);
  rig.openAndReveal(3);

  PC_WeaponRoll& roll = rig.roll();
  EXPECT_TRUE(roll.caseFlag(kTenth));
  EXPECT_EQ(shown(*rig.game.engine, "PC_WeaponRoll.isMeridianCase"), "true");
  EXPECT_EQ(roll.tierRates, &roll.tierWeightsOf(kTenth));
  EXPECT_EQ(*roll.tierRates, tenCases().cases.desktop.tierWeights[kTenth]);
  EXPECT_TRUE(tenthTableGives(roll.weaponRateNumber, roll.weaponNumber));
  // Checked fatally first, so the loop below cannot index past the end of the set.
  ASSERT_EQ(roll.gunScreenMaterialsOf(kTenth).size(), static_cast<std::size_t>(kKindCount));
  for (std::size_t k = 0; k < kKindCount; ++k)
    EXPECT_EQ(roll.gunScreenMaterialsOf(kTenth)[k]->texture, tenCases().art.eliteGunScreens[k]) << "kind " << k;
  EXPECT_NE(shown(*rig.game.engine, "PC_WeaponRoll.meridianGunScreenRenderer"), "null");
  const std::vector<history::FreeEntry> latest = history::readLatestFree(rig.store(), 1);
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0].caseIndex, kTenth);
}

TEST(TenthCase, TheStreamingSceneHasNoButtonForItUntilTheOfferNamesIt) {
  StreamingRig unoffered(tenCases());
  EXPECT_EQ(unoffered.opener().caseSelectButtons.size(), 5u);
  // Written straight to the store, as this scene has no button that could choose the case.
  unoffered.store().setInt(keys::activeCase, kTenth);
  unoffered.game.frame();
  EXPECT_EQ(unoffered.shownModel(), 0) << "a case it does not offer reads as the first offered";

  StreamingRig rig(tenCasesOfferingTheTenth());
  ASSERT_EQ(rig.opener().caseSelectButtons.size(), 6u);
  rig.touch("ChangeToMeridianCase");
  rig.game.frame();
  EXPECT_EQ(rig.shownModel(), kTenth);
  rig.openAndReveal(3);
  Twitch_WeaponRoll& roll = rig.roll();
  EXPECT_TRUE(roll.caseFlag(kTenth));
  // The expected weights come from the content without the offer, so this also requires that
  // offering the case leaves its weights unchanged.
  EXPECT_EQ(*roll.tierRates, tenCases().cases.streaming.tierWeights[kTenth]);
  EXPECT_TRUE(tenthTableGives(roll.weaponRateNumber, roll.weaponNumber));
  EXPECT_EQ(rig.counter(), std::string(Twitch_WeaponRoll::kCaseCountPrefix) + "1");
}

}  // namespace
}  // namespace casesim
