#include <benchmark/benchmark.h>

#include "cases/odds.h"
#include "content/content.h"

namespace casesim {
namespace {

// Every program start parses and validates the whole content once.
void BM_LoadEmbeddedContent(benchmark::State& state) {
  for (auto _ : state) {
    LoadResult result = loadContent();
    benchmark::DoNotOptimize(result.errors.data());
  }
}
BENCHMARK(BM_LoadEmbeddedContent)->Unit(benchmark::kMillisecond);

// The drop-rates panel and `casesim odds` compute a case's odds on demand.
void BM_CaseOdds(benchmark::State& state) {
  static const LoadResult content = loadContent();
  for (auto _ : state) {
    CaseOdds odds = caseOdds(content.content, 8);
    benchmark::DoNotOptimize(odds.expectedValue);
  }
}
BENCHMARK(BM_CaseOdds)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace casesim
