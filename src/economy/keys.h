#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every preference key the game reads or writes. No key literal appears anywhere else.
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

// The inventory record families: "item" + n and "item" + n + "Value", n from 1, plain decimal.
std::string itemKey(std::int32_t n);
std::string itemValueKey(std::int32_t n);
// Allocation-free forms for loops over many records; the buffer is overwritten each call.
std::string_view itemKey(std::int32_t n, std::string& buffer);
std::string_view itemValueKey(std::int32_t n, std::string& buffer);

}  // namespace casesim::keys
