#pragma once

#include "platform/component.h"

namespace casesim {

class GameObject;

// Shows and hides one panel from buttons, such as the reset confirmation.
class PanelToggle : public Component {
 public:
  GameObject* panel = nullptr;

  void Open();
  void Close();

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
