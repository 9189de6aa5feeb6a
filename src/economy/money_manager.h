#pragma once

#include "platform/component.h"

namespace casesim {

class Text;

// The wallet display: grants the starting premium balance and shows both balances, keeping
// per-frame copies that the case scene reads and lowers when it takes payment.
class MoneyManager : public Component {
 public:
  static constexpr float kStartingKestrinPoint = 5000.0f;

  float money = 0.0f;
  float kestrinPoint = 0.0f;
  float umbritPoint = 0.0f;  // a second themed currency that nothing earns or spends yet
  Text* moneyText = nullptr;
  Text* kestrinPointText = nullptr;
  Text* umbritPointText = nullptr;

  void start() override;
  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
