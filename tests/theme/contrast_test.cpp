// Every text the game paints is read against what lies under it: 4.5:1 at the least, 3:1 for
// large text; the label of a button that cannot be pressed is exempt, as dimmed controls are.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/keyboard_focus.h"
#include "platform/ui.h"
#include "scenes/builds.h"
#include "support/test_game.h"
#include "theme/theme.h"

namespace casesim {
namespace {

using testing::TestGame;

struct Rgb {
  double r, g, b;
};

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }
double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
Rgb over(const Color& top, Rgb under) {
  const double a = top.a;
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a)};
}

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.w <= outer.x + outer.w + 0.5f &&
         inner.y + inner.h <= outer.y + outer.h + 0.5f;
}

// Plain fills only: a picture's colours are its art's, which the art's own checks answer for.
bool plainFill(const DrawItem& item) {
  return (item.kind == DrawItem::Kind::Image && item.sprite.empty()) || item.kind == DrawItem::Kind::Slider;
}

// What lies under `text`: the ground, then every plain fill painted before it over its whole rect.
Rgb groundUnder(const DrawList& list, std::size_t text, Rgb ground) {
  const Rect& rect = list.items[text].rect;
  for (std::size_t i = 0; i < text; ++i) {
    const DrawItem& item = list.items[i];
    if (plainFill(item) && item.rotation == 0 && contains(item.rect, rect)) ground = over(item.color, ground);
  }
  return ground;
}

bool onDimmedButton(const DrawItem& item) {
  for (const GameObject* o = item.object; o; o = o->parent())
    if (const auto* b = o->getComponent<Button>()) return !b->interactable || !b->enabled;
  return false;
}

bool endsWith(const std::string& name, std::string_view tail) {
  return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

struct BuildCase {
  const char* name;
  std::function<BuildList(const Content&)> make;
  const theme::Theme& look;
  // CSS pixels across the canvas on the screen it is made for, to tell large text.
  double cssWidth;
};

// Large text: 24 CSS pixels, or 18.66 bold.
bool large(const DrawItem& item, const BuildCase& build) {
  const double css = item.fontSize * build.cssWidth / build.look.width;
  return css >= 24.0 || (item.bold && css >= 18.66);
}

// Each text that falls short: "scene: "text" 3.10:1 (needs 4.5)".
std::vector<std::string> shortfalls(const DrawList& list, const BuildCase& build, const std::string& where) {
  std::vector<std::string> found;
  const Color base = build.look.palette.background;
  const Rgb ground{base.r, base.g, base.b};
  // What a dialog's scrim covers is not read.
  for (std::size_t i = reachableFrom(list); i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.kind != DrawItem::Kind::Text || item.color.a <= 0 || onDimmedButton(item)) continue;
    if (item.object && endsWith(item.object->name, "Shadow")) continue;
    const Rgb under = groundUnder(list, i, ground);
    const double ratio = contrast(over(item.color, under), under);
    const double needed = large(item, build) ? 3.0 : 4.5;
    if (ratio + 1e-9 < needed) {
      std::ostringstream line;
      line.precision(3);
      line << where << ": \"" << item.text << "\" (" << item.object->name << ") " << ratio << ":1, needs " << needed;
      found.push_back(line.str());
    }
  }
  return found;
}

const Content& content() {
  static const LoadResult loaded = loadContent();
  return loaded.content;
}

const std::vector<BuildCase>& builds() {
  static const std::vector<BuildCase> all = {
      {"phone", makePhoneBuild, theme::phoneLook, 390.0},
      {"desktop", makeDesktopBuild, theme::stageLook, 1280.0},
      {"streaming", makeStreamingBuild, theme::stageLook, 1280.0},
  };
  return all;
}

// A grey label on a half-covering grey panel: judged against the panel blended over the ground.
TEST(Contrast, TheGroundUnderATextBlendsTheFillsThatCoverIt) {
  const BuildCase& phone = builds().front();
  TestGame game{[] {
    BuildList b;
    b.scenes = {[](Scene&) {}};
    return b;
  }()};
  game.load(0);
  GameObject& panel = game.engine->scene()->createObject("Panel");
  panel.size = {400, 200};
  panel.addComponent<Image>().color = Color::fromBytes(128, 128, 128, 128);
  GameObject& label = game.engine->scene()->createObject("Label", &panel);
  label.size = {300, 60};
  Text& text = label.addComponent<Text>();
  text.text = "read me";
  text.fontSize = 30;
  text.color = Color::fromBytes(150, 150, 150);
  EXPECT_EQ(shortfalls(game.engine->drawList(), phone, "fixture").size(), 1u);
  text.color = Color::fromBytes(255, 255, 255);
  EXPECT_TRUE(shortfalls(game.engine->drawList(), phone, "fixture").empty());
  // The same grey passes as large text, against 3:1.
  text.color = Color::fromBytes(170, 170, 170);
  text.fontSize = 80;
  EXPECT_TRUE(shortfalls(game.engine->drawList(), phone, "fixture").empty());
  text.fontSize = 30;
  EXPECT_EQ(shortfalls(game.engine->drawList(), phone, "fixture").size(), 1u);
}

// Each scene as it starts, and with each of its dialogs open (every button whose operation is
// Open, OpenSellUI or OpenCase pressed in turn, the opening run to its reveal).
TEST(Contrast, EveryTextOfEverySceneOfEveryBuildReadsAgainstItsGround) {
  std::vector<std::string> failing;
  for (const BuildCase& build : builds()) {
    TestGame game{build.make(content())};
    for (int s = 0; s < game.engine->sceneCount(); ++s) {
      game.load(s);
      const std::string where = std::string(build.name) + " scene " + std::to_string(s);
      for (std::string& f : shortfalls(game.engine->drawList(), build, where)) failing.push_back(std::move(f));
      std::vector<Button*> openers;
      std::function<void(GameObject&)> collect = [&](GameObject& o) {
        if (auto* b = o.getComponent<Button>())
          for (const ButtonBinding& binding : b->onClick)
            if (binding.operation == "Open" || binding.operation == "OpenSellUI" || binding.operation == "OpenCase" ||
                binding.operation == "OpenCollection")
              openers.push_back(b);
        for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i));
      };
      collect(game.engine->scene()->root());
      for (std::size_t k = 0; k < openers.size(); ++k) {
        game.load(s);
        openers.clear();
        collect(game.engine->scene()->root());
        Button* opener = openers[k];
        game.engine->queueAction([opener] { opener->press(); });
        game.frames(300);
        const std::string state = where + " after " + opener->gameObject().name;
        for (std::string& f : shortfalls(game.engine->drawList(), build, state)) failing.push_back(std::move(f));
      }
    }
  }
  std::string all;
  for (const std::string& f : failing) all += f + "\n";
  EXPECT_TRUE(failing.empty()) << all;
}

}  // namespace
}  // namespace casesim
