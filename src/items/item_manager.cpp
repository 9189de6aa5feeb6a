/*
 * Holds the catalogue's arrays by kind, tells whether an address points at a complete entry, and
 * exposes the arrays as named fields. A number passes through unpack() and hasEntry() before the
 * unchecked accessors may index with it.
 */
#include "items/item_manager.h"

#include <string>

namespace casesim {

namespace {

// The four array names of each kind, built once from the stems: the visitor keeps the views.
struct KindFieldNames {
  std::string sprites, names, tiers, prices;
};

const std::array<KindFieldNames, kKindCount>& kindFieldNames() {
  static const auto table = [] {
    std::array<KindFieldNames, kKindCount> t;
    for (std::size_t k = 0; k < t.size(); ++k) {
      const std::string stem = kKindStems[k];
      // A stem "X" yields the field names X, XNames, XTiers and XPrice.
      t[k] = {stem, stem + "Names", stem + "Tiers", stem + "Price"};
    }
    return t;
  }();
  return table;
}

}  // namespace

void ItemManager::fill(const Catalogue& catalogue) {
  // Stops at the shorter side; kinds beyond the catalogue's end keep their arrays.
  for (std::size_t k = 0; k < kinds.size() && k < catalogue.kinds.size(); ++k) kinds[k] = catalogue.kinds[k];
}

bool ItemManager::hasEntry(ItemAddress a) const {
  // Runs before kind(a) indexes the array and before a negative index is cast to a huge unsigned
  // one: number -1 unpacks to kind 0, index -1, and stops here.
  if (a.kind < 0 || a.kind >= kKindCount || a.index < 0) return false;
  const CatalogueKind& k = kind(a);
  const std::size_t i = position(a);
  return i < k.sprites.size() && i < k.names.size() && i < k.tiers.size() && i < k.prices.size();
}

const ClassInfo& ItemManager::classInfo() const {
  static const ClassInfo info{"ItemManager", {}};
  return info;
}

void ItemManager::visitFields(FieldVisitor& v) {
  const auto& names = kindFieldNames();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    field(v, names[k].sprites, kinds[k].sprites);
    field(v, names[k].names, kinds[k].names);
    field(v, names[k].tiers, kinds[k].tiers);
    field(v, names[k].prices, kinds[k].prices);
  }
  field(v, "ItemNumber", ItemNumber);
  field(v, "ItemValue", ItemValue);
}

}  // namespace casesim
