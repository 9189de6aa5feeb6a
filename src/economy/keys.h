#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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
//   "pendingCount" int   how many openings of the case it covers (x5, x10); absent means one
inline constexpr std::string_view pendingCase = "pendingCase";
inline constexpr std::string_view pendingPrice = "pendingPrice";
inline constexpr std::string_view pendingKind = "pendingKind";
inline constexpr std::string_view pendingCount = "pendingCount";

// Our own: the history of phone openings, written in the reveal's frame together with the
// inventory record. The last kHistoryKept entries are kept in a ring; entry n (counted from 0)
// sits in slot n mod kHistoryKept. The running totals keep counting what rolled off the ring.
//   "historyCount"          int   entries ever appended (the next entry's n)
//   "history" + s + "Case"  int   slot s (0..499): the opened case's index
//   "history" + s + "Item"  int   the won item number
//   "history" + s + "Tier"  int   the won skin's tier, 1..5
//   "history" + s + "Value" float the recorded value, money units
//   "history" + s + "Kp"    float the KP paid; 0.0 for an opening by advertisement
//   "historyOpened" + c     int   openings of case c (0..8)
//   "historyTier" + t       int   skins of tier t (1..5) won
//   "historyValueWon"       float money value of every win
//   "historyKpSpent"        float KP paid for every opening
//   "historyBestItem"       int   the item number of the most valuable win; absent before any
//   "historyBestValue"      float its value
// The desktop and streaming scenes keep a history of their own, without values or payment:
//   "freeHistoryCount"                       int  entries ever appended
//   "freeHistory" + s + "Case"/"Item"/"Tier" int  as above
inline constexpr std::int32_t kHistoryKept = 500;
inline constexpr std::string_view historyCount = "historyCount";
inline constexpr std::string_view historyValueWon = "historyValueWon";
inline constexpr std::string_view historyKpSpent = "historyKpSpent";
inline constexpr std::string_view historyBestItem = "historyBestItem";
inline constexpr std::string_view historyBestValue = "historyBestValue";
inline constexpr std::string_view freeHistoryCount = "freeHistoryCount";

// Our own: how often each skin was won in phone openings, for the album; written in the reveal's
// frame together with the inventory record.
//   "skinWon" + n     int  wins of the skin with item number n (0..17999)
//   "skinWonCounted"  int  1 once the counters hold every win; a save from before they existed
//                          has none, and its history and inventory are counted into them once
inline constexpr std::string_view skinWonCounted = "skinWonCounted";

// What a save may hold under a key. Every float is finite. Counts never go below zero; amounts of
// money or KP and upgrade levels lie in [0, kMaxAmount], which shows in at most 13 digits and so
// fits every label, where a tampered 3.4e38 would show as 39 digits or, doubled, as a word.
enum class Range : std::uint8_t { Any, NotNegative, Amount };
inline constexpr float kMaxAmount = 1e12f;

struct KeySchema {
  std::string_view key;
  PrefValue::Type type;
  Range range = Range::Any;
};

// The fixed keys. A new key is one line here.
inline constexpr std::array kFixedKeys = {
    KeySchema{moneyValue, PrefValue::Type::Float, Range::Amount},
    KeySchema{moneyUpdateLvl, PrefValue::Type::Float, Range::Amount},
    KeySchema{moneyUpdateAutoLvl, PrefValue::Type::Float, Range::Amount},
    KeySchema{clickCount, PrefValue::Type::Int},
    KeySchema{totalClick, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{totalCollectedMoney, PrefValue::Type::Float, Range::Amount},
    KeySchema{totalSpendedMoney, PrefValue::Type::Float, Range::Amount},
    KeySchema{totalEarnedMoney, PrefValue::Type::Float, Range::Amount},
    KeySchema{totalCaseOpened, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{kestrinPoint, PrefValue::Type::Float, Range::Amount},
    KeySchema{rankNumber, PrefValue::Type::Int},
    KeySchema{rankPoint, PrefValue::Type::Int},
    KeySchema{activeCase, PrefValue::Type::Int},
    KeySchema{scrollXPos, PrefValue::Type::Float},
    KeySchema{adsPlayTime, PrefValue::Type::Int},
    KeySchema{offer, PrefValue::Type::Float, Range::Amount},
    KeySchema{offerNumber, PrefValue::Type::Int},
    KeySchema{itemCount, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{caseCount, PrefValue::Type::Int},
    KeySchema{pendingCase, PrefValue::Type::Int},
    KeySchema{pendingPrice, PrefValue::Type::Float, Range::Amount},
    KeySchema{pendingKind, PrefValue::Type::Int},
    KeySchema{pendingCount, PrefValue::Type::Int},
    KeySchema{historyCount, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{historyValueWon, PrefValue::Type::Float, Range::Amount},
    KeySchema{historyKpSpent, PrefValue::Type::Float, Range::Amount},
    KeySchema{historyBestItem, PrefValue::Type::Int},
    KeySchema{historyBestValue, PrefValue::Type::Float, Range::Amount},
    KeySchema{freeHistoryCount, PrefValue::Type::Int, Range::NotNegative},
    KeySchema{skinWonCounted, PrefValue::Type::Int},
};

// The numbered families of our own keys: prefix, a number in [first, last] in plain decimal, and
// one of the family's suffixes, each with its type and range.
struct FamilyMember {
  std::string_view suffix;
  PrefValue::Type type;
  Range range = Range::Any;
};

struct KeyFamily {
  std::string_view prefix;
  std::int32_t first;
  std::int32_t last;
  std::span<const FamilyMember> members;
};

namespace history {
inline constexpr std::string_view kPrefix = "history";
inline constexpr std::string_view kFreePrefix = "freeHistory";
inline constexpr std::string_view kCase = "Case";
inline constexpr std::string_view kItem = "Item";
inline constexpr std::string_view kTier = "Tier";
inline constexpr std::string_view kValue = "Value";
inline constexpr std::string_view kKp = "Kp";
inline constexpr std::string_view kOpenedPrefix = "historyOpened";
inline constexpr std::string_view kTierPrefix = "historyTier";

inline constexpr std::array kEntryMembers = {
    FamilyMember{kCase, PrefValue::Type::Int},
    FamilyMember{kItem, PrefValue::Type::Int},
    FamilyMember{kTier, PrefValue::Type::Int},
    FamilyMember{kValue, PrefValue::Type::Float, Range::Amount},
    FamilyMember{kKp, PrefValue::Type::Float, Range::Amount},
};
inline constexpr std::array kFreeEntryMembers = {
    FamilyMember{kCase, PrefValue::Type::Int},
    FamilyMember{kItem, PrefValue::Type::Int},
    FamilyMember{kTier, PrefValue::Type::Int},
};
inline constexpr std::array kCounterMembers = {FamilyMember{{}, PrefValue::Type::Int, Range::NotNegative}};
}  // namespace history

inline constexpr std::string_view kSkinWonPrefix = "skinWon";
inline constexpr std::int32_t kLastItemNumber = 17999;

inline constexpr std::array kFamilies = {
    KeyFamily{history::kPrefix, 0, kHistoryKept - 1, history::kEntryMembers},
    KeyFamily{history::kFreePrefix, 0, kHistoryKept - 1, history::kFreeEntryMembers},
    KeyFamily{history::kOpenedPrefix, 0, 8, history::kCounterMembers},
    KeyFamily{history::kTierPrefix, 1, 5, history::kCounterMembers},
    KeyFamily{kSkinWonPrefix, 0, kLastItemNumber, history::kCounterMembers},
};

// prefix + n + suffix, into `buffer` (overwritten), without allocating once it has grown.
std::string_view familyKey(std::string_view prefix, std::int32_t n, std::string_view suffix, std::string& buffer);

// The inventory record families: "item" + n and "item" + n + "Value", n from 1, plain decimal.
inline constexpr std::string_view kItemPrefix = "item";
inline constexpr std::string_view kItemValueSuffix = "Value";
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
// may not go there, reads as 0; an amount above kMaxAmount reads as kMaxAmount. A value already in
// range comes back as it is. A key this game does not know keeps its value but for a non-finite float.
PrefValue inRange(std::string_view key, const PrefValue& value);
// `value` as `key` holds it: of its schema type (a float cut to a whole number within the int range,
// NaN as 0; an int as the nearest float), then in its range. Empty for a key this game does not know.
std::optional<PrefValue> asSchema(std::string_view key, const PrefValue& value);
// An amount of money or KP as a save may hold it (Range::Amount).
float amountInRange(float value);

// Whether `key` may hold `value` as it is: a key this game knows, of its type, with a value
// inRange() leaves alone. How rows read back from a damaged store are judged.
bool holds(std::string_view key, const PrefValue& value);

}  // namespace casesim::keys
