#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/preference_store.h"

// Reading and counting stored values that a tampered or old store may hold out of range.
namespace casesim::stored {

// A wallet or level that is NaN or infinite would poison every sum it enters; it reads as absent.
inline float finiteFloat(const PreferenceStore& store, std::string_view key) {
  const float value = store.getFloat(key);
  return std::isfinite(value) ? value : 0.0f;
}

// Counters stop at the largest int instead of wrapping to a negative count.
inline std::int32_t increment(std::int32_t count) {
  return count == std::numeric_limits<std::int32_t>::max() ? count : count + 1;
}

}  // namespace casesim::stored
