/*
 * Checks what the phone scenes have in common: the wallet, the navigation bar and the passive
 * income. The first two tests go through the scenes by build index, load each one and count its
 * components or buttons. The others follow the bar's buttons from one scene to the next and back
 * into the same one, where the change takes effect in the frame after the touch.
 */
#include "scenes/phone_bars.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/auto_clicker.h"
#include "economy/keys.h"
#include "economy/money_manager.h"
#include "economy/scene_changer.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using testing::PhoneScene;
using PhoneBars = PhoneScene;

// Ordered by build index: entry i opens scene i, which the tapping test relies on.
constexpr const char* kOpenOperations[] = {"Open_ClickerScene", "Open_CaseScene", "Open_StoreScene",
                                           "Open_InventoryScene", "Open_InfoScene"};

TEST_F(PhoneBars, EveryPhoneSceneShowsTheWalletAndFiveSceneButtons) {
  for (int index = 0; index < phone::kPhoneSceneCount; ++index) {
    game.load(index);
    ASSERT_EQ(testing::componentsOf<MoneyManager>(scene()).size(), 1u) << "scene " << index;
    // A fresh store shows the starting grant.
    EXPECT_EQ(game.live<MoneyManager>().kestrinPointText->text, "5000") << "scene " << index;
    EXPECT_EQ(testing::componentsOf<SceneChanger>(scene()).size(), 1u) << "scene " << index;
    for (const char* operation : kOpenOperations) {
      // The list holds pointers to the scene's buttons, so erasing from it leaves the scene
      // untouched.
      auto buttons = testing::buttonsBoundTo(scene(), "SceneChanger", operation);
      // Others may lead there too (the empty inventory's way to the cases); the bar has one.
      std::erase_if(buttons, [](const Button* b) { return b->gameObject().parent()->name != "NavBar"; });
      ASSERT_EQ(buttons.size(), 1u) << "scene " << index << " " << operation;
      EXPECT_TRUE(buttons[0]->gameObject().activeInHierarchy()) << "scene " << index << " " << operation;
    }
  }
}

TEST_F(PhoneBars, PassiveIncomeRunsEverywhereButTheClicker) {
  for (int index = 0; index < phone::kPhoneSceneCount; ++index) {
    game.load(index);
    const std::size_t expected = index == 0 ? 0u : 1u;
    EXPECT_EQ(testing::componentsOf<AutoClicker>(scene()).size(), expected) << "scene " << index;
  }
  game.store.setFloat(keys::moneyUpdateAutoLvl, 500.0f);
  game.load(2);
  // 60 frames of 0.02 seconds are 1.2 seconds, in which exactly one payment of 500 / 1000 = 0.5
  // arrives. That value is exact in float, so it can be compared directly.
  game.frames(60);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 500.0f / 1000.0f);
}

TEST_F(PhoneBars, TappingASceneButtonOpensItAtTheNextFrame) {
  // Starting from scene 4 and going up from 0, each tap leads to a scene other than the one shown.
  game.load(4);
  for (int target = 0; target < phone::kPhoneSceneCount; ++target) {
    const int shown = game.engine->activeSceneBuildIndex();
    touch("SceneChanger", kOpenOperations[target]);
    // The touch only asks for the change; the old scene stays active until the next frame.
    EXPECT_EQ(game.engine->activeSceneBuildIndex(), shown);
    game.frame();
    EXPECT_EQ(game.engine->activeSceneBuildIndex(), target);
  }
}

TEST_F(PhoneBars, TappingTheShownSceneStartsItAgain) {
  game.store.setFloat(keys::moneyValue, 50.0f);
  game.load(2);
  // Changed behind the scene's back, to show that the wallet's text follows the store from frame
  // to frame.
  game.store.setFloat(keys::kestrinPoint, 7.0f);
  game.frame();
  EXPECT_EQ(game.live<MoneyManager>().kestrinPointText->text, "7");
  // A reload runs the start-up again: a store emptied meanwhile gets its starting grant back.
  game.store.deleteAll();
  touch("SceneChanger", "Open_StoreScene");
  game.frame();
  EXPECT_EQ(game.engine->activeSceneBuildIndex(), 2);
  EXPECT_EQ(game.store.findFloat(keys::kestrinPoint), 5000.0f);
}

}  // namespace
}  // namespace casesim
