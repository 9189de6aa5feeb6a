/*
 * Checks the drawing of sprites as SVG along two paths: artCommand writes one sprite straight to a
 * stream, and runScriptCommand runs a script whose snapshot line writes a whole frame to a file.
 * Both commands are called in-process with string streams, so exit code, output and messages can
 * be compared. Both results go through checkSvg before the tests look for painted layers.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/cli_commands.h"
#include "content/content.h"
#include "content/svg_check.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using testing::checkSvg;
using testing::countOf;

TEST(ArtCommand, WritesOneSpriteAsAStandaloneSvg) {
  std::ostringstream out, err;
  ArtOptions options;
  options.sprite = "button.tap";
  options.size = 192;
  ASSERT_EQ(artCommand(options, out, err), 0) << err.str();
  const auto check = checkSvg(out.str());
  EXPECT_TRUE(check.ok()) << check.report();
  EXPECT_EQ(check.elements.front(), "svg");
  EXPECT_NE(out.str().find("width=\"192\" height=\"192\""), std::string::npos);
  const LoadResult loaded = loadContent();
  // Each layer should give one nonzero fill, so the expected count is read from the loaded content
  // and follows the art when layers change.
  EXPECT_EQ(countOf(out.str(), "fill-rule=\"nonzero\""), loaded.content.art.sprites.at("button.tap").layers.size());
  EXPECT_EQ(err.str(), "");
}

TEST(ArtCommand, RefusesASpriteTheArtLacks) {
  std::ostringstream out, err;
  ArtOptions options;
  options.sprite = "no.such.sprite";
  EXPECT_EQ(artCommand(options, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "casesim: the art has no sprite 'no.such.sprite'\n");
}

class ScriptSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and dir is
    // set only after it has succeeded.
    std::string pattern = (fs::temp_directory_path() / "casesim-art-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(ScriptSnapshot, PaintsTheSpritesFromTheArt) {
  const fs::path svg = dir / "clicker.svg";
  const fs::path script = dir / "clicker.casesim";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // command reads it.
  std::ofstream(script) << "load 0\nframe\nsnapshot " << svg.string() << "\n";
  std::ostringstream out, err;
  ScriptOptions options;
  options.file = script.string();
  options.store.memory = true;
  ASSERT_EQ(runScriptCommand(options, out, err), 0) << err.str();

  std::ifstream in(svg);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const auto check = checkSvg(text);
  EXPECT_TRUE(check.ok()) << check.report();
  // Painted art, not the labelled boxes drawn for sprites without a painter.
  EXPECT_GT(countOf(text, "fill-rule=\"nonzero\""), 10u);
  EXPECT_EQ(text.find(">button.tap</text>"), std::string::npos);
}

}  // namespace
}  // namespace casesim
