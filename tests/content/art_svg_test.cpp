/*
 * Checks the SVG text that art sprites are turned into, both as fragments from SvgArtPainter and
 * as whole documents from svgSpriteDocument. Fragments have no root element, so inDocument wraps
 * them before checkSvg examines the markup; string searches then confirm transforms, colours and
 * the number of paths. Definitions such as gradients and patterns are referred to by id, so
 * several tests paint repeatedly with one painter and put the results in one document. The game's
 * own art goes through the same path near the end.
 */
#include "content/art_svg.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "content/art_test_book.h"
#include "content/svg_check.h"

namespace casesim {
namespace {

using testing::checkSvg;
using testing::countOf;
using testing::kFullBox;
using testing::kSquare;
using testing::layerOf;
using testing::TestArt;

constexpr Color kWhite{1, 1, 1, 1};

std::string inDocument(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n" + body + "</svg>\n";
}

// Fixes angle, scale and seed so that two layers made with the same arguments paint alike; a test
// that wants a different picture changes the seed afterwards.
ArtLayer patterned(Pattern pattern, std::vector<Color> colors) {
  ArtLayer layer = layerOf("box", {});
  layer.fill.pattern = pattern;
  layer.fill.colors = std::move(colors);
  layer.fill.angle = 30;
  layer.fill.scale = 0.1f;
  layer.fill.seed = 7;
  return layer;
}

TEST(SvgArtPainter, PaintsEveryLayerAsANonzeroPathInTheSpriteRect) {
  TestArt art;
  ArtLayer placed = layerOf("square", {0, 0, 1, 1}, 0.5f);
  placed.x = 0.25f;
  placed.y = 0.1f;
  placed.scale = 0.5f;
  placed.stroke = {0, 0, 0, 1};
  placed.strokeWidth = 0.02f;
  art.shape("box", kFullBox).shape("square", kSquare);
  art.sprite("s", {layerOf("box", {1, 0, 0, 1}), placed, layerOf("box", {0, 1, 0, 1}, 0.25f)});
  SvgArtPainter painter(art.book);
  const std::string svg = painter.paint("s", {10, 20, 30, 40}, kWhite);

  const auto check = checkSvg(inDocument(svg));
  EXPECT_TRUE(check.ok()) << check.report() << svg;
  EXPECT_EQ(countOf(svg, "fill-rule=\"nonzero\""), 3u);
  // The sprite's unit box is mapped to the target rectangle by a transform: x and y become the
  // translation, width and height the scale.
  EXPECT_NE(svg.find("translate(10 20) scale(30 40)"), std::string::npos) << svg;
  // The path keeps the coordinates it has in the art book, since placement and size are left to
  // the transforms around it.
  EXPECT_NE(svg.find("d=\"M0.2 0.2 L0.8 0.2 L0.8 0.8 L0.2 0.8 Z\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("transform=\"translate(0.25 0.1) scale(0.5)\" opacity=\"0.5\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke=\"#000000ff\" stroke-width=\"0.02\""), std::string::npos) << svg;
  // Paint order is layer order.
  EXPECT_LT(svg.find("#ff0000ff"), svg.find("#0000ffff"));
  EXPECT_LT(svg.find("#0000ffff"), svg.find("#00ff00ff"));
}

// Runs each listed pattern with one, two and three colours, because a palette shorter than the
// pattern's full set still has to give a complete definition.
TEST(SvgArtPainter, EveryPatternDefinesWhatItsFillRefersTo) {
  struct Case {
    Pattern pattern;
    const char* definition;
  };
  const std::vector<Color> palette = {{0.2f, 0.3f, 0.4f, 1}, {0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.9f, 0.1f, 1}};
  for (const Case c : {Case{Pattern::Gradient, "<linearGradient"}, Case{Pattern::Stripes, "<pattern"},
                       Case{Pattern::Camo, "<pattern"}, Case{Pattern::Hex, "<pattern"}, Case{Pattern::Dots, "<pattern"},
                       Case{Pattern::Waves, "<pattern"}, Case{Pattern::Marble, "<pattern"}}) {
    for (std::size_t colours = 1; colours <= palette.size(); ++colours) {
      TestArt art;
      // Takes the first colours of the palette, so the passes use 1, 2 and then all 3 entries.
      art.shape("box", kFullBox).sprite("s", {patterned(c.pattern, {palette.begin(), palette.begin() + colours})});
      const std::string svg = SvgArtPainter(art.book).paint("s", {0, 0, 100, 100}, kWhite);
      const auto check = checkSvg(inDocument(svg));
      EXPECT_TRUE(check.ok()) << static_cast<int>(c.pattern) << ": " << check.report() << svg;
      // Searching for the opening tag without its closing bracket ignores attributes, and the
      // closing tag does not match. One definition and one reference mean that nothing is defined
      // twice or left unused.
      EXPECT_EQ(countOf(svg, c.definition), 1u) << static_cast<int>(c.pattern) << svg;
      EXPECT_EQ(countOf(svg, "fill=\"url(#"), 1u) << static_cast<int>(c.pattern) << svg;
      // Every colour of the palette shows up in the picture.
      for (std::size_t i = 0; i < colours; ++i)
        EXPECT_NE(svg.find(cssColor(palette[i])), std::string::npos) << static_cast<int>(c.pattern) << " colour " << i;
    }
  }
}

TEST(SvgArtPainter, SameSeedGivesTheSameCamoAndAnotherSeedAnother) {
  TestArt art;
  ArtLayer camo = patterned(Pattern::Camo, {{0, 0, 0, 1}, {1, 1, 1, 1}});
  ArtLayer other = camo;
  other.fill.seed = 8;
  art.shape("box", kFullBox).sprite("a", {camo}).sprite("b", {camo}).sprite("c", {other});
  SvgArtPainter painter(art.book);
  // The pictures compared without their ids, which differ by design.
  const auto picture = [&painter](const char* sprite) {
    // Strips the number from each id, so art12 and art13 both read art. Without this, sprites a
    // and b would differ although their layers are identical.
    return std::regex_replace(painter.paint(sprite, {0, 0, 1, 1}, kWhite), std::regex("art[0-9]+"), "art");
  };
  const std::string a = picture("a");
  EXPECT_EQ(a, picture("b"));
  EXPECT_NE(a, picture("c"));
}

// An id may occur only once in an XML document, and these five pictures share one. Painting the
// same sprite again has to bring fresh ids, even though the definitions are otherwise the same.
TEST(SvgArtPainter, IdsStayUniqueOverManyPaintsInOneDocument) {
  TestArt art;
  art.shape("box", kFullBox)
      .sprite("s", {patterned(Pattern::Camo, {{0, 0, 0, 1}, {1, 1, 1, 1}}),
                    patterned(Pattern::Gradient, {{0, 0, 0, 1}, {1, 1, 1, 1}})});
  SvgArtPainter painter(art.book);
  std::string body;
  for (int i = 0; i < 5; ++i) body += painter.paint("s", {static_cast<float>(i) * 100, 0, 100, 100}, kWhite);
  const auto check = checkSvg(inDocument(body));
  EXPECT_TRUE(check.ok()) << check.report();
  // Five of each for five paints: every paint carries its own definitions and does not lean on
  // those of an earlier one.
  EXPECT_EQ(countOf(body, "<pattern "), 5u);
  EXPECT_EQ(countOf(body, "<linearGradient "), 5u);
}

// The tint applies per channel, alpha included. The fill (1, 0.5, 1, 1) times (0.5, 1, 0, 0.5)
// gives (0.5, 0.5, 0, 0.5), and 0.5 is written as 80 in hex; the white stroke simply becomes the
// tint, 80ff0080.
TEST(SvgArtPainter, TintMultipliesEveryColour) {
  TestArt art;
  ArtLayer layer = layerOf("box", {1, 0.5f, 1, 1});
  layer.stroke = {1, 1, 1, 1};
  layer.strokeWidth = 0.05f;
  art.shape("box", kFullBox).sprite("s", {layer});
  const std::string svg = SvgArtPainter(art.book).paint("s", {0, 0, 10, 10}, {0.5f, 1, 0, 0.5f});
  EXPECT_NE(svg.find("fill=\"#808000"
                     "80\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("stroke=\"#80ff0080\""), std::string::npos) << svg;
}

// All three ways to paint answer an unknown id with empty text, unlike ArtRaster, which treats
// such a sprite as an opaque rectangle.
TEST(SvgArtPainter, SpriteTheArtLacksPaintsNothing) {
  TestArt art;
  EXPECT_EQ(SvgArtPainter(art.book).paint("missing", {0, 0, 10, 10}, kWhite), "");
  EXPECT_EQ(svgSpriteDocument(art.book, "missing", 64), "");
  EXPECT_EQ(makeSvgSpritePainter(art.book)("missing", {0, 0, 10, 10}, kWhite), "");
}

TEST(SvgArtPainter, EveryGameSpritePaintsIntoOneWellFormedDocument) {
  const LoadResult loaded = loadContent();
  ASSERT_TRUE(loaded.ok());
  // One painter function serves all sprites, because their fragments end up in the same document
  // and their ids must not collide.
  const SvgSpritePainter paint = makeSvgSpritePainter(loaded.content.art);
  std::string body;
  std::size_t layers = 0;
  for (const auto& [id, sprite] : loaded.content.art.sprites) {
    const std::string painted = paint(id, {0, 0, 100, 100}, kWhite);
    // Each layer yields exactly one path with a nonzero fill rule, so this count notices a layer
    // that was dropped or painted twice.
    EXPECT_EQ(countOf(painted, "fill-rule=\"nonzero\""), sprite.layers.size()) << id;
    layers += sprite.layers.size();
    body += painted;
  }
  const auto check = checkSvg(inDocument(body));
  EXPECT_TRUE(check.ok()) << check.report();
  EXPECT_EQ(countOf(body, "fill-rule=\"nonzero\""), layers);
}

TEST(SvgSpriteDocument, IsAStandaloneSquareSvgOfTheSprite) {
  TestArt art;
  art.shape("box", kFullBox).sprite("s", {layerOf("box", {1, 0, 0, 1})});
  const std::string svg = svgSpriteDocument(art.book, "s", 192);
  // Checked without inDocument, since this text must already have its own root element.
  const auto check = checkSvg(svg);
  EXPECT_TRUE(check.ok()) << check.report();
  // Stops the test here if nothing was parsed, as front() on an empty list is undefined.
  ASSERT_FALSE(check.elements.empty());
  EXPECT_EQ(check.elements.front(), "svg");
  EXPECT_TRUE(svg.starts_with(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"192\" viewBox=\"0 0 192 192\">"))
      << svg;
  // The size of 192 sets the width, height and viewBox and also scales the unit box to fill them.
  EXPECT_NE(svg.find("scale(192 192)"), std::string::npos);
  EXPECT_NE(svg.find("#ff0000ff"), std::string::npos);
}

}  // namespace
}  // namespace casesim
