#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/number_format.h"
#include "platform/random.h"

namespace casesim {
namespace {

// Prices as the inventory holds them: cents, plus values that went through float arithmetic.
std::vector<float> samplePrices(std::size_t count) {
  SeededRandom random(1);
  std::vector<float> prices;
  prices.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    prices.push_back(i % 2 == 0 ? static_cast<float>(random.range(0, 10000000)) / 100.0f : random.range(0.0f, 5000.0f));
  }
  return prices;
}

void BM_AppendNumberPrice(benchmark::State& state) {
  const std::vector<float> prices = samplePrices(4096);
  const NumberCulture culture{','};
  std::string label;
  label.reserve(32);
  std::size_t i = 0;
  for (auto _ : state) {
    label.clear();
    appendNumber(label, prices[i++ & 4095], "0.00", culture);
    benchmark::DoNotOptimize(label.data());
  }
}
BENCHMARK(BM_AppendNumberPrice);

void BM_FormatNumberWithLineBreak(benchmark::State& state) {
  const std::vector<float> prices = samplePrices(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatNumber(prices[i++ & 4095], "0.000\n", NumberCulture{}));
  }
}
BENCHMARK(BM_FormatNumberWithLineBreak);

// One inventory load: a price label for every card.
void BM_FormatInventoryPrices(benchmark::State& state) {
  const std::vector<float> prices = samplePrices(static_cast<std::size_t>(state.range(0)));
  std::string label;
  label.reserve(32);
  for (auto _ : state) {
    for (const float price : prices) {
      label.clear();
      label += '$';
      appendNumber(label, price, "0.00", NumberCulture{});
      benchmark::DoNotOptimize(label.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatInventoryPrices)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseNumberPrice(benchmark::State& state) {
  const NumberCulture culture{','};
  std::vector<std::string> labels;
  for (const float price : samplePrices(4096)) {
    labels.push_back(formatNumber(price, "0.00", culture));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseNumber(labels[i++ & 4095], culture));
  }
}
BENCHMARK(BM_ParseNumberPrice);

void BM_FormatInt(benchmark::State& state) {
  std::int32_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatInt(value += 7919));
  }
}
BENCHMARK(BM_FormatInt);

}  // namespace
}  // namespace casesim
