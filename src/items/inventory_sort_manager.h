#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "items/inventory_sort.h"
#include "platform/component.h"
#include "platform/number_format.h"

namespace casesim {

class GameObject;

// Reorders the inventory's cards by value either way, or back to date order. Only the order of
// the cards in their container changes; the store is never touched.
class InventorySortManager : public Component {
 public:
  GameObject* itemListObject = nullptr;
  std::vector<GameObject*> itemObjects;
  std::vector<float> itemValues;
  std::vector<GameObject*> sortedByDate;
  std::vector<float> sortedByValue;

  void GetInventoryItems();
  void SortByValue();
  void SortByValueReverse();
  void SortByDate();

  bool receivesFrameCalls() const override { return false; }
  void onDestroy() override;
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  static float cardValue(const GameObject& card, const NumberCulture& culture);
  void indexDates();
  bool datesMatchContainer();
  bool listsMatchContainer();
  void replaySort(SortDirection direction);
  void replaySortByDate();
  void sort(SortDirection direction);
  // The container's current order as date ids.
  std::vector<std::int32_t> displayIds() const;
  bool shownAsLeft() const;
  bool listsAsLeft() const;
  // Moves the cards from the order in shown_ (date order when fromDateOrder, whatever shown_ then
  // holds) to `to` in one pass. `known` holds the cards of the first places of `to` already, which
  // then need no looking up.
  void show(std::vector<std::int32_t> to, bool fromDateOrder, std::span<GameObject* const> known);

  std::unordered_map<const GameObject*, std::int32_t> dateIdOf_;
  // What the sorts last did, as date ids: the container's order, and the order of itemObjects.
  std::vector<std::int32_t> shown_;
  std::vector<std::int32_t> valueIds_;
};

}  // namespace casesim
