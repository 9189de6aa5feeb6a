#pragma once

#include <cstdint>

namespace casesim {

class PreferenceStore;

// How often each skin was won in phone openings (keys.h: "skinWon" + item number), which the
// album reads. The reveal adds each win in the frame that records it.
namespace wins {

// Counts one more win of `itemNumber`. A save from before the counters is first counted from
// what it still holds, so the counters never start from nothing under an old collection.
void add(PreferenceStore& store, std::int32_t itemNumber);
// Wins of `itemNumber` as counted; run countFromBefore first on a save that may predate them.
std::int32_t count(const PreferenceStore& store, std::int32_t itemNumber);
// Fills the counters of a save from before them, once: per skin, the larger of its kept history
// entries and its inventory records (both are wins, and either may hold wins the other lost to
// the history ring or a sale). Does nothing once the counters exist.
void countFromBefore(PreferenceStore& store);

}  // namespace wins
}  // namespace casesim
