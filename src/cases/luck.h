#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "content/content.h"

// How a player's own openings compare with the exact odds of the cases they opened.
namespace casesim::luck {

// What a player's phone openings add up to, kept as running totals so that openings rolled off
// the history still count.
struct OpeningTotals {
  std::array<std::int64_t, kMaxCaseCount> openingsByCase{};  // [case index]
  std::array<std::int64_t, kTierCount> tiersWon{};           // [t-1]
  double valueWon = 0.0;                                     // money, the values recorded
  double kpSpent = 0.0;                                      // premium currency paid for the openings
};

// Openings of one case, each a success with the same chance.
struct BinomialPart {
  std::int64_t trials = 0;
  double chance = 0.0;
};

// P(X < k) for X the number of successes over all parts (a Poisson-binomial distribution whose
// trials come in groups of equal chance), computed exactly rather than simulated.
double probabilityBelow(std::span<const BinomialPart> parts, std::int64_t k);

inline constexpr std::int32_t kRareTier = 4;  // tier 4 and above count as rare drops

struct TierLuck {
  std::int64_t observed = 0;
  double expected = 0.0;  // the sum of each opening's chance of the tier
};

struct LuckReport {
  std::int64_t openings = 0;
  std::array<TierLuck, kTierCount> tiers{};
  TierLuck rare;                             // tiers kRareTier..5 together
  double shareOfPlayersWithFewerRare = 0.0;  // of players making the same openings, in [0, 1]
  double valueWon = 0.0;
  double valueExpected = 0.0;
  double kpSpent = 0.0;
  double kpPerMoney = 0.0;  // the best store pack's rate, to weigh winnings against KP spent
};

// The report of the totals against the phone build's exact odds. The content must be valid.
LuckReport luckReport(const Content& content, const OpeningTotals& totals);

}  // namespace casesim::luck
