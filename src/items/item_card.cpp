/*
 * Turns a skin's kind and tier into a plate colour, and writes a card's face into its fixed child
 * slots. A missing colour travels through as nullopt and leaves the plate untouched.
 */
#include "items/item_card.h"

#include <array>

#include "items/item_number.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// Entry t - 1 belongs to tier t, so knives, shown as tier 5, take the last colour.
constexpr std::array<Color, 5> kTierCardColors = {Color::fromBytes(56, 139, 173), Color::fromBytes(32, 185, 70),
                                                  Color::fromBytes(144, 16, 139), Color::fromBytes(176, 6, 6),
                                                  Color::fromBytes(214, 175, 27)};

// The child must exist and carry a T, as the pointer is dereferenced directly.
template <class T>
T& part(GameObject& card, std::size_t child) {
  return *card.child(child)->getComponent<T>();
}

}  // namespace

std::optional<Color> tierCardColor(std::int32_t tier) {
  if (tier < 1 || tier > static_cast<std::int32_t>(kTierCardColors.size())) return std::nullopt;
  return kTierCardColors[static_cast<std::size_t>(tier - 1)];
}

std::optional<Color> inventoryPlateColor(std::int32_t kind, std::int32_t tier) {
  return tierCardColor(inventoryShownTier(kind, tier));
}

std::int32_t inventoryShownTier(std::int32_t kind, std::int32_t tier) { return kind == kKnivesKindNumber ? 5 : tier; }

void fillCard(GameObject& card, const CardFace& face) {
  if (face.plate) part<Image>(card, card::kTierPlate).color = *face.plate;
  part<Image>(card, card::kItemImage).sprite = face.sprite;
  part<Image>(card, card::kSecondImage).sprite = face.sprite;
  part<Text>(card, card::kPriceLabel).text = face.price;
  part<Text>(card, card::kNameLabel).text = face.name;
  // A five-child card has no index 5, so the count is tested before that child is reached.
  if (card.childCount() > card::kTierSymbol && !face.tierSymbol.empty())
    part<Image>(card, card::kTierSymbol).sprite = face.tierSymbol;
}

}  // namespace casesim
