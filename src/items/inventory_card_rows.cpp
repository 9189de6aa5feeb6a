/*
 * Works out what an inventory card shows from its row of item address and value, taking everything
 * else from the template and the item manager. The key that add() returns is what the other calls
 * use to find the row. fill() writes a real card, while labelText(), labelNumber() and
 * spriteName() answer for the same card without one, so a change to what fill() writes has to be
 * made in them too. The template and the item manager are held by pointer and must outlive this
 * object.
 */
#include "items/inventory_card_rows.h"

#include <utility>

#include "items/item_card.h"
#include "items/item_manager.h"
#include "platform/ui.h"

namespace casesim {

namespace {

constexpr std::string_view kPricePrefix = "$";

}  // namespace

// templateLabel() reads prototype_, so that member must stay declared ahead of the three flags,
// which are initialised in declaration order.
InventoryCardRows::InventoryCardRows(const GameObject& prototype, const ItemManager& items, NumberCulture culture,
                                     std::vector<std::string> tierSymbols)
    : prototype_(&prototype),
      items_(&items),
      culture_(culture),
      tierSymbols_(std::move(tierSymbols)),
      showsPrice_(templateLabel(card::kPriceLabel) != nullptr),
      showsName_(templateLabel(card::kNameLabel) != nullptr),
      showsSymbol_(prototype.childCount() > card::kTierSymbol &&
                   prototype.child(card::kTierSymbol)->getComponent<Image>() != nullptr) {}

std::uint32_t InventoryCardRows::add(ItemAddress address, float value) {
  rows_.push_back({address, value});
  // The key is the row's index; rows are only ever appended, so keys handed out earlier stay
  // valid.
  return static_cast<std::uint32_t>(rows_.size() - 1);
}

void InventoryCardRows::priceLabel(const Row& row, std::string& out) const {
  // Assigning drops whatever the caller's buffer held, since appendNumber() only adds to it.
  out = kPricePrefix;
  appendNumber(out, row.value, "0.00", culture_);
}

std::string_view InventoryCardRows::tierSymbol(std::int32_t tier) const {
  // Tiers count from 1: with five symbols, tier 5 reads index 4, while tiers 0 and 6 give an empty
  // view.
  if (tier < 1 || static_cast<std::size_t>(tier) > tierSymbols_.size()) return {};
  return tierSymbols_[static_cast<std::size_t>(tier - 1)];
}

void InventoryCardRows::fill(GameObject& card, std::uint32_t key) const {
  const Row& row = rows_[key];
  std::string price;
  priceLabel(row, price);
  const std::int32_t tier = items_->tier(row.address);
  fillCard(card, {inventoryPlateColor(row.address.kind, tier), items_->sprite(row.address), price,
                  items_->name(row.address), tierSymbol(inventoryShownTier(row.address.kind, tier))});
}

const Text* InventoryCardRows::templateLabel(std::size_t index) const {
  return index < prototype_->childCount() ? prototype_->child(index)->getComponent<Text>() : nullptr;
}

// The price and the name are the only labels fill() writes; any other label keeps the template's text.
bool InventoryCardRows::labelText(std::uint32_t key, std::size_t index, std::string& out) const {
  if (index == card::kNameLabel && showsName_) {
    out = items_->name(rows_[key].address);
    return true;
  }
  const Text* label = templateLabel(index);
  if (!label) return false;
  const Row& row = rows_[key];
  if (index == card::kPriceLabel)
    priceLabel(row, out);
  else if (index == card::kNameLabel)
    out = items_->name(row.address);
  else
    out = label->text;
  return true;
}

// A price read past its "$" in the culture it was written in is the value's own read-back, which
// needs no text; the sort reads a million of them.
std::optional<float> InventoryCardRows::labelNumber(std::uint32_t key, std::size_t index, std::size_t prefix,
                                                    const NumberCulture& culture) const {
  if (index == card::kPriceLabel && prefix == kPricePrefix.size() && culture == culture_ && showsPrice_)
    return centsReadBack(rows_[key].value);
  return DeferredChildren::labelNumber(key, index, prefix, culture);
}

// The pictures and the tier symbol are the sprites fill() writes; the rest keep the template's.
bool InventoryCardRows::spriteName(std::uint32_t key, std::size_t index, std::string& out) const {
  const Row& row = rows_[key];
  if (index == card::kTierSymbol && showsSymbol_) {
    const std::string_view symbol = tierSymbol(inventoryShownTier(row.address.kind, items_->tier(row.address)));
    // A tier without a symbol leaves the answer to the base class.
    if (symbol.empty()) return DeferredChildren::spriteName(key, index, out);
    out = symbol;
    return true;
  }
  if (index != card::kItemImage && index != card::kSecondImage) return DeferredChildren::spriteName(key, index, out);
  // The base call decides whether there is a sprite to name at all; the name it writes is then
  // replaced by the item's.
  if (!DeferredChildren::spriteName(key, index, out)) return false;
  out = items_->sprite(row.address);
  return true;
}

}  // namespace casesim
