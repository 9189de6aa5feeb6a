#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "economy/keys.h"
#include "platform/preference_store.h"

// Reading, summing and counting stored values that a tampered or old store may hold out of range.
namespace casesim::stored {

// The one guard every shown or summed float passes: NaN or infinity would poison every sum it
// enters and show as a word in a label, so it counts and shows as 0.
inline float finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// A stored float as the save schema lets the game use it (keys::inRange): finite, and an amount or
// an upgrade level in [0, keys::kMaxAmount], so a tampered store can neither drive the wallet below
// zero through the game's own sums nor show a number no label has room for.
inline float finiteFloat(const PreferenceStore& store, std::string_view key) {
  return keys::inRange(key, PrefValue::ofFloat(store.getFloat(key))).f;
}

// Money sums stop at the largest amount a save keeps (keys::kMaxAmount) instead of running on to
// infinity, which the guard above would then read back as 0 and so wipe a wallet or a total; the
// game so never writes an amount its own save would refuse (a salvage keeps only rows in range).
inline float add(float a, float b) { return std::clamp(finite(a) + finite(b), -keys::kMaxAmount, keys::kMaxAmount); }

// Counters stop at the largest int instead of wrapping to a negative count.
inline std::int32_t increment(std::int32_t count) {
  return count == std::numeric_limits<std::int32_t>::max() ? count : count + 1;
}

}  // namespace casesim::stored
