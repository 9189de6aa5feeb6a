/*
 * Tests the probability of scoring fewer than a given number of successes over mixed binomial
 * trials, and the luck report that compares a player's openings with the odds. The probability is
 * checked against hand-worked values, then against a brute-force count, and on histories too long
 * to enumerate against the normal curve. The report tests fill opening totals by hand or from
 * seeded simulation and compare the result with the per-case odds of the loaded content.
 */
#include "cases/luck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cases/odds.h"
#include "cases/simulation.h"
#include "platform/random.h"

namespace casesim::luck {
namespace {

// P(X < k) by walking every outcome of every trial: the slow truth for small cases.
double enumeratedBelow(const std::vector<BinomialPart>& parts, std::int64_t k) {
  // Flattened to one chance per trial, so bit t of an outcome says whether trial t succeeded; a
  // part with zero trials adds nothing.
  std::vector<double> trials;
  for (const BinomialPart& part : parts)
    for (std::int64_t i = 0; i < part.trials; ++i) trials.push_back(part.chance);
  double below = 0.0;
  // Work doubles with each trial and the shift is on a 32-bit value, so callers must stay well
  // below 32 trials. With no trials the single empty outcome has chance 1.
  for (std::uint32_t outcome = 0; outcome < (1U << trials.size()); ++outcome) {
    double chance = 1.0;
    std::int64_t successes = 0;
    for (std::size_t t = 0; t < trials.size(); ++t) {
      const bool success = (outcome >> t) & 1U;
      successes += success;
      chance *= success ? trials[t] : 1.0 - trials[t];
    }
    // Strictly fewer: for one trial at 0.2 and k = 1, outcome 0 adds 0.8 and outcome 1, with one
    // success, is left out.
    if (successes < k) below += chance;
  }
  return below;
}

TEST(ProbabilityBelow, HandComputedCases) {
  struct Case {
    std::vector<BinomialPart> parts;
    std::int64_t k;
    double expected;
  };
  const std::vector<Case> cases = {
      {{{1, 0.2}}, 1, 0.8},              // one opening: no rare drop 4 times in 5
      {{{1, 0.2}}, 0, 0.0},              // nobody gets fewer than none
      {{{1, 0.2}}, 2, 1.0},              // nobody gets two from one opening
      {{{1, 0.5}, {2, 0.1}}, 1, 0.405},  // 0.5 * 0.9^2
      {{{1, 0.5}, {2, 0.1}}, 2, 0.9},    // 0.405 + 0.5 * 0.81 + 0.5 * 2 * 0.1 * 0.9
      {{{3, 1.0}}, 3, 0.0},              // a certain drop every time
      {{{3, 1.0}}, 4, 1.0},
      {{{4, 0.0}, {2, 0.5}}, 1, 0.25},  // cases with no chance add nothing
      {{}, 1, 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(probabilityBelow(c.parts, c.k), c.expected, 1e-12) << "k = " << c.k;
}

TEST(ProbabilityBelow, MatchesEveryOutcomeCountedOneByOne) {
  SeededRandom random(31);
  for (int round = 0; round < 60; ++round) {
    std::vector<BinomialPart> parts;
    std::int64_t trials = 0;
    for (int p = random.range(1, 4); p > 0; --p) {
      const std::int64_t n = random.range(0, 5);
      trials += n;
      parts.push_back({n, static_cast<double>(random.range(0.0f, 1.0f))});
    }
    // Runs one past the trial count to cover both ends: k = 0 must give 0, and k = trials + 1 must
    // give 1.
    for (std::int64_t k = 0; k <= trials + 1; ++k)
      EXPECT_NEAR(probabilityBelow(parts, k), enumeratedBelow(parts, k), 1e-12) << "round " << round << " k " << k;
  }
}

TEST(ProbabilityBelow, LongHistoriesStayExactWhereTheMassLies) {
  const std::vector<BinomialPart> parts = {{100000, 0.03}, {40000, 0.001}, {2500, 0.2}};
  // Mean 3000 + 40 + 500, variance 2910 + 39.96 + 400.
  const double mean = 3540.0;
  // About 57.9, so the cuts below truncate to 3597 and 3424. The expected 0.841 and 0.023 are the
  // normal curve's shares below +1 and -2 deviations; the tolerances absorb the rounding and the
  // skew.
  const double sd = std::sqrt(2910.0 + 39.96 + 400.0);
  EXPECT_NEAR(probabilityBelow(parts, static_cast<std::int64_t>(mean + sd)), 0.841, 0.01);
  EXPECT_NEAR(probabilityBelow(parts, static_cast<std::int64_t>(mean - 2 * sd)), 0.023, 0.005);
  // One more than all 142500 trials together, so every outcome lies below it.
  EXPECT_NEAR(probabilityBelow(parts, 142501), 1.0, 1e-12);
  EXPECT_LT(probabilityBelow(parts, 100), 1e-100);
  // A count far above what anyone could get is certain to be beaten, without counting up to it.
  EXPECT_NEAR(probabilityBelow(parts, std::int64_t{1} << 40), 1.0, 1e-12);
}

// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
// function that returns one.
LoadResult content() {
  LoadResult loaded = loadContent();
  EXPECT_TRUE(loaded.ok());
  return loaded;
}

TEST(LuckReport, ExpectedCountsAreTheSumOfEachOpeningsChances) {
  const LoadResult loaded = content();
  OpeningTotals totals;
  totals.openingsByCase[0] = 1;
  totals.openingsByCase[7] = 3;
  // Sums to the four openings above, with none in the last two tiers, so the observed rare count
  // is 0.
  totals.tiersWon = {2, 1, 1, 0, 0};
  totals.valueWon = 12.5;
  totals.kpSpent = 900;
  const LuckReport report = luckReport(loaded.content, totals);
  const CaseOdds kingdom = caseOdds(loaded.content, 0);
  const CaseOdds legion = caseOdds(loaded.content, 7);
  EXPECT_EQ(report.openings, 4);
  for (std::size_t t = 0; t < 5; ++t) {
    EXPECT_NEAR(report.tiers[t].expected, kingdom.tiers[t] + 3 * legion.tiers[t], 1e-12) << "tier " << t + 1;
    EXPECT_EQ(report.tiers[t].observed, totals.tiersWon[t]);
  }
  EXPECT_NEAR(report.rare.expected, report.tiers[3].expected + report.tiers[4].expected, 1e-12);
  EXPECT_EQ(report.rare.observed, 0);
  // Nobody gets fewer than no rare drop.
  EXPECT_EQ(report.shareOfPlayersWithFewerRare, 0.0);
  EXPECT_NEAR(report.valueExpected, kingdom.expectedValue + 3 * legion.expectedValue, 1e-9);
  // Multiplied out instead of divided: the rate times case 0's expected value must give back its
  // expected KP.
  EXPECT_NEAR(report.kpPerMoney * kingdom.expectedValue, kingdom.expectedKp, 1e-9);
  EXPECT_EQ(report.valueWon, 12.5);
  EXPECT_EQ(report.kpSpent, 900);
}

TEST(LuckReport, ARareDropFromOneOpeningBeatsEveryoneWithout) {
  const LoadResult loaded = content();
  OpeningTotals totals;
  totals.openingsByCase[4] = 1;
  totals.tiersWon[4] = 1;
  const LuckReport report = luckReport(loaded.content, totals);
  const CaseOdds atlas = caseOdds(loaded.content, 4);
  // With one rare drop observed, fewer means none at all, which for a single opening is one minus
  // both rare chances.
  EXPECT_NEAR(report.shareOfPlayersWithFewerRare, 1.0 - atlas.tiers[3] - atlas.tiers[4], 1e-12);
}

TEST(LuckReport, ALongSeededRunLandsWithinItsOwnSpread) {
  const LoadResult loaded = content();
  constexpr std::int64_t kOpenings = 60000;
  OpeningTotals totals;
  for (int c : {2, 5}) {
    const std::optional<SimulatedOpenings> sim =
        simulateOpenings(loaded.content, c, OddsBuild::Phone, {kOpenings, 2026U + static_cast<unsigned>(c), 2});
    // Stops here on failure, since the lines below dereference the result.
    ASSERT_TRUE(sim);
    totals.openingsByCase[static_cast<std::size_t>(c)] = sim->openings;
    for (std::size_t t = 0; t < 5; ++t) totals.tiersWon[t] += sim->tiers[t];
    totals.valueWon += sim->valueSum;
  }
  const LuckReport report = luckReport(loaded.content, totals);
  for (std::size_t t = 0; t < 5; ++t) {
    // The extra 1.0 matters for scarce tiers: an expected 0.04 allows a gap of 2, while 100 allows
    // 51.
    const double expected = report.tiers[t].expected;
    // Within five standard deviations of a count with this mean (a binomial's is below sqrt(mean)).
    EXPECT_NEAR(static_cast<double>(report.tiers[t].observed), expected, 5.0 * std::sqrt(expected) + 1.0)
        << "tier " << t + 1;
  }
  // A share pinned at either end would mean a rare count far outside what these openings plausibly
  // give.
  EXPECT_GT(report.shareOfPlayersWithFewerRare, 1e-6);
  EXPECT_LT(report.shareOfPlayersWithFewerRare, 1.0 - 1e-6);
  EXPECT_NEAR(report.valueWon, report.valueExpected, 0.05 * report.valueExpected);
}

}  // namespace
}  // namespace casesim::luck
