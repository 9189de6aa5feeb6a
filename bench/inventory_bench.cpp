#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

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

// The same start after the previous visit left its cards sorted by value. The cards of the start
// take the memory the visit's cards gave back, in the order the visit freed them.
void InventorySceneStartAfterAValueSort(benchmark::State& state) {
  Game game(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    game.load(kInventoryScene);
    game.engine->find<InventorySortManager>()->SortByValue();
    game.load(kStatisticsScene);
    state.ResumeTiming();
    game.load(kInventoryScene);
  }
  state.counters["cards"] = static_cast<double>(state.range(0));
}
BENCHMARK(InventorySceneStartAfterAValueSort)->Apply(cardSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The same first press beside std::sort of the very values it sorts, timed in the same iteration so
// that the ratio holds while the machine's speed drifts. The benchmark's time is the component's.
void InventorySortByValueBesideStdSort(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Game game(state.range(0));
  double componentSeconds = 0, stdSortSeconds = 0;
  for (auto _ : state) {
    game.load(kStatisticsScene);
    game.load(kInventoryScene);
    auto* sorter = game.engine->find<InventorySortManager>();
    std::vector<float> values = sorter->sortedByValue;
    const auto sortStart = Clock::now();
    std::sort(values.begin(), values.end(), std::greater<>());
    const auto componentStart = Clock::now();
    sorter->SortByValue();
    const auto end = Clock::now();
    benchmark::DoNotOptimize(values.data());
    const double component = std::chrono::duration<double>(end - componentStart).count();
    componentSeconds += component;
    stdSortSeconds += std::chrono::duration<double>(componentStart - sortStart).count();
    state.SetIterationTime(component);
  }
  state.counters["cards"] = static_cast<double>(state.range(0));
  state.counters["stdSortMs"] = 1e3 * stdSortSeconds / static_cast<double>(state.iterations());
  state.counters["vsStdSort"] = componentSeconds / stdSortSeconds;
}
BENCHMARK(InventorySortByValueBesideStdSort)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// GNU time reports the peak of the game alone. The benchmark's own wait4() figures would not: a
// child's peak never reads below the size this (large) process had when it started the child.
constexpr const char* kTimeTool = "/usr/bin/time";

// One `casesim script` run that opens the store and starts the inventory scene; its wall time is
// the benchmark's. Returns the game's peak resident bytes, or 0 when GNU time is not installed.
double runInventoryScript(const std::filesystem::path& store) {
  static const std::filesystem::path script = [] {
    const std::filesystem::path file = ScratchDir::path() / "start-inventory.casesim";
    std::ofstream(file) << "load 3\nframe\nshow InventoryManager.itemCount\n";
    return file;
  }();
  static const bool timed = std::filesystem::exists(kTimeTool);
  const std::filesystem::path peakFile = ScratchDir::path() / "peak.txt";
  const std::string storeText = store.string(), scriptText = script.string(), peakText = peakFile.string();
  std::vector<const char*> argv;
  if (timed) argv = {kTimeTool, "-f", "%M", "-o", peakText.c_str()};
  for (const char* arg : {CASESIM_CLI, "script", "--seed", "1", "--store", storeText.c_str(), scriptText.c_str()})
    argv.push_back(arg);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int failed = posix_spawn(&child, argv[0], &quiet, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (failed != 0) throw std::runtime_error("casesim could not be started");
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("casesim script failed");
  double peakKiB = 0;
  if (timed) std::ifstream(peakFile) >> peakKiB;
  return peakKiB * 1024.0;
}

// The whole game process starting into the inventory: store open, content, scene start and exit.
// Resident bytes per card compare the peak with a start on an empty inventory, the store included.
void InventoryProcessStart(benchmark::State& state) {
  const double emptyPeak = runInventoryScript(inventoryStoreFile(0));
  const std::filesystem::path store = inventoryStoreFile(state.range(0));
  runInventoryScript(store);  // the first open backs the new file up; later ones find it unchanged
  double peak = 0;
  for (auto _ : state) peak = runInventoryScript(store);
  state.counters["cards"] = static_cast<double>(state.range(0));
  state.counters["peakResidentMiB"] = peak / (1024.0 * 1024.0);
  state.counters["residentBytesPerCard"] = (peak - emptyPeak) / static_cast<double>(state.range(0));
}
BENCHMARK(InventoryProcessStart)->Apply(cardSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace casesim::bench
