#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/preference_store.h"

// Every preference key the game reads or writes, the one type each is written with, and the range
// a save may hold it in. No key literal appears anywhere else.
namespace casesim::keys {

inline constexpr std::string_view moneyValue = "moneyValue";
inline constexpr std::string_view moneyUpdateLvl = "moneyUpdateLvl";
inline constexpr std::string_view moneyUpdateAutoLvl = "moneyUpdateAutoLvl";
inline constexpr std::string_view clickCount = "clickCount";
inline constexpr std::string_view totalClick = "totalClick";
inline constexpr std::string_view totalCollectedMoney = "totalCollectedMoney";
inline constexpr std::string_view totalSpendedMoney = "totalSpendedMoney";
inline constexpr std::string_view totalEarnedMoney = "totalEarnedMoney";
inline constexpr std::string_view totalCaseOpened = "totalCaseOpened";
inline constexpr std::string_view kestrinPoint = "kestrinPoint";
inline constexpr std::string_view rankNumber = "rankNumber";
inline constexpr std::string_view rankPoint = "rankPoint";
inline constexpr std::string_view activeCase = "activeCase";
inline constexpr std::string_view scrollXPos = "scrollXPos";
inline constexpr std::string_view adsPlayTime = "adsPlayTime";
inline constexpr std::string_view offer = "offer";
inline constexpr std::string_view offerNumber = "offerNumber";
inline constexpr std::string_view itemCount = "itemCount";
inline constexpr std::string_view caseCount = "caseCount";

// Our own: the phone opening that has been paid for (or granted by an ad) and not yet recorded
// in the inventory. Written in the unlock tap's frame together with the charge, cleared in the
// reveal's frame together with the inventory record, so a game closed during the roll finishes
// the same opening at its next start instead of losing it.
//   "pendingCase"  int   the opened case's index; -1 (or absent) when no opening is pending
//   "pendingPrice" float the KP charged for it; 0.0 for an opening by advertisement
//   "pendingKind"  int   the won weapon kind once the roll has ended; -1 while it still rolls
inline constexpr std::string_view pendingCase = "pendingCase";
inline constexpr std::string_view pendingPrice = "pendingPrice";
inline constexpr std::string_view pendingKind = "pendingKind";

// What a save may hold under a key. Balances and totals never go below zero; every float is finite.
enum class Range : std::uint8_t { Any, NotNegative };

struct KeySchema {
  std::string_view key;
  PrefValue::Type type;
  Range range = Range::Any;
};

// The fixed keys. A new key is one line here.
inline constexpr std::array kFixedKeys = {
    KeySchema{moneyValue, PrefValue::Type::Float, Range::NotNegative},
    KeySchema{moneyUpdateLvl, PrefValue::Type::Float},
    KeySchema{moneyUpdateAutoLvl, PrefValue::Type::Float},
    KeySchema{clickCount, PrefValue::Type::Int},
    KeySchema{totalClick, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{totalCollectedMoney, PrefValue::Type::Float, Range::NotNegative},
    KeySchema{totalSpendedMoney, PrefValue::Type::Float, Range::NotNegative},
    KeySchema{totalEarnedMoney, PrefValue::Type::Float, Range::NotNegative},
    KeySchema{totalCaseOpened, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{kestrinPoint, PrefValue::Type::Float, Range::NotNegative},
    KeySchema{rankNumber, PrefValue::Type::Int},
    KeySchema{rankPoint, PrefValue::Type::Int},
    KeySchema{activeCase, PrefValue::Type::Int},
    KeySchema{scrollXPos, PrefValue::Type::Float},
    KeySchema{adsPlayTime, PrefValue::Type::Int},
    KeySchema{offer, PrefValue::Type::Float},
    KeySchema{offerNumber, PrefValue::Type::Int},
    KeySchema{itemCount, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{caseCount, PrefValue::Type::Int},
    KeySchema{pendingCase, PrefValue::Type::Int},
    KeySchema{pendingPrice, PrefValue::Type::Float, Range::NotNegative},
    KeySchema{pendingKind, PrefValue::Type::Int},
};

// The inventory record families: "item" + n and "item" + n + "Value", n from 1, plain decimal.
std::string itemKey(std::int32_t n);
std::string itemValueKey(std::int32_t n);
// Allocation-free forms for loops over many records; the buffer is overwritten each call.
std::string_view itemKey(std::int32_t n, std::string& buffer);
std::string_view itemValueKey(std::int32_t n, std::string& buffer);

// A key of the record families, read back: its number n (as the game writes it: from 1, no sign,
// no leading zero) and whether it is the "Value" of the pair.
struct ItemRecordKey {
  std::int32_t number = 0;
  bool isValue = false;
};
std::optional<ItemRecordKey> parseItemKey(std::string_view key);

// The schema of any key, fixed or of a record family; empty for a key this game does not know.
std::optional<KeySchema> schemaOf(std::string_view key);
std::optional<PrefValue::Type> typeOf(std::string_view key);

// `value` brought into the range of `key`: a non-finite float, or a value below zero where the key
// may not go there, reads as 0. A value already in range comes back as it is.
PrefValue inRange(std::string_view key, const PrefValue& value);

}  // namespace casesim::keys
