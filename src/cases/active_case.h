#pragma once

#include <cstdint>

#include "content/content.h"
#include "economy/keys.h"
#include "platform/preference_store.h"

namespace casesim {

// The chosen case as the case scenes read it. The game only ever writes 0..8; any other value
// (an old or tampered store) reads as the first case, so no reader indexes past its arrays.
inline std::int32_t storedActiveCase(const PreferenceStore& store) {
  const std::int32_t stored = store.getInt(keys::activeCase);
  return stored >= 0 && stored < kCaseCount ? stored : 0;
}

}  // namespace casesim
