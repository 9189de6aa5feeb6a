// Every label of every scene of the three builds fits its rectangle as the game's font
// measures it: no line wider than the rectangle, no more lines than it holds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "economy/keys.h"
#include "platform/ui.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"

namespace casesim {
namespace {

using testing::gameContent;
using testing::TestGame;

// Painters round to the device pixel; a fraction of a unit over is not an overflow.
constexpr float kTolerance = 0.5f;

// Works on the draw list, so it measures the text and font size that are really drawn, after any
// shrinking. It returns one message per fault, and an empty result means that everything fits.
std::vector<std::string> overflows(const DrawList& list) {
  std::vector<std::string> found;
  std::vector<TextLine> lines;
  for (const DrawItem& item : list.items) {
    if (item.kind != DrawItem::Kind::Text) continue;
    // The inset is taken off both sides. The floor of 1 keeps a very narrow rectangle from giving
    // a zero or negative width.
    const float width = std::max(1.0f, item.rect.w - 2 * kTextInset);
    wrapText(item.text, item.fontSize, item.bold, width, lines);
    const std::string where =
        (item.object ? item.object->name : std::string("?")) + " \"" + std::string(item.text) + "\"";
    const int held = linesHeld(item.rect.h, item.fontSize);
    if (static_cast<int>(lines.size()) > held)
      found.push_back(where + ": " + std::to_string(lines.size()) + " lines in a rectangle that holds " +
                      std::to_string(held));
    // Wrapping alone does not ensure the width: a single word wider than the rectangle stays whole
    // on its line, so each line is measured as well.
    for (const TextLine& line : lines) {
      const float w = textWidth(item.text.substr(line.begin, line.end - line.begin), item.fontSize, item.bold);
      if (w > width + kTolerance)
        found.push_back(where + ": a line " + std::to_string(w) + " wide in " + std::to_string(width));
    }
  }
  return found;
}

// Shows every object of the scene, so panels and dialogs that wait for a tap are measured too.
void showEverything(GameObject& root) {
  testing::forEachObject(root, [](GameObject& o) { o.setActive(true); });
}

// ADD_FAILURE does not stop the test, so one run lists the overflows of all states.
void expectFits(TestGame& game, const std::string& state) {
  for (const std::string& overflow : overflows(game.engine->drawList())) ADD_FAILURE() << state << ": " << overflow;
}

// One build at one canvas size, the parameter of TextFit.
struct BuildCase {
  const char* name;
  BuildKind kind;
  Vec2 canvas;  // zero: the build's own
};

// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class TextFit : public ::testing::TestWithParam<BuildCase> {};

// A player deep into the game: the wallet and the points at their largest plausible figures.
void makeRich(TestGame& game) {
  game.store.setFloat(keys::moneyValue, 987654321.0f);
  game.store.setInt(keys::kestrinPoint, 99999999);
  game.store.setInt(keys::totalCaseOpened, 1234567);
  game.store.setInt(keys::totalClick, 123456789);
}

TEST_P(TextFit, EveryLabelOfEverySceneFitsItsRectangle) {
  ASSERT_TRUE(testing::loadedContent().ok());
  // Each round makes its own game, so the rich figures cannot leak into the new player's round.
  for (bool rich : {false, true}) {
    TestGame game{makeBuild(GetParam().kind, gameContent())};
    // Has to come before the loads, as does makeRich, so that the scenes start with this size and
    // these figures.
    if (GetParam().canvas.x > 0) game.engine->setCanvas(GetParam().canvas);
    if (rich) makeRich(game);
    for (int scene = 0; scene < game.engine->sceneCount(); ++scene) {
      const std::string state = std::string(rich ? "rich " : "new ") + "player, scene " + std::to_string(scene);
      game.load(scene);
      game.frames(3);
      expectFits(game, state);
      // Panels fill their labels as they open.
      std::vector<std::string> openers;
      // Names are collected, not pointers, since the reload before each press replaces the
      // objects.
      testing::forEachObject(game.engine->scene()->root(), [&](GameObject& o) {
        if (const auto* b = o.getComponent<Button>())
          for (const ButtonBinding& binding : b->onClick)
            if (binding.operation == "Open") openers.push_back(o.name);
      });
      for (const std::string& opener : openers) {
        // A fresh load closes the panel opened in the round before, so each state has one opener
        // pressed.
        game.load(scene);
        testing::forEachObject(game.engine->scene()->root(), [&](GameObject& o) {
          // Pressed directly and not by touch, so the button's place on the screen does not
          // matter. Objects that share the opener's name are pressed too.
          if (o.name == opener) o.getComponent<Button>()->press();
        });
        game.frames(3);
        expectFits(game, state + " with " + opener + " pressed");
      }
      game.load(scene);
      // Reloaded first, so this state starts from untouched panels. They may overlap now, which
      // does no harm because each label is measured against its own rectangle.
      showEverything(game.engine->scene()->root());
      game.frames(3);
      expectFits(game, state + " with every panel shown");
    }
  }
}

// Four cases, each run for a new and a rich player. An empty canvas leaves the build's own size,
// and the last argument ends each test's name with the case's name.
INSTANTIATE_TEST_SUITE_P(Builds, TextFit,
                         ::testing::Values(BuildCase{"Phone", BuildKind::Phone, {}},
                                           BuildCase{"TallPhone", BuildKind::Phone, {1080, 2340}},
                                           BuildCase{"Desktop", BuildKind::Desktop, {}},
                                           BuildCase{"Streaming", BuildKind::Streaming, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextWidth, AddsTheAdvancesOfTheFontAndGrowsWithTheSize) {
  const float one = textWidth("W", 100, false);
  EXPECT_GT(one, 50);
  EXPECT_LT(one, 150);
  // Equal to twice the single width, so no extra space is added between letters.
  EXPECT_FLOAT_EQ(textWidth("WW", 100, false), 2 * one);
  EXPECT_FLOAT_EQ(textWidth("W", 50, false), one / 2);
  EXPECT_GT(textWidth("W", 100, true), one);
  // Letters beyond ASCII are measured from the font too, not as unknown characters.
  EXPECT_NE(textWidth("\u00c7", 100, true), textWidth("\u2603", 100, true));
  // The cedilla hangs below the letter and adds no width, so the advance is that of a plain C.
  EXPECT_NEAR(textWidth("\u00c7", 100, true), textWidth("C", 100, true), 0.01f);
}

TEST(WrapText, BreaksAtSpacesAndAtItsOwnLineBreaks) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const float word = textWidth("abc", 40, false);
  const float two = textWidth("abc abc", 40, false);
  // The widths are measured, not fixed, so the cases hold for whatever font is built in. A line
  // exactly as wide as the limit still fits, and one unit less breaks it. Line breaks at the end
  // add no empty lines, a word too wide is not split, and an empty text still gives one empty
  // line.
  const std::vector<Case> cases = {
      {"abc abc", two, {"abc abc"}},
      {"abc abc", two - 1, {"abc", "abc"}},
      {"abc abc abc", two, {"abc abc", "abc"}},
      {"abc\nabc", 1000, {"abc", "abc"}},
      {"abc\n\n", 1000, {"abc"}},
      {"abcabcabc", word, {"abcabcabc"}},
      {"", 10, {""}},
  };
  std::vector<TextLine> lines;
  for (const Case& c : cases) {
    // The same vector is passed for each case, so lines left from the case before would show up as
    // a mismatch.
    wrapText(c.text, 40, false, c.width, lines);
    std::vector<std::string> got;
    // A TextLine holds offsets into the text, with end one past the last byte, so its length is
    // end - begin.
    for (const TextLine& l : lines) got.emplace_back(std::string_view(c.text).substr(l.begin, l.end - l.begin));
    EXPECT_EQ(got, c.lines) << c.text << " in " << c.width;
  }
}

TEST(TextShrinkToFit, ShrinksALongLabelToItsWidthAndLeavesAShortOneAlone) {
  Text label;
  label.fontSize = 48;
  label.bold = true;
  label.shrinkToFit = true;
  label.text = "$12";
  const Vec2 box{300, 60};
  EXPECT_EQ(label.fit(box).fontSize, 48);
  EXPECT_EQ(label.fit(box).text, "$12");

  label.text = "$1,234,567,890.00";
  const Text::Fit fit = label.fit(box);
  EXPECT_LT(fit.fontSize, 48);
  // minFontSize is not set here, so the lower limit is the default share of the label's own size.
  EXPECT_GE(fit.fontSize, 48 * Text::kDefaultMinScale);
  EXPECT_EQ(fit.text, label.text);
  // The text has the box less the inset on both sides, the same room that the overflow check
  // allows.
  const float width = box.x - 2 * kTextInset;
  EXPECT_LE(textWidth(fit.text, fit.fontSize, true), width);
  // The largest size that fits, not just any.
  EXPECT_GT(textWidth(fit.text, fit.fontSize * 1.02f, true), width);
  EXPECT_EQ(label.fontSize, 48) << "the label keeps the size it was given";
}

TEST(TextShrinkToFit, CutsWhatStillDoesNotFitAtTheSmallestSizeWithAnEllipsis) {
  Text label;
  label.fontSize = 40;
  // An explicit smallest size, which takes the place of the default share: the text may go from 40
  // down to 30 and is cut after that.
  label.minFontSize = 30;
  label.shrinkToFit = true;
  label.text = "A very long case name that cannot fit";
  const Vec2 box{260, 40};
  const Text::Fit fit = label.fit(box);
  EXPECT_EQ(fit.fontSize, 30);
  // Fatal, because the next lines subtract 3 from the size, which would wrap around on a shorter
  // text.
  ASSERT_GT(fit.text.size(), 3u);
  // The ellipsis is one character but three bytes in UTF-8, hence the 3.
  EXPECT_EQ(fit.text.substr(fit.text.size() - 3), "\u2026");
  // rfind with position 0 can match only at the start, so this asks whether the kept part is an
  // unchanged beginning of the label.
  EXPECT_EQ(label.text.rfind(std::string(fit.text.substr(0, fit.text.size() - 3)), 0), 0u) << fit.text;
  EXPECT_LE(textWidth(fit.text, 30, false), box.x - 2 * kTextInset);
}

TEST(TextShrinkToFit, WrapsOverTheLinesItsRectangleHoldsBeforeItShrinks) {
  Text label;
  label.fontSize = 40;
  label.shrinkToFit = true;
  label.text = "BEST VALUE";
  // The narrowest box that holds the text on one line, insets included. Taking 10 off makes one
  // line at full size impossible, so the height decides between wrapping and shrinking.
  const float one = textWidth("BEST VALUE", 40, false) + 2 * kTextInset;
  // Two lines' room: the words wrap at the full size.
  EXPECT_EQ(label.fit({one - 10, 40 * kLineHeight * 2}).fontSize, 40);
  // One line's room: it shrinks to one line instead.
  const Text::Fit fit = label.fit({one - 10, 40 * kLineHeight});
  EXPECT_LT(fit.fontSize, 40);
  // The full text, with no ellipsis: being 10 units short is made up by the smaller size alone.
  EXPECT_EQ(fit.text, "BEST VALUE");
}

}  // namespace
}  // namespace casesim
