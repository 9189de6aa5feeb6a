#pragma once

#include "platform/component.h"

namespace casesim {

class GameObject;

// Shows `shown` (a note that the list is empty, with a way to fill it) while `list` holds nothing.
class ShownWhenEmpty : public Component {
 public:
  GameObject* list = nullptr;
  GameObject* shown = nullptr;

  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
