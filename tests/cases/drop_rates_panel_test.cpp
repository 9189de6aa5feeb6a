/*
 * Drives the drop rates panel as a player would and reads back its texts, symbols and visibility.
 * The fixture loads a scene that holds the panel alone; a test stores the active case, has Open or
 * Close run inside a frame or sends a tap, and then looks at the result. Expected figures are
 * literals where the kind tables give round percentages, and otherwise come from caseOdds on the
 * same content the panel was built from. The case is stored before Open runs, because opening is
 * the step after which the texts are compared.
 */
#include "cases/drop_rates_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases/odds.h"
#include "content/content.h"
#include "economy/keys.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "platform/ui.h"
#include "support/test_game.h"

namespace casesim {
namespace {

const Content& shipped() {
  // Loaded once and kept for the whole run, so references handed to the panel stay valid from test
  // to test. EXPECT is used below because ASSERT cannot stand in a function that returns a value.
  static const LoadResult result = loadContent();
  EXPECT_TRUE(result.ok());
  return result.content;
}

constexpr int kProtocol = 8;

// A scene holding nothing but the panel, in a parent over the whole canvas as a phone overlay is.
class DropRatesPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
    // content that failed to load.
    ASSERT_TRUE(loadContent().ok());
    game.load(0);
  }

  DropRatesPanel& rates() { return game.live<DropRatesPanel>(); }
  bool shown() { return rates().panel->activeInHierarchy(); }
  void run(void (DropRatesPanel::*operation)()) {
    DropRatesPanel* target = &rates();
    // The operation is queued and runs within the engine's frame, so the frame() call below must
    // follow before anything is checked. The plain pointer is enough because that frame finishes
    // before this method returns.
    game.engine->queueAction([target, operation] { (target->*operation)(); });
    game.frame();
  }
  void tapAt(Vec2 at) {
    // Press and release at one point with no frame between them, so the engine gets a complete tap
    // to handle in the next frame.
    game.engine->pointerDown(at);
    game.engine->pointerUp(at);
    game.frame();
  }
  // Returns copies of the strings, so a snapshot taken for one case can still be compared after
  // the panel has been reopened for another.
  std::vector<std::string> kindTexts() {
    std::vector<std::string> texts;
    for (const Text* t : rates().kindChanceTxts) texts.push_back(t->text);
    return texts;
  }

  testing::TestGame game{BuildList{{[](Scene& scene) {
    GameObject& overlay = scene.createObject("Overlay");
    // The same 1920 height bounds the close button check further down; change both together.
    overlay.size = {1080, 1920};
    buildDropRatesPanel(scene, overlay, shipped());
  }}}};
};

TEST_F(DropRatesPanelTest, HiddenUntilOpened) {
  EXPECT_FALSE(shown());
  // The rows are there while the panel is still hidden, so they come from building the scene and
  // not from the first Open.
  EXPECT_EQ(rates().kindChanceTxts.size(), static_cast<std::size_t>(kKindCount));
  EXPECT_EQ(rates().tierChanceTxts.size(), static_cast<std::size_t>(kTierCount));
}

TEST_F(DropRatesPanelTest, ShowsTheChosenCase) {
  game.store.setInt(keys::activeCase, 0);
  run(&DropRatesPanel::Open);
  ASSERT_TRUE(shown());
  EXPECT_EQ(rates().caseNameTxt->text, shipped().cases.titles[0]);
  const std::vector<std::string> kinds = kindTexts();
  // Rounded to two decimals: a chance of 25/3 percent reads "8.33 %".
  EXPECT_EQ(kinds[0], "8.33 %");
  EXPECT_EQ(kinds[3], "2.50 %");
  EXPECT_EQ(kinds[13], "15.00 %");
  EXPECT_EQ(kinds[17], "1.00 %");
  // Each kind's row carries its name beside the chance.
  const GameObject* row = rates().kindChanceTxts[17]->gameObject().parent();
  EXPECT_EQ(row->child(0)->getComponent<Text>()->text, "Knives");

  const CaseOdds odds = caseOdds(shipped(), 0);
  for (std::size_t t = 0; t < rates().tierChanceTxts.size(); ++t) {
    // The odds are fractions of one, so they are multiplied by 100 before formatting: 0.375 would
    // read "37.50 %". The cast to float comes last, after the multiplication in double.
    EXPECT_EQ(rates().tierChanceTxts[t]->text, formatNumber(static_cast<float>(odds.tiers[t] * 100), "0.00", {}) + " %")
        << "tier " << t + 1;
    EXPECT_EQ(rates().tierSymbolImages[t]->sprite, shipped().tuning.weaponTierSymbols[t]);
  }
  EXPECT_EQ(rates().valueBandTxt->text, "Value of a win: $" +
                                            formatNumber(static_cast<float>(odds.minValue), "0.00", {}) + " to $" +
                                            formatNumber(static_cast<float>(odds.maxValue), "0.00", {}));
  // The ratio is formatted like the chances, so 0.75 would read "Returns 75.00 %". The price is a
  // literal, which ties this test to the shipped cost of the first case.
  EXPECT_EQ(rates().evRatioTxt->text,
            "Returns " + formatNumber(static_cast<float>(odds.evRatio * 100), "0.00", {}) + " % of the 115 KP price");
}

TEST_F(DropRatesPanelTest, AnotherCaseShowsItsOwnNumbers) {
  game.store.setInt(keys::activeCase, 0);
  run(&DropRatesPanel::Open);
  const std::vector<std::string> kingdom = kindTexts();
  const std::string kingdomReturn = rates().evRatioTxt->text;
  run(&DropRatesPanel::Close);

  game.store.setInt(keys::activeCase, kProtocol);
  run(&DropRatesPanel::Open);
  EXPECT_EQ(rates().caseNameTxt->text, shipped().cases.titles[kProtocol]);
  const std::vector<std::string> protocol = kindTexts();
  EXPECT_NE(protocol, kingdom);
  EXPECT_EQ(protocol[17], "25.00 %");
  EXPECT_EQ(protocol[14], "15.00 %");
  EXPECT_EQ(protocol[11], "12.50 %");
  EXPECT_NE(rates().evRatioTxt->text, kingdomReturn);
  // Searches for the price alone, so the check does not depend on the percentage in front of it.
  EXPECT_NE(rates().evRatioTxt->text.find("2200 KP"), std::string::npos) << rates().evRatioTxt->text;
}

TEST_F(DropRatesPanelTest, AStoredCaseOutsideTheRangeShowsTheFirst) {
  // -1 and 9 lie just outside the valid cases 0 to 8, and 1000 lies far outside. Nothing closes
  // the panel between passes, so the later ones call Open on a panel that is already showing.
  for (std::int32_t stored : {-1, 9, 1000}) {
    game.store.setInt(keys::activeCase, stored);
    run(&DropRatesPanel::Open);
    EXPECT_EQ(rates().caseNameTxt->text, shipped().cases.titles[0]) << stored;
    EXPECT_EQ(kindTexts()[17], "1.00 %") << stored;
  }
  // Held as the other type, the key reads as absent: the first case.
  game.store.setFloat(keys::activeCase, 8.0f);
  // 8 is a valid case number, so a float converted to int would bring up the title of case 8
  // instead.
  run(&DropRatesPanel::Open);
  EXPECT_EQ(rates().caseNameTxt->text, shipped().cases.titles[0]);
}

TEST_F(DropRatesPanelTest, CloseHidesIt) {
  run(&DropRatesPanel::Open);
  ASSERT_TRUE(shown());
  run(&DropRatesPanel::Close);
  EXPECT_FALSE(shown());
}

TEST_F(DropRatesPanelTest, TheCloseButtonAndATapBesideTheCardCloseIt) {
  run(&DropRatesPanel::Open);
  const Button* close = nullptr;
  // Walks the panel's objects depth first with an explicit stack and finds the button by its
  // object name; renaming that object breaks this test.
  std::vector<GameObject*> pending = {rates().panel};
  while (!pending.empty()) {
    GameObject* o = pending.back();
    pending.pop_back();
    if (o->name == "DropRatesClose") close = o->getComponent<Button>();
    for (std::size_t i = 0; i < o->childCount(); ++i) pending.push_back(o->child(i));
  }
  ASSERT_NE(close, nullptr);
  const Rect r = close->gameObject().canvasRect();
  // The whole button lies on the canvas and is large enough for a thumb.
  EXPECT_GE(r.y, 0.0f);
  EXPECT_LE(r.y + r.h, 1920.0f);
  EXPECT_GE(r.h, 120.0f);
  tapAt({r.x + r.w / 2, r.y + r.h / 2});
  EXPECT_FALSE(shown());

  // Opened again so that the tap on the scrim is tested from a visible panel, independently of the
  // button.
  run(&DropRatesPanel::Open);
  tapAt({10, 10});  // the scrim, above the card
  EXPECT_FALSE(shown());
}

TEST_F(DropRatesPanelTest, ATapOnTheCardKeepsItOpen) {
  run(&DropRatesPanel::Open);
  // The middle of a chance text is a point certain to lie on the card, so the tap must not count
  // as one on the scrim.
  const Rect row = rates().kindChanceTxts[0]->gameObject().canvasRect();
  tapAt({row.x + row.w / 2, row.y + row.h / 2});
  EXPECT_TRUE(shown());
}

}  // namespace
}  // namespace casesim
