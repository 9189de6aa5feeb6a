// Anchored rectangles follow their parent's size: pinned to an edge or the centre, or stretched.

#include <gtest/gtest.h>

#include "platform/engine_rig.h"
#include "platform/ui.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// Compares floats exactly, which works because the expected rectangles are whole numbers.
bool sameRect(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// One preset with the rectangle it was built with and the one expected when the parent grows by
// 420 in height, from 1920 to 2340.
struct AnchorCase {
  const char* name;
  Anchors anchors;
  Rect built;   // in a 1080x1920 parent
  Rect taller;  // in a 1080x2340 parent
};

class RectAnchorRule : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(RectAnchorRule, KeepsTheRectWhereItsAnchorsSayInAParentOfAnotherSize) {
  const AnchorCase& c = GetParam();
  RectAnchor a;
  a.anchors = c.anchors;
  // hold records the rectangle together with the parent size it was built for; rectIn then works
  // out the place for another size.
  a.hold(c.built, {1080, 1920});
  EXPECT_TRUE(sameRect(a.rectIn({1080, 1920}), c.built)) << "the size it was built at changes nothing";
  const Rect r = a.rectIn({1080, 2340});
  EXPECT_TRUE(sameRect(r, c.taller)) << r.x << " " << r.y << " " << r.w << " " << r.h;
}

// The extra 420 is shared out by anchor. Bottom moves by all of it, 1740 to 2160; Centre moves by
// half, 660 to 870; Stretch keeps its top and grows from 1580 to 2000.
INSTANTIATE_TEST_SUITE_P(
    Presets, RectAnchorRule,
    ::testing::Values(AnchorCase{"TopLeft", anchors::kTopLeft, {40, 100, 200, 50}, {40, 100, 200, 50}},
                      AnchorCase{"Top", anchors::kTop, {0, 0, 1080, 160}, {0, 0, 1080, 160}},
                      AnchorCase{"Bottom", anchors::kBottom, {0, 1740, 1080, 180}, {0, 2160, 1080, 180}},
                      AnchorCase{"Centre", anchors::kCentre, {40, 660, 1000, 600}, {40, 870, 1000, 600}},
                      AnchorCase{"Stretch", anchors::kStretch, {0, 160, 1080, 1580}, {0, 160, 1080, 2000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyAnchors, LaysOutChildrenFromTheirParentsNewSizeParentsFirst) {
  GameObject* band = nullptr;
  GameObject* card = nullptr;
  GameObject* loose = nullptr;
  BuildList build;
  build.canvas = {1080, 1920};
  build.scenes = {[&](Scene& s) {
    band = &s.createObject("Band");
    band->position = {0, 160, 0};
    band->size = {1080, 1580};
    card = &s.createObject("Card", band);
    card->position = {40, 390, 0};
    card->size = {1000, 800};
    loose = &s.createObject("Loose", band);
    loose->position = {10, 20, 0};
    loose->size = {30, 40};
    anchor(*band, anchors::kStretch);
    anchor(*card, anchors::kCentre);
  }};
  TestGame game{std::move(build)};
  // The canvas changes before the scene loads, so the first layout must already use the new size.
  game.engine->setCanvas({1080, 2340});
  game.load(0);
  EXPECT_EQ(band->size, (Vec2{1080, 2000}));
  // The card is 800 high, so it sits at (2000 - 800) / 2 = 600. Placed before its parent was
  // resized, it would stay at (1580 - 800) / 2 = 390.
  EXPECT_EQ(card->position.y, 600) << "centred in the band's new height";
  EXPECT_EQ(loose->position.y, 20) << "what has no anchor stays where it was put";
  EXPECT_EQ(game.engine->drawList().canvas, (Vec2{1080, 2340}));

  // Back to the canvas it was built for: every rectangle as built.
  game.engine->setCanvas({1080, 1920});
  // Layout has to start from the rectangles as built; adjusting the current ones step by step
  // could leave a remainder after the round trip.
  EXPECT_EQ(band->size, (Vec2{1080, 1580}));
  EXPECT_EQ(card->position.y, 390);
}

}  // namespace
}  // namespace casesim
