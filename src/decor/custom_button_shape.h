#pragma once

#include "platform/component.h"

namespace casesim {

// Makes the button on its object react only where its picture is opaque, so a round or
// irregular button is not hit in the empty corners of its rectangle.
class CustomButtonShape : public Cloneable<CustomButtonShape> {
 public:
  // Taps count where the picture's alpha reaches this; fainter pixels let them through.
  static constexpr float kAlphaThreshold = 0.1f;

  void start() override;

  const ClassInfo& classInfo() const override;
};

}  // namespace casesim
