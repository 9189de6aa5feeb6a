/*
 * Tests how pointer input reaches buttons and scroll views, and how sliders clamp and grids place
 * their cells. The input tests build a small scene, send pointer events to the engine, run a
 * frame, and count how often a probe's Fire operation ran. Scroll tests extend the same scene with
 * thirty cards in a clipped view. Slider and grid tests need no engine: they call the components
 * directly and compare with numbers worked out by hand or, for visible ranges, with a check of
 * each cell.
 */
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/engine_rig.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::addProbe;
using testing::CallLog;
using testing::Probe;
using testing::TestGame;

// The button spans x 100 to 300 and y 100 to 200. kInside lies a quarter of the way in on both
// axes, and kOutside is 50 units past the right edge.
constexpr Rect kButtonRect{100, 100, 200, 100};
constexpr Vec2 kInside{150, 125};
constexpr Vec2 kOutside{350, 125};

// One button over the given rectangle, with its image, bound to a probe's Fire.
struct ButtonRig {
  CallLog log;
  Probe* probe = nullptr;
  GameObject* holder = nullptr;
  Button* button = nullptr;
  Image* image = nullptr;
  // Declared last, so it is destroyed first, while the log and the pointers that its scene
  // function writes to still exist.
  TestGame game{build()};

  ButtonRig() { game.load(0); }

  BuildList build() {
    BuildList b;
    // The function keeps this, so a rig has to stay at the address where it was built.
    b.scenes = {[this](Scene& s) {
      probe = &addProbe(s, log, "target");
      probe->log = nullptr;
      holder = &s.createObject("Holder");
      button = &addButton(s, "Button", kButtonRect, holder);
      image = button->gameObject().getComponent<Image>();
    }};
    return b;
  }

  // Needs the probe to exist already. All buttons made here fire the same probe, so its count is
  // the sum of presses over all of them.
  Button& addButton(Scene& s, std::string name, Rect rect, GameObject* parent = nullptr) {
    GameObject& o = s.createObject(std::move(name), parent);
    o.position = {rect.x, rect.y, 0};
    o.size = {rect.w, rect.h};
    o.addComponent<Image>().sprite = "btn";
    auto& b = o.addComponent<Button>();
    b.bind(*probe, "Fire");
    return b;
  }

  // Down and up in one frame, as a front end sends a quick tap.
  void tap(Vec2 at) { drag({at, at}); }
  // The first point is the press and the last is both the final move and the release, so the path
  // must not be empty. The whole gesture is sent before a single frame runs.
  void drag(std::vector<Vec2> path) {
    game.engine->pointerDown(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) game.engine->pointerMove(path[i]);
    game.engine->pointerUp(path.back());
    game.frame();
  }
};

struct ButtonStateCase {
  const char* name;
  bool parentActive, active, enabled, interactable;
  const char* refusal;  // empty: pressed
};

class ButtonTap : public ::testing::TestWithParam<ButtonStateCase> {};

// Where several reasons apply, one is reported: a button that is both disabled and not
// interactable says "disabled". An inactive parent counts the same as the button being inactive
// itself.
TEST_P(ButtonTap, PressesOnlyWhenActiveEnabledAndInteractable) {
  const ButtonStateCase& c = GetParam();
  ButtonRig rig;
  rig.holder->setActive(c.parentActive);
  rig.button->gameObject().setActive(c.active);
  rig.button->enabled = c.enabled;
  rig.button->interactable = c.interactable;
  EXPECT_EQ(rig.button->refusal(), c.refusal);
  rig.tap(kInside);
  EXPECT_EQ(rig.probe->fires, std::string_view(c.refusal).empty() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Button, ButtonTap,
    ::testing::Values(ButtonStateCase{"Ready", true, true, true, true, ""},
                      ButtonStateCase{"NotInteractable", true, true, true, false, "not interactable"},
                      ButtonStateCase{"Disabled", true, true, false, true, "disabled"},
                      ButtonStateCase{"DisabledAndNotInteractable", true, true, false, false, "disabled"},
                      ButtonStateCase{"Inactive", true, false, true, true, "inactive"},
                      ButtonStateCase{"UnderAnInactiveParent", false, true, true, true, "inactive"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Button, PressNeedsDownAndUpOnTheSameButton) {
  ButtonRig rig;
  // Three gestures that must not press: one that never touches the button, one that leaves it
  // before the release, and one that only enters it after the press.
  rig.tap(kOutside);
  rig.drag({kInside, kOutside});
  rig.drag({kOutside, kInside});
  EXPECT_EQ(rig.probe->fires, 0);
  // Down in one frame and up in the next is still one press.
  rig.game.engine->pointerDown(kInside);
  rig.game.frame();
  EXPECT_EQ(rig.probe->fires, 0);
  rig.game.engine->pointerUp(kInside);
  rig.game.frame();
  EXPECT_EQ(rig.probe->fires, 1);
  // A move that stays on the button outside any scroll view keeps the press.
  rig.drag({kInside, {kInside.x + 40, kInside.y}});
  // The count carries on from the press above, so 2 means that this drag added exactly one.
  EXPECT_EQ(rig.probe->fires, 2);
}

// The button accepts the press and is refused only at the release, so its state has to be checked
// again at that point.
TEST(Button, BecomingRefusedBetweenDownAndUpCancelsThePress) {
  ButtonRig rig;
  rig.game.engine->pointerDown(kInside);
  rig.game.frame();
  rig.button->interactable = false;
  rig.game.engine->pointerUp(kInside);
  rig.game.frame();
  EXPECT_EQ(rig.probe->fires, 0);
}

// The rig has already bound Fire once, so the order is Fire, Explode, Fire. Two fires show that
// the missing operation does not stop the binding after it.
TEST(Button, PressRunsEveryBindingAndLogsAMissingOperation) {
  ButtonRig rig;
  rig.button->bind(*rig.probe, "Explode");
  rig.button->bind(*rig.probe, "Fire");
  rig.tap(kInside);
  EXPECT_EQ(rig.probe->fires, 2);
  EXPECT_EQ(rig.game.engine->log().lines, CallLog{"Button 'Button': no operation Explode"});
}

TEST(Button, ImageOnAChildPressesTheButtonAbove) {
  ButtonRig rig;
  // The icon's position is relative to the button, so it covers 110 to 160 on both axes and the
  // tap at (120, 120) lands on it. It has no Button of its own, and the press goes to the one on
  // its parent.
  GameObject& icon = rig.button->gameObject().addChild("Icon");
  icon.position = {10, 10, 0};
  icon.size = {50, 50};
  icon.addComponent<Image>();
  rig.tap({kButtonRect.x + 20, kButtonRect.y + 20});
  EXPECT_EQ(rig.probe->fires, 1);
}

// Both expected counts at 0 mean that the top image takes the tap without passing it on, and
// buttonAt() then gives null.
struct TopmostCase {
  const char* name;
  bool topHasButton, topRaycast, topImageEnabled;
  int expectedBottom, expectedTop;
};

class ButtonTopmost : public ::testing::TestWithParam<TopmostCase> {};

TEST_P(ButtonTopmost, TapGoesToTheTopmostRaycastImage) {
  const TopmostCase& c = GetParam();
  ButtonRig rig;
  Scene& scene = *rig.game.engine->scene();
  // Drawn after the rig's button, half over it.
  GameObject& top = scene.createObject("Top");
  // Covers x 140 to 340 and y 115 to 215, so kInside lies on both this image and the button.
  top.position = {kInside.x - 10, kInside.y - 10, 0};
  top.size = {200, 100};
  Image& topImage = top.addComponent<Image>();
  topImage.raycastTarget = c.topRaycast;
  topImage.enabled = c.topImageEnabled;
  Probe& topProbe = addProbe(scene, rig.log, "top");
  topProbe.log = nullptr;
  if (c.topHasButton) top.addComponent<Button>().bind(topProbe, "Fire");
  EXPECT_EQ(rig.game.engine->buttonAt(kInside),
            c.expectedTop ? top.getComponent<Button>() : (c.expectedBottom ? rig.button : nullptr));
  rig.tap(kInside);
  EXPECT_EQ(rig.probe->fires, c.expectedBottom);
  EXPECT_EQ(topProbe.fires, c.expectedTop);
}

INSTANTIATE_TEST_SUITE_P(Button, ButtonTopmost,
                         ::testing::Values(TopmostCase{"TopButton", true, true, true, 0, 1},
                                           TopmostCase{"TopPlainImageBlocks", false, true, true, 0, 0},
                                           TopmostCase{"TopNotARaycastTarget", true, false, true, 1, 0},
                                           TopmostCase{"TopImageDisabled", true, true, false, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The alpha look-up can come with the engine's services or be set afterwards; both ways run the
// same boundary cases.
struct AlphaCase {
  const char* name;
  float threshold;
  float alpha;
  bool throughServices;
  bool pressed;
};

class ButtonAlphaHitTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(ButtonAlphaHitTest, TapHitsWhereTheSpriteAlphaReachesTheThreshold) {
  const AlphaCase& c = GetParam();
  std::string seenSprite;
  Vec2 seenAt{-1, -1};
  // Captures locals by reference, so those have to be declared before the engine and outlive it.
  // It records what it was asked, which shows later whether it was called at all.
  SpriteAlpha alpha = [&](std::string_view sprite, float u, float v) {
    seenSprite = sprite;
    seenAt = {u, v};
    return c.alpha;
  };
  CallLog log;
  Probe* probe = nullptr;
  Image* image = nullptr;
  BuildList build;
  build.scenes = {[&](Scene& s) {
    probe = &addProbe(s, log, "target");
    GameObject& o = s.createObject("Button");
    o.position = {kButtonRect.x, kButtonRect.y, 0};
    o.size = {kButtonRect.w, kButtonRect.h};
    image = &o.addComponent<Image>();
    image->sprite = "round";
    o.addComponent<Button>().bind(*probe, "Fire");
  }};
  MemoryStore store;
  SeededRandom random(1);
  EngineServices services;
  services.store = &store;
  services.random = &random;
  if (c.throughServices) services.spriteAlpha = alpha;
  Engine engine(std::move(build), services);
  engine.log().echoToStderr = false;
  if (!c.throughServices) engine.setSpriteAlpha(alpha);
  engine.loadScene(0);
  engine.tick(0.02f);
  // Set after the scene is loaded, as the image pointer is null until the scene function has run.
  image->alphaHitTestMinimumThreshold = c.threshold;
  engine.pointerDown(kInside);
  engine.pointerUp(kInside);
  engine.tick(0.02f);
  EXPECT_EQ(probe->fires, c.pressed ? 1 : 0);
  if (c.threshold > 0) {
    EXPECT_EQ(seenSprite, "round");
    // The look-up gets the place within the image as fractions: (150 - 100) / 200 and (125 - 100)
    // / 100 are both 0.25.
    EXPECT_EQ(seenAt, (Vec2{0.25f, 0.25f}));
  } else {
    EXPECT_EQ(seenSprite, "") << "no look-up without a threshold";
  }
}

// An alpha equal to the threshold still hits, 0.09 against 0.1 does not. Without a threshold even
// a fully clear sprite is pressed, because its alpha is never asked for.
INSTANTIATE_TEST_SUITE_P(Button, ButtonAlphaHitTest,
                         ::testing::Values(AlphaCase{"AtTheThreshold", 0.1f, 0.1f, true, true},
                                           AlphaCase{"JustBelow", 0.1f, 0.09f, true, false},
                                           AlphaCase{"SetLaterAtTheThreshold", 0.1f, 0.1f, false, true},
                                           AlphaCase{"SetLaterJustBelow", 0.1f, 0.09f, false, false},
                                           AlphaCase{"NoThresholdTakesTheRectangle", 0.0f, 0.0f, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records the taps it receives, and can be hidden in the middle of a test through shown.
class CountingOverlay final : public EngineOverlay {
 public:
  bool shown = true;
  std::vector<Vec2> taps;
  void frame(float) override {}
  bool visible() const override { return shown; }
  void draw(DrawList& list) const override {
    DrawItem item;
    item.rect = {0, 0, list.canvas.x, list.canvas.y};
    list.items.push_back(item);
  }
  void tap(Vec2 at, Vec2) override { taps.push_back(at); }
};

TEST(Button, VisibleOverlaySwallowsTaps) {
  ButtonRig rig;
  CountingOverlay overlay;
  rig.game.engine->setOverlay(&overlay);
  rig.tap(kInside);
  rig.game.engine->wheel(kInside, {0, -50});
  rig.game.frame();
  EXPECT_EQ(rig.probe->fires, 0);
  // Exactly one entry: the tap went to the overlay once, and the wheel movement was not passed on
  // as a tap.
  EXPECT_EQ(overlay.taps, std::vector<Vec2>{kInside});
  overlay.shown = false;
  rig.tap(kInside);
  EXPECT_EQ(rig.probe->fires, 1);
  // Still the one from before, so a hidden overlay no longer receives taps.
  EXPECT_EQ(overlay.taps.size(), 1u);
}

// A vertical list of buttons in a scroll view: 30 cards of 300x400 in three columns.
struct ScrollRig : ButtonRig {
  static constexpr Rect kViewport{0, 200, 1080, 1000};
  // Thirty cards in three columns make ten rows: 10 * 400 of cards, 9 gaps of 20 and 20 of padding
  // at both ends, 4220 in all.
  static constexpr float kExtent = 20 + 10 * 400 + 9 * 20 + 20;
  ScrollView* view = nullptr;

  ScrollRig() {
    // The base class constructor has already loaded the scene, so the view can be added to it
    // here. The viewport starts at y = 200, just where the rig's own button ends.
    Scene& s = *game.engine->scene();
    GameObject& viewport = s.createObject("Viewport");
    viewport.position = {kViewport.x, kViewport.y, 0};
    viewport.size = {kViewport.w, kViewport.h};
    viewport.addComponent<Image>();
    view = &viewport.addComponent<ScrollView>();
    GameObject& content = s.createObject("Content", &viewport);
    content.addComponent<GridLayout>();
    view->content = &content;
    // The cards are all created at (0, 0); the grid on their parent places them. Their size equals
    // the default cell.
    for (int i = 0; i < 30; ++i) addButton(s, "Card", {0, 0, 300, 400}, &content);
  }
  float scrolled() const { return view->contentPosition().y; }
};

TEST(ScrollView, DragBeyondTheThresholdScrollsInsteadOfPressing) {
  ScrollRig rig;
  rig.drag({{200, 600}, {200, 595}, {200, 580}, {200, 560}});
  // The content moves by the full 600 - 560 = 40 units, including the part travelled before the
  // drag was recognised. Scrolling down makes the position negative.
  EXPECT_EQ(rig.scrolled(), -40.0f);
  EXPECT_EQ(rig.view->contentPosition().x, 0.0f) << "not a horizontal view";
  EXPECT_EQ(rig.probe->fires, 0);
  // A wobble inside the threshold is still a tap on the card.
  rig.drag({{200, 600}, {205, 605}, {200, 600}});
  EXPECT_EQ(rig.probe->fires, 1);
  EXPECT_EQ(rig.scrolled(), -40.0f);
}

TEST(ScrollView, DragIsClampedToTheContentExtent) {
  ScrollRig rig;
  EXPECT_EQ(rig.view->contentExtent(), (Vec2{20 + 3 * 300 + 2 * 20 + 20, ScrollRig::kExtent}));
  rig.drag({{200, 1100}, {200, -50000}});
  // The lowest position puts the end of the content at the bottom of the viewport: 1000 - 4220 =
  // -3220.
  EXPECT_EQ(rig.scrolled(), ScrollRig::kViewport.h - ScrollRig::kExtent);
  rig.drag({{200, 300}, {200, 90000}});
  // Dragging the other way stops at 0, so no gap opens above the first row.
  EXPECT_EQ(rig.scrolled(), 0.0f);
  rig.game.engine->wheel({200, 600}, {0, -300});
  rig.game.frame();
  EXPECT_EQ(rig.scrolled(), -300.0f);
  EXPECT_EQ(rig.probe->fires, 0);
}

// A disabled view neither drags nor wheels; the finger's press stays with the card under it.
TEST(ScrollView, ADisabledViewStaysWhereItIs) {
  ScrollRig rig;
  rig.view->enabled = false;
  rig.drag({{200, 600}, {200, 595}, {200, 580}, {200, 560}});
  rig.game.engine->wheel({200, 600}, {0, -300});
  rig.game.frame();
  EXPECT_EQ(rig.scrolled(), 0.0f);
  EXPECT_EQ(rig.probe->fires, 1) << "with nothing to drag, a finger lifted on the card presses it";
}

// The position of -840 is two rows of 420. Card 3 then spans y = -200 to 200 and would cover (30,
// 150), but that point is above the viewport, so no button may be found there.
TEST(ScrollView, TapReachesTheCardUnderTheFingerAfterScrolling) {
  ScrollRig rig;
  rig.view->setContentPosition({0, -840});
  // Card 6 (row 2) now starts at y = 200 + 20 + 840 - 840 = 220.
  Button* card6 = rig.view->content->child(6)->getComponent<Button>();
  EXPECT_EQ(rig.game.engine->buttonAt({30, 230}), card6);
  // Above the viewport the cards are clipped away; the rig's own button is not there either.
  EXPECT_EQ(rig.game.engine->buttonAt({30, 150}), nullptr);
}

// One setter call and the full state expected after it. A new slider runs from 0 to 1 with its
// value at 0, which the first steps of the cases build on.
struct SliderStep {
  enum class Set : std::uint8_t { Min, Max, Value } what;
  float to;
  float min, max, value;  // after the step
};

struct SliderCase {
  const char* name;
  std::vector<SliderStep> steps;
};

class SliderClamp : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderClamp, KeepsTheValueBetweenMinAndMax) {
  Slider slider;
  for (const SliderStep& step : GetParam().steps) {
    switch (step.what) {
      case SliderStep::Set::Min:
        slider.setMinValue(step.to);
        break;
      case SliderStep::Set::Max:
        slider.setMaxValue(step.to);
        break;
      case SliderStep::Set::Value:
        slider.setValue(step.to);
        break;
    }
    // Checked after each step, so a wrong state in the middle is seen even if a later step would
    // hide it.
    EXPECT_EQ(slider.minValue(), step.min);
    EXPECT_EQ(slider.maxValue(), step.max);
    EXPECT_EQ(slider.value(), step.value);
  }
}

using S = SliderStep::Set;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Moving a limit past the value pulls the value along. With the limits crossed at min 5 and max 1,
// setting 0 gives 1 and setting 9 gives 5, so the value still lies between the two. NaN gives the
// minimum and does not keep the old value of 6.
INSTANTIATE_TEST_SUITE_P(
    Slider, SliderClamp,
    ::testing::Values(
        SliderCase{"ValueInside", {{S::Max, 10, 0, 10, 0}, {S::Value, 4.5f, 0, 10, 4.5f}}},
        SliderCase{"ValueAboveAndBelow", {{S::Max, 10, 0, 10, 0}, {S::Value, 11, 0, 10, 10}, {S::Value, -3, 0, 10, 0}}},
        SliderCase{"MaxLoweredUnderTheValue", {{S::Max, 10, 0, 10, 0}, {S::Value, 8, 0, 10, 8}, {S::Max, 5, 0, 5, 5}}},
        SliderCase{"MinRaisedOverTheValue", {{S::Max, 10, 0, 10, 0}, {S::Value, 2, 0, 10, 2}, {S::Min, 3, 3, 10, 3}}},
        SliderCase{"MinAboveMax", {{S::Min, 5, 5, 1, 5}, {S::Value, 0, 5, 1, 1}, {S::Value, 9, 5, 1, 5}}},
        SliderCase{"NotANumber", {{S::Max, 10, 0, 10, 0}, {S::Value, 6, 0, 10, 6}, {S::Value, kNaN, 0, 10, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Default grid: cells 300x400, spacing 20, padding 20, three columns, so rows are 420 apart.
TEST(GridLayout, CellPositionGoesAlongRowsThenDown) {
  GridLayout grid;
  // Index 5 is row 1, column 2: x = 20 + 2 * 320 = 660 and y = 20 + 420 = 440. Index 99999 divides
  // evenly by three and starts row 33333.
  const std::vector<std::pair<std::size_t, Vec2>> cases = {
      {0, {20, 20}}, {1, {340, 20}}, {2, {660, 20}}, {3, {20, 440}}, {5, {660, 440}}, {99999, {20, 20 + 33333 * 420}}};
  for (const auto& [index, expected] : cases) EXPECT_EQ(grid.cellPosition(index), expected) << index;
  // Zero columns must not lead to a division by zero; child 2 then sits in row 2 of a single
  // column.
  grid.columns = 0;
  EXPECT_EQ(grid.cellPosition(2), (Vec2{20, 20 + 2 * 420})) << "fewer than one column counts as one";
}

// A started row counts in full: 4 children need two rows, 20 + 400 + 20 + 400 + 20 = 860. Without
// children the height is the padding alone, 40, and the width stays at three columns, 980.
TEST(GridLayout, ContentSizeCoversWholeRows) {
  GridLayout grid;
  const std::vector<std::pair<std::size_t, float>> heights = {
      {0, 40}, {1, 440}, {3, 440}, {4, 860}, {6, 860}, {7, 1280}, {100000, 40 + 33334 * 400 + 33333 * 20}};
  for (const auto& [count, height] : heights) EXPECT_EQ(grid.contentSize(count), (Vec2{980, height})) << count;
}

// The band runs from top up to but not including bottom, and the result from first up to but not
// including last.
struct BandCase {
  const char* name;
  float top, bottom;
  std::size_t count;
  std::size_t first, last;
};

class GridVisibleRange : public ::testing::TestWithParam<BandCase> {};

TEST_P(GridVisibleRange, HoldsTheRowsThatMeetTheBand) {
  const BandCase& c = GetParam();
  const GridLayout grid;
  EXPECT_EQ(grid.visibleRange(c.top, c.bottom, c.count), std::make_pair(c.first, c.last));
}

// Row 0 covers 20 to 420 and row 1 covers 440 to 840. A band of 420 to 440 lies in the gap and
// gives nothing, while 419 to 441 touches both rows and gives 0 to 6. With 7 children the end is
// cut from 9 to 7. An empty result is 0, 0 wherever the band lies.
INSTANTIATE_TEST_SUITE_P(
    GridLayout, GridVisibleRange,
    ::testing::Values(BandCase{"EndsWhereRowZeroStarts", 0, 20, 100, 0, 0},
                      BandCase{"TouchesRowZero", 0, 21, 100, 0, 3},
                      BandCase{"OnlyTheGapAfterRowZero", 420, 440, 100, 0, 0},
                      BandCase{"LastUnitOfRowZero", 419, 440, 100, 0, 3},
                      BandCase{"FirstUnitOfRowOne", 420, 441, 100, 3, 6}, BandCase{"AcrossTheGap", 419, 441, 100, 0, 6},
                      BandCase{"ThreeRows", 0, 1000, 100, 0, 9}, BandCase{"ShortLastRow", 0, 1000, 7, 0, 7},
                      BandCase{"BelowTheContent", 5000, 6000, 9, 0, 0}, BandCase{"AboveTheContent", -500, -10, 9, 0, 0},
                      BandCase{"OverEverything", -500, 1e9f, 10, 0, 10}, BandCase{"EmptyBand", 300, 300, 100, 0, 0},
                      BandCase{"NotANumber", kNaN, 1000, 100, 0, 0}, BandCase{"NoChildren", 0, 1000, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Against every child's own cell, for bands all over a long list.
TEST(GridLayout, VisibleRangeAgreesWithTheCells) {
  GridLayout grid;
  grid.columns = 4;
  grid.cellSize = {200, 250};
  grid.spacing = {10, 15};
  // Four columns make 100 full rows and a last one of three, so the short row is tested too.
  const std::size_t count = 403;
  std::mt19937 gen(3);
  // The content ends at 26790, so bands also fall wholly above it and wholly below it.
  std::uniform_real_distribution<float> at(-300.0f, 28000.0f), height(0.0f, 1500.0f);
  for (int round = 0; round < 2000; ++round) {
    // Rounded to whole units so that bands often start or end exactly on a cell edge.
    const float top = std::round(at(gen) / 5) * 5;
    const float bottom = top + std::round(height(gen) / 5) * 5;
    const auto [first, last] = grid.visibleRange(top, bottom, count);
    for (std::size_t i = 0; i < count; ++i) {
      const float cellTop = grid.cellPosition(i).y;
      // The test for top < bottom is needed: an empty band from 300 to 300 would otherwise meet a
      // cell that spans that height.
      const bool meets = top < bottom && cellTop < bottom && cellTop + grid.cellSize.y > top;
      // Stops at the first mismatch, as the loops make 806000 comparisons and one wrong range
      // could fail for many children.
      ASSERT_EQ(meets, i >= first && i < last) << "child " << i << " band [" << top << ", " << bottom << ")";
    }
  }
}

}  // namespace
}  // namespace casesim
