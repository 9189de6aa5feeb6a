#include <benchmark/benchmark.h>

#include <cstdint>

#include "inventory_fixture.h"
#include "items/inventory_manager.h"
#include "platform/ui.h"

namespace casesim::bench {
namespace {

void listSizes(benchmark::internal::Benchmark* bench) {
  for (std::int64_t n : {10'000, 100'000}) bench->Arg(n);
}

ScrollView& inventoryList(Game& game) {
  const auto* inventory = game.engine->find<InventoryManager>();
  return *inventory->parentTransform->parent()->getComponent<ScrollView>();
}

bool atEnd(const ScrollView& view) {
  return view.content->position.y <= view.gameObject().size.y - view.contentExtent().y + 0.5f;
}

std::size_t builtCards(const GameObject& grid) {
  std::size_t built = 0;
  for (std::size_t i = 0; i < grid.childCount(); ++i) built += !grid.child(i)->childrenDeferred();
  return built;
}

// A finger drags the whole inventory past, a screen a frame, so that every card is drawn once;
// the heap counters are what the scene holds afterwards beyond what it held at start.
void InventoryDragThrough(benchmark::State& state) {
  const auto cards = static_cast<double>(state.range(0));
  double grownMiB = 0, grownPerCard = 0, built = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Game game(state.range(0));
    game.load(kInventoryScene);
    ScrollView& view = inventoryList(game);
    game.engine->drawList();
    const double heapBefore = heapBytesInUse();
    frames = 0;
    state.ResumeTiming();
    while (!atEnd(view)) {
      view.scrollBy({0, -view.gameObject().size.y});
      game.engine->tick(0.02f);
      benchmark::DoNotOptimize(game.engine->drawList().items.size());
      ++frames;
    }
    state.PauseTiming();
    const double grown = heapBytesInUse() - heapBefore;
    grownMiB = grown / (1024.0 * 1024.0);
    grownPerCard = grown / cards;
    built = static_cast<double>(builtCards(*view.content));
    state.ResumeTiming();
  }
  state.counters["cards"] = cards;
  state.counters["frames"] = frames;
  state.counters["heapGrownMiB"] = grownMiB;
  state.counters["heapGrownBytesPerCard"] = grownPerCard;
  state.counters["builtCards"] = built;
}
BENCHMARK(InventoryDragThrough)->Apply(listSizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of the inventory while a finger drags it along at a brisk pace, and the draw list a
// front end takes from it; at the end of the list the finger starts again from the top.
void InventoryDragFrame(benchmark::State& state) {
  constexpr float kFingerStep = 45.0f;
  Game game(state.range(0));
  game.load(kInventoryScene);
  ScrollView& view = inventoryList(game);
  const Rect list = view.gameObject().canvasRect();
  Vec2 finger{list.x + list.w / 2, list.y + list.h / 2};
  game.engine->pointerDown(finger);
  for (auto _ : state) {
    if (atEnd(view)) view.setContentPosition({0, 0});
    finger.y -= kFingerStep;
    game.engine->pointerMove(finger);
    game.engine->tick(0.02f);
    benchmark::DoNotOptimize(game.engine->drawList().items.size());
  }
  state.counters["cards"] = static_cast<double>(state.range(0));
  state.counters["builtCards"] = static_cast<double>(builtCards(*view.content));
}
BENCHMARK(InventoryDragFrame)->Apply(listSizes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace casesim::bench
