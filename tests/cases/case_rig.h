#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cases/case_opener.h"
#include "cases/weapon_roll.h"
#include "content/content.h"
#include "economy/keys.h"
#include "items/item_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/simulated_ads.h"
#include "platform/ui.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"
#include "support/test_game.h"

// The phone build's case scene on the compiled-in content, driven frame by frame: one frame is
// one fixed step, operations run in the input phase of a frame as a bound button runs them,
// and the live catalogue can be swapped kind by kind to reach the draws' corner cases.
namespace casesim::testing {

inline constexpr int kCaseScene = 1;
inline constexpr float kFrame = 0.02f;

inline int framesIn(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

// A kind whose skin i has tiers[i] and price prices[i] (10 each when not given).
inline CatalogueKind rigKind(int kind, std::vector<std::int32_t> tiers, std::vector<float> prices = {}) {
  CatalogueKind k;
  k.stem = kKindStems[static_cast<std::size_t>(kind)];
  for (std::size_t i = 0; i < tiers.size(); ++i) {
    k.sprites.push_back("rig." + k.stem + "." + std::to_string(i));
    k.names.push_back("Rig " + k.stem + " " + std::to_string(i));
    k.prices.push_back(i < prices.size() ? prices[i] : 10.0f);
  }
  k.tiers = std::move(tiers);
  return k;
}

class CaseRig {
 public:
  // `content` must outlive the rig.
  explicit CaseRig(Random* random = nullptr, RuntimePlatform platform = RuntimePlatform::Other,
                   const Content& content = gameContent())
      : game(makePhoneBuild(content), random) {
    EngineServices services;
    services.store = &game.store;
    services.random = random ? random : &game.seeded;
    services.platform = platform;
    game.engine = std::make_unique<Engine>(makePhoneBuild(content), services);
    game.engine->log().echoToStderr = false;
    ads.attach(*game.engine);
  }

  MemoryStore& store() { return game.store; }
  Engine& engine() { return *game.engine; }
  void load() { game.load(kCaseScene); }
  CaseOpener& opener() { return game.live<CaseOpener>(); }
  WeaponRoll& roll() { return game.live<WeaponRoll>(); }
  ItemManager& items() { return game.live<ItemManager>(); }
  template <class T>
  T& live() {
    return game.live<T>();
  }

  void frame() { game.frame(kFrame); }
  void frames(int n) { game.frames(n, kFrame); }
  void seconds(float s) { frames(framesIn(s)); }
  // Runs `action` in the input phase of the next frame, then the rest of that frame.
  void act(std::function<void()> action) {
    game.engine->queueAction(std::move(action));
    frame();
  }
  void press(Button& button) {
    act([&button] { button.press(); });
  }
  void press(GameObject& holder) { press(*holder.getComponent<Button>()); }
  // A finger down and up on the button's centre, then the frame that handles it.
  void touch(const Button& button) {
    const Vec2 at = centreOf(button);
    game.engine->pointerDown(at);
    game.engine->pointerUp(at);
    frame();
  }
  // Frames until the reveal screen shows; how many ran, or -1 when it never showed.
  int untilReveal(int limit = 5000) {
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (opener().weaponScreen->activeSelf()) return n;
    }
    return -1;
  }
  // A fast paid opening of the chosen case, run to its reveal.
  void openFastToReveal() {
    act([this] {
      opener().FastOpenCase();
      opener().OpenCase();
    });
    ASSERT_GT(untilReveal(), 0);
  }
  void reload() {
    act([this] { opener().ReloadCase(); });
    frame();
  }

  std::vector<AudioEvent> sounds() { return game.engine->takeAudioEvents(); }
  static int count(const std::vector<AudioEvent>& events, std::string_view clip) {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const AudioEvent& e) { return e.clip == clip; }));
  }
  int logCount(std::string_view prefix) const {
    const auto& lines = game.engine->log().lines;
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
  }

  SimulatedAdsService ads{AdsMode::Ok, /*closeByItself=*/true};
  TestGame game;
};

}  // namespace casesim::testing
