/*
 * Turns random numbers into a weapon kind, a skin or knife index, and a price. drawKind picks a
 * rate and resolves it through kindForRate; appendCandidates builds the weighted list that
 * drawCandidate picks from; tierReveal supplies the band for drawBandPrice. Nothing is kept
 * between calls, so results depend on the arguments and on the order in which callers use the
 * Random.
 */
#include "cases/draw.h"

namespace casesim::draw {

std::optional<std::int32_t> kindForRate(const KindTable& table, std::int32_t rate, Random& random) {
  for (const KindRow& row : table) {
    if (rate < row.rateFrom || rate > row.rateTo) continue;
    // A fixed kind takes no second number from random, so how many numbers a draw uses depends on
    // the row.
    if (row.kindFrom == row.kindTo) return row.kindFrom;
    // The integer range excludes its upper end, hence the + 1: a row from 3 to 5 draws from
    // range(3, 6).
    return random.range(row.kindFrom, row.kindTo + 1);
  }
  return std::nullopt;
}

std::optional<KindDraw> drawKind(const KindTable& table, Random& random) {
  const std::int32_t rate = random.range(1, 101);
  const auto kind = kindForRate(table, rate, random);
  if (!kind) return std::nullopt;
  return KindDraw{rate, *kind};
}

std::int32_t candidateCopies(std::int32_t tier, std::span<const std::int32_t> weights) {
  if (tier == 5) return 1;
  if (tier < 1 || tier > 4 || static_cast<std::size_t>(tier) > weights.size()) return 0;
  return weights[static_cast<std::size_t>(tier - 1)] > 0 ? weights[static_cast<std::size_t>(tier - 1)] : 0;
}

void appendCandidates(std::vector<std::int32_t>& list, std::span<const std::int32_t> tiers,
                      std::span<const std::int32_t> weights) {
  // Repeating an index is what weights it: tiers {1, 5} with a first weight of 3 append 0, 0, 0,
  // 1.
  for (std::size_t i = 0; i < tiers.size(); ++i)
    list.insert(list.end(), static_cast<std::size_t>(candidateCopies(tiers[i], weights)), static_cast<std::int32_t>(i));
}

std::optional<std::int32_t> drawCandidate(const std::vector<std::int32_t>& list, Random& random) {
  if (list.empty()) return std::nullopt;
  return list[static_cast<std::size_t>(random.range(0, static_cast<std::int32_t>(list.size())))];
}

std::optional<std::int32_t> drawKnife(std::size_t knifeCount, Random& random) {
  if (knifeCount == 0) return std::nullopt;
  return random.range(0, static_cast<std::int32_t>(knifeCount));
}

std::optional<TierReveal> tierReveal(std::int32_t tier) {
  if (tier < 1 || tier > kTierCount) return std::nullopt;
  const TierRule& rule = kTierRules[static_cast<std::size_t>(tier - 1)];
  return TierReveal{static_cast<float>(rule.below), static_cast<float>(rule.above), rule.pitch};
}

float drawBandPrice(float price, const TierReveal& reveal, Random& random) {
  // For tier 1 and a price of 10 the band runs from 5 to 11.
  const float low = price + price * (-reveal.below);
  const float high = price + price * reveal.above;
  return random.range(low, high);
}

}  // namespace casesim::draw
