#include "items/inventory_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "economy/stored_values.h"
#include "items/inventory_card_rows.h"
#include "items/item_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

namespace {

constexpr std::string_view kMoneyPattern = "0.00";
constexpr std::string_view kValueCaption = "Inventory Value \n$";
constexpr float kFirstOfferLower = -0.25f;
constexpr float kNewOfferLower = -0.35f;
constexpr float kOfferUpper = 0.1f;

// The range ends are v + v × f in float, as every offer and the panel compute them; near the top
// of the float range the sum stops at the largest float, so an offer is always a number.
float rangeEnd(float v, float factor) { return stored::add(v, v * factor); }

// clear() and append() rather than assign(): GCC 12 at -O3 misreads assign() of a short text as
// an overlapping copy (-Wrestrict), and the label keeps its buffer either way.
void setMoneyLabel(Text& label, std::string_view prefix, float value, const NumberCulture& culture) {
  label.text.clear();
  label.text.append(prefix);
  appendNumber(label.text, value, kMoneyPattern, culture);
}

// Rank points are the offer truncated toward zero. An offer beyond the int range would make the
// conversion undefined, so the points stop at the ends of the range instead.
std::int32_t addRankPoints(std::int32_t points, float offer) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  const double earned = std::isnan(offer) ? 0.0 : std::trunc(static_cast<double>(offer));
  return static_cast<std::int32_t>(std::clamp(static_cast<double>(points) + earned, lo, hi));
}

// A key holding the other type reads as absent, as getFloat() reads it.
float floatOf(const std::optional<PrefValue>& value) {
  return value && value->type == PrefValue::Type::Float ? value->f : 0.0f;
}

}  // namespace

InventoryManager::InventoryManager() = default;
InventoryManager::~InventoryManager() = default;

bool InventoryManager::inInventoryScene() const {
  return engine().activeSceneBuildIndex() == kInventorySceneBuildIndex;
}

void InventoryManager::start() {
  // A negative count from a damaged store is an empty inventory: nothing to list, and the next
  // win becomes record 1 instead of landing on a key no listing would ever reach.
  itemCount = std::max(engine().store().getInt(keys::itemCount), std::int32_t{0});
  if (!inInventoryScene()) return;
  itemCount = recordsInUse(itemCount);
  LoadInventory();
  showValue();
  if (itemCount == 0) sellUIButton->setActive(false);
  setUpOffer();
  if (InventorySortManagerScript) {
    if (const Operation* collect = InventorySortManagerScript->classInfo().findOperation("GetInventoryItems"))
      collect->invoke(*InventorySortManagerScript);
  }
}

void InventoryManager::update() {
  if (inInventoryScene()) refreshSalePanel();
}

void InventoryManager::SaveInventory() {
  PreferenceStore& store = engine().store();
  const std::int32_t n = stored::increment(recordsInUse(itemCount));
  store.setInt(keys::itemKey(n, keyBuffer_), ItemManagerScript->ItemNumber);
  store.setFloat(keys::itemValueKey(n, keyBuffer_), ItemManagerScript->ItemValue);
  store.setInt(keys::itemCount, n);
  // Advancing here lets a second win in the same visit take the next record instead of
  // overwriting this one.
  itemCount = n;
}

// Every win writes its record before the count that reaches it, so a count whose own record is
// missing cannot be true: the inventory then ends at the last record present below it (either key
// of the pair), however many other keys the store holds. The scene neither scans nor reserves for
// records that are not there, and the next win lands where the listing reaches it.
std::int32_t InventoryManager::recordsInUse(std::int32_t count) {
  const PreferenceStore& store = engine().store();
  if (count == 0 || store.hasKey(keys::itemKey(count, keyBuffer_)) ||
      store.hasKey(keys::itemValueKey(count, keyBuffer_)))
    return count;
  std::int32_t last = 0;
  store.forEach([&](std::string_view key, const PrefValue&) {
    if (const auto record = keys::parseItemKey(key); record && record->number < count)
      last = std::max(last, record->number);
  });
  engine().log().write("itemCount " + std::to_string(count) +
                       " is past the last record in the store; the inventory ends at record " + std::to_string(last));
  return last;
}

void InventoryManager::LoadInventory() {
  // All reads come first: the store's look-ups of one record do not wait on the previous card's
  // copying, so they overlap, and a 100,000-item inventory starts markedly faster.
  const std::vector<ListedItem> items = readRecords();
  InventoryCardRows& rows = cardRows();
  rows.reserve(items.size());
  parentTransform->reserve(0, parentTransform->childCount() + items.size());
  GridLayout* grid = parentTransform->getComponent<GridLayout>();
  for (const ListedItem& item : items) listItem(rows, item, grid);
}

InventoryCardRows& InventoryManager::cardRows() {
  if (!cardRows_)
    cardRows_ = std::make_unique<InventoryCardRows>(*itemGO, *ItemManagerScript, engine().culture(), tierSymbols);
  return *cardRows_;
}

// Records are read a batch at a time, each half of the pair as one run of numbered keys.
std::vector<InventoryManager::ListedItem> InventoryManager::readRecords() {
  constexpr std::int64_t kBatch = 4096;
  const PreferenceStore& store = engine().store();
  std::vector<ListedItem> items;
  items.reserve(static_cast<std::size_t>(itemCount));
  std::vector<std::optional<PrefValue>> numbers(kBatch);
  std::vector<std::optional<PrefValue>> values(kBatch);
  for (std::int64_t first = 1; first <= itemCount; first += kBatch) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(kBatch, itemCount - first + 1));
    const auto n = static_cast<std::int32_t>(first);
    store.findNumbered(keys::kItemPrefix, n, {}, std::span(numbers).first(count));
    store.findNumbered(keys::kItemPrefix, n, keys::kItemValueSuffix, std::span(values).first(count));
    for (std::size_t k = 0; k < count; ++k) {
      // A record whose number is missing (or of the other type) is no item, not the skin numbered 0.
      if (!numbers[k] || numbers[k]->type != PrefValue::Type::Int) continue;
      const ItemAddress address = unpack(numbers[k]->i);
      // A number the catalogue does not know (damaged store, or content changed under an old save)
      // is left out and left alone: a later catalogue may know it again.
      if (!ItemManagerScript->hasEntry(address)) continue;
      // A damaged value (NaN, below zero, beyond any amount) would turn the total and every offer
      // into NaN or nothing, and sell the good cards with it for nothing; it counts as the save's
      // range allows.
      items.push_back({address, keys::amountInRange(floatOf(values[k]))});
    }
  }
  return items;
}

// A card holds only its row until it is drawn or looked into; it then reads as if filled here.
// Its grid keeps its item number beside it, which is all the filter needs of it.
void InventoryManager::listItem(InventoryCardRows& rows, const ListedItem& item, GridLayout* grid) {
  inventoryValue = stored::add(inventoryValue, item.value);
  const std::uint32_t key = rows.add(item.address, item.value);
  gameObject().scene().spawnDeferred(*itemGO, parentTransform, rows, key);
  if (grid) grid->tagChild(parentTransform->childCount() - 1, pack(item.address.kind, item.address.index));
}

void InventoryManager::showValue() { setMoneyLabel(*valueText, kValueCaption, inventoryValue, engine().culture()); }

void InventoryManager::setUpOffer() {
  PreferenceStore& store = engine().store();
  if (!store.hasKey(keys::offerNumber)) store.setInt(keys::offerNumber, kOfferDraws);
  offerNumber = store.getInt(keys::offerNumber);
  const float storedOffer = store.getFloat(keys::offer);
  // A non-finite or negative offer can only come from a damaged store; selling it would poison or
  // lower the wallet, so a fresh one is drawn as for no offer at all.
  if (storedOffer > 0.0f && std::isfinite(storedOffer))
    offer = storedOffer;
  else
    drawOffer(kFirstOfferLower);
}

void InventoryManager::drawOffer(float lowerFactor) {
  const float v = inventoryValue;
  // Item values below 0 only come from a damaged store; they must not make the sale take money. An
  // offer above the largest amount would be a value the save itself refuses.
  offer = keys::amountInRange(engine().random().range(rangeEnd(v, lowerFactor), rangeEnd(v, kOfferUpper)));
  engine().store().setFloat(keys::offer, offer);
}

void InventoryManager::refreshSalePanel() {
  const NumberCulture& culture = engine().culture();
  setMoneyLabel(*offerText, "$", offer, culture);
  const float upper = rangeEnd(inventoryValue, kOfferUpper);
  const float lower = rangeEnd(inventoryValue, kNewOfferLower);
  setMoneyLabel(*offerMinText, "$", lower, culture);
  setMoneyLabel(*offerMaxText, "$", upper, culture);
  valueSlider->setMinValue(lower);
  valueSlider->setMaxValue(upper);
  valueSlider->setValue(offer);

  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, offerNumber).ptr;
  offerNumberText->text.clear();
  offerNumberText->text.push_back('x');
  offerNumberText->text.append(digits, end);
  if (offerNumber == 0) offerButton->setActive(false);
}

void InventoryManager::OpenInventory() {
  inventoryScreenGO->setActive(true);
  collectionScreenGO->setActive(false);
}

void InventoryManager::OpenCollection() {
  inventoryScreenGO->setActive(false);
  collectionScreenGO->setActive(true);
}

void InventoryManager::OpenSellUI() {
  sellUI->setActive(true);
  sellUIButton->setActive(false);
  clickSound->play();
}

void InventoryManager::CloseSellUI() {
  sellUI->setActive(false);
  sellUIButton->setActive(true);
  clickSound->play();
}

void InventoryManager::GetNewOffer() {
  if (offerNumber <= 0) return;
  offerNumber = offerNumber - 1;
  engine().store().setInt(keys::offerNumber, offerNumber);
  drawOffer(kNewOfferLower);
  clickSound->play();
}

void InventoryManager::SellInventory() {
  PreferenceStore& store = engine().store();
  RankManagerScript->rankPoint = addRankPoints(RankManagerScript->rankPoint, offer);
  store.setInt(keys::itemCount, 0);
  store.setFloat(keys::moneyValue, stored::add(stored::finiteFloat(store, keys::moneyValue), offer));
  store.setInt(keys::offerNumber, kOfferDraws);
  store.setFloat(keys::offer, 0.0f);
  store.setFloat(keys::totalEarnedMoney, stored::add(stored::finiteFloat(store, keys::totalEarnedMoney), offer));
  // The frame finishes before the reload, so the rank component still saves the points above.
  engine().loadScene(kInventorySceneBuildIndex);
}

const ClassInfo& InventoryManager::classInfo() const {
  // The case scene wires only what recording a win needs; the listing, the pages and the sale panel
  // exist in the inventory scene alone.
  static constexpr std::string_view kPages = "inventoryScreenGO collectionScreenGO";
  static constexpr std::string_view kSalePanel = "sellUI sellUIButton clickSound";
  static const Operation ops[] = {
      CASESIM_OPERATION_NEEDING(InventoryManager, SaveInventory, "ItemManagerScript"),
      CASESIM_OPERATION_NEEDING(InventoryManager, LoadInventory, "ItemManagerScript itemGO parentTransform"),
      CASESIM_OPERATION_NEEDING(InventoryManager, OpenInventory, kPages),
      CASESIM_OPERATION_NEEDING(InventoryManager, OpenCollection, kPages),
      CASESIM_OPERATION_NEEDING(InventoryManager, OpenSellUI, kSalePanel),
      CASESIM_OPERATION_NEEDING(InventoryManager, CloseSellUI, kSalePanel),
      CASESIM_OPERATION_NEEDING(InventoryManager, GetNewOffer, "clickSound"),
      CASESIM_OPERATION_NEEDING(InventoryManager, SellInventory, "RankManagerScript"),
  };
  static const ClassInfo info{"InventoryManager", ops};
  return info;
}

void InventoryManager::visitFields(FieldVisitor& v) {
  field(v, "itemCount", itemCount);
  field(v, "ItemManagerScript", ItemManagerScript);
  field(v, "itemGO", itemGO);
  field(v, "parentTransform", parentTransform);
  field(v, "inventoryValue", inventoryValue);
  field(v, "valueText", valueText);
  field(v, "sellUI", sellUI);
  field(v, "sellUIButton", sellUIButton);
  field(v, "offerButton", offerButton);
  field(v, "offer", offer);
  field(v, "offerNumber", offerNumber);
  field(v, "offerText", offerText);
  field(v, "offerNumberText", offerNumberText);
  field(v, "offerMinText", offerMinText);
  field(v, "offerMaxText", offerMaxText);
  field(v, "valueSlider", valueSlider);
  field(v, "clickSound", clickSound);
  field(v, "RankManagerScript", RankManagerScript);
  field(v, "InventorySortManagerScript", InventorySortManagerScript);
  field(v, "inventoryScreenGO", inventoryScreenGO);
  field(v, "collectionScreenGO", collectionScreenGO);
  field(v, "tierSymbols", tierSymbols);
}

}  // namespace casesim
