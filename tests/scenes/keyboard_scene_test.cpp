/*
 * Drives the phone scenes by keyboard and checks where the focus goes, what a key press does and
 * what is drawn. Each test loads a scene, sends keys or touches and then reads the focus, the draw
 * list or the store. The places Tab can reach are taken from the draw list, so they follow what is
 * on screen: an open dialog narrows them to its own buttons. Scene changes and dialogs settle over
 * frames, which is why some tests run extra ones before looking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cases/case_opener.h"
#include "economy/keys.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/keyboard_focus.h"
#include "platform/ui.h"
#include "scenes/panel_toggle.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using KeyboardScene = testing::PhoneScene;
using testing::buttonBoundTo;

constexpr int kClicker = 0;
constexpr int kCases = 1;

class KeyboardFocusScene : public KeyboardScene {
 protected:
  // Runs a frame after the key, so its effect has taken place when the call returns.
  void key(const char* name) {
    game.engine->keyDown(name);
    game.frame();
  }
  // A press as the page's mirror of a button makes it: in the input phase of a frame.
  void pressMirrored(const GameObject& object) {
    // The object is captured by reference, which holds because the queued action runs in the frame
    // just below.
    game.engine->queueAction([this, &object] { game.engine->focus().press(*game.engine, &object); });
    game.frame();
  }
  // Gives an empty string when nothing has the focus.
  std::string focusedName() {
    const GameObject* o = game.engine->focus().focused();
    return o ? o->name : "";
  }
  // Names the focus targets of the current draw list, in the order Tab visits them.
  std::vector<std::string> stops() {
    std::vector<std::string> names;
    for (const FocusTarget& t : focusTargets(game.engine->drawList())) names.push_back(t.object->name);
    return names;
  }
};

TEST_F(KeyboardFocusScene, TabVisitsTheClickersButtonsInReadingOrderAndWraps) {
  game.load(kClicker);
  const std::vector<std::string> order = stops();
  const std::vector<std::string> expected = {"TapButton",   "TapUpgradeBuy", "AutoUpgradeBuy",
                                             "ResetButton", "NavClicker",    "NavCases",
                                             "NavStore",    "NavInventory",  "NavStats"};
  EXPECT_EQ(order, expected);
  // Nine Tabs visit the nine buttons; the tenth wraps to the first, and Shift+Tab from there wraps
  // back to the last.
  for (const std::string& name : expected) {
    key("Tab");
    EXPECT_EQ(focusedName(), name);
  }
  key("Tab");
  EXPECT_EQ(focusedName(), "TapButton");
  key("Shift+Tab");
  EXPECT_EQ(focusedName(), "NavStats");
}

TEST_F(KeyboardFocusScene, EnterAndSpacePressTheFocusedButtonAsAFingerWould) {
  game.load(kClicker);
  key("Enter");  // nothing focused yet: nothing pressed
  EXPECT_EQ(game.store.getInt(keys::totalClick), 0);
  key("Tab");
  key("Enter");
  key("Space");
  EXPECT_EQ(game.store.getInt(keys::totalClick), 2);
  // Two buttons presses were made but one is listed, as the list holds the presses of the latest
  // frame.
  ASSERT_EQ(game.engine->presses().size(), 1u);
  EXPECT_FALSE(game.engine->presses()[0].refused);
}

TEST_F(KeyboardFocusScene, ADialogKeepsTheFocusAndEscapeCancelsIt) {
  game.load(kClicker);
  pressMirrored(buttonBoundTo(scene(), "PanelToggle", "Open").gameObject());
  // While the dialog is open, the scene's buttons behind it are no longer stops.
  EXPECT_EQ(stops(), (std::vector<std::string>{"ResetDialogCancel", "ResetDialogConfirm"}));
  key("Escape");
  EXPECT_FALSE(game.engine->find<PanelToggle>()->panel->activeSelf());
  EXPECT_EQ(stops().front(), "TapButton");
}

TEST_F(KeyboardFocusScene, TheRingIsPaintedLastAroundTheFocusAndAFingerHidesIt) {
  game.load(kClicker);
  key("Tab");
  const DrawList& list = game.engine->drawList();
  ASSERT_FALSE(list.items.empty());
  const DrawItem& ring = list.items.back();
  EXPECT_EQ(ring.kind, DrawItem::Kind::Focus);
  const Rect coin = buttonBoundTo(scene(), "ClickerManager", "MoneyClicker").gameObject().canvasRect();
  // The ring reaches past the button on both sides, so it surrounds the button rather than
  // covering part of it.
  EXPECT_LT(ring.rect.x, coin.x);
  EXPECT_GT(ring.rect.x + ring.rect.w, coin.x + coin.w);
  // A touch near the corner, away from the focused button, is enough to hide the ring. The draw
  // list is fetched anew because the touch changes it.
  touch({5, 5});
  EXPECT_NE(game.engine->drawList().items.back().kind, DrawItem::Kind::Focus);
}

TEST_F(KeyboardFocusScene, TheCaseStripScrollsAFocusedCaseIntoView) {
  game.load(kCases);
  // A copy of the targets, so `last` keeps the button's starting place and the strip's clip while
  // the frames below redraw the scene.
  const std::vector<FocusTarget> before = focusTargets(game.engine->drawList());
  const auto last =
      std::find_if(before.begin(), before.end(), [](const FocusTarget& t) { return t.object->name == "CaseButton8"; });
  ASSERT_NE(last, before.end());
  // Without this the test could pass with no scrolling at all.
  ASSERT_GT(last->rect.x + last->rect.w, last->clip.x + last->clip.w) << "the last case starts out of view";
  while (focusedName() != "CaseButton8") key("Tab");
  // Measured after the focus has arrived, against the clip noted before it: both edges of the
  // button must now lie within the strip.
  const Rect shown = game.engine->focus().focused()->canvasRect();
  EXPECT_GE(shown.x, last->clip.x);
  EXPECT_LE(shown.x + shown.w, last->clip.x + last->clip.w);
}

TEST_F(KeyboardFocusScene, APressOfAButtonThatCannotBePressedIsNotedAsRefused) {
  game.load(kClicker);
  Button& upgrade = buttonBoundTo(scene(), "ClickerManager", "MoneyUpdate");
  // Switched off directly, so the refusal does not depend on the player's money.
  upgrade.interactable = false;
  pressMirrored(upgrade.gameObject());
  ASSERT_EQ(game.engine->presses().size(), 1u);
  EXPECT_TRUE(game.engine->presses()[0].refused);
  // The press is still recorded, but nothing was spent.
  EXPECT_EQ(game.store.getFloat(keys::totalSpendedMoney), 0.0f);
}

TEST_F(KeyboardFocusScene, ADialogOpenedByKeyTakesTheFocusAndGivesItBackWhenItCloses) {
  game.load(kClicker);
  while (focusedName() != "ResetButton") key("Tab");
  key("Enter");
  // One more frame after the key's own lets the focus move to the dialog, and likewise back to the
  // button that opened it.
  game.frame();
  EXPECT_EQ(focusedName(), "ResetDialogCancel");
  key("Escape");
  game.frame();
  EXPECT_EQ(focusedName(), "ResetButton");
}

TEST_F(KeyboardFocusScene, AFingerOpeningADialogLeavesTheFocusAlone) {
  game.load(kClicker);
  touch("PanelToggle", "Open");
  game.frame();
  // Unlike the dialog opened by key, this one takes no focus, since there was none to move.
  EXPECT_EQ(focusedName(), "");
}

TEST_F(KeyboardFocusScene, ANewSceneKeepsTheFocusOnItsOwnNavigationButton) {
  game.load(kClicker);
  while (focusedName() != "NavCases") key("Tab");
  key("Enter");
  game.frames(2);
  ASSERT_EQ(game.engine->activeSceneBuildIndex(), kCases);
  // Compared by name, as each scene has its own navigation bar with a button so called.
  EXPECT_EQ(focusedName(), "NavCases");
}

TEST_F(KeyboardFocusScene, TabSaysWhenItWouldWrapRound) {
  game.load(kClicker);
  const DrawList& list = game.engine->drawList();
  // The second argument is the direction: 1 for Tab, -1 for Shift+Tab. On the first button only
  // the backward step would wrap, on the last the forward one.
  EXPECT_FALSE(game.engine->focus().atEnd(list, 1)) << "nothing focused: Tab starts at the first button";
  key("Tab");
  EXPECT_TRUE(game.engine->focus().atEnd(game.engine->drawList(), -1));
  EXPECT_FALSE(game.engine->focus().atEnd(game.engine->drawList(), 1));
  key("Shift+Tab");
  EXPECT_EQ(focusedName(), "NavStats");
  EXPECT_TRUE(game.engine->focus().atEnd(game.engine->drawList(), 1));
}

TEST_F(KeyboardFocusScene, EscapeLeavesTheRevealByItsOnlyButton) {
  game.store.setInt(keys::activeCase, 0);
  game.load(kCases);
  touch("CaseOpener", "OpenCase");
  // Finds the case opener on each call instead of keeping a pointer, so it also works after the
  // reload at the end.
  const auto revealed = [&] { return game.engine->find<CaseOpener>()->weaponScreen->activeInHierarchy(); };
  // The bound turns a reveal that does not come into a failed check instead of an endless loop.
  for (int i = 0; i < 1000 && !revealed(); ++i) game.frame();
  ASSERT_TRUE(revealed());
  // Further frames let the reveal play on until its button is the one stop left.
  game.frames(400);
  ASSERT_EQ(stops(), std::vector<std::string>{"ReloadButton"});
  // The build index stays the same across a reload of the same scene, so the serial is what shows
  // that one happened.
  const std::uint64_t scene = game.engine->sceneSerial();
  key("Escape");
  game.frames(2);
  EXPECT_NE(game.engine->sceneSerial(), scene) << "the reveal's button reloads the case scene";
  EXPECT_FALSE(revealed());
}

}  // namespace
}  // namespace casesim
