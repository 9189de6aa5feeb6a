#pragma once

#include "variants/variant_opener_kit.h"

namespace casesim {

class GameObject;

// The desktop case scene's controller: the player picks one of nine cases from a bar that the
// key H shows and hides, opens it for free, and reloads the scene for the next opening. Every
// opening counts in "caseCount"; nothing is charged, checked or kept in an inventory. The
// fields and operations the two free scenes share come from VariantOpener.
class PC_CaseOpener : public variants::VariantOpener {
 public:
  static constexpr const char* kBarKey = "H";

  GameObject* caseSelectBar = nullptr;

  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 protected:
  // A stored case outside 0..8 is none.
  std::size_t chosenCase() const override;
  variants::VariantRoll* liveRoll() const override;

 private:
  void toggleBarOnKey();
};

}  // namespace casesim
