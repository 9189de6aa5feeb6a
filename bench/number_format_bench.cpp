/*
 * Times turning prices into text and back, and checks that the shortcut for reading back a price
 * rounded to cents gives what the text would. Most benchmarks cycle through a fixed sample from
 * samplePrices. The check instead walks ranges of float bit patterns: worker threads take ranges,
 * checkReadBack compares both ways for each float, and the parts are merged into one total.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/float_text.h"
#include "platform/number_format.h"
#include "platform/random.h"

namespace casesim {
namespace {

// Prices as the inventory holds them: cents, plus values that went through float arithmetic.
std::vector<float> samplePrices(std::size_t count) {
  // The fixed seed gives each benchmark the same sequence, so their times are for the same prices.
  SeededRandom random(1);
  std::vector<float> prices;
  prices.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Even places hold whole cents, so a draw of 1234 becomes 12.34; odd places hold floats that
    // need not fall on a cent.
    prices.push_back(i % 2 == 0 ? static_cast<float>(random.range(0, 10000000)) / 100.0f : random.range(0.0f, 5000.0f));
  }
  return prices;
}

void BM_AppendNumberPrice(benchmark::State& state) {
  const std::vector<float> prices = samplePrices(4096);
  const NumberCulture culture{','};
  std::string label;
  // Room is reserved up front and clear() keeps it, so the loop times formatting and not the
  // growth of the string.
  label.reserve(32);
  std::size_t i = 0;
  for (auto _ : state) {
    label.clear();
    // The mask wraps 4096 back to 0. It works because the sample size is a power of two, so the
    // two numbers must change together.
    appendNumber(label, prices[i++ & 4095], "0.00", culture);
    benchmark::DoNotOptimize(label.data());
  }
}
BENCHMARK(BM_AppendNumberPrice);

void BM_FormatNumberWithLineBreak(benchmark::State& state) {
  const std::vector<float> prices = samplePrices(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    // The result is made anew on each call, a cost that appending to a reused label avoids.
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
  // Counts prices, not passes, so the rate reads as labels per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatInventoryPrices)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseNumberPrice(benchmark::State& state) {
  const NumberCulture culture{','};
  std::vector<std::string> labels;
  // The labels are made before the loop, which leaves only parsing in the measured time, and with
  // the same culture that reads them.
  for (const float price : samplePrices(4096)) {
    labels.push_back(formatNumber(price, "0.00", culture));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parseNumber(labels[i++ & 4095], culture));
  }
}
BENCHMARK(BM_ParseNumberPrice);

// The sort's read-back of a price label, the long way and without making the text.
void BM_PriceReadBackThroughText(benchmark::State& state) {
  const std::vector<float> prices = samplePrices(4096);
  std::string label;
  std::size_t i = 0;
  for (auto _ : state) {
    label.clear();
    appendNumber(label, prices[i++ & 4095], "0.00", NumberCulture{});
    benchmark::DoNotOptimize(parseNumber(label, NumberCulture{}));
  }
}
BENCHMARK(BM_PriceReadBackThroughText);

void BM_CentsReadBack(benchmark::State& state) {
  // The same sample as the way through text, so the two times compare directly.
  const std::vector<float> prices = samplePrices(4096);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(centsReadBack(prices[i++ & 4095]));
}
BENCHMARK(BM_CentsReadBack);

// Floats whose read-back without text differs bit for bit from the text's, among those with bit
// patterns in [first, last); counts those answered without text.
struct ReadBackCheck {
  std::uint64_t disagreeing = 0, answered = 0;
  std::uint32_t firstDisagreeing = 0;
};

ReadBackCheck checkReadBack(std::uint32_t first, std::uint32_t last) {
  ReadBackCheck check;
  std::string label;
  for (std::uint64_t bits = first; bits < last; ++bits) {
    const auto value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    label.clear();
    appendNumber(label, value, "0.00", NumberCulture{','});
    const std::optional<float> expected = parseNumber(label, NumberCulture{','});
    const std::optional<float> quick = centsReadBack(value);
    // Asked separately because centsReadBack's result doesn't tell whether the shortcut or the
    // text supplied it.
    check.answered += float_text::centsFromBinary(value).has_value();
    // Both must be empty, or both present with equal bits. Comparing bits tells 0 from -0, which
    // == would call equal.
    const bool same = quick.has_value() == expected.has_value() &&
                      (!quick || std::bit_cast<std::uint32_t>(*quick) == std::bit_cast<std::uint32_t>(*expected));
    // The count rises only on a mismatch, and the test sees its old value, so only the first
    // mismatch stores its bits.
    if (!same && check.disagreeing++ == 0) check.firstDisagreeing = static_cast<std::uint32_t>(bits);
  }
  return check;
}

// Beyond 2^17 the read-back always takes the text, so below it every float is checked, both signs.
// That takes minutes, so by default one octave is; CASESIM_EVERY_PRICE_FLOAT=1 checks them all.
void BM_CentsReadBackAgreesWithTheText(benchmark::State& state) {
  constexpr std::uint32_t kSign = 0x80000000u;
  // Bit patterns of non-negative floats rise with their values, so those from 0 up to this one
  // cover each float from 0 to just below 131072. Adding kSign gives the same range of negatives.
  constexpr std::uint32_t kShortcutEnd = 0x48000000u;  // 2^17
  // Only the variable's presence is tested, so any value selects the full check.
  const bool everyFloat = std::getenv("CASESIM_EVERY_PRICE_FLOAT") != nullptr;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  if (everyFloat) {
    // Each sign is cut into 24 slices of 50,331,648 patterns, 48 ranges in all. The last slice
    // ends at kShortcutEnd itself, so a slice count that didn't divide evenly would still leave no
    // gap.
    constexpr std::uint32_t kSlices = 24;
    for (std::uint32_t sign : {0u, kSign})
      for (std::uint32_t k = 0; k < kSlices; ++k)
        ranges.emplace_back(sign + kShortcutEnd / kSlices * k,
                            sign + (k + 1 == kSlices ? kShortcutEnd : kShortcutEnd / kSlices * (k + 1)));
  } else {
    // The floats from 64 to just below 128 share one exponent, which makes 2^23 = 8,388,608 of
    // them.
    ranges.emplace_back(std::bit_cast<std::uint32_t>(64.0f), std::bit_cast<std::uint32_t>(128.0f));
  }
  ReadBackCheck total;
  std::uint64_t checked = 0;
  for (auto _ : state) {
    const unsigned threads = everyFloat ? 3 : 1;
    // Cleared on each pass, so the counters describe one pass and not a sum.
    total = {};
    checked = 0;
    std::atomic<std::size_t> next{0};
    std::mutex merge;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        // The atomic increment hands each range to exactly one worker, and a worker stops once the
        // index runs past the end.
        for (std::size_t k; (k = next++) < ranges.size();) {
          const ReadBackCheck part = checkReadBack(ranges[k].first, ranges[k].second);
          // Only the merge is locked; the long comparison runs on the worker's own part. With
          // several threads the first mismatch kept is from whichever range merges first, not
          // necessarily the lowest.
          const std::lock_guard lock(merge);
          if (part.disagreeing > 0 && total.disagreeing == 0) total.firstDisagreeing = part.firstDisagreeing;
          total.disagreeing += part.disagreeing;
          total.answered += part.answered;
          checked += ranges[k].second - ranges[k].first;
        }
      });
    }
    // The workers use this pass's locals by reference, so they must finish before those go out of
    // scope and before the totals are read.
    for (std::thread& worker : workers) worker.join();
  }
  state.counters["floatsChecked"] = static_cast<double>(checked);
  state.counters["answeredWithoutText"] = static_cast<double>(total.answered);
  state.counters["disagreeing"] = static_cast<double>(total.disagreeing);
  // A mismatch turns the run into an error that gives the float's bit pattern in decimal.
  if (total.disagreeing > 0)
    state.SkipWithError(("disagrees first at bits " + std::to_string(total.firstDisagreeing)).c_str());
}
// One pass covers every chosen float, so repeating it would add time but no coverage.
BENCHMARK(BM_CentsReadBackAgreesWithTheText)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FormatInt(benchmark::State& state) {
  std::int32_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatInt(value += 7919));
  }
}
BENCHMARK(BM_FormatInt);

}  // namespace
}  // namespace casesim
