#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"

namespace casesim {

class Animator;
class AudioSource;
class Button;
class GameObject;
class Material;
class MeshRenderer;
class PreferenceStore;

// The streaming case scene's controller, made to run under a live stream: the streamer picks a
// case, opens it for free, and reloads the scene for the next opening; every opening counts in
// "caseCount", which the roll keeps on screen.
//
// The scene offers the first five cases only, the ones its roll can be told about; the other
// case-choice operations exist but no button reaches them.
class Twitch_CaseOpener : public Component {
 public:
  static constexpr std::int32_t kOfferedCases = 5;

  std::vector<GameObject*> caseObjects;
  std::vector<MeshRenderer*> screenRenderers;
  Material* unlockedMaterial = nullptr;
  std::vector<Animator*> openingAnims;
  GameObject* unlockButton = nullptr;
  GameObject* weaponScreen = nullptr;
  std::vector<Button*> caseSelectButtons;
  AudioSource* openingSound = nullptr;
  GameObject* spawnPoint = nullptr;
  bool isCaseOpened = false;

  void start() override;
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

  // The chosen case as this scene reads it: a stored case it does not offer (written by the
  // desktop scene on a shared store, or by a direct call) reads as the first case.
  static std::int32_t offeredCase(const PreferenceStore& store);

 private:
  void showChosenCase();
};

}  // namespace casesim
