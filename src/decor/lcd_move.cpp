#include "decor/lcd_move.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"

namespace casesim {

void LCDMove::update() {
  // The renderer's own copy, so other screens that share the material keep still.
  Material& screen = lcdRenderer->instanceMaterial(1);
  // The offset grows without bound; the texture repeats beyond its edge.
  screen.mainTextureOffset.x = screen.mainTextureOffset.x + engine().deltaTime();
  // Said, so that the browser can scroll the screen on its own between the game's other changes.
  screen.mainTextureScroll = {1.0f, 0.0f};
}

const ClassInfo& LCDMove::classInfo() const {
  static const ClassInfo info{"LCDMove", {}};
  return info;
}

void LCDMove::visitFields(FieldVisitor& v) { field(v, "lcdRenderer", lcdRenderer); }

LCDMove& addLCDMove(MeshRenderer& screen) {
  auto& move = screen.gameObject().addComponent<LCDMove>();
  move.lcdRenderer = &screen;
  return move;
}

}  // namespace casesim
