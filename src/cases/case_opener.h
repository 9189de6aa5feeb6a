#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cases/active_case.h"
#include "platform/component.h"

namespace casesim {

class AdsInterstitial;
class Animator;
class AudioSource;
class Button;
class GameObject;
class Material;
class MeshRenderer;
class MoneyManager;
class PreferenceStore;
class RankManager;
class Text;

// The phone case scene's controller: keeps the chosen case in the store, shows it, makes the
// opening buttons usable only when the player may open it, runs the opening up to the roll and
// is the reveal's hook for the opening animation, the reveal screen and the interstitial count.
class CaseOpener : public Component {
 public:
  static constexpr int kCaseSceneBuildIndex = 1;
  // One interstitial every sixth reveal: the counter climbs to this, then an ad resets it.
  static constexpr std::int32_t kRevealsBetweenAds = 5;
  static constexpr float kRollDelay = 1.0f;

  std::vector<GameObject*> caseObjects;
  std::vector<MeshRenderer*> screenRenderers;
  Material* lockedMaterial = nullptr;
  Material* unlockedMaterial = nullptr;
  std::vector<Animator*> openingAnims;
  GameObject* unlockButton = nullptr;
  Text* unlockButtonTxt = nullptr;
  GameObject* weaponScreen = nullptr;
  std::vector<Button*> caseSelectButtons;
  std::vector<std::int32_t> caseCosts;
  std::vector<std::int32_t> caseRankRequires;
  std::vector<std::string> caseRankInfoTexts;
  std::vector<std::int32_t> caseRankPoints;
  std::vector<std::string> caseInfoTexts;
  AudioSource* openingSound = nullptr;
  GameObject* spawnPoint = nullptr;
  MoneyManager* MoneyManagerScript = nullptr;
  std::vector<Button*> topBarButtons;
  AdsInterstitial* AdsScript = nullptr;
  GameObject* adsUnlockButton = nullptr;
  GameObject* fastUnlockButton = nullptr;
  bool isCaseOpened = false;
  Text* caseInfoTxt = nullptr;
  GameObject* caseScrollTransform = nullptr;
  RankManager* RankManagerScript = nullptr;
  GameObject* rankInfo = nullptr;
  Text* rankInfoText = nullptr;
  // Our own: buttons that open five or ten of the chosen case in one press, charged together.
  GameObject* fiveUnlockButton = nullptr;
  GameObject* tenUnlockButton = nullptr;

  void start() override;
  void update() override;

  // One choice operation per case, "ChangeTo" + the case's name + "Case", chooses it; the scene
  // names them from its content before the first frame.
  void nameCases(std::span<const std::string> caseNames);
  const Operation* findOperation(std::string_view name) const override;

  void OpenCase();
  void OpenFiveCases();
  void OpenTenCases();
  void OpenCaseWithAds();
  void FastOpenCase();
  void RollWeapon();
  void ReloadCase();
  void GetSkin();
  // The reveals after the first of a multi-opening, counted towards the next interstitial as
  // single reveals are, with at most one interstitial for the whole press.
  void countFurtherReveals(std::int32_t reveals);

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

  // The unlock button's label of case caseIndex: "UNLOCK\n", the cost, " KP".
  std::string unlockLabel(std::int32_t caseIndex) const;

 private:
  void showCase(std::int32_t caseIndex);
  void chooseCase(std::int32_t c);
  std::int32_t caseCount() const { return static_cast<std::int32_t>(caseCosts.size()); }
  void open(bool paid, std::int32_t count = 1);
  void lockControls();

  IndexedOperations choices_;
  void startOpening(std::int32_t caseIndex);
  void resumePendingOpening();
  bool rankSuffices(std::int32_t caseIndex) const;
  void showRankNote(std::int32_t caseIndex);
  void updateOpeningButtons(std::int32_t caseIndex);
  void countReveal(bool adAllowed);

  bool adShownThisOpening_ = false;
};

}  // namespace casesim
