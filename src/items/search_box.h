#pragma once

#include <string>

#include "platform/color.h"
#include "platform/component.h"

namespace casesim {

class GameObject;
class InventoryFilter;
class Text;

// The inventory's search box as the scene draws it: the search in force, or a hint while there is
// none. The words come from elsewhere (the page's own text field laid over the box, the script's
// `search`); the box only shows them, and marks the place the page lays its field over.
class SearchBox : public Component {
 public:
  GameObject* box = nullptr;
  Text* searchText = nullptr;
  InventoryFilter* InventoryFilterScript = nullptr;
  std::string hint = "Search by name";
  Color textColor;
  Color hintColor;

  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void show(const std::string& search);

  std::string shown_;
  bool showing_ = false;
};

}  // namespace casesim
