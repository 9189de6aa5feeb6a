#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace casesim {

class Animator;
class AudioSource;
class GameObject;
class Material;
class MeshRenderer;

namespace variants {

struct VariantRoll;

inline constexpr int kReloadBuildIndex = 0;
inline constexpr float kRollDelay = 1.0f;
inline constexpr std::string_view kOpenedParameter = "IsOpened";

// What the desktop and streaming case openers share: they open for free, count every opening in
// "caseCount", place a chosen model at the spawn point, start the roll a second after opening
// and reload build index 0 for the next opening. Each scene says which case it reads from
// "activeCase" and where its roll is.
class VariantOpener : public Component {
 public:
  std::vector<GameObject*> caseObjects;
  std::vector<MeshRenderer*> screenRenderers;
  Material* unlockedMaterial = nullptr;
  std::vector<Animator*> openingAnims;
  GameObject* unlockButton = nullptr;
  GameObject* weaponScreen = nullptr;
  AudioSource* openingSound = nullptr;
  GameObject* spawnPoint = nullptr;
  bool isCaseOpened = false;

  void OpenCase();
  void RollWeapon();
  // The reveal hook: the chosen case's opening animation and the reveal screen.
  void GetSkin();
  void ReloadCase();

  // Both openers answer to the same operations, by the same names, and to one choice operation
  // per case, "ChangeTo" + the case's desktop name + "Case", named by the scene from its content.
  static std::span<const Operation> operations();
  void nameCases(std::span<const std::string> caseNames);
  const Operation* findOperation(std::string_view name) const override;

 protected:
  // The case the scene reads from "activeCase" now; one it cannot show reads as the first.
  virtual std::size_t chosenCase() const = 0;
  // The live roll of the same scene, if any.
  virtual VariantRoll* liveRoll() const = 0;
  // Runs first in an opening; the desktop leaves the choice open.
  virtual void lockChoice() {}

  // Hides every model but the chosen one, then shows it.
  void showChosenCase();

  // The fields in their order, less each scene's case-select controls: models and screens
  // (caseObjects to weaponScreen), then sound and spawn (openingSound to isCaseOpened).
  void visitModelsAndScreens(FieldVisitor& v);
  void visitSoundAndSpawn(FieldVisitor& v);

 private:
  // A choice only writes the case and places its model; the per-frame work shows it.
  void chooseCase(std::int32_t c);

  IndexedOperations choices_;
};

}  // namespace variants
}  // namespace casesim
