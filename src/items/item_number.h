#pragma once

#include <cstdint>

namespace casesim {

// Where an item number points: a weapon kind and a skin index inside that kind's arrays.
struct ItemAddress {
  std::int32_t kind = 0;
  std::int32_t index = 0;
  bool operator==(const ItemAddress&) const = default;
};

inline constexpr std::int32_t kItemNumbersPerKind = 1000;
inline constexpr std::int32_t kKnivesKindNumber = 17;

// kind × 1000 + skin index: the number stored in the inventory records.
std::int32_t pack(std::int32_t kind, std::int32_t index);
// Kinds 0..16 own bands of 1000 numbers; knives take everything from 17000 up, and numbers
// below 0 fall to kind 0 with a negative index, which no catalogue entry matches.
ItemAddress unpack(std::int32_t number);

}  // namespace casesim
