#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/color.h"

namespace casesim {

class GameObject;

// The children of an item card, by index, as the inventory and the market fill them.
namespace card {
inline constexpr std::size_t kTierPlate = 0;
inline constexpr std::size_t kItemImage = 1;
inline constexpr std::size_t kSecondImage = 2;
inline constexpr std::size_t kPriceLabel = 3;
inline constexpr std::size_t kNameLabel = 4;
inline constexpr std::size_t kChildCount = 5;
// A card may carry a sixth child, the tier's symbol, so that the tier never reads by colour alone.
inline constexpr std::size_t kTierSymbol = 5;
}  // namespace card

// The inventory's plate colour of a tier 1..5; none for a tier off the scale, which keeps the
// template's colour.
std::optional<Color> tierCardColor(std::int32_t tier);
// Knives always wear gold in the inventory, whatever their tier.
std::optional<Color> inventoryPlateColor(std::int32_t kind, std::int32_t tier);
// The tier the inventory shows for a skin: its own, but 5 for knives, matching the gold plate.
std::int32_t inventoryShownTier(std::int32_t kind, std::int32_t tier);

// The parts of a card that differ between skins; the plate keeps its colour when none is given.
struct CardFace {
  std::optional<Color> plate;
  std::string_view sprite;
  std::string_view price;
  std::string_view name;
  std::string_view tierSymbol = {};  // for cards with a symbol child; empty leaves it as it is
};

void fillCard(GameObject& card, const CardFace& face);

}  // namespace casesim
