// The phone build on a screen taller than 9:16: the bars keep to the screen's edges, the list
// grows, and cards and panels keep to the middle.

#include <gtest/gtest.h>

#include <string>

#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using testing::gameContent;
using testing::TestGame;

constexpr Vec2 kTall{1080, 2340};  // 19.5:9
// 2340 - 1920 = 420 units more than the height the scenes are built for.
constexpr float kExtra = kTall.y - 1920;

// Returns the first object of that name in hierarchy order and ignores later ones; a missing name
// throws.
GameObject& named(Scene& scene, std::string_view name) {
  GameObject* found = nullptr;
  testing::forEachObject(scene.root(), [&](GameObject& o) {
    if (!found && o.name == name) found = &o;
  });
  if (!found) throw std::runtime_error("no object " + std::string(name));
  return *found;
}

// y grows downwards, so the bottom edge is the larger value.
float bottomOf(const Rect& r) { return r.y + r.h; }
float middleOf(const Rect& r) { return r.y + r.h / 2; }

// Sets the tall canvas before any scene is loaded, so each test's scenes are laid out at that
// height from the start. A test that needs the usual height for comparison makes a second game and
// leaves its canvas alone.
class TallPhone : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::loadedContent().ok());
    game.engine->setCanvas(kTall);
  }
  Scene& scene() { return *game.engine->scene(); }
  TestGame game{makePhoneBuild(gameContent())};
};

TEST_F(TallPhone, EveryScenesBarsKeepToTheTopAndBottomEdges) {
  for (int index = 0; index < 5; ++index) {
    game.load(index);
    const Rect top = named(scene(), "TopBar").canvasRect();
    const Rect nav = named(scene(), "NavBar").canvasRect();
    const Rect content = named(scene(), "Content").canvasRect();
    EXPECT_EQ(top.y, 0) << "scene " << index;
    EXPECT_EQ(bottomOf(nav), kTall.y) << "scene " << index;
    EXPECT_EQ(nav.h, 180) << "scene " << index;
    // With the next check this makes the three areas meet without gap or overlap: the content
    // fills what the top bar and the 180 of the navigation bar leave.
    EXPECT_EQ(content.y, bottomOf(top)) << "scene " << index;
    EXPECT_EQ(bottomOf(content), nav.y) << "scene " << index;
    EXPECT_EQ(game.engine->drawList().canvas, kTall);
  }
}

TEST_F(TallPhone, TheInventoryListGrowsAndWhatIsAboveItStays) {
  TestGame regular{makePhoneBuild(gameContent())};
  regular.load(3);
  game.load(3);
  for (std::string_view name : {"ItemList", "InventoryValue"}) {
    const Rect tall = named(scene(), name).canvasRect();
    const Rect built = named(*regular.engine->scene(), name).canvasRect();
    EXPECT_EQ(tall.y, built.y) << name;
    // The whole 420 goes to the list; the value line above it keeps its height, and both keep
    // their top edge.
    EXPECT_EQ(tall.h, built.h + (name == "ItemList" ? kExtra : 0)) << name;
  }
}

TEST_F(TallPhone, PanelsAndTheRevealCardKeepToTheMiddle) {
  TestGame regular{makePhoneBuild(gameContent())};
  regular.load(1);
  game.load(1);
  for (std::string_view name : {"DropRatesCard", "RevealCard", "Stage"}) {
    const Rect tall = named(scene(), name).canvasRect();
    const Rect built = named(*regular.engine->scene(), name).canvasRect();
    EXPECT_EQ(tall.h, built.h) << name;
    // Compares distances from the middle of the screen. A card centred at 960 on the usual canvas
    // must be centred at 1170 here, an offset of 0 in both.
    EXPECT_EQ(middleOf(tall) - kTall.y / 2, middleOf(built) - 1920 / 2) << name;
  }
}

TEST_F(TallPhone, ATapLandsOnTheNavigationButtonWhereItIsDrawn) {
  game.load(0);
  const std::vector<Button*> buttons = testing::buttonsBoundTo(scene(), "SceneChanger", "Open_StoreScene");
  ASSERT_EQ(buttons.size(), 1u);
  const Vec2 at = testing::centreOf(*buttons[0]);
  // Below 2160, so inside the bottom bar of the tall screen. On a canvas of 1920 this point would
  // not exist, which shows that the layout really moved.
  EXPECT_GT(at.y, kTall.y - 180);
  game.engine->pointerDown(at);
  game.engine->pointerUp(at);
  // One frame handles the tap and the second swaps the scene.
  game.frames(2);
  EXPECT_EQ(game.engine->activeSceneBuildIndex(), 2);
}

}  // namespace
}  // namespace casesim
