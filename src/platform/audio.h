#pragma once

#include <string>

#include "platform/component.h"

namespace casesim {

// What a front end hears: a clip to start after `delay` seconds with a pitch.
struct AudioEvent {
  std::string clip;
  float pitch = 1.0f;
  float delay = 0.0f;
  bool operator==(const AudioEvent&) const = default;
};

class AudioSource : public Cloneable<AudioSource, Component> {
 public:
  bool holdsReferences() const override { return false; }
  std::string clip;
  float pitch = 1.0f;
  bool playOnAwake = false;
  int playCount = 0;  // for inspection

  void play();
  // The pitch in force when the frame ends is the one the delayed sound starts with.
  void playDelayed(float seconds);

  void awake() override;
  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;
};

}  // namespace casesim
