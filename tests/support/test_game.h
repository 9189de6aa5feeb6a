#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/random.h"

namespace casesim::testing {

// An engine on a memory store with a seeded generator; scene loads and frames in one call.
struct TestGame {
  explicit TestGame(BuildList build, Random* random = nullptr, std::uint64_t seed = 1, NumberCulture culture = {})
      : seeded(seed) {
    EngineServices services;
    services.store = &store;
    services.random = random ? random : &seeded;
    services.culture = culture;
    engine = std::make_unique<Engine>(std::move(build), services);
    engine->log().echoToStderr = false;
  }

  void frame(float dt = 0.02f) { engine->tick(dt); }
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine->tick(dt);
  }
  // Loads a scene and runs the frame in which it starts.
  void load(int buildIndex, float dt = 0.02f) {
    engine->loadScene(buildIndex);
    engine->tick(dt);
  }
  template <class T>
  T& live() {
    T* t = engine->find<T>();
    if (!t) throw std::runtime_error("no live instance");
    return *t;
  }

  MemoryStore store;
  SeededRandom seeded;
  std::unique_ptr<Engine> engine;
};

}  // namespace casesim::testing
