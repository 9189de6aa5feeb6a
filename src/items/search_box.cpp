#include "items/search_box.h"

#include "items/inventory_filter.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace casesim {

// Written only when the search changed, so a still frame leaves the label and its text alone.
void SearchBox::update() {
  const std::string& search = InventoryFilterScript->search;
  if (showing_ && search == shown_) return;
  show(search);
}

void SearchBox::show(const std::string& search) {
  shown_ = search;
  showing_ = true;
  searchText->text = search.empty() ? hint : search;
  searchText->color = search.empty() ? hintColor : textColor;
}

const ClassInfo& SearchBox::classInfo() const {
  static const ClassInfo info{"SearchBox", {}};
  return info;
}

void SearchBox::visitFields(FieldVisitor& v) {
  field(v, "box", box);
  field(v, "searchText", searchText);
  field(v, "InventoryFilterScript", InventoryFilterScript);
  field(v, "hint", hint);
}

}  // namespace casesim
