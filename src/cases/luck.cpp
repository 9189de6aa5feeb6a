/*
 * Compares a player's openings with the exact odds of the cases opened. `luckReport` walks the
 * cases, adds up expected tiers and value, and collects a binomial part for each opened case.
 * `probabilityBelow` then turns those parts into the chance that the same openings give fewer rare
 * drops than were observed. It builds the distribution of a part with `binomialBelow` and folds it
 * into a running sum with `convolveBelow`. Both cut off counts at or above the limit, and an empty
 * `Masses` means that nothing is left below it.
 */
#include "cases/luck.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cases/odds.h"

namespace casesim::luck {

namespace {

// Masses this far below a distribution's peak are dropped: far beneath what a percentage shows,
// and they keep a long history's distribution to the width where its mass lies.
constexpr double kNegligible = 1e-20;

// A run of probabilities P(X = first), P(X = first + 1), ...
struct Masses {
  std::int64_t first = 0;
  std::vector<double> p;

  // One past the last count held; equal to `first` when `p` is empty.
  std::int64_t end() const { return first + static_cast<std::int64_t>(p.size()); }
};

// Works in logarithms because the factorials overflow a double for long histories. The chance must
// lie strictly between 0 and 1, or a logarithm becomes infinite.
double binomialMass(std::int64_t n, std::int64_t j, double chance) {
  const auto nd = static_cast<double>(n);
  const auto jd = static_cast<double>(j);
  return std::exp(std::lgamma(nd + 1.0) - std::lgamma(jd + 1.0) - std::lgamma(nd - jd + 1.0) + jd * std::log(chance) +
                  (nd - jd) * std::log1p(-chance));
}

// Binomial(n, chance) for counts below `limit`: from its mode outwards by the ratio of
// neighbouring masses until they become negligible, then scaled to a total of 1, which takes
// out the rounding of the mode's mass.
Masses binomialBelow(const BinomialPart& part, std::int64_t limit) {
  const std::int64_t n = part.trials;
  const double q = part.chance;
  // A certain success puts all mass on n, and the odds below would divide by zero.
  if (q >= 1.0) return n < limit ? Masses{n, {1.0}} : Masses{};
  // With 10 trials at 0.25 the mode is floor(11 * 0.25) = 2. The `min` holds it at n when a chance
  // near 1 makes the product reach n + 1.
  const std::int64_t mode = std::min(n, static_cast<std::int64_t>(std::floor((static_cast<double>(n) + 1.0) * q)));
  const double peak = binomialMass(n, mode, q);
  const double odds = q / (1.0 - q);
  std::vector<double> down;  // mode - 1, mode - 2, ...
  for (std::int64_t j = mode - 1; j >= 0; --j) {
    // P(j) from P(j + 1): for 10 trials at 0.25, P(1) = P(2) * 2 / 9 / (1/3), two thirds of P(2).
    const double mass =
        (down.empty() ? peak : down.back()) * static_cast<double>(j + 1) / static_cast<double>(n - j) / odds;
    if (mass < peak * kNegligible) break;
    down.push_back(mass);
  }
  Masses masses{mode - static_cast<std::int64_t>(down.size()), {down.rbegin(), down.rend()}};
  masses.p.push_back(peak);
  for (std::int64_t j = mode + 1; j <= n; ++j) {
    const double mass = masses.p.back() * static_cast<double>(n - j + 1) / static_cast<double>(j) * odds;
    if (mass < peak * kNegligible) break;
    masses.p.push_back(mass);
  }
  double total = 0.0;
  for (double m : masses.p) total += m;
  for (double& m : masses.p) m /= total;
  // Cut only after scaling, so what remains are true probabilities whose total may be below 1.
  if (masses.end() > limit) masses.p.resize(static_cast<std::size_t>(std::max<std::int64_t>(limit - masses.first, 0)));
  if (masses.p.empty()) masses.first = 0;
  return masses;
}

// The distribution of a sum of both, for sums below `limit`, its negligible ends trimmed.
Masses convolveBelow(const Masses& a, const Masses& b, std::int64_t limit) {
  const std::int64_t first = a.first + b.first;
  // Counts 0..2 and 1..3 give sums 1..5, so the end is 3 + 4 - 1 = 6 unless the limit is lower.
  const std::int64_t end = std::min(limit, a.end() + b.end() - 1);
  if (a.p.empty() || b.p.empty() || first >= end) return {};
  std::vector<double> sum(static_cast<std::size_t>(end - first), 0.0);
  for (std::size_t i = 0; i < a.p.size(); ++i) {
    // Zero or negative once `i` passes the kept range; the inner loop then does nothing.
    const std::int64_t room = end - first - static_cast<std::int64_t>(i);
    const auto count = std::min<std::int64_t>(room, static_cast<std::int64_t>(b.p.size()));
    for (std::int64_t j = 0; j < count; ++j)
      sum[i + static_cast<std::size_t>(j)] += a.p[i] * b.p[static_cast<std::size_t>(j)];
  }
  const double peak = *std::max_element(sum.begin(), sum.end());
  const auto kept = [peak](double m) { return m >= peak * kNegligible; };
  const auto from = std::find_if(sum.begin(), sum.end(), kept);
  const auto to = std::find_if(sum.rbegin(), sum.rend(), kept).base();
  if (from >= to) return {};
  return {first + (from - sum.begin()), std::vector<double>(from, to)};
}

double rareChance(const CaseOdds& odds) {
  double chance = 0.0;
  for (std::int32_t t = kRareTier; t <= kTierCount; ++t) chance += odds.tiers[static_cast<std::size_t>(t - 1)];
  return std::clamp(chance, 0.0, 1.0);
}

}  // namespace

// Starts from a certain zero and adds one part at a time. Dropping sums of k or more on the way is
// exact, since later parts can't lower a count. Two single trials at 0.5 with k = 1 leave 0.5,
// then 0.25.
double probabilityBelow(std::span<const BinomialPart> parts, std::int64_t k) {
  if (k <= 0) return 0.0;
  Masses total{0, {1.0}};
  for (const BinomialPart& part : parts) {
    if (part.trials <= 0 || !(part.chance > 0.0)) continue;
    total = convolveBelow(total, binomialBelow(part, k), k);
    if (total.p.empty()) return 0.0;
  }
  double below = 0.0;
  for (double m : total.p) below += m;
  return std::min(below, 1.0);
}

LuckReport luckReport(const Content& content, const OpeningTotals& totals) {
  LuckReport report;
  std::vector<BinomialPart> rareParts;
  const auto caseCount = std::min(content.cases.names.size(), totals.openingsByCase.size());
  for (int c = 0; static_cast<std::size_t>(c) < caseCount; ++c) {
    // A negative stored count is treated as no openings.
    const std::int64_t n = std::max<std::int64_t>(totals.openingsByCase[static_cast<std::size_t>(c)], 0);
    if (n == 0) continue;
    const CaseOdds odds = caseOdds(content, c);
    report.openings += n;
    for (std::size_t t = 0; t < report.tiers.size(); ++t)
      report.tiers[t].expected += static_cast<double>(n) * odds.tiers[t];
    report.valueExpected += static_cast<double>(n) * odds.expectedValue;
    // Set by the first opened case with a positive expected value; stays 0 if there is none.
    if (report.kpPerMoney == 0.0 && odds.expectedValue > 0.0) report.kpPerMoney = odds.expectedKp / odds.expectedValue;
    rareParts.push_back({n, rareChance(odds)});
  }
  for (std::size_t t = 0; t < report.tiers.size(); ++t) {
    report.tiers[t].observed = totals.tiersWon[t];
    if (static_cast<std::int32_t>(t) + 1 >= kRareTier) {
      report.rare.observed += totals.tiersWon[t];
      report.rare.expected += report.tiers[t].expected;
    }
  }
  // Needs the finished rare count. The comparison is strict, so players with an equal count are
  // not included, and zero rare drops give a share of 0.
  report.shareOfPlayersWithFewerRare = probabilityBelow(rareParts, report.rare.observed);
  report.valueWon = totals.valueWon;
  report.kpSpent = totals.kpSpent;
  return report;
}

}  // namespace casesim::luck
