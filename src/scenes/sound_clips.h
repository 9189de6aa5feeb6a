#pragma once

#include <array>

// The clip ids the scenes give their audio sources; front ends turn each into a sound.
namespace casesim::clips {

inline constexpr const char* kClick = "click";
inline constexpr const char* kBuy = "buy";
inline constexpr const char* kCaseUnlock = "case_unlock";
inline constexpr const char* kCaseOpened = "case_opened";
inline constexpr const char* kReveal = "reveal";
inline constexpr const char* kKnifeReveal = "knife_reveal";
inline constexpr const char* kRollTick = "roll_tick";
inline constexpr const char* kRareReveal = "rare_reveal";  // a tier 4 or 5 win, rising

// Every id above: the page's shell has a voice for each, and a test holds the two lists together.
inline constexpr std::array kAll = {kClick,  kBuy,         kCaseUnlock, kCaseOpened,
                                    kReveal, kKnifeReveal, kRollTick,   kRareReveal};

}  // namespace casesim::clips
