/*
 * Times single draws from SeededRandom, integer and real, called on the object itself and through
 * a Random reference.
 */
#include <benchmark/benchmark.h>

#include "platform/random.h"

namespace casesim {
namespace {

void BM_SeededRandomIntegerRange(benchmark::State& state) {
  SeededRandom random(1);
  for (auto _ : state) {
    // The generator is built before the loop, so its seeding is not timed; DoNotOptimize keeps the
    // unused draw from being optimized away.
    benchmark::DoNotOptimize(random.range(0, 10));
  }
}
BENCHMARK(BM_SeededRandomIntegerRange);

void BM_SeededRandomRealRange(benchmark::State& state) {
  SeededRandom random(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(random.range(-1.0f, 1.0f));
  }
}
BENCHMARK(BM_SeededRandomRealRange);

// Through the interface, as components call it.
void BM_RandomInterfaceIntegerRange(benchmark::State& state) {
  SeededRandom seeded(1);
  Random& random = seeded;
  for (auto _ : state) {
    benchmark::DoNotOptimize(random.range(0, 1000));
  }
}
BENCHMARK(BM_RandomInterfaceIntegerRange);

}  // namespace
}  // namespace casesim
