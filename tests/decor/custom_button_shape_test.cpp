/*
 * Checks that a button reacts to the opacity of its image at the touched point. The first tests
 * build a scene with one button over an evenly opaque sprite, tap its middle and read a
 * PressCounter; the CoinButton tests use the phone scene with the shipped art. In both cases the
 * engine is given an alpha lookup from makeSpriteAlpha before the scene is loaded.
 */
#include "decor/custom_button_shape.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "content/art_raster.h"
#include "content/art_test_book.h"
#include "economy/clicker_manager.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::kFullBox;
using testing::layerOf;
using testing::TestArt;
using testing::TestGame;

// Counts the presses of the button it is bound to.
class PressCounter : public Component {
 public:
  int presses = 0;
  void Press() { ++presses; }
  bool receivesFrameCalls() const override { return false; }
  // Lists Press as an operation, so that a button can be bound to it by name.
  const ClassInfo& classInfo() const override {
    static constexpr std::array kOperations = {CASESIM_OPERATION(PressCounter, Press)};
    static const ClassInfo info{"PressCounter", kOperations};
    return info;
  }
};

constexpr Rect kButtonRect{100, 100, 200, 200};

// One shaped button over the whole box of a sprite whose opacity is `opacity` everywhere.
struct ShapedButtonGame {
  // The scene callback captures this and fills image and counter when the scene is built. Both are
  // null until then, and the struct must stay at its address meanwhile.
  explicit ShapedButtonGame(float opacity) {
    art.shape("box", kFullBox).sprite("faint", {layerOf("box", {1, 1, 1, 1}, opacity)});
    BuildList build;
    build.scenes.push_back([this](Scene& scene) {
      GameObject& o = scene.createObject("ShapedButton");
      o.position = {kButtonRect.x, kButtonRect.y, 0};
      o.size = {kButtonRect.w, kButtonRect.h};
      image = &o.addComponent<Image>();
      image->sprite = "faint";
      counter = &o.addComponent<PressCounter>();
      o.addComponent<Button>().bind(*counter, "Press");
      o.addComponent<CustomButtonShape>();
    });
    game = std::make_unique<TestGame>(std::move(build));
    game->engine->setSpriteAlpha(makeSpriteAlpha(art.book));
    game->load(0);
  }

  void tapMiddle() {
    const Vec2 at{kButtonRect.x + kButtonRect.w / 2, kButtonRect.y + kButtonRect.h / 2};
    game->engine->pointerDown(at);
    game->engine->pointerUp(at);
    game->frame();
  }

  TestArt art;
  Image* image = nullptr;
  PressCounter* counter = nullptr;
  std::unique_ptr<TestGame> game;
};

TEST(CustomButtonShape, SetsTheImageThresholdAtSceneStart) {
  ShapedButtonGame shaped(1.0f);
  EXPECT_EQ(shaped.image->alphaHitTestMinimumThreshold, CustomButtonShape::kAlphaThreshold);
  EXPECT_EQ(CustomButtonShape::kAlphaThreshold, 0.1f);
}

// The limit is inclusive: an opacity of 0.1 counts as a hit, 0.09 does not. Each opacity gets a
// new game, so the presses start from 0.
TEST(CustomButtonShape, TapHitsFromAlphaOneTenthAndPassesBelow) {
  struct Case {
    float opacity;
    int presses;
  };
  for (const Case c : {Case{0.1f, 1}, Case{0.09f, 0}, Case{1.0f, 1}, Case{0.0f, 0}}) {
    ShapedButtonGame shaped(c.opacity);
    shaped.tapMiddle();
    EXPECT_EQ(shaped.counter->presses, c.presses) << "opacity " << c.opacity;
  }
}

class CoinButton : public testing::PhoneScene {
 protected:
  void SetUp() override {
    PhoneScene::SetUp();
    game.engine->setSpriteAlpha(makeSpriteAlpha(testing::gameContent().art));
    game.load(0);
  }
  Button& coin() { return testing::buttonBoundTo(scene(), "ClickerManager", "MoneyClicker"); }
};

TEST_F(CoinButton, CarriesTheShapeComponent) {
  EXPECT_NE(coin().gameObject().getComponent<CustomButtonShape>(), nullptr);
  EXPECT_EQ(coin().gameObject().getComponent<Image>()->alphaHitTestMinimumThreshold,
            CustomButtonShape::kAlphaThreshold);
}

TEST_F(CoinButton, IgnoresATapInItsTransparentCorner) {
  const Rect r = coin().gameObject().canvasRect();
  // The point lies inside the button's rectangle, 4% in from the corner, where the picture is
  // transparent. The later touch on the coin itself shows that this one was ignored for its
  // position and not because taps fail altogether.
  touch({r.x + r.w * 0.04f, r.y + r.h * 0.04f});
  EXPECT_EQ(game.live<ClickerManager>().clickCount, 0);
  touch(coin());
  EXPECT_EQ(game.live<ClickerManager>().clickCount, 1);
}

}  // namespace
}  // namespace casesim
