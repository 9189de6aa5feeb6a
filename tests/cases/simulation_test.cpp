#include "cases/simulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "cases/odds.h"
#include "content/content.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

bool sameOpenings(const SimulatedOpenings& a, const SimulatedOpenings& b) {
  return a.openings == b.openings && a.kinds == b.kinds && a.tiers == b.tiers && a.otherTiers == b.otherTiers &&
         a.nothingWon == b.nothingWon && a.valueSum == b.valueSum;
}

TEST(SimulateOpenings, TheFiguresDependOnTheSeedAloneNotOnTheThreads) {
  const LoadResult loaded = loadContent();
  ASSERT_TRUE(loaded.ok());
  struct Case {
    OddsBuild build;
    int caseIndex;
    std::int64_t openings;
    std::int64_t blockSize;
  };
  // Runs that end on a block edge, inside one, and are shorter than one block.
  for (const Case& c : {Case{OddsBuild::Phone, 8, 4000, 500}, Case{OddsBuild::Phone, 0, 4321, 700},
                        Case{OddsBuild::Desktop, 6, 3000, 256}, Case{OddsBuild::Phone, 2, 300, 700}}) {
    const auto run = [&](unsigned threads) {
      return simulateOpenings(loaded.content, c.caseIndex, c.build, {c.openings, 17, threads, c.blockSize});
    };
    const std::optional<SimulatedOpenings> one = run(1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->openings, c.openings);
    for (unsigned threads : {2U, 3U, 16U}) {
      const std::optional<SimulatedOpenings> many = run(threads);
      ASSERT_TRUE(many);
      EXPECT_TRUE(sameOpenings(*one, *many)) << "case " << c.caseIndex << " with " << threads << " threads";
    }
  }
}

TEST(SimulateOpenings, EachBlockDrawsFromItsOwnGenerator) {
  const LoadResult loaded = loadContent();
  ASSERT_TRUE(loaded.ok());
  // Two blocks of one seed must not repeat each other's draws.
  const auto counts = [&](std::int64_t blockSize) {
    return simulateOpenings(loaded.content, 0, OddsBuild::Phone, {2000, 4, 2, blockSize})->kinds;
  };
  const std::optional<SimulatedOpenings> half = simulateOpenings(loaded.content, 0, OddsBuild::Phone, {1000, 4, 1});
  std::array<std::int64_t, kKindCount> doubled{};
  for (std::size_t k = 0; k < doubled.size(); ++k) doubled[k] = 2 * half->kinds[k];
  EXPECT_NE(counts(1000), doubled);
  // A run of one block is the single generator's run.
  EXPECT_EQ(counts(2000), simulateOpenings(loaded.content, 0, OddsBuild::Phone, {2000, 4, 1})->kinds);
}

// The draw the roll components use and the exact odds the reports print agree: every case's
// simulated kinds and tiers fit their exact chances. Seeded, so the verdict is fixed; a kind table
// or tier weight read differently by one side would miss the threshold by far.
TEST(SimulateOpenings, TheDrawsFrequenciesMatchTheExactOddsOfEveryCase) {
  const LoadResult loaded = loadContent();
  ASSERT_TRUE(loaded.ok());
  constexpr std::int64_t kOpenings = 30'000;
  for (const OddsBuild build : {OddsBuild::Phone, OddsBuild::Desktop, OddsBuild::Streaming}) {
    for (int c = 0; c < kShippedCases; ++c) {
      SCOPED_TRACE(::testing::Message() << "build " << static_cast<int>(build) << ", case " << c);
      const std::optional<SimulatedOpenings> sim =
          simulateOpenings(loaded.content, c, build, {kOpenings, 77U + static_cast<unsigned>(c), 2});
      if (!sim) continue;  // the streaming cases without a kind table
      const CaseOdds odds = caseOdds(loaded.content, c, build);
      EXPECT_EQ(sim->nothingWon, 0);
      EXPECT_GE(goodnessOfFit(sim->kinds, odds.kinds).pValue, kOddsSignificance);
      EXPECT_GE(goodnessOfFit(sim->tiers, odds.tiers).pValue, kOddsSignificance);
    }
  }
}

TEST(ChiSquareUpperTail, MatchesTabulatedValues) {
  struct Case {
    double statistic;
    int dof;
    double p;
    double tolerance;
  };
  for (const Case& c :
       {Case{0.0, 17, 1.0, 0.0}, Case{3.841, 1, 0.05, 1e-4}, Case{6.635, 1, 0.01, 1e-4}, Case{9.488, 4, 0.05, 1e-4},
        Case{40.790, 17, 0.001, 1e-5}, Case{27.587, 17, 0.05, 1e-4}, Case{16.338, 17, 0.5, 1e-3},
        // Even degrees of freedom have a closed form: e^(-x/2) * sum of (x/2)^i / i! for i < dof/2.
        Case{5.0, 2, std::exp(-2.5), 1e-14}, Case{1.0, 4, 1.5 * std::exp(-0.5), 1e-14},
        Case{20.0, 4, 11.0 * std::exp(-10.0), 1e-15}}) {
    EXPECT_NEAR(chiSquareUpperTail(c.statistic, c.dof), c.p, c.tolerance) << c.statistic << " with " << c.dof;
  }
  EXPECT_EQ(chiSquareUpperTail(INFINITY, 17), 0.0);
}

TEST(GoodnessOfFit, CountsOnlyCategoriesWithAChance) {
  const std::array<std::int64_t, 3> even = {50, 50, 0};
  const std::array<double, 3> halves = {0.5, 0.5, 0.0};
  GoodnessOfFit fit = goodnessOfFit(even, halves);
  EXPECT_EQ(fit.statistic, 0.0);
  EXPECT_EQ(fit.degreesOfFreedom, 1);
  EXPECT_EQ(fit.pValue, 1.0);

  const std::array<std::int64_t, 3> skewed = {60, 40, 0};
  fit = goodnessOfFit(skewed, halves);
  EXPECT_DOUBLE_EQ(fit.statistic, 4.0);  // (10^2 + 10^2) / 50

  const std::array<std::int64_t, 3> impossible = {50, 49, 1};
  fit = goodnessOfFit(impossible, halves);
  EXPECT_TRUE(std::isinf(fit.statistic));
  EXPECT_EQ(fit.pValue, 0.0);
}

}  // namespace
}  // namespace casesim
