/*
 * Plays the clicker scene, index 0 of the phone build, by putting a finger on canvas positions and
 * running the frame that handles it, then checks labels, stored values and sounds. The fixture
 * loads the scene before each test; a test that needs other stored values writes them and loads
 * the scene again. Live components are looked up at each use, so they follow such a reload. The
 * last test steps through all five phone scenes instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "economy/clicker_manager.h"
#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "platform/audio.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "scenes/builds.h"
#include "scenes/phone_kit.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// Loaded once: every test plays the same compiled-in content.
const LoadResult& loadedContent() {
  // Built on the first call and kept until the program ends, so references into the content stay
  // valid for every game made from it.
  static const LoadResult loaded = loadContent();
  return loaded;
}
const Content& gameContent() { return loadedContent().content; }

// Visits a parent before its children and the children in index order, inactive objects included.
// Callers that care about visibility must check it themselves.
void forEachObject(GameObject& o, const std::function<void(GameObject&)>& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.childCount(); ++i) forEachObject(*o.child(i), visit);
}

// The button bound to `operation` of a component of class `type`.
Button& buttonBoundTo(Scene& scene, std::string_view type, std::string_view operation) {
  // The search does not stop at a hit, so the last matching button in the hierarchy is the one
  // returned.
  Button* found = nullptr;
  forEachObject(scene.root(), [&](GameObject& o) {
    if (auto* b = o.getComponent<Button>())
      for (const ButtonBinding& binding : b->onClick)
        if (binding.operation == operation && binding.target->classInfo().name == type) found = b;
  });
  if (!found) throw std::runtime_error("no button for " + std::string(type) + "." + std::string(operation));
  return *found;
}

Button& buttonNamed(Scene& scene, std::string_view name) {
  Button* found = nullptr;
  forEachObject(scene.root(), [&](GameObject& o) {
    if (o.name == name) found = o.getComponent<Button>();
  });
  if (!found) throw std::runtime_error("no button " + std::string(name));
  return *found;
}

// Gives the middle of the drawn box: x 100 with width 50 becomes 125.
Vec2 centreOf(const Button& b) {
  const Rect r = b.gameObject().canvasRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// The test framework creates a new fixture for each test, so every test starts with its own game
// and store. The game member is constructed before SetUp runs, and therefore before the content is
// checked.
class ClickerScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no test plays with content
    // that failed to load.
    ASSERT_TRUE(loadedContent().ok());
    game.load(0);
  }

  // A finger down and up at `at`, then the frame that handles it.
  void touch(Vec2 at) {
    game.engine->pointerDown(at);
    game.engine->pointerUp(at);
    game.frame();
  }
  // Aims at the centre of the button rather than calling its operation, so anything lying on top
  // can catch the tap. The dialog test depends on that.
  void touch(std::string_view type, std::string_view operation) {
    touch(centreOf(buttonBoundTo(*game.engine->scene(), type, operation)));
  }
  ClickerManager& clicker() { return game.live<ClickerManager>(); }

  TestGame game{makePhoneBuild(gameContent())};
};

TEST_F(ClickerScene, IsWiredFromContent) {
  ClickerManager& c = clicker();
  EXPECT_EQ(c.moneyDefInc, gameContent().economy.moneyDefInc);
  EXPECT_EQ(c.RankManagerScript, &game.live<RankManager>());
  for (Text* label : {c.moneyStatusTxt, c.moneyUpdateLvlTxt, c.moneyUpdateAutoLvlTxt, c.moneyUpdateLvlInfoTxt,
                      c.moneyUpdateAutoLvlInfoTxt, c.moneyUpgradeLvlCostTxt, c.moneyAutoUpgradeLvlCostTxt}) {
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->gameObject().activeInHierarchy());
  }
  // With an empty store the wallet starts at zero. The sign stands before the amount here but
  // after it in the upgrade cost.
  EXPECT_EQ(c.moneyStatusTxt->text, "$0.00");
  EXPECT_EQ(c.moneyUpgradeLvlCostTxt->text, "1.00$");

  const RankManager& rank = game.live<RankManager>();
  ASSERT_EQ(rank.rankSymbols.size(), static_cast<std::size_t>(kRankCount));
  EXPECT_EQ(rank.rankSymbol->sprite, gameContent().ranks[0].badge);
  EXPECT_EQ(rank.rankInfoText->text, "0 / 100");
  // This scene has no label for the rank's name, so the field stays null and code using it must
  // cope with that.
  EXPECT_EQ(rank.rankNameTxt, nullptr);
}

TEST_F(ClickerScene, TappingTheCoinPaysAndClicks) {
  // Discards sounds queued by loading, so that exactly one is left to count after the tap.
  game.engine->takeAudioEvents();
  touch("ClickerManager", "MoneyClicker");
  EXPECT_EQ(clicker().moneyValue, gameContent().economy.moneyDefInc);
  EXPECT_EQ(clicker().moneyStatusTxt->text, "$0.01");
  EXPECT_EQ(game.store.getInt(keys::totalClick), 1);
  const std::vector<AudioEvent> sounds = game.engine->takeAudioEvents();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].clip, clicker().clickSound->clip);
  // The pitch may vary from click to click, so only its range is pinned.
  EXPECT_GE(sounds[0].pitch, 0.9f);
  EXPECT_LE(sounds[0].pitch, 1.1f);
}

TEST_F(ClickerScene, CoinTakesTapsOnlyOnItsOpaquePixels) {
  // A round coin: opaque inside the circle that fills its box.
  game.engine->setSpriteAlpha(
      [](std::string_view, float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) <= 0.5f ? 1.0f : 0.0f; });
  const Rect coin = buttonBoundTo(*game.engine->scene(), "ClickerManager", "MoneyClicker").gameObject().canvasRect();
  // Near the corner of the box but outside the circle. In a box of 400 by 400, u and v are 0.025,
  // about 0.67 from the middle, so the alpha is 0.
  touch({coin.x + 10, coin.y + 10});
  EXPECT_EQ(clicker().moneyValue, 0.0f);
  // Just below the top edge at mid-width. In the same box v is 0.05, 0.45 from the middle, so the
  // coin is opaque and pays.
  touch({coin.x + coin.w / 2, coin.y + 20});
  EXPECT_EQ(clicker().moneyValue, gameContent().economy.moneyDefInc);
}

TEST_F(ClickerScene, UpgradeButtonsBuyWhenAffordable) {
  game.store.setFloat(keys::moneyValue, 3.0f);
  game.load(0);
  game.engine->takeAudioEvents();
  touch("ClickerManager", "MoneyUpdate");
  touch("ClickerManager", "MoneyAutoUpdate");
  EXPECT_EQ(clicker().moneyUpdateLvlTxt->text, "LVL.2");
  EXPECT_EQ(clicker().moneyUpdateAutoLvlTxt->text, "LVL.2");
  // Both first upgrades cost 1, so 3 - 1 - 1 leaves 1.
  EXPECT_EQ(clicker().moneyValue, 1.0f);
  const std::vector<AudioEvent> sounds = game.engine->takeAudioEvents();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].clip, clicker().buySound->clip);
}

TEST_F(ClickerScene, ResetOnlyAfterConfirmation) {
  game.store.setFloat(keys::moneyValue, 8.0f);
  game.store.setInt(keys::rankNumber, 2);
  game.load(0);
  Scene& scene = *game.engine->scene();
  // The dialog is found from its confirm button: the parent is the card, and the parent of that is
  // the dialog which gets shown and hidden.
  GameObject& dialog = *buttonBoundTo(scene, "ClickerManager", "ResetData").gameObject().parent()->parent();
  EXPECT_FALSE(dialog.activeInHierarchy());

  touch("PanelToggle", "Open");
  EXPECT_TRUE(dialog.activeInHierarchy());
  EXPECT_EQ(clicker().moneyValue, 8.0f);

  // While it shows, the dialog takes every tap: the coin below pays nothing.
  touch("ClickerManager", "MoneyClicker");
  EXPECT_TRUE(dialog.activeInHierarchy());
  EXPECT_EQ(clicker().moneyValue, 8.0f);

  // A tap beside the card closes it.
  touch(Vec2{phone::kWidth / 2, phone::kTopBarHeight + 40});
  EXPECT_FALSE(dialog.activeInHierarchy());

  touch("PanelToggle", "Open");
  touch(centreOf(buttonNamed(scene, "ResetDialogCancel")));
  EXPECT_FALSE(dialog.activeInHierarchy());
  EXPECT_EQ(clicker().moneyValue, 8.0f);

  touch("PanelToggle", "Open");
  touch("ClickerManager", "ResetData");
  EXPECT_FALSE(dialog.activeInHierarchy());
  EXPECT_EQ(clicker().moneyValue, 0.0f);
  EXPECT_EQ(clicker().moneyStatusTxt->text, "$0.00");
  // The zero has to reach the store as well, or the old money would return on the next load.
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 0.0f);
  // Resetting clears the money but leaves the rank reached.
  EXPECT_EQ(game.store.getInt(keys::rankNumber), 2);
}

// Starts at the parent and compares names, so an object is not under itself even if it carries the
// name.
bool isUnder(const GameObject& o, std::string_view ancestor) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p->name == ancestor) return true;
  return false;
}

// Every button is big enough for a thumb, and the scene's own stay clear of the wallet and
// navigation bars.
TEST_F(ClickerScene, ButtonsAreThumbSizedAndClearOfTheBars) {
  int contentButtons = 0;
  forEachObject(game.engine->scene()->root(), [&](GameObject& o) {
    // Hidden buttons, such as those of the closed reset dialog, are not measured.
    if (!o.getComponent<Button>() || !o.activeInHierarchy()) return;
    SCOPED_TRACE(o.name);
    const Rect r = o.canvasRect();
    EXPECT_GE(r.h, phone::kTouchHeight);
    // Buttons outside the content layer only need the height; the position checks below apply to
    // the scene's own.
    if (!isUnder(o, "Content")) return;
    ++contentButtons;
    EXPECT_GE(r.y, phone::kContentRect.y);
    EXPECT_LE(r.y + r.h, phone::kContentRect.y + phone::kContentRect.h);
  });
  // The count also guards the loop: if the layer were renamed, no button would reach the position
  // checks and they would pass unseen.
  EXPECT_EQ(contentButtons, 4);  // coin, both upgrades, reset
}

// Every phone scene is built on the shared frame, so each has its content layer.
TEST(PhoneBuild, FiveScenesEachLoadOnTheFrame) {
  TestGame game(makePhoneBuild(gameContent()));
  ASSERT_EQ(game.engine->sceneCount(), 5);
  for (int index = 0; index < 5; ++index) {
    game.load(index);
    ASSERT_EQ(game.engine->activeSceneBuildIndex(), index);
    bool framed = false;
    // Once a match is found the flag stays true, whatever objects are visited afterwards.
    forEachObject(game.engine->scene()->root(), [&](GameObject& o) { framed = framed || o.name == "Content"; });
    EXPECT_TRUE(framed) << "build index " << index;
  }
}

}  // namespace
}  // namespace casesim
