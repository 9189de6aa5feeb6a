#include "items/inventory_sort_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

constexpr std::size_t kPriceLabelChild = 3;
constexpr std::size_t kPricePrefixLength = 1;  // the "$"

// How many values at the end of the sorted list equal its last one.
std::size_t lastValueCount(const std::vector<float>& sorted) {
  if (sorted.empty()) return 0;
  const auto last = std::find_if(sorted.rbegin(), sorted.rend(), [&](float v) { return v != sorted.back(); });
  return static_cast<std::size_t>(last - sorted.rbegin());
}

bool isDateOrder(const std::vector<std::int32_t>& order) {
  for (std::size_t p = 0; p < order.size(); ++p)
    if (order[p] != static_cast<std::int32_t>(p)) return false;
  return true;
}

// Date ids are never negative, so the signed list reads as positions in place.
std::span<const std::uint32_t> asPositions(const std::vector<std::int32_t>& ids) {
  return {reinterpret_cast<const std::uint32_t*>(ids.data()), ids.size()};
}

}  // namespace

// A label that does not read back as a finite number sorts as 0, so the sort never meets NaN. The
// label is read past its "$" without making the card's parts, which a card not yet drawn does not have.
float InventorySortManager::cardValue(const GameObject& card, const NumberCulture& culture) {
  const std::optional<float> value = card.childLabelNumber(kPriceLabelChild, kPricePrefixLength, culture);
  return value && std::isfinite(*value) ? *value : 0.0f;
}

void InventorySortManager::GetInventoryItems() {
  // A first collection leaves every list in the container's order, which the sorts then track.
  const bool first = itemObjects.empty() && sortedByDate.empty();
  const std::size_t cards = itemListObject->childCount();
  itemObjects.reserve(itemObjects.size() + cards);
  sortedByDate.reserve(sortedByDate.size() + cards);
  itemValues.reserve(itemValues.size() + cards);
  sortedByValue.reserve(sortedByValue.size() + cards);
  for (std::size_t i = 0; i < cards; ++i) {
    GameObject* card = itemListObject->child(i);
    itemObjects.push_back(card);
    sortedByDate.push_back(card);
  }
  // The lists are not emptied first: a second collection appends the cards again.
  const NumberCulture& culture = engine().culture();
  for (std::size_t k = itemValues.size(); k < itemObjects.size(); ++k) {
    const float value = cardValue(*itemObjects[k], culture);
    itemValues.push_back(value);
    sortedByValue.push_back(value);
  }
  dateIdOf_.clear();
  shown_.clear();
  valueIds_.clear();
  if (!first) return;
  shown_.resize(sortedByDate.size());
  std::iota(shown_.begin(), shown_.end(), 0);
  valueIds_ = shown_;
}

// Built at the first sort rather than at collection, so that opening a huge inventory does not
// pay for an index that may never be used.
void InventorySortManager::indexDates() {
  if (dateIdOf_.size() == sortedByDate.size()) return;
  dateIdOf_.clear();
  dateIdOf_.reserve(sortedByDate.size());
  for (std::size_t k = 0; k < sortedByDate.size(); ++k)
    dateIdOf_.emplace(sortedByDate[k], static_cast<std::int32_t>(k));
}

std::vector<std::int32_t> InventorySortManager::displayIds() const {
  std::vector<std::int32_t> display;
  display.reserve(itemListObject->childCount());
  for (std::size_t p = 0; p < itemListObject->childCount(); ++p)
    display.push_back(dateIdOf_.at(itemListObject->child(p)));
  return display;
}

// Whether the container still shows the cards as this component last left them; only then can the
// sorts skip looking every card up.
bool InventorySortManager::shownAsLeft() const {
  const std::size_t n = itemListObject->childCount();
  if (shown_.size() != n || sortedByDate.size() != n) return false;
  for (std::size_t p = 0; p < n; ++p)
    if (itemListObject->child(p) != sortedByDate[static_cast<std::size_t>(shown_[p])]) return false;
  return true;
}

// The same for the value list as well, in one pass over both: the fast sort needs them as it left
// them too.
bool InventorySortManager::listsAsLeft() const {
  const std::size_t n = sortedByDate.size();
  if (itemListObject->childCount() != n || shown_.size() != n || valueIds_.size() != n || itemObjects.size() != n ||
      sortedByValue.size() != n)
    return false;
  for (std::size_t k = 0; k < n; ++k) {
    if (itemListObject->child(k) != sortedByDate[static_cast<std::size_t>(shown_[k])] ||
        itemObjects[k] != sortedByDate[static_cast<std::size_t>(valueIds_[k])])
      return false;
  }
  return true;
}

void InventorySortManager::show(std::vector<std::int32_t> to, bool fromDateOrder, std::span<GameObject* const> known) {
  if (fromDateOrder) {
    // A card's date id is then its position, so the new order already says where each card comes from.
    itemListObject->permuteChildren(asPositions(to), known);
  } else {
    std::vector<std::uint32_t> positionOf(shown_.size());
    for (std::size_t p = 0; p < shown_.size(); ++p)
      positionOf[static_cast<std::size_t>(shown_[p])] = static_cast<std::uint32_t>(p);
    std::vector<std::uint32_t> slots(to.size());
    for (std::size_t p = 0; p < to.size(); ++p) slots[p] = positionOf[static_cast<std::size_t>(to[p])];
    itemListObject->permuteChildren(slots, known);
  }
  shown_ = std::move(to);
}

// Whether the date list holds every card of the container exactly once, which the fast sorts need.
bool InventorySortManager::datesMatchContainer() {
  const std::size_t n = itemListObject->childCount();
  if (sortedByDate.size() != n) return false;
  indexDates();
  if (dateIdOf_.size() != n) return false;
  for (std::size_t p = 0; p < n; ++p)
    if (!dateIdOf_.contains(itemListObject->child(p))) return false;
  return true;
}

// The value lists are permutations of the date list, as every sort only reorders them.
bool InventorySortManager::listsMatchContainer() {
  const std::size_t n = itemListObject->childCount();
  return itemObjects.size() == n && sortedByValue.size() == n && datesMatchContainer();
}

// The exchange sort step by step on the real container. Only a second collection (or a second
// listing) makes the lists and the container disagree; the fast sort assumes one entry per card, so
// then the cards move exactly as the steps move them, a move past the last child landing last.
// Quadratic, with a sibling search per move: fine for the lists a repeated collection makes.
void InventorySortManager::replaySort(SortDirection direction) {
  const auto swaps = [direction](float a, float b) { return direction == SortDirection::HighestFirst ? a > b : a < b; };
  for (std::size_t i = 0; i < std::min(sortedByValue.size(), itemObjects.size()); ++i) {
    for (std::size_t j = 0; j < std::min(sortedByValue.size(), itemObjects.size()); ++j) {
      if (!swaps(sortedByValue[i], sortedByValue[j])) continue;
      std::swap(sortedByValue[i], sortedByValue[j]);
      itemObjects[i]->setSiblingIndex(j);
      std::swap(itemObjects[i], itemObjects[j]);
    }
  }
}

void InventorySortManager::replaySortByDate() {
  for (std::size_t k = 0; k < sortedByDate.size(); ++k)
    if (sortedByDate[k]->siblingIndex() != k) sortedByDate[k]->setSiblingIndex(k);
}

void InventorySortManager::sort(SortDirection direction) {
  SortLists lists;
  if (listsAsLeft()) {
    lists.itemObjects = std::move(valueIds_);
  } else {
    if (!listsMatchContainer()) return replaySort(direction);
    // The fast sort works on date ids; the lists keep their cards and are written back in its order.
    lists.itemObjects.reserve(itemObjects.size());
    for (GameObject* card : itemObjects) lists.itemObjects.push_back(dateIdOf_.at(card));
    shown_ = displayIds();
  }
  // The value list is sorted in place of a copy; nothing reads it meanwhile. From date order the
  // container's order needs no keeping: show() knows it without.
  lists.sortedByValue = std::move(sortedByValue);
  lists.cards = std::move(itemObjects);
  const bool fromDateOrder = isDateOrder(shown_);
  std::vector<std::int32_t> display = fromDateOrder ? std::move(shown_) : shown_;
  sortByValue(lists, display, direction);
  sortedByValue = std::move(lists.sortedByValue);
  valueIds_ = std::move(lists.itemObjects);
  itemObjects = std::move(lists.cards);
  // The cards before the last value's now stand in the container in list order.
  const std::size_t leading = sortedByValue.size() - lastValueCount(sortedByValue);
  show(std::move(display), fromDateOrder, std::span<GameObject* const>(itemObjects).first(leading));
}

void InventorySortManager::SortByValue() { sort(SortDirection::HighestFirst); }
void InventorySortManager::SortByValueReverse() { sort(SortDirection::LowestFirst); }

void InventorySortManager::SortByDate() {
  if (!shownAsLeft()) {
    if (!datesMatchContainer()) return replaySortByDate();
    shown_ = displayIds();
  }
  std::vector<std::int32_t> display;
  sortByDate(display, sortedByDate.size());
  show(std::move(display), isDateOrder(shown_), sortedByDate);
}

// The scene frees the cards in their container's order, and the cards of the next inventory take
// that memory back in the same order: cards freed in value order would leave the next list
// scattered over memory, and its start several times slower. So the cards go back to date order
// first, when that is one pass.
void InventorySortManager::onDestroy() {
  if (itemListObject && !isDateOrder(shown_) && shownAsLeft()) {
    std::vector<std::int32_t> display;
    sortByDate(display, sortedByDate.size());
    show(std::move(display), false, sortedByDate);
  }
}

const ClassInfo& InventorySortManager::classInfo() const {
  static constexpr std::array kOperations = {
      CASESIM_OPERATION(InventorySortManager, GetInventoryItems), CASESIM_OPERATION(InventorySortManager, SortByValue),
      CASESIM_OPERATION(InventorySortManager, SortByValueReverse), CASESIM_OPERATION(InventorySortManager, SortByDate)};
  static const ClassInfo info{"InventorySortManager", kOperations};
  return info;
}

void InventorySortManager::visitFields(FieldVisitor& v) {
  field(v, "itemListObject", itemListObject);
  field(v, "itemObjects", itemObjects);
  field(v, "itemValues", itemValues);
  field(v, "sortedByDate", sortedByDate);
  field(v, "sortedByValue", sortedByValue);
}

}  // namespace casesim
