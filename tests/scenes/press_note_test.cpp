/*
 * Plays a finger on the phone scenes and checks which button it reaches and which note appears.
 * Touch areas and long presses are tried with raw positions and frame counts, the notes with
 * touches on named operations. A refused press should show a note and have the announcer say the
 * same words; the tests read both. The store is prepared before a scene is loaded, and helpers
 * look the note up anew on each call, because every load brings its own.
 */
#include "scenes/press_note.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/keys.h"
#include "items/inventory_manager.h"
#include "items/market_loader.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "protocol/accessibility.h"
#include "scenes/phone_scene_support.h"

// What a finger finds on the phone: touch areas of a finger's size around small buttons, a
// long press for the secondary button, and a note beside a control whose press cannot act.
namespace casesim {
namespace {

using testing::buttonBoundTo;
using testing::centreOf;
using testing::gameContent;

constexpr int kClicker = 0;
constexpr int kCases = 1;
constexpr int kStore = 2;
constexpr int kInventory = 3;

class Fingers : public testing::PhoneScene {
 protected:
  const PressNote& notes() { return *game.engine->find<PressNote>(); }
  // An empty string stands for a hidden note, whatever text it still holds.
  std::string noteShown() {
    const PressNote& n = notes();
    return n.note->activeSelf() ? n.noteText->text : std::string();
  }
  // Writes n equal records worth 0.50 each, numbered from 1, and the count that makes them part of
  // the inventory. Call it before loading the scene.
  void giveItems(int n) {
    for (int i = 1; i <= n; ++i) {
      game.store.setInt("item" + std::to_string(i), 2001);
      game.store.setFloat("item" + std::to_string(i) + "Value", 0.5f);
    }
    game.store.setInt(keys::itemCount, n);
  }
  Announcer announcer;
  // Observes the current state and hands over what there is to say. Tests call it once after a
  // load to discard what the scene itself announces, so the next call returns just what the press
  // caused.
  std::vector<std::string> said() {
    announcer.observe(*game.engine);
    return announcer.take();
  }
};

TEST_F(Fingers, ATapBesideASmallButtonInsideItsTouchAreaPressesItAndOneFartherOffDoesNot) {
  giveItems(1);
  game.load(kInventory);
  touch("InventoryManager", "OpenSellUI");
  const Rect x = buttonBoundTo(scene(), "InventoryManager", "CloseSellUI").gameObject().canvasRect();
  // The next taps make sense only for a button smaller than its touch area.
  ASSERT_LT(x.h, 132.0f) << "the sale's close button is drawn smaller than a finger";
  const GameObject& panel = *game.engine->find<InventoryManager>()->sellUI;
  // Inside the card, just below the drawn button.
  touch({x.x + x.w / 2, x.y + x.h + 5});
  EXPECT_FALSE(panel.activeSelf());

  touch("InventoryManager", "OpenSellUI");
  ASSERT_TRUE(panel.activeSelf());
  // The area is 132 high and centred on the button, so 40 below the edge is outside it for any
  // button taller than 52.
  touch({x.x + x.w / 2, x.y + x.h + 40});
  EXPECT_TRUE(panel.activeSelf()) << "a tap beyond the touch area, on the card, closes nothing";
}

TEST_F(Fingers, ButtonsDrawnAsLargeAsAFingerKeepTheirOwnEdges) {
  game.load(kClicker);
  const Rect buy = buttonBoundTo(scene(), "ClickerManager", "MoneyUpdate").gameObject().canvasRect();
  // Only the height grows, by the same amount above and below, while the width stays. A button 112
  // high would gain 10 on each side.
  EXPECT_EQ(game.engine->touchArea(buy, {}), (Rect{buy.x, buy.y - (132.0f - buy.h) / 2, buy.w, 132.0f}));
  touch({buy.x + buy.w / 2, buy.y - 2});
  EXPECT_EQ(game.engine->presses().size(), 1u) << "a tap just above the upgrade button reaches it";
  // 20 above the edge is beyond the added margin, so the latest frame has no press.
  touch({buy.x + buy.w / 2, buy.y - 20});
  EXPECT_TRUE(game.engine->presses().empty());
}

TEST_F(Fingers, AFingerHeldStillStandsForTheSecondaryButtonAndOpensTheBuyScreen) {
  game.load(kInventory);
  touch("InventoryManager", "OpenCollection");
  const MarketLoader& market = *game.engine->find<MarketLoader>();
  const Vec2 at{540, 1200};
  game.engine->pointerDown(at);
  // At 0.02 seconds a frame this makes 0.2 seconds, and the 20 frames below bring it to 0.6. The
  // buy screen opens while the finger is still down, not on its release.
  game.frames(10);
  EXPECT_FALSE(market.buyScreen->activeSelf()) << "a fifth of a second is a tap, not a long press";
  game.frames(20);
  EXPECT_TRUE(market.buyScreen->activeSelf());
  game.engine->pointerUp(at);
  game.frame();
}

TEST_F(Fingers, AFingerHeldWhileItMovesIsNoLongPress) {
  game.load(kInventory);
  touch("InventoryManager", "OpenCollection");
  const MarketLoader& market = *game.engine->find<MarketLoader>();
  game.engine->pointerDown({540, 1200});
  game.frame();
  game.engine->pointerMove({540, 1100});
  // Longer than the hold that opens the screen in the test above, so it is the movement that
  // prevents it.
  game.frames(40);
  EXPECT_FALSE(market.buyScreen->activeSelf());
}

TEST_F(Fingers, ALockedCaseSaysTheRankItNeedsAndTooLittleKpSaysHowMuchIsMissing) {
  struct Case {
    const char* what;
    int rank;
    float kp;
    int activeCase;
    const char* operation;
    std::string note;
  };
  // The second case needs rank 2, the first none; 10 KP pays for neither. Two of the first case
  // are paid for, five and ten are not.
  const std::int32_t price = gameContent().cases.caseCosts[0];
  // With twice the price in hand, five cases lack three times the price and ten lack eight times.
  // The amount is cut to whole points, as the expected text shows no decimals.
  const auto missing = [price](std::int32_t count, float kp) {
    return "Not enough KP: " + std::to_string(price * count - static_cast<std::int32_t>(kp)) + " more needed";
  };
  const float twoCases = 2.0f * static_cast<float>(price);
  for (const Case& c : {Case{"locked by rank", 1, 5055.0f, 1, "OpenCase", "Reach rank 2 to open this case"},
                        Case{"short of KP", 1, 10.0f, 0, "OpenCase", missing(1, 10.0f)},
                        Case{"five short of KP", 1, twoCases, 0, "OpenFiveCases", missing(5, twoCases)},
                        Case{"ten short of KP", 1, twoCases, 0, "OpenTenCases", missing(10, twoCases)},
                        Case{"ten locked by rank", 1, 1e6f, 1, "OpenTenCases", "Reach rank 2 to open this case"}}) {
    // Each row sets all three values and loads the scene again, so nothing carries over from the
    // row before.
    game.store.setInt(keys::rankNumber, c.rank);
    game.store.setFloat(keys::kestrinPoint, c.kp);
    game.store.setInt(keys::activeCase, c.activeCase);
    game.load(kCases);
    said();
    touch("CaseOpener", c.operation);
    EXPECT_EQ(noteShown(), c.note) << c.what;
    EXPECT_EQ(said(), std::vector<std::string>{c.note}) << c.what;
    // The two extra frames cover the rounding of the division, so the time has surely passed.
    game.frames(static_cast<int>(PressNote::kShownSeconds / 0.02f) + 2);
    EXPECT_EQ(noteShown(), "") << c.what << ": the note goes after a while";
  }
}

TEST_F(Fingers, TooLittleMoneySaysTheAmountMissingForAnUpgradeAndAPack) {
  // An upgrade costs 1.00 here, so 0.25 leaves 0.75 missing.
  game.store.setFloat(keys::moneyValue, 0.25f);
  game.load(kClicker);
  said();
  touch("ClickerManager", "MoneyUpdate");
  EXPECT_EQ(noteShown(), "Not enough money: $0.75 more needed");
  EXPECT_EQ(said(), std::vector<std::string>{"Not enough money: $0.75 more needed"});

  game.load(kStore);
  said();
  Button& pack = buttonBoundTo(scene(), "StoreManager", "BuyKestrinPoint");
  touch(pack);
  // Only the wording around the amount is checked, so the test does not depend on the pack's
  // price.
  EXPECT_NE(noteShown().find("Not enough money: $"), std::string::npos) << noteShown();
  EXPECT_NE(noteShown().find(" more needed"), std::string::npos);
}

TEST_F(Fingers, AnUpgradeBoughtSaysNothing) {
  game.store.setFloat(keys::moneyValue, 1.5f);
  game.load(kClicker);
  touch("ClickerManager", "MoneyUpdate");
  EXPECT_EQ(noteShown(), "");
}

TEST_F(Fingers, ASaleShowsItsAmountBesideSellAllAfterTheReload) {
  giveItems(2);
  game.load(kInventory);
  touch("InventoryManager", "OpenSellUI");
  // Copied before the sale, as the text object belongs to the scene that the sale reloads.
  const std::string offer = game.engine->find<InventoryManager>()->offerText->text;
  touch("InventoryManager", "SellInventory");
  game.frame();
  EXPECT_EQ(noteShown(), "Sold for " + offer);
}

TEST_F(Fingers, AnEmptyInventoryShowsTheWayToTheCases) {
  game.load(kInventory);
  GameObject* note = nullptr;
  testing::forEachObject(scene().root(), [&](GameObject& o) {
    if (o.name == "EmptyNote") note = &o;
  });
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->activeSelf());
  touch("SceneChanger", "Open_CaseScene");
  game.frame();
  EXPECT_EQ(game.engine->activeSceneBuildIndex(), kCases);

  giveItems(1);
  game.load(kInventory);
  game.frame();
  testing::forEachObject(scene().root(), [&](GameObject& o) {
    if (o.name == "EmptyNote") note = &o;
  });
  // With one item in the store the same note is hidden.
  EXPECT_FALSE(note->activeSelf());
}

}  // namespace
}  // namespace casesim
