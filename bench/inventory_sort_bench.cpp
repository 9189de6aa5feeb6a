/*
 * Times the inventory sorts on made-up card lists, next to a reference sort by value. Each
 * benchmark builds one starting SortState from its two arguments, the card count and the kind of
 * prices, and hands it to runSort together with a sort. The sort runs on a new copy of that state
 * in every iteration, with the timer paused while the copy is made.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "../tests/items/inventory_sort_reference.h"
#include "items/inventory_sort.h"

namespace casesim {
namespace {

using Display = std::vector<std::int32_t>;

struct SortState {
  SortLists lists;
  Display display;
};

enum Values : std::int64_t { HeavyTies = 0, AllDistinct = 1 };

// n cards in date order: five prices for heavy ties, or distinct prices in cents in random order.
SortState dateOrder(std::int64_t n, std::int64_t values) {
  const auto count = static_cast<std::size_t>(n);
  SortState state{{Display(count), std::vector<float>(count), {}}, Display(count)};
  std::iota(state.lists.itemObjects.begin(), state.lists.itemObjects.end(), 0);
  std::iota(state.display.begin(), state.display.end(), 0);
  // The fixed seed repeats the same prices on every run of a build, so its timings can be
  // compared.
  std::mt19937 engine(20240611);
  auto& prices = state.lists.sortedByValue;
  for (std::size_t k = 0; k < count; ++k) {
    // Heavy ties draw from 2.5, 5, 7.5, 10 and 12.5. Distinct prices run 0.00, 0.01, 0.02 and so
    // on; a million cards end at 9999.99, where floats lie about 0.001 apart, so no two prices
    // merge.
    prices[k] = values == HeavyTies ? static_cast<float>(1 + engine() % 5) * 2.5f : static_cast<float>(k) / 100.0f;
  }
  // Unshuffled, distinct prices would rise with the card number, an already ordered input.
  if (values == AllDistinct) {
    std::shuffle(prices.begin(), prices.end(), engine);
  }
  return state;
}

// The state after the first button a player would press.
SortState afterValueSort(std::int64_t n, std::int64_t values) {
  SortState state = dateOrder(n, values);
  sortByValue(state.lists, state.display, SortDirection::HighestFirst);
  return state;
}

template <typename Sort>
void runSort(benchmark::State& state, const SortState& start, Sort sort) {
  for (auto _ : state) {
    state.PauseTiming();
    // The sort changes its state in place; without a new copy, later iterations would get input
    // that is already sorted.
    SortState working = start;
    state.ResumeTiming();
    sort(working);
    benchmark::DoNotOptimize(working.display.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortByValue(benchmark::State& state) {
  runSort(state, dateOrder(state.range(0), state.range(1)),
          [](SortState& s) { sortByValue(s.lists, s.display, SortDirection::HighestFirst); });
}

// Starts from the opposite order, so every group is rotated as often as it can be.
void BM_SortByValueReverse(benchmark::State& state) {
  runSort(state, afterValueSort(state.range(0), state.range(1)),
          [](SortState& s) { sortByValue(s.lists, s.display, SortDirection::LowestFirst); });
}

// Starts from value order, because dateOrder would leave the cards where this sort puts them.
void BM_SortByDate(benchmark::State& state) {
  runSort(state, afterValueSort(state.range(0), state.range(1)),
          [](SortState& s) { sortByDate(s.display, s.lists.itemObjects.size()); });
}

void BM_LiteralSortByValue(benchmark::State& state) {
  runSort(state, dateOrder(state.range(0), state.range(1)),
          [](SortState& s) { reference::sortByValue(s.lists, s.display, SortDirection::HighestFirst); });
}

void fastSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"cards", "distinct"})->Unit(benchmark::kMillisecond);
  for (std::int64_t n : {1'000, 10'000, 100'000, 1'000'000}) {
    for (std::int64_t values : {HeavyTies, AllDistinct}) {
      bench->Args({n, values});
    }
  }
}

// Only the 1,000-card rows have a counterpart in fastSizes to compare with.
void literalSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"cards", "distinct"})->Unit(benchmark::kMillisecond);
  for (std::int64_t n : {1'000, 3'000}) {
    for (std::int64_t values : {HeavyTies, AllDistinct}) {
      bench->Args({n, values});
    }
  }
}

BENCHMARK(BM_SortByValue)->Apply(fastSizes);
BENCHMARK(BM_SortByValueReverse)->Apply(fastSizes);
BENCHMARK(BM_SortByDate)->Apply(fastSizes);
BENCHMARK(BM_LiteralSortByValue)->Apply(literalSizes);

}  // namespace
}  // namespace casesim
