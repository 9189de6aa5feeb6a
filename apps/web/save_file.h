#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/preference_store.h"

namespace casesim::web {

// The file a player exports and imports: one JSON object,
//   {"game": "casesim", "version": 1, "records": {"moneyValue": {"t": "f", "v": 12.5}, ...}}
// with "t" "i" for an int and "f" for a float. Floats are written in their shortest form that
// reads back exactly; NaN and the infinities, which a damaged store may hold, as the strings
// "NaN", "Infinity" and "-Infinity", so that an export always imports as it was.
inline constexpr std::string_view kSaveGame = "casesim";
inline constexpr int kSaveVersion = 1;

using SaveRecords = std::vector<std::pair<std::string, PrefValue>>;

// Every key of the store, sorted by key.
std::string exportSave(const PreferenceStore& store);

struct ParsedSave {
  SaveRecords records;
  std::string error;  // for the player; empty when the file is a save of this game
};

// Checks the whole file before anything is taken from it: its shape, its version, every key's
// name and every value's type. Any fault refuses the file.
ParsedSave parseSave(std::string_view text);

// Why `key` cannot hold a value of `type` in this game's store; empty when it can.
std::string keyProblem(std::string_view key, PrefValue::Type type);

}  // namespace casesim::web
