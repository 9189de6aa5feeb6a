#include <benchmark/benchmark.h>

#include <cstdint>

#include "inventory_fixture.h"
#include "items/inventory_sort_manager.h"

namespace casesim::bench {
namespace {

void cardSizes(benchmark::internal::Benchmark* bench) {
  for (std::int64_t n : {1'000, 10'000, 100'000, 1'000'000}) bench->Arg(n);
}

// The frame in which the inventory scene starts: build, list every record as a card, offer. The
// memory counters are what the standing scene holds beyond the one left, per card: heap bytes
// (steady over iterations) and resident bytes (first start only, later ones reuse freed pages).
void InventorySceneStart(benchmark::State& state) {
  Game game(state.range(0));
  const auto cards = static_cast<double>(state.range(0));
  double heapPerCard = 0, residentPerCard = 0;
  bool first = true;
  for (auto _ : state) {
    state.PauseTiming();
    // Leaving the inventory costs its teardown; that belongs to the scene left, not to this start.
    game.load(kStatisticsScene);
    const double heapBefore = heapBytesInUse(), residentBefore = residentBytes();
    state.ResumeTiming();
    game.load(kInventoryScene);
    state.PauseTiming();
    heapPerCard = (heapBytesInUse() - heapBefore) / cards;
    if (first) residentPerCard = (residentBytes() - residentBefore) / cards;
    first = false;
    state.ResumeTiming();
  }
  state.counters["cards"] = cards;
  state.counters["heapBytesPerCard"] = heapPerCard;
  state.counters["residentBytesPerCard"] = residentPerCard;
}
BENCHMARK(InventorySceneStart)->Apply(cardSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(InventorySceneFrame)->Apply(cardSizes)->Unit(benchmark::kMicrosecond);

// The first press of the highest-first button in a freshly started scene, through the component.
void InventorySortByValueInScene(benchmark::State& state) {
  Game game(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    game.load(kStatisticsScene);
    game.load(kInventoryScene);
    auto* sorter = game.engine->find<InventorySortManager>();
    state.ResumeTiming();
    sorter->SortByValue();
  }
  state.counters["cards"] = static_cast<double>(state.range(0));
}
BENCHMARK(InventorySortByValueInScene)->Apply(cardSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace casesim::bench
