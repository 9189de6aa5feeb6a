#pragma once

#include <vector>

#include "platform/component.h"

namespace casesim {

class Animator;
class AudioSource;
class GameObject;
class Material;
class MeshRenderer;

// The desktop case scene's controller: the player picks one of nine cases from a bar that the
// key H shows and hides, opens it for free, and reloads the scene for the next opening. Every
// opening counts in "caseCount"; nothing is charged, checked or kept in an inventory.
class PC_CaseOpener : public Component {
 public:
  static constexpr const char* kBarKey = "H";

  std::vector<GameObject*> caseObjects;
  std::vector<MeshRenderer*> screenRenderers;
  Material* unlockedMaterial = nullptr;
  std::vector<Animator*> openingAnims;
  GameObject* unlockButton = nullptr;
  GameObject* weaponScreen = nullptr;
  AudioSource* openingSound = nullptr;
  GameObject* spawnPoint = nullptr;
  bool isCaseOpened = false;
  GameObject* caseSelectBar = nullptr;

  void update() override;

  void OpenCase();
  void RollWeapon();
  void GetSkin();
  void ReloadCase();

  void ChangeToKingdomCase();
  void ChangeToElitCase();
  void ChangeToLotusCase();
  void ChangeToKingdomV2Case();
  void ChangeToAtlasCase();
  void ChangeToKingdom2Case();
  void ChangeToKingdom2EliteCase();
  void ChangeToLegionCase();
  void ChangeToProtocolCase();

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void toggleBarOnKey();
  void showChosenCase();
};

}  // namespace casesim
