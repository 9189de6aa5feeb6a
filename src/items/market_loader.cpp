#include "items/market_loader.h"

#include <array>
#include <optional>

#include "items/item_card.h"
#include "items/item_manager.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// The entry of tier t in an array of the market, if the array has one.
template <class T>
const T* tierEntry(const std::vector<T>& entries, std::int32_t tier) {
  if (tier < 1 || static_cast<std::size_t>(tier) > entries.size()) return nullptr;
  return &entries[static_cast<std::size_t>(tier - 1)];
}

}  // namespace

void MarketLoader::update() {
  // Only ever opens it: nothing here closes the buy screen again.
  if (engine().pointerButtonWentDown(kSecondaryPointerButton)) buyScreen->setActive(true);
}

void MarketLoader::LoadTarns() { listKind(kTarnKind); }

void MarketLoader::LoadCorvels() { listKind(kCorvelKind); }

void MarketLoader::listKind(std::int32_t kind) {
  const CatalogueKind& skins = ItemManagerScript->kinds[static_cast<std::size_t>(kind)];
  // The count is read again before every pass, as the catalogue's readers all walk it.
  for (std::size_t i = 0; i < skins.count(); ++i) {
    GameObject& card = gameObject().scene().spawn(*itemPrefab, itemSpawnLocation);
    const std::int32_t tier = skins.tiers[i];
    // A tier off the market's arrays would read past them; such a card keeps the template's
    // plate and price, as an inventory card of an unknown tier keeps its plate.
    const Color* plate = tierEntry(tierColors, tier);
    const std::int32_t* price = tierEntry(tierPrices, tier);
    priceBuffer_ = price ? formatInt(*price) : card.child(card::kPriceLabel)->getComponent<Text>()->text;
    fillCard(card,
             {plate ? std::optional<Color>(*plate) : std::nullopt, skins.sprites[i], priceBuffer_, skins.names[i]});
  }
}

const ClassInfo& MarketLoader::classInfo() const {
  static constexpr std::array kOperations = {CASESIM_OPERATION(MarketLoader, LoadTarns),
                                             CASESIM_OPERATION(MarketLoader, LoadCorvels)};
  static const ClassInfo info{"MarketLoader", kOperations};
  return info;
}

void MarketLoader::visitFields(FieldVisitor& v) {
  field(v, "ItemManagerScript", ItemManagerScript);
  field(v, "itemSpawnLocation", itemSpawnLocation);
  field(v, "itemPrefab", itemPrefab);
  field(v, "tierColors", tierColors);
  field(v, "tierPrices", tierPrices);
  field(v, "buyScreen", buyScreen);
}

}  // namespace casesim
