#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "cases/odds.h"
#include "content/content.h"

namespace casesim {

// What a run of openings won, counted.
struct SimulatedOpenings {
  std::int64_t openings = 0;
  std::array<std::int64_t, kKindCount> kinds{};
  std::array<std::int64_t, kTierCount> tiers{};  // [t-1]
  std::int64_t otherTiers = 0;                   // skins whose tier lies outside 1..5
  std::int64_t nothingWon = 0;                   // a draw that found no row, candidate or knife
  double valueSum = 0.0;                         // the recorded values, money
};

// Openings are simulated in blocks of this many, each block from its own generator, so that the
// figures depend on the seed alone and never on how many threads shared the work. A block takes
// a core some 20 ms: a run of 1e8 openings still deals out hundreds of blocks.
inline constexpr std::int64_t kSimulationBlock = std::int64_t{1} << 18;

struct SimulationPlan {
  std::int64_t openings = 0;
  std::uint64_t seed = 0;
  unsigned threads = 1;                       // at least 1
  std::int64_t blockSize = kSimulationBlock;  // smaller in tests, to cross block edges cheaply
};

// Runs the plan's openings of one case through the draw code the roll components use: the kind
// by the case's kind table, the skin from the candidate list (knives: any knife), the value in
// the tier's band on the phone and the catalogue price elsewhere. Block k draws from a generator
// seeded by the plan's seed and k (block 0 by the seed itself); the threads work on the blocks,
// and the blocks' counts are added in block order. `onProgress` hears the number of openings done,
// on the calling thread, as blocks finish. Empty for the streaming scene's cases 0..3, whose
// final roll step has no kind table.
std::optional<SimulatedOpenings> simulateOpenings(const Content& content, int caseIndex, OddsBuild build,
                                                  const SimulationPlan& plan,
                                                  const std::function<void(std::int64_t)>& onProgress = {});

// Pearson's goodness of fit of counts to chances. Categories with no chance do not count towards
// the degrees of freedom; a count in one of them makes the statistic infinite.
struct GoodnessOfFit {
  double statistic = 0.0;
  int degreesOfFreedom = 0;
  double pValue = 1.0;
};
GoodnessOfFit goodnessOfFit(std::span<const std::int64_t> observed, std::span<const double> chances);

// P(X >= statistic) for X chi-square distributed with the given degrees of freedom.
double chiSquareUpperTail(double statistic, int degreesOfFreedom);

// Below this p-value a simulation is reported as differing from the exact odds.
inline constexpr double kOddsSignificance = 0.001;

}  // namespace casesim
