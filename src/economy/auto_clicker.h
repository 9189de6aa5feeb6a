#pragma once

#include "platform/component.h"

namespace casesim {

// Pays the passive income straight into the store once a second, in whatever scene it sits.
// Beside a live ClickerManager its wallet additions are overwritten by the clicker's working copy
// at the next frame, while its additions to the lifetime total stay.
class AutoClicker : public Component {
 public:
  float autoClickerLvl = 0.0f;
  float timer = 0.0f;

  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
