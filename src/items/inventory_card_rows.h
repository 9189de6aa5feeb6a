#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_number.h"
#include "platform/game_object.h"
#include "platform/number_format.h"

namespace casesim {

class ItemManager;
class Text;

// The inventory's cards as compact rows: what a card shows follows from its catalogue entry and
// its value, so a card keeps only those and gets its parts from the template when it is first
// drawn or looked into. Each card reads exactly as one filled at listing time would.
class InventoryCardRows final : public DeferredChildren {
 public:
  InventoryCardRows(const GameObject& prototype, const ItemManager& items, NumberCulture culture,
                    std::vector<std::string> tierSymbols);

  void reserve(std::size_t rows) { rows_.reserve(rows); }
  // A new row; its key for spawnDeferred().
  std::uint32_t add(ItemAddress address, float value);

  const GameObject& prototype() const override { return *prototype_; }
  void fill(GameObject& card, std::uint32_t key) const override;
  bool labelText(std::uint32_t key, std::size_t index, std::string& out) const override;
  std::optional<float> labelNumber(std::uint32_t key, std::size_t index, std::size_t prefix,
                                   const NumberCulture& culture) const override;
  bool spriteName(std::uint32_t key, std::size_t index, std::string& out) const override;

 private:
  struct Row {
    ItemAddress address;
    float value;
  };
  void priceLabel(const Row& row, std::string& out) const;
  std::string_view tierSymbol(std::int32_t tier) const;
  const Text* templateLabel(std::size_t index) const;

  const GameObject* prototype_;
  const ItemManager* items_;
  NumberCulture culture_;
  std::vector<std::string> tierSymbols_;
  // Whether the template shows a price label, found once: the sort asks for a million prices.
  bool showsPrice_;
  // The same for the name and the tier symbol, which a filter asks of a million cards.
  bool showsName_;
  bool showsSymbol_;
  std::vector<Row> rows_;
};

}  // namespace casesim
