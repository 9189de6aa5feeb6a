#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cases/luck.h"

namespace casesim {

class PreferenceStore;

// The history of a player's openings, kept in the store (keys.h lists its keys): a ring of the
// last keys::kHistoryKept entries and running totals that keep counting what rolled off it.
namespace history {

struct Entry {
  std::int32_t caseIndex = 0;
  std::int32_t itemNumber = 0;
  std::int32_t tier = 0;
  float value = 0.0f;
  float kp = 0.0f;  // KP paid; 0 for an opening by advertisement

  bool byAd() const { return kp <= 0.0f; }
};

struct BestDrop {
  std::int32_t itemNumber = 0;
  float value = 0.0f;
};

struct Totals {
  std::int32_t count = 0;  // entries ever appended
  luck::OpeningTotals openings;
  std::optional<BestDrop> best;
};

// Appends a phone opening: the ring slot and every running total, in the caller's frame.
void append(PreferenceStore& store, const Entry& entry);
Totals readTotals(const PreferenceStore& store);
// The kept entries, newest first, at most `limit`.
std::vector<Entry> readLatest(const PreferenceStore& store, std::int32_t limit = 500);

// The desktop and streaming scenes' own history: case, skin and tier only.
struct FreeEntry {
  std::int32_t caseIndex = 0;
  std::int32_t itemNumber = 0;
  std::int32_t tier = 0;
};
void appendFree(PreferenceStore& store, const FreeEntry& entry);
std::int32_t freeCount(const PreferenceStore& store);
std::vector<FreeEntry> readLatestFree(const PreferenceStore& store, std::int32_t limit = 500);

}  // namespace history
}  // namespace casesim
