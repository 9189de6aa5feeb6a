#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "cases/luck_page.h"
#include "cases/luck_text.h"
#include "cases/opening_history.h"
#include "content/content.h"
#include "economy/keys.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "platform/map_store.h"
#include "platform/random.h"
#include "scenes/builds.h"

namespace casesim {
namespace {

constexpr int kStatisticsScene = 4;
constexpr std::int32_t kRecords = 100000;
constexpr std::int32_t kOpenings = 600;  // more than the ring keeps, so it has rolled

const Content& benchContent() {
  static const LoadResult loaded = loadContent();
  return loaded.content;
}

// A long-time player: a hundred thousand inventory records and a full, rolled history over
// every case.
void fillStore(PreferenceStore& store) {
  const auto& kinds = benchContent().catalogue.kinds;
  std::string key;
  for (std::int32_t i = 0; i < kRecords; ++i) {
    const auto kind = static_cast<std::size_t>(i) % kinds.size();
    store.setInt(keys::itemKey(i + 1, key), pack(static_cast<std::int32_t>(kind), 0));
    store.setFloat(keys::itemValueKey(i + 1, key), kinds[kind].prices[0]);
  }
  store.setInt(keys::itemCount, kRecords);
  const auto cases = static_cast<std::int32_t>(benchContent().cases.names.size());
  for (std::int32_t n = 0; n < kOpenings; ++n) {
    const auto kind = static_cast<std::size_t>(n) % kinds.size();
    const std::int32_t skin = n % static_cast<std::int32_t>(kinds[kind].count());
    history::append(store, {n % cases, pack(static_cast<std::int32_t>(kind), skin),
                            kinds[kind].tiers[static_cast<std::size_t>(skin)], kinds[kind].prices[0], 115.0f});
  }
  store.commit();
}

struct Game {
  Game() : random(7) {
    fillStore(store);
    EngineServices services;
    services.store = &store;
    services.random = &random;
    engine = std::make_unique<Engine>(makeBuild(BuildKind::Phone, benchContent()), services);
    engine->log().echoToStderr = false;
  }

  MemoryStore store;
  SeededRandom random;
  std::unique_ptr<Engine> engine;
};

// Opening the Luck page on a fresh statistics scene: the report, 500 history rows made and
// filled, and the frame that shows it.
void LuckPageStart(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    state.PauseTiming();
    game.engine->loadScene(kStatisticsScene);
    game.engine->tick(0.02f);
    LuckPage* page = game.engine->find<LuckPage>();
    state.ResumeTiming();
    page->Open();
    game.engine->tick(0.02f);
  }
  state.counters["rows"] = static_cast<double>(keys::kHistoryKept);
}
BENCHMARK(LuckPageStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The report and its texts alone, as `casesim history` makes them.
void LuckReportText(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    const luck::LuckView view = luck::luckView(benchContent(), game.store, {});
    benchmark::DoNotOptimize(luck::luckText(view).size());
  }
}
BENCHMARK(LuckReportText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace casesim
