/*
 * Checks the alpha that ArtRaster reports at single points of a sprite, with coordinates running
 * from 0 to 1 across its box and v growing downwards. Most tests build a small art book from path
 * text, then compare probes placed just inside and just outside an edge worked out by hand. They
 * cover filling, holes, curves, layer compositing, gradients, strokes and placement. The last test
 * samples the game's own art instead.
 */
#include "content/art_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/art_test_book.h"
#include "content/content.h"

namespace casesim {
namespace {

using testing::kFullBox;
using testing::kSquare;
using testing::layerOf;
using testing::TestArt;

constexpr Color kOpaque{1, 1, 1, 1};

// A sample point and the alpha expected there. alphaOf reads only u and v, so calls that state
// their expectation separately pass 0 as a filler.
struct Probe {
  float u, v;
  float alpha;
};

float alphaOf(const TestArt& art, const char* sprite, Probe p) { return ArtRaster(art.book).alphaAt(sprite, p.u, p.v); }

// kSquare spans 0.2 to 0.8 on both axes, so (0.21, 0.79) lies just inside a corner, while 0.1,
// 0.85 and 0.9 each fall beyond an edge.
TEST(ArtRaster, CoversInsideAShapeAndNothingOutside) {
  TestArt art;
  art.shape("square", kSquare).sprite("s", {layerOf("square", kOpaque)});
  for (const Probe p : {Probe{0.5f, 0.5f, 1}, Probe{0.21f, 0.79f, 1}, Probe{0.1f, 0.1f, 0}, Probe{0.9f, 0.5f, 0},
                        Probe{0.5f, 0.85f, 0}})
    EXPECT_EQ(alphaOf(art, "s", p), p.alpha) << p.u << ", " << p.v;
}

// Both inner squares have the same corners and differ only in direction, so the result hangs on
// the nonzero winding rule; an even-odd fill would leave a hole in both cases.
TEST(ArtRaster, InnerSubpathIsAHoleOnlyWhenWoundTheOtherWay) {
  constexpr const char* kOuter = "M0.1 0.1 L0.9 0.1 L0.9 0.9 L0.1 0.9 Z ";
  struct Case {
    const char* inner;
    float alphaInHole;
  };
  for (const Case c : {Case{"M0.3 0.3 L0.3 0.7 L0.7 0.7 L0.7 0.3 Z", 0.0f},     // counter-wound: winding 0
                       Case{"M0.3 0.3 L0.7 0.3 L0.7 0.7 L0.3 0.7 Z", 1.0f}}) {  // same way: winding 2
    TestArt art;
    art.shape("ring", std::string(kOuter) + c.inner).sprite("s", {layerOf("ring", kOpaque)});
    EXPECT_EQ(alphaOf(art, "s", {0.5f, 0.5f, 0}), c.alphaInHole) << c.inner;
    // At u = 0.2 the point sits between the outer edge at 0.1 and the inner one at 0.3, where the
    // winding is 1 whichever way the inner square runs.
    EXPECT_EQ(alphaOf(art, "s", {0.2f, 0.5f, 0}), 1.0f) << c.inner;
  }
}

TEST(ArtRaster, CurvesAreFilledAlongTheirBend) {
  TestArt art;
  // A quadratic arch over a flat base: its apex at t = 0.5 lies at y = 0.3.
  art.shape("arch", "M0.1 0.5 Q0.5 0.1 0.9 0.5 Z");
  // A circle of radius 0.4 from four cubic quarters.
  art.shape("circle",
            "M0.5 0.1 C0.7209 0.1 0.9 0.2791 0.9 0.5 C0.9 0.7209 0.7209 0.9 0.5 0.9 C0.2791 0.9 0.1 0.7209 0.1 0.5 "
            "C0.1 0.2791 0.2791 0.1 0.5 0.1 Z");
  art.sprite("arch", {layerOf("arch", kOpaque)}).sprite("circle", {layerOf("circle", kOpaque)});
  // At u = 0.2 the curve has t = 0.125 and y = 0.5 - 0.8 * 0.125 * 0.875 = 0.4125, so 0.35 is
  // above the arch and 0.47 under it. The probe at y = 0.28 would be covered if the control points
  // were joined by straight lines.
  for (const Probe p : {Probe{0.5f, 0.32f, 1}, Probe{0.5f, 0.28f, 0}, Probe{0.2f, 0.35f, 0}, Probe{0.2f, 0.47f, 1}})
    EXPECT_EQ(alphaOf(art, "arch", p), p.alpha) << "arch " << p.u << ", " << p.v;
  // The corner of the circle's box lies outside it; a point just inside the rim lies inside.
  const float rim = 0.5f + 0.39f / std::sqrt(2.0f);
  // The diagonal probe is 0.39 from the centre against a radius of 0.4. Straight up, y = 0.11 is
  // also 0.39 away and y = 0.09 is 0.41 away.
  for (const Probe p : {Probe{0.15f, 0.15f, 0}, Probe{rim, rim, 1}, Probe{0.5f, 0.11f, 1}, Probe{0.5f, 0.09f, 0}})
    EXPECT_EQ(alphaOf(art, "circle", p), p.alpha) << "circle " << p.u << ", " << p.v;
}

TEST(ArtRaster, LayersCompositeTheirOpacityAndColourAlpha) {
  TestArt art;
  art.shape("left", "M0 0 L0.6 0 L0.6 1 L0 1 Z").shape("right", "M0.4 0 L1 0 L1 1 L0.4 1 Z");
  // The two alphas come from different places: the left layer's 0.5 is in its colour, the right
  // layer's 0.2 is its opacity over an opaque colour. They overlap for u between 0.4 and 0.6.
  art.sprite("s", {layerOf("left", {1, 0, 0, 0.5f}), layerOf("right", kOpaque, 0.2f)});
  EXPECT_FLOAT_EQ(alphaOf(art, "s", {0.2f, 0.5f, 0}), 0.5f);
  EXPECT_FLOAT_EQ(alphaOf(art, "s", {0.8f, 0.5f, 0}), 0.2f);
  // The overlap lets through what both leave: 1 - 0.5 * 0.8.
  EXPECT_FLOAT_EQ(alphaOf(art, "s", {0.5f, 0.5f, 0}), 0.6f);
}

TEST(ArtRaster, GradientAlphaRunsAlongItsAxis) {
  TestArt art;
  ArtLayer fade = layerOf("box", {1, 1, 1, 0});
  fade.fill.pattern = Pattern::Gradient;
  fade.fill.colors = {{1, 1, 1, 0}, {1, 1, 1, 1}};
  fade.fill.angle = 90;  // top to bottom
  art.shape("box", kFullBox).sprite("s", {fade});
  // With the axis running down the box the expected alpha equals v, and the varying u values show
  // that it has no influence. The tolerance allows for rounding in the interpolation.
  for (const Probe p :
       {Probe{0.5f, 0.0f, 0}, Probe{0.9f, 0.25f, 0.25f}, Probe{0.1f, 0.75f, 0.75f}, Probe{0.5f, 0.999f, 0.999f}})
    EXPECT_NEAR(alphaOf(art, "s", p), p.alpha, 1e-4f) << p.u << ", " << p.v;
}

TEST(ArtRaster, PatternedFillCountsItsGroundColour) {
  TestArt art;
  ArtLayer striped = layerOf("box", {});
  striped.fill.pattern = Pattern::Stripes;
  striped.fill.colors = {{1, 0, 0, 0.4f}, {0, 0, 1, 1}};
  art.shape("box", kFullBox).sprite("s", {striped});
  // The expected 0.4 is the alpha of the first colour, the ground; the opaque second colour does
  // not raise it.
  EXPECT_FLOAT_EQ(alphaOf(art, "s", {0.5f, 0.5f, 0}), 0.4f);
}

// The outline's left edge is at 0.2, so a stroke 0.1 wide covers 0.15 to 0.25: 0.16 and 0.24 are
// in the band, 0.14 is not. The fill is fully transparent, which leaves the stroke as the only
// source of alpha.
TEST(ArtRaster, StrokeCoversHalfItsWidthEitherSideOfTheOutline) {
  TestArt art;
  ArtLayer outlined = layerOf("square", {1, 1, 1, 0});
  outlined.stroke = {0, 0, 0, 0.8f};
  outlined.strokeWidth = 0.1f;
  art.shape("square", kSquare).sprite("s", {outlined});
  for (const Probe p : {Probe{0.16f, 0.5f, 0.8f}, Probe{0.24f, 0.5f, 0.8f}, Probe{0.14f, 0.5f, 0}, Probe{0.5f, 0.5f, 0},
                        Probe{0.5f, 0.84f, 0.8f}})
    EXPECT_FLOAT_EQ(alphaOf(art, "s", p), p.alpha) << p.u << ", " << p.v;
}

// The shape is scaled first and moved second: 0..1 becomes 0..0.5 and then 0.5..1. In the other
// order it would cover 0.25..0.75 and the probe at (0.51, 0.99) would miss.
TEST(ArtRaster, LayerPlacementMovesAndScalesItsShape) {
  TestArt art;
  ArtLayer quarter = layerOf("box", kOpaque);
  quarter.x = 0.5f;
  quarter.y = 0.5f;
  quarter.scale = 0.5f;
  art.shape("box", kFullBox).sprite("s", {quarter});
  for (const Probe p : {Probe{0.75f, 0.75f, 1}, Probe{0.51f, 0.99f, 1}, Probe{0.25f, 0.75f, 0}, Probe{0.75f, 0.25f, 0}})
    EXPECT_EQ(alphaOf(art, "s", p), p.alpha) << p.u << ", " << p.v;
}

TEST(ArtRaster, SpriteTheArtLacksIsItsOpaqueRectangle) {
  TestArt art;
  // Opacity 0 makes a sprite that exists but is invisible, so the test can tell a known
  // transparent sprite (0) from an unknown one (1).
  art.shape("box", kFullBox).sprite("s", {layerOf("box", kOpaque, 0.0f)});
  const ArtRaster raster(art.book);
  EXPECT_EQ(raster.alphaAt("missing", 0.5f, 0.5f), 1.0f);
  EXPECT_EQ(raster.alphaAt("", 0.0f, 0.0f), 1.0f);
  EXPECT_EQ(raster.alphaAt("s", 0.5f, 0.5f), 0.0f);
}

TEST(ArtRaster, EngineHookAnswersFromTheArt) {
  TestArt art;
  art.shape("square", kSquare).sprite("s", {layerOf("square", kOpaque, 0.25f)});
  const SpriteAlpha alpha = makeSpriteAlpha(art.book);
  EXPECT_FLOAT_EQ(alpha("s", 0.5f, 0.5f), 0.25f);
  EXPECT_EQ(alpha("s", 0.05f, 0.5f), 0.0f);
}

TEST(ArtRaster, GameCoinIsOpaqueInItsMiddleAndClearInItsCorners) {
  const LoadResult loaded = loadContent();
  ASSERT_TRUE(loaded.ok());
  const ArtRaster raster(loaded.content.art);
  // The sprite id is looked up through the tuning, so the test follows whichever sprite the tap
  // button uses. at() throws if the entry is gone.
  const std::string coin = loaded.content.tuning.uiSprites.at("tapButton");
  EXPECT_EQ(raster.alphaAt(coin, 0.5f, 0.5f), 1.0f);
  for (const Probe corner :
       {Probe{0.03f, 0.03f, 0}, Probe{0.97f, 0.03f, 0}, Probe{0.03f, 0.97f, 0}, Probe{0.97f, 0.97f, 0}})
    EXPECT_EQ(raster.alphaAt(coin, corner.u, corner.v), 0.0f) << corner.u << ", " << corner.v;
}

}  // namespace
}  // namespace casesim
