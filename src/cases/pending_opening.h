#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace casesim {

class PreferenceStore;
struct DebugLog;

// A phone opening that was charged (or granted by an ad) and has not reached the inventory yet.
// The unlock frame begins it in the same commit as the charge and the reveal frame finishes it in
// the same commit as the inventory record, so a game closed in between finds it at its next start
// and the case scene plays that opening again without charging it twice.
namespace pending {

inline constexpr std::int32_t kNone = -1;

struct Opening {
  std::int32_t caseIndex = kNone;
  float price = 0.0f;         // KP charged; 0 for an opening by advertisement
  std::int32_t kind = kNone;  // the won kind once the roll has ended
  std::int32_t count = 1;     // openings of the case it covers, all charged in `price`
};

// The most openings one press may cover.
inline constexpr std::int32_t kMostAtOnce = 10;

// The pending opening, as stored; empty when there is none.
std::optional<Opening> read(const PreferenceStore& store);
void begin(PreferenceStore& store, std::int32_t caseIndex, float price, std::int32_t count = 1);
// The roll has ended on `kind`: a replay of this opening must end on it too.
void pinKind(PreferenceStore& store, std::int32_t kind);
// The win is recorded; nothing is pending any more. Writes nothing when nothing was pending.
void finish(PreferenceStore& store);
// Why this opening cannot be played on the scene's content (a case or kind it no longer has);
// empty when it can.
std::optional<std::string> unplayable(const Opening& opening, std::size_t caseCount);
// Gives up an opening that cannot be finished: one log line, the KP charged go back to the
// balance, and the record is cleared.
void abandon(PreferenceStore& store, DebugLog& log, const Opening& opening, const std::string& why);

}  // namespace pending
}  // namespace casesim
