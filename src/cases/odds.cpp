/*
 * Turns a case's kind table, its tier weights and the catalogue into probabilities by plain
 * arithmetic, with no random draw. caseOdds picks the kind chances and weights of the scene, then
 * walks the kinds and multiplies each kind's chance by the skin chances within it, adding the
 * products into the tier, value and range figures. Price bands and candidate counts come from
 * draw::, so a change to those rules moves these odds too. Nothing is kept between calls.
 */
#include "cases/odds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cases/draw.h"
#include "platform/number_format.h"

namespace casesim {

PriceBand phonePriceBand(std::int32_t tier) {
  if (tier < 1 || tier > kTierCount) return {1.0, 1.0};
  const draw::TierRule& rule = draw::kTierRules[static_cast<std::size_t>(tier - 1)];
  return {1.0 - rule.below, 1.0 + rule.above};
}

// NaN fails the test as well and gives an empty text. The cap comes before the cast because a
// double beyond int32 has no defined conversion. A chance of 0.00243 gives 411.5, which rounds to
// "1 in 412".
std::string oneInText(double chance) {
  if (!(chance > 0.0)) return {};
  const double n = std::min(std::round(1.0 / chance), double{std::numeric_limits<std::int32_t>::max()});
  return "1 in " + formatInt(std::max(static_cast<std::int32_t>(n), 1));
}

// Rates are counted in hundredths with both ends included: a row of rates 1 to 20 over kinds 0 to
// 3 has share 0.2 and adds 0.05 to each. Rows that name the same kind add up.
std::array<double, kKindCount> kindChances(const KindTable& table) {
  std::array<double, kKindCount> chances{};
  for (const KindRow& row : table) {
    double share = (row.rateTo - row.rateFrom + 1) / 100.0;
    int span = row.kindTo - row.kindFrom + 1;
    for (int k = row.kindFrom; k <= row.kindTo; ++k) {
      chances[static_cast<std::size_t>(k)] += share / span;
    }
  }
  return chances;
}

// kKnivesKind serves as the knives' index and as the number of kinds before it. One in 20 gives
// knives 0.05 and each other kind 0.95 / kKnivesKind, so the chances sum to 1.
std::array<double, kKindCount> streamingFinalStepKindChances(std::int32_t knifeOneIn) {
  std::array<double, kKindCount> chances{};
  double knife = 1.0 / knifeOneIn;
  chances.fill((1.0 - knife) / kKnivesKind);
  chances[kKnivesKind] = knife;
  return chances;
}

std::vector<double> skinChances(const CatalogueKind& kind, const TierWeights& weights, bool isKnives) {
  std::vector<double> chances(kind.count(), 0.0);
  if (isKnives) {
    std::fill(chances.begin(), chances.end(), 1.0 / static_cast<double>(std::max<std::size_t>(kind.count(), 1)));
    return chances;
  }
  std::int64_t total = 0;
  for (std::size_t s = 0; s < kind.count(); ++s) {
    total += draw::candidateCopies(kind.tiers[s], weights);
  }
  // Without this return the division below would be 0 / 0 and fill the odds with NaN. Copies of 3,
  // 1 and 1 would give 0.6, 0.2 and 0.2.
  if (total == 0) {
    return chances;
  }
  for (std::size_t s = 0; s < kind.count(); ++s) {
    chances[s] = static_cast<double>(draw::candidateCopies(kind.tiers[s], weights)) / static_cast<double>(total);
  }
  return chances;
}

namespace {

const TierWeights& weightsFor(const CaseContent& cases, int caseIndex, OddsBuild build) {
  auto c = static_cast<std::size_t>(caseIndex);
  switch (build) {
    case OddsBuild::Desktop:
      return cases.desktop.tierWeights[c];
    case OddsBuild::Streaming:
      return cases.streaming.tierWeights[c];
    case OddsBuild::Phone:
      break;
  }
  return cases.tierWeights[c];
}

std::array<double, kKindCount> kindChancesFor(const CaseContent& cases, int caseIndex, OddsBuild build) {
  if (build == OddsBuild::Streaming && caseIndex < static_cast<int>(kStreamingFinalKnifeOneIn.size())) {
    return streamingFinalStepKindChances(kStreamingFinalKnifeOneIn[static_cast<std::size_t>(caseIndex)]);
  }
  return kindChances(cases.kindTables[static_cast<std::size_t>(caseIndex)]);
}

}  // namespace

CaseOdds caseOdds(const Content& content, int caseIndex, OddsBuild build) {
  CaseOdds odds;
  odds.kinds = kindChancesFor(content.cases, caseIndex, build);
  const TierWeights& weights = weightsFor(content.cases, caseIndex, build);
  // Infinity lets the first skin that can be drawn set the minimum.
  odds.minValue = std::numeric_limits<double>::infinity();
  odds.maxValue = 0.0;
  for (int k = 0; k < kKindCount; ++k) {
    const CatalogueKind& kind = content.catalogue.kinds[static_cast<std::size_t>(k)];
    odds.skins.push_back(skinChances(kind, weights, k == kKnivesKind));
    double kindChance = odds.kinds[static_cast<std::size_t>(k)];
    for (std::size_t s = 0; s < kind.count(); ++s) {
      double chance = kindChance * odds.skins.back()[s];
      // A skin that cannot be drawn must not widen the value range.
      if (chance <= 0.0) {
        continue;
      }
      std::int32_t tier = kind.tiers[s];
      (tier >= 1 && tier <= kTierCount ? odds.tiers[static_cast<std::size_t>(tier - 1)] : odds.otherTierChance) +=
          chance;
      PriceBand band = build == OddsBuild::Phone ? phonePriceBand(tier) : PriceBand{};
      double price = kind.prices[s];
      odds.expectedValue += chance * price * band.mean();
      odds.minValue = std::min(odds.minValue, price * band.low);
      odds.maxValue = std::max(odds.maxValue, price * band.high);
    }
  }
  // Still true only when no skin could be drawn, so an infinite minimum never leaves this
  // function.
  if (odds.minValue > odds.maxValue) {
    odds.minValue = 0.0;
  }
  odds.expectedKp = odds.expectedValue * content.economy.bestKpPerMoney();
  if (build == OddsBuild::Phone) {
    odds.price = content.cases.caseCosts[static_cast<std::size_t>(caseIndex)];
    odds.evRatio = odds.price > 0.0 ? odds.expectedKp / odds.price : 0.0;
  }
  return odds;
}

}  // namespace casesim
