#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "cases/simulation.h"
#include "content/content.h"

namespace casesim {
namespace {

const Content& content() {
  static const LoadResult loaded = loadContent();
  return loaded.content;
}

unsigned allCores() { return std::max(std::thread::hardware_concurrency(), 1U); }

// Simulates `openings` of Kingdom per iteration on `threads`, timed by the wall clock; gives
// back the openings a second.
double runOpenings(benchmark::State& state, std::int64_t openings, unsigned threads) {
  std::uint64_t seed = 1;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto sim = simulateOpenings(content(), 0, OddsBuild::Phone, {openings, seed++, threads});
    benchmark::DoNotOptimize(sim->valueSum);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    seconds += took.count();
  }
  state.SetItemsProcessed(state.iterations() * openings);
  return seconds > 0.0 ? static_cast<double>(state.iterations() * openings) / seconds : 0.0;
}

// Openings a second on 1, 2, 4, 8 and all cores, and the speed-up over one thread (goal: at
// least 0.8 x the threads up to the core count). The one-thread run comes first and leaves the
// rate the others are divided by. Each thread gets the same 64 blocks, so a run's last round
// leaves no thread idle for long whatever the count.
void BM_SimulateOpenings(benchmark::State& state) {
  static double oneThreadRate = 0.0;
  const auto threads = static_cast<unsigned>(state.range(0));
  const double rate = runOpenings(state, 64 * kSimulationBlock * threads, threads);
  if (threads == 1) oneThreadRate = rate;
  state.counters["Mopenings/s"] = rate / 1e6;
  if (oneThreadRate > 0.0) {
    state.counters["speed-up"] = rate / oneThreadRate;
    state.counters["per-thread"] = rate / oneThreadRate / threads;
  }
}

void threadCounts(benchmark::internal::Benchmark* bench) {
  for (unsigned threads : {1U, 2U, 4U, 8U})
    if (threads < allCores()) bench->Arg(threads);
  bench->Arg(allCores());
}
BENCHMARK(BM_SimulateOpenings)->Apply(threadCounts)->ArgName("threads")->UseManualTime()->Unit(benchmark::kMillisecond);

// A billion openings of one case on every core (goal: under 6 s on 15 cores).
void BM_SimulateABillionOpenings(benchmark::State& state) {
  state.counters["Mopenings/s"] = runOpenings(state, 1'000'000'000, allCores()) / 1e6;
  state.counters["threads"] = allCores();
}
BENCHMARK(BM_SimulateABillionOpenings)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace casesim
