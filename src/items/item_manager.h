#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "content/content.h"
#include "items/item_number.h"
#include "platform/component.h"

namespace casesim {

// The catalogue of every skin a case can yield, and the slot in which a roll leaves its latest
// win for the inventory. The arrays are scene data and never change while the scene lives.
class ItemManager : public Component {
 public:
  // Kinds in WeaponKind order; stored item numbers point at positions in these arrays.
  std::array<CatalogueKind, kKindCount> kinds;
  std::int32_t ItemNumber = 0;
  float ItemValue = 0.0f;

  void fill(const Catalogue& catalogue);

  // True when every array of the kind holds the position the number points at.
  bool hasEntry(ItemAddress address) const;
  bool hasEntry(std::int32_t number) const { return hasEntry(unpack(number)); }

  // Only for addresses that hasEntry() accepts.
  const CatalogueKind& kind(ItemAddress address) const { return kinds[static_cast<std::size_t>(address.kind)]; }
  std::string_view sprite(ItemAddress a) const { return kind(a).sprites[position(a)]; }
  std::string_view name(ItemAddress a) const { return kind(a).names[position(a)]; }
  std::int32_t tier(ItemAddress a) const { return kind(a).tiers[position(a)]; }
  float price(ItemAddress a) const { return kind(a).prices[position(a)]; }

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  static std::size_t position(ItemAddress a) { return static_cast<std::size_t>(a.index); }
};

}  // namespace casesim
