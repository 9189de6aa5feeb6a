#pragma once

#include <vector>

#include "platform/component.h"

namespace casesim {

class Text;

// Fills the statistics screen's five lifetime counters from the store; it only reads.
class InfoManager : public Component {
 public:
  std::vector<Text*> infoTexts;

  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
