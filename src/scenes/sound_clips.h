#pragma once

// The clip ids the scenes give their audio sources; front ends turn each into a sound.
namespace casesim::clips {

inline constexpr const char* kClick = "click";
inline constexpr const char* kBuy = "buy";
inline constexpr const char* kCaseUnlock = "case_unlock";
inline constexpr const char* kCaseOpened = "case_opened";
inline constexpr const char* kReveal = "reveal";
inline constexpr const char* kKnifeReveal = "knife_reveal";
inline constexpr const char* kRollTick = "roll_tick";

}  // namespace casesim::clips
