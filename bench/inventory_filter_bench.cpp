#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "inventory_fixture.h"
#include "items/inventory_filter.h"
#include "platform/ui.h"

namespace casesim::bench {
namespace {

enum Filter : std::int64_t { OneTierOff = 0, SearchByName = 1, TierAndSearch = 2 };

// A filter or search applied over the whole inventory of a freshly started scene, through the
// component: decided once per item number, every card's number looked up beside the grid, and the
// grid's cells rebuilt.
void InventoryFilterInScene(benchmark::State& state) {
  Game game(state.range(0));
  const auto filter = static_cast<Filter>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    game.load(kStatisticsScene);
    game.load(kInventoryScene);
    auto* f = game.engine->find<InventoryFilter>();
    if (filter != SearchByName) f->tiersShown[0] = false;
    if (filter != OneTierOff) f->search = "ar";
    state.ResumeTiming();
    f->ApplyFilter();
    benchmark::DoNotOptimize(f->itemListObject->getComponent<GridLayout>()->shownCount());
    state.counters["shown"] = static_cast<double>(f->shownCards);
  }
  state.counters["cards"] = static_cast<double>(state.range(0));
}
BENCHMARK(InventoryFilterInScene)
    ->ArgsProduct({{10'000, 1'000'000}, {OneTierOff, SearchByName, TierAndSearch}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace casesim::bench
