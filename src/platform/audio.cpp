/*
 * Turns play requests into events for the engine, copying clip and pitch from the fields at the
 * time of the call.
 */
#include "platform/audio.h"

#include "platform/engine.h"

namespace casesim {

void AudioSource::play() {
  ++playCount;
  engine().emitAudio({clip, pitch, 0.0f}, this);
}

void AudioSource::playDelayed(float seconds) {
  // Counts the request at once, not when the delay ends.
  ++playCount;
  engine().emitAudio({clip, pitch, seconds}, this);
}

void AudioSource::awake() {
  if (playOnAwake) play();
}

const ClassInfo& AudioSource::classInfo() const {
  static const ClassInfo info{"AudioSource", {}};
  return info;
}
void AudioSource::visitFields(FieldVisitor& v) {
  field(v, "clip", clip);
  field(v, "pitch", pitch);
  field(v, "playCount", playCount);
}

}  // namespace casesim
