/*
 * Sets the alpha threshold once at start, through an Image that must sit on the same object.
 */
#include "decor/custom_button_shape.h"

#include "platform/game_object.h"
#include "platform/ui.h"

namespace casesim {

void CustomButtonShape::start() { gameObject().getComponent<Image>()->alphaHitTestMinimumThreshold = kAlphaThreshold; }

const ClassInfo& CustomButtonShape::classInfo() const {
  static const ClassInfo info{"CustomButtonShape", {}};
  return info;
}

}  // namespace casesim
