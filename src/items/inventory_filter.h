#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace casesim {

class GameObject;
class InventorySortManager;
class Text;

// A view over the inventory's cards: by tier and by a piece of the name. Cards that do not match
// are only hidden; they keep their places in the list, so the sorts, the lists they keep and
// selling everything work on the whole inventory as without the view.
class InventoryFilter : public Component {
 public:
  static constexpr std::size_t kTiers = 5;

  GameObject* itemListObject = nullptr;
  InventorySortManager* sortManager = nullptr;
  // The tier symbols' sprites, tier 1 first, as the cards show them.
  std::vector<std::string> tierSymbols;
  std::vector<bool> tiersShown = std::vector<bool>(kTiers, true);
  // Matched anywhere in a card's name, ignoring case.
  std::string search;
  std::int32_t shownCards = 0;
  std::int32_t hiddenCards = 0;
  // What says so on the page, each optional: a mark per tier chip shown while its tier is left
  // out, a line with the count shown, a line on the sale panel, and a mark per order (highest
  // price, lowest price, oldest, newest) shown on the one in force.
  std::vector<GameObject*> tierOffMarks;
  Text* filterNote = nullptr;
  Text* sellNote = nullptr;
  std::vector<GameObject*> sortMarks;

  void ApplyFilter();
  void ToggleTier1() { toggleTier(1); }
  void ToggleTier2() { toggleTier(2); }
  void ToggleTier3() { toggleTier(3); }
  void ToggleTier4() { toggleTier(4); }
  void ToggleTier5() { toggleTier(5); }
  void ClearFilter();
  // The date order turned round: the newest drop first.
  void SortNewestFirst();
  // Called beside the sort buttons' own operations, so the mark follows the order in force.
  void MarkValueSort() { markSort(0); }
  void MarkReverseSort() { markSort(1); }
  void MarkDateSort() { markSort(2); }

  void setSearch(std::string text);
  // Whether the view leaves anything out, which is what a filter in force means.
  bool filtering() const;

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void toggleTier(std::int32_t tier);
  void markSort(std::size_t order);
  void showMarks();
  bool matches(const GameObject& card, std::string& scratch) const;
  // 1..5 from the card's tier symbol; 0 when it shows none of them.
  std::int32_t cardTier(const GameObject& card, std::string& scratch) const;
};

// Whether `needle` stands in `text`, ASCII letters compared without case.
bool containsIgnoringCase(std::string_view text, std::string_view needle);

}  // namespace casesim
