#include "scenes/press_note.h"

#include <algorithm>
#include <utility>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace casesim {

namespace {

// Between the note and its control, and the least room kept to the canvas's edges.
constexpr float kGapToControl = 16.0f;
constexpr float kEdge = 24.0f;
// Below this the note would hide under the wallet bar, so it goes under the control instead.
constexpr float kLowestTop = 170.0f;

}  // namespace

void PressNote::watch(const Button& button, Say say, Witness witness, const GameObject* near, bool spoken) {
  watches_.push_back({&button, std::move(say), std::move(witness), near, spoken, false, {}});
}

void PressNote::watchAcrossReload(const Button& button, Say say) {
  watches_.push_back({&button, std::move(say), {}, nullptr, false, true, {}});
}

// The page already tells a line left across a reload (the sale) in its own words.
void PressNote::start() {
  if (std::string line = engine().takeLeftLine(); !line.empty() && leftLineNear) show(*leftLineNear, line, false);
}

bool PressNote::explains(const Button& button) const {
  return std::any_of(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.button == &button; });
}

void PressNote::update() {
  for (const Engine::Press& press : engine().presses())
    for (const Watch& w : watches_) {
      if (w.button != press.button) continue;
      if (w.witness && !press.refused && w.witness() != w.seen) continue;
      std::string text = w.say(press.refused);
      if (text.empty()) continue;
      if (w.acrossReload)
        engine().leaveForNextScene(std::move(text));
      else
        show(w.near ? *w.near : w.button->gameObject(), std::move(text), w.spoken);
    }
  for (Watch& w : watches_)
    if (w.witness) w.seen = w.witness();
  if (!note->activeSelf()) return;
  age_ += engine().deltaTime();
  if (age_ >= kShakeSeconds) setShaking(false);
  if (age_ >= kShownSeconds) note->setActive(false);
}

void PressNote::show(const GameObject& near, std::string text, bool spoken) {
  noteText->text = std::move(text);
  const Rect control = near.canvasRect();
  const Vec2 canvas = engine().canvas();
  const Vec2 size = note->size;
  float top = control.y - kGapToControl - size.y;
  if (top < kLowestTop) top = control.y + control.h + kGapToControl;
  const float left = std::clamp(control.x + (control.w - size.x) / 2, kEdge, canvas.x - kEdge - size.x);
  // The note's layer may sit anywhere on the canvas; its place is set in canvas units.
  const Rect layer = note->parent()->canvasRect();
  note->position = {left - layer.x, top - layer.y, 0.0f};
  note->setActive(true);
  setShaking(true);
  age_ = 0.0f;
  ++shown_;
  spoken_ = spoken;
}

void PressNote::setShaking(bool shaking) {
  for (Animator* a : shakers) a->setBool("Shake", shaking);
}

const ClassInfo& PressNote::classInfo() const {
  static const ClassInfo info{"PressNote", {}};
  return info;
}

void PressNote::visitFields(FieldVisitor& v) {
  field(v, "note", note);
  field(v, "noteText", noteText);
}

}  // namespace casesim
