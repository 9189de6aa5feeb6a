#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"

namespace casesim {

// Which case scene's rules the odds follow.
enum class OddsBuild { Phone, Desktop, Streaming };

// The streaming scene's cases 0..3 have no kind table: the final roll step wins a knife with
// one chance in this many and otherwise any of the kinds 0..16 alike.
inline constexpr std::array<std::int32_t, 4> kStreamingFinalKnifeOneIn = {1000, 100, 20, 100};

// The band a won skin's value is drawn from, as factors of its catalogue price.
struct PriceBand {
  double low = 1.0;
  double high = 1.0;

  double mean() const { return (low + high) / 2.0; }
};

// The phone scene's band of a tier, as the draw draws it (draw::kTierRules); tiers outside 1..5
// keep the catalogue price.
PriceBand phonePriceBand(std::int32_t tier);

// Chance of each weapon kind: each row's share split equally over its span of kinds.
std::array<double, kKindCount> kindChances(const KindTable& table);

// Chance of each weapon kind at the streaming scene's final step for cases 0..3.
std::array<double, kKindCount> streamingFinalStepKindChances(std::int32_t knifeOneIn);

// Chance of each skin of a kind once the kind is won. Knives are uniform over every knife;
// other kinds follow the candidate list's copies (draw::candidateCopies). All zeros when no skin
// can be drawn.
std::vector<double> skinChances(const CatalogueKind& kind, const TierWeights& weights, bool isKnives);

struct CaseOdds {
  std::array<double, kKindCount> kinds{};
  std::vector<std::vector<double>> skins;  // [kind][skin]: chance given the kind
  std::array<double, kTierCount> tiers{};  // [t-1]: chance of a tier-t skin
  double otherTierChance = 0.0;            // skins whose tier lies outside 1..5
  double expectedValue = 0.0;              // money, mean of the won value
  double minValue = 0.0;                   // lowest value an opening can record
  double maxValue = 0.0;                   // highest value an opening can record
  double price = 0.0;                      // premium currency; 0 where openings are free
  double expectedKp = 0.0;                 // expectedValue at the best store pack
  double evRatio = 0.0;                    // expectedKp / price; 0 where openings are free

  double skinChance(int kind, std::size_t skin) const {
    return kinds[static_cast<std::size_t>(kind)] * skins[static_cast<std::size_t>(kind)][skin];
  }
};

// How rare a chance is, as a player reads it: "1 in 412" (the nearest whole number of openings);
// empty for a chance that is not above zero.
std::string oneInText(double chance);

// Exact odds of one opening of case `caseIndex` (0..8) in the given scene. Phone values follow
// the tier's price band; the desktop and streaming scenes record the catalogue price and cost
// nothing. The content must be valid (loadContent checks it).
CaseOdds caseOdds(const Content& content, int caseIndex, OddsBuild build = OddsBuild::Phone);

}  // namespace casesim
