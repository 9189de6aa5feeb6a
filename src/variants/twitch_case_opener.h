#pragma once

#include <cstdint>
#include <vector>

#include "variants/variant_opener_kit.h"

namespace casesim {

class Button;
class PreferenceStore;

// The streaming case scene's controller, made to run under a live stream: the streamer picks a
// case, opens it for free, and reloads the scene for the next opening; every opening counts in
// "caseCount", which the roll keeps on screen. The fields and operations the two free scenes
// share come from VariantOpener.
//
// The scene offers the cases its content's offer lists, a button each; the other case-choice
// operations exist but no button reaches them.
class Twitch_CaseOpener : public variants::VariantOpener {
 public:
  std::vector<Button*> caseSelectButtons;
  std::vector<std::int32_t> offeredCases;  // case indices, from the content; not a field of the scene

  void start() override;
  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

  // The chosen case as this scene reads it: a stored case it does not offer (written by the
  // desktop scene on a shared store, or by a direct call) reads as the first case offered.
  std::int32_t offeredCase(const PreferenceStore& store) const;

 protected:
  std::size_t chosenCase() const override;
  variants::VariantRoll* liveRoll() const override;
  // The choice cannot change once a case is open: the buttons stop reacting until the reload.
  void lockChoice() override;
};

}  // namespace casesim
