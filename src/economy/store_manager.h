#pragma once

#include "platform/component.h"

namespace casesim {

class AudioSource;

// One premium-currency pack of the store scene, sitting on its purchase button: the button is
// usable exactly when the wallet covers the pack's price.
class StoreManager : public Component {
 public:
  float playerMoney = 0.0f;
  float kpCost = 0.0f;
  float kpValue = 0.0f;
  AudioSource* buySoundEffect = nullptr;

  void update() override;

  void BuyKestrinPoint();

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
