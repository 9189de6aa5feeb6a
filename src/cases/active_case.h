#pragma once

#include <cstddef>
#include <cstdint>

#include "economy/keys.h"
#include "platform/preference_store.h"

namespace casesim {

// The chosen case as the case scenes read it. The game only ever writes 0..caseCount-1; any
// other value (an old or tampered store, or a save from content with more cases) reads as the
// first case, so no reader indexes past its arrays.
inline std::int32_t storedActiveCase(const PreferenceStore& store, std::size_t caseCount) {
  const std::int32_t stored = store.getInt(keys::activeCase);
  return stored >= 0 && static_cast<std::size_t>(stored) < caseCount ? stored : 0;
}

}  // namespace casesim
