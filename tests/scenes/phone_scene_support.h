/*
 * Shared ground for the scene tests: it loads the content once, searches the object tree of a
 * scene and turns a button into a tap at its centre. PhoneScene ties these together, as touch by
 * type and operation finds the button, takes its centre, sends the finger down and up and runs one
 * frame. A test seeds game.store first, then calls game.load, and only then uses scene() or touch.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "scenes/builds.h"
#include "support/test_game.h"

// Playing the real phone build on the compiled-in content, by finger where a player would.
namespace casesim::testing {

// Loaded on the first call and kept for the process. Failure is not reported here; the fixtures
// check ok() in SetUp.
inline const LoadResult& loadedContent() {
  static const LoadResult loaded = loadContent();
  return loaded;
}
inline const Content& gameContent() { return loadedContent().content; }

// Visits an object before its children, and inactive objects as well, so searches also find what
// is inside closed panels.
inline void forEachObject(GameObject& o, const std::function<void(GameObject&)>& visit) {
  visit(o);
  for (std::size_t i = 0; i < o.childCount(); ++i) forEachObject(*o.child(i), visit);
}

// Every button bound to `operation` of a component of class `type`, in hierarchy order.
inline std::vector<Button*> buttonsBoundTo(Scene& scene, std::string_view type, std::string_view operation) {
  std::vector<Button*> found;
  forEachObject(scene.root(), [&](GameObject& o) {
    // A button with two matching bindings is listed twice, so a size of 1 also rules out a doubled
    // binding.
    if (auto* b = o.getComponent<Button>())
      for (const ButtonBinding& binding : b->onClick)
        if (binding.operation == operation && binding.target->classInfo().name == type) found.push_back(b);
  });
  return found;
}

// With several matches the last in hierarchy order is taken. Having none throws, which fails the
// test with the missing name instead of returning a bad reference.
inline Button& buttonBoundTo(Scene& scene, std::string_view type, std::string_view operation) {
  const std::vector<Button*> found = buttonsBoundTo(scene, type, operation);
  if (found.empty()) throw std::runtime_error("no button for " + std::string(type) + "." + std::string(operation));
  return *found.back();
}

// dynamic_cast also accepts classes derived from T, and an object holding two such components adds
// both.
template <class T>
std::vector<T*> componentsOf(Scene& scene) {
  std::vector<T*> found;
  forEachObject(scene.root(), [&](GameObject& o) {
    for (const auto& c : o.components())
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
  });
  return found;
}

inline Vec2 centreOf(const Button& b) {
  const Rect r = b.gameObject().canvasRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

class PhoneScene : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running on content that did not load.
  void SetUp() override { ASSERT_TRUE(loadedContent().ok()); }

  Scene& scene() { return *game.engine->scene(); }
  // A finger down and up at `at`, then the frame that handles it.
  void touch(Vec2 at) {
    game.engine->pointerDown(at);
    game.engine->pointerUp(at);
    game.frame();
  }
  void touch(const Button& button) { touch(centreOf(button)); }
  // Looks the button up anew on each call, so it stays valid after a scene change has replaced the
  // objects.
  void touch(std::string_view type, std::string_view operation) { touch(buttonBoundTo(scene(), type, operation)); }

  // GoogleTest makes a new fixture for each test, so neither the store nor the scene carries over.
  TestGame game{makePhoneBuild(gameContent())};
};

}  // namespace casesim::testing
