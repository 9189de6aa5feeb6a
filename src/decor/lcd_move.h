#pragma once

#include "platform/component.h"

namespace casesim {

class MeshRenderer;

// Scrolls a screen's picture sideways at one texture width per second, so that the displays of
// the case scenes look alive at any frame rate.
class LCDMove : public Cloneable<LCDMove> {
 public:
  // Its second material slot holds the scrolling screen.
  MeshRenderer* lcdRenderer = nullptr;

  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

// Puts an LCDMove on the screen's own object, scrolling that screen's second slot.
LCDMove& addLCDMove(MeshRenderer& screen);

// The scrolling picture lies over the screen's own state (locked or unlocked) as a glaze, so
// that state still shows through it.
inline constexpr float kScrollingScreenAlpha = 0.35f;

}  // namespace casesim
