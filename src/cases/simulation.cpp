#include "cases/simulation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "cases/draw.h"
#include "platform/random.h"

namespace casesim {

namespace {

// What one opening draws from: the case's kind table, and per kind the candidate list a scene
// load builds from the kind's tiers and the build's tier weights. The list depends on nothing
// else, so it is built once per run rather than once per opening.
struct CaseDraw {
  CaseDraw(const Catalogue& catalogue, const KindTable& table, const TierWeights& weights, OddsBuild build)
      : catalogue(catalogue), table(table), build(build) {
    for (std::size_t k = 0; k < candidates.size() && k < catalogue.kinds.size(); ++k)
      if (static_cast<int>(k) != kKnivesKind) draw::appendCandidates(candidates[k], catalogue.kinds[k].tiers, weights);
  }

  const Catalogue& catalogue;
  const KindTable& table;
  OddsBuild build;
  std::array<std::vector<std::int32_t>, kKindCount> candidates;
};

void simulateOne(const CaseDraw& draw, Random& random, SimulatedOpenings& sim) {
  ++sim.openings;
  const std::optional<draw::KindDraw> kind = draw::drawKind(draw.table, random);
  if (!kind) {
    ++sim.nothingWon;
    return;
  }
  const auto k = static_cast<std::size_t>(kind->kind);
  const CatalogueKind& skins = draw.catalogue.kinds[k];
  const std::optional<std::int32_t> skin = kind->kind == kKnivesKind ? draw::drawKnife(skins.count(), random)
                                                                     : draw::drawCandidate(draw.candidates[k], random);
  if (!skin) {
    ++sim.nothingWon;
    return;
  }
  ++sim.kinds[static_cast<std::size_t>(kind->kind)];
  const auto s = static_cast<std::size_t>(*skin);
  const std::int32_t tier = skins.tiers[s];
  if (tier >= 1 && tier <= kTierCount)
    ++sim.tiers[static_cast<std::size_t>(tier - 1)];
  else
    ++sim.otherTiers;
  float value = skins.prices[s];
  if (draw.build == OddsBuild::Phone)
    if (const std::optional<draw::TierReveal> reveal = draw::tierReveal(tier))
      value = draw::drawBandPrice(value, *reveal, random);
  sim.valueSum += value;
}

// Block 0 keeps the run's own seed, so a run of one block draws what a single generator would.
std::uint64_t blockSeed(std::uint64_t seed, std::int64_t block) {
  return seed + static_cast<std::uint64_t>(block) * 0x9E3779B97F4A7C15ULL;
}

void addInto(SimulatedOpenings& total, const SimulatedOpenings& part) {
  total.openings += part.openings;
  for (std::size_t k = 0; k < total.kinds.size(); ++k) total.kinds[k] += part.kinds[k];
  for (std::size_t t = 0; t < total.tiers.size(); ++t) total.tiers[t] += part.tiers[t];
  total.otherTiers += part.otherTiers;
  total.nothingWon += part.nothingWon;
  total.valueSum += part.valueSum;
}

// Workers take the next block until none is left; the calling thread only reports progress.
class BlockRun {
 public:
  BlockRun(const CaseDraw& draw, const SimulationPlan& plan)
      : draw_(draw),
        openings_(plan.openings),
        seed_(plan.seed),
        blockSize_(std::max<std::int64_t>(plan.blockSize, 1)),
        blocks_(static_cast<std::size_t>((openings_ + blockSize_ - 1) / blockSize_)) {}

  SimulatedOpenings run(unsigned threads, const std::function<void(std::int64_t)>& onProgress) {
    std::vector<std::thread> workers;
    const auto count = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(blocks_.size(), 1));
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([this] { work(); });
    reportUntilDone(onProgress);
    for (std::thread& worker : workers) worker.join();
    SimulatedOpenings total;
    for (const SimulatedOpenings& block : blocks_) addInto(total, block);
    return total;
  }

 private:
  void work() {
    for (std::size_t k = next_++; k < blocks_.size(); k = next_++) {
      const std::int64_t first = static_cast<std::int64_t>(k) * blockSize_;
      const std::int64_t size = std::min(blockSize_, openings_ - first);
      simulateBlock(blocks_[k], size, blockSeed(seed_, static_cast<std::int64_t>(k)));
    }
  }

  // The counts run up in the worker's own copy and reach the shared array once, at the block's
  // end: blocks side by side in it are worked on by different threads, and counting there made
  // every thread wait on its neighbours' cache lines. Progress is told a slice at a time, so a
  // long block does not leave the line standing still.
  void simulateBlock(SimulatedOpenings& result, std::int64_t openings, std::uint64_t seed) {
    constexpr std::int64_t kSlice = std::int64_t{1} << 16;
    SeededRandom random(seed);
    SimulatedOpenings sim;
    for (std::int64_t n = 0; n < openings;) {
      const std::int64_t slice = std::min(kSlice, openings - n);
      for (std::int64_t i = 0; i < slice; ++i) simulateOne(draw_, random, sim);
      n += slice;
      const std::lock_guard lock(mutex_);
      done_ += slice;
      changed_.notify_one();
    }
    result = sim;
  }

  void reportUntilDone(const std::function<void(std::int64_t)>& onProgress) {
    std::unique_lock lock(mutex_);
    std::int64_t reported = -1;
    while (true) {
      if (onProgress && done_ != reported) {
        reported = done_;
        onProgress(reported);
      }
      if (done_ >= openings_) return;
      changed_.wait(lock);
    }
  }

  const CaseDraw& draw_;
  std::int64_t openings_;
  std::uint64_t seed_;
  std::int64_t blockSize_;
  std::vector<SimulatedOpenings> blocks_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t done_ = 0;
};

}  // namespace

std::optional<SimulatedOpenings> simulateOpenings(const Content& content, int caseIndex, OddsBuild build,
                                                  const SimulationPlan& plan,
                                                  const std::function<void(std::int64_t)>& onProgress) {
  if (build == OddsBuild::Streaming && caseIndex < static_cast<int>(kStreamingFinalKnifeOneIn.size()))
    return std::nullopt;
  const auto c = static_cast<std::size_t>(caseIndex);
  const TierWeights& weights = build == OddsBuild::Desktop     ? content.cases.desktop.tierWeights[c]
                               : build == OddsBuild::Streaming ? content.cases.streaming.tierWeights[c]
                                                               : content.cases.tierWeights[c];
  const CaseDraw draw{content.catalogue, content.cases.kindTables[c], weights, build};
  return BlockRun(draw, plan).run(plan.threads, onProgress);
}

GoodnessOfFit goodnessOfFit(std::span<const std::int64_t> observed, std::span<const double> chances) {
  std::int64_t total = 0;
  for (std::int64_t count : observed) total += count;
  GoodnessOfFit fit;
  int categories = 0;
  for (std::size_t i = 0; i < observed.size() && i < chances.size(); ++i) {
    const double expected = chances[i] * static_cast<double>(total);
    if (expected <= 0.0) {
      if (observed[i] > 0) fit.statistic = std::numeric_limits<double>::infinity();
      continue;
    }
    ++categories;
    const double difference = static_cast<double>(observed[i]) - expected;
    fit.statistic += difference * difference / expected;
  }
  fit.degreesOfFreedom = std::max(categories - 1, 0);
  fit.pValue = chiSquareUpperTail(fit.statistic, fit.degreesOfFreedom);
  return fit;
}

namespace {

// The regularised lower incomplete gamma function P(a, x) by its series, for x < a + 1.
double lowerGammaSeries(double a, double x) {
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < 1000 && std::abs(term) > std::abs(sum) * 1e-16; ++n) {
    term *= x / (a + n);
    sum += term;
  }
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// The regularised upper incomplete gamma function Q(a, x) by its continued fraction (modified
// Lentz), for x >= a + 1.
double upperGammaFraction(double a, double x) {
  constexpr double tiny = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / tiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::abs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1.0) < 1e-16) break;
  }
  return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double chiSquareUpperTail(double statistic, int degreesOfFreedom) {
  if (!(statistic > 0.0)) return 1.0;
  if (std::isinf(statistic)) return 0.0;
  if (degreesOfFreedom <= 0) return 0.0;
  const double a = degreesOfFreedom / 2.0;
  const double x = statistic / 2.0;
  return x < a + 1.0 ? 1.0 - lowerGammaSeries(a, x) : upperGammaFraction(a, x);
}

}  // namespace casesim
