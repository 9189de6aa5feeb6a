/*
 * Copies what a save check needs out of the loaded content, so the returned rules keep no
 * reference to it.
 */
#include "cases/save_rules.h"

#include "cases/pending_opening.h"
#include "content/content.h"
#include "items/item_number.h"

namespace casesim {

saves::SaveRules saveRules(const Content& content) {
  saves::SaveRules rules;
  for (const std::int32_t cost : content.cases.caseCosts) rules.casePrices.push_back(static_cast<float>(cost));
  rules.kindCount = kKindCount;
  rules.mostAtOnce = pending::kMostAtOnce;
  std::vector<std::size_t> skins;
  for (const CatalogueKind& kind : content.catalogue.kinds) skins.push_back(kind.count());
  // The kind is checked first because it then indexes skins; with 5 skins in a kind, index 4
  // passes and 5 fails.
  rules.knowsItem = [skins = std::move(skins)](std::int32_t number) {
    const ItemAddress address = unpack(number);
    return address.kind >= 0 && static_cast<std::size_t>(address.kind) < skins.size() && address.index >= 0 &&
           static_cast<std::size_t>(address.index) < skins[static_cast<std::size_t>(address.kind)];
  };
  return rules;
}

}  // namespace casesim
