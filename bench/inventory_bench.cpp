#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "content/content.h"
#include "economy/keys.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/random.h"
#include "scenes/builds.h"

namespace casesim {
namespace {

constexpr int kInventoryScene = 3;
constexpr int kStatisticsScene = 4;

const Content& benchContent() {
  static const LoadResult loaded = loadContent();
  return loaded.content;
}

// A player's inventory of n wins spread over every kind and skin of the catalogue.
void fillInventory(PreferenceStore& store, std::int64_t n) {
  const auto& kinds = benchContent().catalogue.kinds;
  std::string key;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto kind = static_cast<std::size_t>(i) % kinds.size();
    const auto skin = static_cast<std::size_t>(i / static_cast<std::int32_t>(kinds.size())) % kinds[kind].count();
    store.setInt(keys::itemKey(i + 1, key), pack(static_cast<std::int32_t>(kind), static_cast<std::int32_t>(skin)));
    store.setFloat(keys::itemValueKey(i + 1, key), kinds[kind].prices[skin] * 1.07f);
  }
  store.setInt(keys::itemCount, static_cast<std::int32_t>(n));
  store.commit();
}

struct Game {
  explicit Game(std::int64_t items) : random(7) {
    fillInventory(store, items);
    EngineServices services;
    services.store = &store;
    services.random = &random;
    engine = std::make_unique<Engine>(makeBuild(BuildKind::Phone, benchContent()), services);
    engine->log().echoToStderr = false;
  }
  void load(int index) {
    engine->loadScene(index);
    engine->tick(0.02f);
  }

  MemoryStore store;
  SeededRandom random;
  std::unique_ptr<Engine> engine;
};

// The frame in which the inventory scene starts: build, list every record as a card, offer.
void InventorySceneStart(benchmark::State& state) {
  Game game(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Leaving the inventory costs its teardown; that belongs to the scene left, not to this start.
    game.load(kStatisticsScene);
    state.ResumeTiming();
    game.load(kInventoryScene);
  }
  state.counters["cards"] = static_cast<double>(state.range(0));
}
BENCHMARK(InventorySceneStart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of the inventory scene once it stands, and the draw list a front end takes from it.
void InventorySceneFrame(benchmark::State& state) {
  Game game(state.range(0));
  game.load(kInventoryScene);
  for (auto _ : state) {
    game.engine->tick(0.02f);
    benchmark::DoNotOptimize(game.engine->drawList().items.size());
  }
  state.counters["cards"] = static_cast<double>(state.range(0));
}
BENCHMARK(InventorySceneFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace casesim
