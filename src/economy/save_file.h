#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/preference_store.h"

namespace casesim::saves {

// The file a player exports and imports: one JSON object,
//   {"game": "casesim", "version": 1, "records": {"moneyValue": {"t": "f", "v": 12.5}, ...}}
// with "t" "i" for an int and "f" for a float. Floats are written in their shortest form that
// reads back exactly. A value out of its key's range (keys::inRange: NaN, the infinities, a
// negative balance, an "itemCount" beyond the records present) is written as the game would
// read it, so an export never holds a non-finite number and always imports again. Older exports
// wrote NaN and the infinities as the strings "NaN", "Infinity" and "-Infinity"; they import,
// repaired.
inline constexpr std::string_view kSaveGame = "casesim";
inline constexpr int kSaveVersion = 1;
// The page refuses a larger file before the module sees it. The game's export takes about 68
// bytes an item: 200,000 items are 13.6 MB, 900,000 are 61.7 MB and parse in a heap of 600 MB.
inline constexpr std::size_t kMaxSaveBytes = std::size_t{64} << 20;

using SaveRecords = std::vector<std::pair<std::string, PrefValue>>;

struct ExportedSave {
  std::string text;
  std::size_t keys = 0;     // keys written
  std::size_t leftOut = 0;  // keys this game does not know, left out
};

// Every key of the store the game knows, sorted by key.
ExportedSave exportSave(const PreferenceStore& store);
// For the player, after an export that left keys out; empty when it left none.
std::string leftOutNotice(std::size_t leftOut);

// What an import checks against the game's content (cases/save_rules.h builds it).
struct SaveRules {
  std::vector<float> casePrices;                // KP of each phone case, by case index
  std::int32_t kindCount = 0;                   // weapon kinds a pending opening may have won
  std::int32_t mostAtOnce = 1;                  // openings one pending record may cover
  std::function<bool(std::int32_t)> knowsItem;  // whether an item number names a skin of the catalogue
};

struct ParsedSave {
  SaveRecords records;
  std::string error;   // for the player; empty when the file is a save of this game
  std::string notice;  // for the player: which values were repaired; empty when none
};

// Checks the whole file before anything is taken from it: its size, its shape, its version, no key
// twice in one object, every key's name and every value's type. Any fault refuses the file. Values
// out of range are repaired (keys::inRange; "itemCount" becomes the last record present; a pending
// opening of a case the content lacks is dropped, its price no more than its openings of the case cost), records of
// skins the catalogue lacks are left out, and `notice` names them.
ParsedSave parseSave(std::string_view text, const SaveRules& rules);

std::string tooLargeMessage();

// Why `key` cannot hold a value of `type` in this game's store; empty when it can.
std::string keyProblem(std::string_view key, PrefValue::Type type);

}  // namespace casesim::saves
