#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"

namespace casesim {

class Animator;
class Button;
class GameObject;
class Text;

// A short note beside a control, in the game's look, for a press that could not do what the
// control offers (a locked case, too little money) or that did what nothing else shows (a sale).
// It shakes as it appears (the page keeps it still under reduced motion), goes after a few
// seconds and is read out by the page's live region.
class PressNote : public Component {
 public:
  static constexpr float kShownSeconds = 3.0f;
  static constexpr float kShakeSeconds = 0.4f;

  // What a press of a watched button says: the note, or nothing. `refused`: the button could not
  // be pressed.
  using Say = std::function<std::string(bool refused)>;
  // Changes when a press did what it offers (an upgrade bought): such a press says nothing.
  using Witness = std::function<std::string()>;

  // Where a line the scene before left is told (a sale's amount, after the reload it makes).
  const GameObject* leftLineNear = nullptr;
  GameObject* note = nullptr;
  Text* noteText = nullptr;
  // One for each drawn part of the note: the page shakes what carries a "Shake" flag.
  std::vector<Animator*> shakers;

  // A press of `button` may say something; the note goes beside `near` (null: the button).
  // `spoken`: the live region reads it (false where the page already tells it in other words).
  void watch(const Button& button, Say say, Witness witness = {}, const GameObject* near = nullptr, bool spoken = true);
  // A press of `button` reloads the scene: what it says is told beside leftLineNear in the next.
  void watchAcrossReload(const Button& button, Say say);
  // Whether a press of `button` is explained by a note of its own.
  bool explains(const Button& button) const;
  // Counts the notes shown, so a reader can tell a new one from the same one still showing.
  std::uint64_t shown() const { return shown_; }
  bool spoken() const { return spoken_; }

  void start() override;
  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  struct Watch {
    const Button* button;
    Say say;
    Witness witness;
    const GameObject* near;
    bool spoken;
    bool acrossReload;
    std::string seen;  // the witness before this frame's presses
  };
  void show(const GameObject& near, std::string text, bool spoken);
  void setShaking(bool shaking);

  std::vector<Watch> watches_;
  float age_ = 0.0f;
  std::uint64_t shown_ = 0;
  bool spoken_ = false;
};

}  // namespace casesim
