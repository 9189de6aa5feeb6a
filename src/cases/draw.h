#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "content/content.h"
#include "platform/random.h"

// The draws that decide a win, shared by the phone, desktop and streaming case scenes.
namespace casesim::draw {

struct KindDraw {
  std::int32_t rate = 0;  // 1..100
  std::int32_t kind = 0;  // 0..17
};

// The kind of a rate by the table: a fixed kind, or a second draw in the row's span.
// Empty when no row holds the rate (content validation rules that out).
std::optional<std::int32_t> kindForRate(const KindTable& table, std::int32_t rate, Random& random);
// A rate uniform in [1, 101), then its kind.
std::optional<KindDraw> drawKind(const KindTable& table, Random& random);

// How often a skin of `tier` enters the candidate list: weights[t-1] for tiers 1..4 (none if
// zero or negative), once for tier 5, never for any other tier or a missing weight.
std::int32_t candidateCopies(std::int32_t tier, std::span<const std::int32_t> weights);
// Appends the candidates of one kind, skin index by skin index; the list is never cleared.
void appendCandidates(std::vector<std::int32_t>& list, std::span<const std::int32_t> tiers,
                      std::span<const std::int32_t> weights);
// A uniform pick from the list; empty when the list is.
std::optional<std::int32_t> drawCandidate(const std::vector<std::int32_t>& list, Random& random);
// Every knife can be won: a uniform index over all of them (empty when there are none).
std::optional<std::int32_t> drawKnife(std::size_t knifeCount, Random& random);

// What a won skin of each tier 1..5 records and sounds like: its value is drawn in the band
// [p - p*below, p + p*above] around the catalogue price p, and the reveal plays at the pitch. The
// one table of the bands: the odds, the drop-rates panel and the luck report read it too.
struct TierRule {
  double below;
  double above;
  float pitch;
};
inline constexpr std::array<TierRule, kTierCount> kTierRules = {{
    {0.5, 0.1, 2.0f},
    {0.5, 0.2, 1.5f},
    {0.2, 0.3, 1.0f},
    {0.1, 0.3, 0.75f},
    {0.1, 0.3, 0.5f},
}};

// A tier's rule in the single precision the draw computes in; empty outside tiers 1..5.
struct TierReveal {
  float below;
  float above;
  float pitch;
};
std::optional<TierReveal> tierReveal(std::int32_t tier);
// The value drawn in the tier's band, in single precision as the game stores it.
float drawBandPrice(float price, const TierReveal& reveal, Random& random);

}  // namespace casesim::draw
