#include "items/inventory_filter.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "items/inventory_sort_manager.h"
#include "items/item_card.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The view's answer per catalogue entry, found on the first card of it: a card shows its entry's
// name and tier symbol, so all cards of one entry match alike, and a million cards sharing a few
// hundred entries cost a look-up each instead of a read of their name and symbol. The entry is
// the item number the inventory tags each card with in its grid.
class EntryVerdicts {
 public:
  // Whether a card of item number `number` (not below 0) passes; `read` decides from that card.
  template <class Read>
  bool keeps(std::int32_t number, const Read& read) {
    const auto at = static_cast<std::size_t>(number);
    if (at >= verdicts_.size()) verdicts_.resize(at + 1, kUndecided);
    std::uint8_t& verdict = verdicts_[at];
    if (verdict == kUndecided) verdict = read() ? kShown : kHidden;
    return verdict == kShown;
  }

 private:
  static constexpr std::uint8_t kUndecided = 0, kShown = 1, kHidden = 2;
  std::vector<std::uint8_t> verdicts_;  // by item number
};

}  // namespace

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  const auto same = [](char a, char b) { return foldCase(a) == foldCase(b); };
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(), same) != text.end();
}

bool InventoryFilter::filtering() const {
  return !search.empty() || std::count(tiersShown.begin(), tiersShown.end(), false) > 0;
}

std::int32_t InventoryFilter::cardTier(const GameObject& card, std::string& scratch) const {
  if (!card.childSprite(card::kTierSymbol, scratch)) return 0;
  const auto at = std::find(tierSymbols.begin(), tierSymbols.end(), scratch);
  return at == tierSymbols.end() ? 0 : static_cast<std::int32_t>(at - tierSymbols.begin()) + 1;
}

// Read from the card's labels and symbol, which a card not yet drawn answers without making its parts.
bool InventoryFilter::matches(const GameObject& card, std::string& scratch) const {
  const bool everyTier = std::count(tiersShown.begin(), tiersShown.end(), false) == 0;
  if (!everyTier) {
    const std::int32_t tier = cardTier(card, scratch);
    if (tier == 0 || static_cast<std::size_t>(tier) > tiersShown.size() ||
        !tiersShown[static_cast<std::size_t>(tier - 1)])
      return false;
  }
  if (search.empty()) return true;
  return card.childLabel(card::kNameLabel, scratch) && containsIgnoringCase(scratch, search);
}

void InventoryFilter::ApplyFilter() {
  GridLayout* grid = itemListObject->getComponent<GridLayout>();
  const std::size_t n = itemListObject->childCount();
  std::size_t shown = n;
  if (!filtering()) {
    if (grid) grid->showAll();
  } else {
    std::vector<std::uint8_t> hidden(n);
    std::string scratch;
    EntryVerdicts verdicts;
    shown = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto read = [&] { return matches(*itemListObject->child(i), scratch); };
      const std::int32_t number = grid ? grid->childTag(i) : GridLayout::kUntagged;
      const bool keep = number >= 0 ? verdicts.keeps(number, read) : read();
      hidden[i] = keep ? 0 : 1;
      shown += keep ? 1 : 0;
    }
    if (grid) grid->showFiltered(std::move(hidden));
  }
  shownCards = static_cast<std::int32_t>(shown);
  hiddenCards = static_cast<std::int32_t>(n - shown);
  showMarks();
}

void InventoryFilter::showMarks() {
  for (std::size_t t = 0; t < tierOffMarks.size() && t < tiersShown.size(); ++t)
    if (tierOffMarks[t]) tierOffMarks[t]->setActive(!tiersShown[t]);
  const bool active = filtering();
  const std::string all = std::to_string(shownCards + hiddenCards);
  if (filterNote)
    filterNote->text = active ? "Showing " + std::to_string(shownCards) + " of " + all + " (filtered)" : std::string();
  if (sellNote)
    sellNote->text = active && hiddenCards > 0
                         ? "The filter hides " + std::to_string(hiddenCards) + " cards: this sells all " + all + "."
                         : std::string();
}

void InventoryFilter::markSort(std::size_t order) {
  for (std::size_t k = 0; k < sortMarks.size(); ++k)
    if (sortMarks[k]) sortMarks[k]->setActive(k == order);
}

void InventoryFilter::toggleTier(std::int32_t tier) {
  if (tiersShown.size() != kTiers) tiersShown.assign(kTiers, true);
  tiersShown[static_cast<std::size_t>(tier - 1)] = !tiersShown[static_cast<std::size_t>(tier - 1)];
  ApplyFilter();
}

void InventoryFilter::ClearFilter() {
  tiersShown.assign(kTiers, true);
  search.clear();
  ApplyFilter();
}

void InventoryFilter::setSearch(std::string text) {
  search = std::move(text);
  ApplyFilter();
}

// The date order is the sort's own; turning it round in one pass leaves the sort's lists as they
// are, and a later sort starts from whatever order the list shows, as it always does.
void InventoryFilter::SortNewestFirst() {
  sortManager->SortByDate();
  std::vector<std::uint32_t> from(itemListObject->childCount());
  std::iota(from.rbegin(), from.rend(), 0u);
  itemListObject->permuteChildren(from);
  markSort(3);
}

const ClassInfo& InventoryFilter::classInfo() const {
  static constexpr std::array kOperations = {
      CASESIM_OPERATION_NEEDING(InventoryFilter, ApplyFilter, "itemListObject"),
      CASESIM_OPERATION_NEEDING(InventoryFilter, ToggleTier1, "itemListObject"),
      CASESIM_OPERATION_NEEDING(InventoryFilter, ToggleTier2, "itemListObject"),
      CASESIM_OPERATION_NEEDING(InventoryFilter, ToggleTier3, "itemListObject"),
      CASESIM_OPERATION_NEEDING(InventoryFilter, ToggleTier4, "itemListObject"),
      CASESIM_OPERATION_NEEDING(InventoryFilter, ToggleTier5, "itemListObject"),
      CASESIM_OPERATION_NEEDING(InventoryFilter, ClearFilter, "itemListObject"),
      CASESIM_OPERATION_NEEDING(InventoryFilter, SortNewestFirst, "itemListObject sortManager"),
      CASESIM_OPERATION(InventoryFilter, MarkValueSort),
      CASESIM_OPERATION(InventoryFilter, MarkReverseSort),
      CASESIM_OPERATION(InventoryFilter, MarkDateSort)};
  static const ClassInfo info{"InventoryFilter", kOperations};
  return info;
}

void InventoryFilter::visitFields(FieldVisitor& v) {
  field(v, "itemListObject", itemListObject);
  field(v, "sortManager", sortManager);
  field(v, "tierSymbols", tierSymbols);
  field(v, "tiersShown", tiersShown);
  field(v, "search", search);
  field(v, "shownCards", shownCards);
  field(v, "hiddenCards", hiddenCards);
  field(v, "tierOffMarks", tierOffMarks);
  field(v, "filterNote", filterNote);
  field(v, "sellNote", sellNote);
  field(v, "sortMarks", sortMarks);
}

}  // namespace casesim
