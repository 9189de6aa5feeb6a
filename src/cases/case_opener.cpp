#include "cases/case_opener.h"

#include <algorithm>
#include <limits>

#include "ads/ads_interstitial.h"
#include "cases/pending_opening.h"
#include "cases/weapon_roll.h"
#include "content/case_names.h"
#include "content/content.h"
#include "economy/keys.h"
#include "economy/money_manager.h"
#include "economy/rank_manager.h"
#include "economy/stored_values.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace casesim {

namespace {

void setInteractable(GameObject& holder, bool interactable) {
  if (auto* button = holder.getComponent<Button>()) button->interactable = interactable;
}

// A tampered point count near the int limit stops there instead of wrapping negative.
std::int32_t addRankPoints(std::int32_t points, std::int32_t earned) {
  const std::int64_t sum = std::int64_t{points} + earned;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The strip marks the chosen case by the image of its button alone.
void showButtonImage(Button& button, bool shown) {
  if (auto* image = button.gameObject().getComponent<Image>()) image->enabled = shown;
}

}  // namespace

std::string CaseOpener::unlockLabel(std::int32_t caseIndex) const {
  return "UNLOCK\n" + formatInt(caseCosts[static_cast<std::size_t>(caseIndex)]) + " KP";
}

void CaseOpener::showCase(std::int32_t caseIndex) {
  for (GameObject* model : caseObjects) model->setActive(false);
  caseObjects[static_cast<std::size_t>(caseIndex)]->setActive(true);
  unlockButtonTxt->text = unlockLabel(caseIndex);
}

void CaseOpener::start() {
  PreferenceStore& store = engine().store();
  if (store.hasKey(keys::activeCase)) {
    showCase(storedActiveCase(store, caseCosts.size()));
  } else {
    // A new player sees the first case with the strip at its start; the choice itself stays unset.
    showCase(0);
    store.setFloat(keys::scrollXPos, 0.0f);
  }
  caseScrollTransform->position = {stored::finiteFloat(store, keys::scrollXPos), caseScrollTransform->position.y, 0.0f};
  resumePendingOpening();
}

// An opening charged before the game closed plays again from its roll, uncharged and uncounted;
// one that this content can no longer play is given up and its price refunded.
void CaseOpener::resumePendingOpening() {
  PreferenceStore& store = engine().store();
  const std::optional<pending::Opening> opening = pending::read(store);
  if (!opening) return;
  if (const std::optional<std::string> why = pending::unplayable(*opening, caseCosts.size())) {
    pending::abandon(store, engine().log(), *opening, *why);
    return;
  }
  store.setInt(keys::activeCase, opening->caseIndex);
  showCase(opening->caseIndex);
  lockControls();
  startOpening(opening->caseIndex);
}

void CaseOpener::update() {
  PreferenceStore& store = engine().store();
  store.setFloat(keys::scrollXPos, caseScrollTransform->position.x);
  const std::int32_t chosenCase = storedActiveCase(store, caseCosts.size());
  const auto chosen = static_cast<std::size_t>(chosenCase);

  for (std::size_t i = 0; i < caseObjects.size(); ++i) {
    if (i == chosen) continue;
    caseObjects[i]->setActive(false);
    showButtonImage(*caseSelectButtons[i], false);
  }
  caseObjects[chosen]->setActive(true);
  showButtonImage(*caseSelectButtons[chosen], true);

  caseInfoTxt->text = caseInfoTexts[chosen];
  unlockButtonTxt->text = unlockLabel(chosenCase);
  showRankNote(chosenCase);
  updateOpeningButtons(chosenCase);
}

bool CaseOpener::rankSuffices(std::int32_t caseIndex) const {
  return RankManagerScript->rankNumber >= caseRankRequires[static_cast<std::size_t>(caseIndex)];
}

// While a case is opened the note keeps whatever it showed when the opening hid it.
void CaseOpener::showRankNote(std::int32_t caseIndex) {
  if (rankSuffices(caseIndex)) {
    rankInfo->setActive(false);
  } else if (!isCaseOpened) {
    rankInfo->setActive(true);
    rankInfoText->text = caseRankInfoTexts[static_cast<std::size_t>(caseIndex)];
  }
}

void CaseOpener::updateOpeningButtons(std::int32_t caseIndex) {
  const bool rankOk = rankSuffices(caseIndex);
  const float cost = static_cast<float>(caseCosts[static_cast<std::size_t>(caseIndex)]);
  const auto affordable = [&](std::int32_t count) {
    return MoneyManagerScript->kestrinPoint >= cost * static_cast<float>(count);
  };
  setInteractable(*unlockButton, affordable(1) && rankOk);
  setInteractable(*fastUnlockButton, affordable(1) && rankOk);
  if (fiveUnlockButton) setInteractable(*fiveUnlockButton, affordable(5) && rankOk);
  if (tenUnlockButton) setInteractable(*tenUnlockButton, affordable(10) && rankOk);
  if (AdsScript->isAdReady && rankOk) {
    if (!isCaseOpened) setInteractable(*adsUnlockButton, true);
  } else {
    setInteractable(*adsUnlockButton, false);
  }
}

// The model goes back to the spawn point even when it was chosen before; showing it, the strip
// highlight, the description and the buttons follow at the next per-frame update.
void CaseOpener::chooseCase(std::int32_t c) {
  engine().store().setInt(keys::activeCase, c);
  unlockButtonTxt->text = unlockLabel(c);
  GameObject& model = *caseObjects[static_cast<std::size_t>(c)];
  model.position = spawnPoint->position;
  model.rotation = spawnPoint->rotation;
}

void CaseOpener::nameCases(std::span<const std::string> caseNames) {
  choices_.assign(choiceOperationNames(caseNames), &invokeMemberAt<CaseOpener, &CaseOpener::chooseCase>);
}

const Operation* CaseOpener::findOperation(std::string_view name) const {
  const Operation* own = Component::findOperation(name);
  return own != nullptr ? own : choices_.find(name);
}

void CaseOpener::OpenCase() { open(true); }
void CaseOpener::OpenFiveCases() { open(true, 5); }
void CaseOpener::OpenTenCases() { open(true, 10); }

// The ad is requested and not awaited: the opening is granted whatever its outcome.
void CaseOpener::OpenCaseWithAds() {
  AdsScript->ShowAd();
  open(false);
}

// Nothing here tests the balance or the rank: the buttons' interactable state is the only guard.
// The charge and the pending record are written in the same frame, so the store never holds one
// without the other.
// A multi-opening is `count` of these at once: one charge of count times the price, count times
// the rank points and the opening counter, one pending record covering them all.
void CaseOpener::open(bool paid, std::int32_t count) {
  lockControls();
  PreferenceStore& store = engine().store();
  const std::int32_t openedCase = storedActiveCase(store, caseCosts.size());
  const auto opened = static_cast<std::size_t>(openedCase);
  const float price = paid ? static_cast<float>(caseCosts[opened]) * static_cast<float>(count) : 0.0f;
  if (paid) {
    MoneyManagerScript->kestrinPoint = MoneyManagerScript->kestrinPoint - price;
    store.setFloat(keys::kestrinPoint, MoneyManagerScript->kestrinPoint);
  }
  pending::begin(store, openedCase, price, count);
  std::int32_t openedTotal = store.getInt(keys::totalCaseOpened);
  for (std::int32_t i = 0; i < count; ++i) {
    RankManagerScript->rankPoint = addRankPoints(RankManagerScript->rankPoint, caseRankPoints[opened]);
    openedTotal = stored::increment(openedTotal);
  }
  // The player's choice in the page: straight to the reveal, as FAST OPEN goes.
  if (engine().playerOptions().skipRoll) FastOpenCase();
  startOpening(openedCase);

  if (!paid) store.setInt(keys::adsPlayTime, 0);
  store.setFloat(keys::offer, 0.0f);
  store.setInt(keys::totalCaseOpened, openedTotal);
}

void CaseOpener::lockControls() {
  for (std::size_t i = 0; i < caseObjects.size(); ++i) {
    unlockButton->setActive(false);
    caseSelectButtons[i]->enabled = false;
  }
  isCaseOpened = true;
  adsUnlockButton->setActive(false);
  fastUnlockButton->setActive(false);
  if (fiveUnlockButton) fiveUnlockButton->setActive(false);
  if (tenUnlockButton) tenUnlockButton->setActive(false);
  rankInfo->setActive(false);
  for (Button* button : topBarButtons) button->interactable = false;
}

// The opened case's screen lights up, the roll is told which case it draws for, and it starts a
// second later.
void CaseOpener::startOpening(std::int32_t caseIndex) {
  const auto opened = static_cast<std::size_t>(caseIndex);
  screenRenderers[opened]->setMaterial(unlockedMaterial);
  if (WeaponRoll* roll = engine().find<WeaponRoll>()) roll->activeCase[opened] = true;
  openingSound->play();
  engine().invoke(*this, "RollWeapon", kRollDelay);
}

void CaseOpener::RollWeapon() {
  for (MeshRenderer* screen : screenRenderers) screen->enabled = false;
  if (WeaponRoll* roll = engine().find<WeaponRoll>()) roll->isCaseOpened = true;
}

void CaseOpener::FastOpenCase() {
  if (WeaponRoll* roll = engine().find<WeaponRoll>()) roll->isFastOpen = true;
}

void CaseOpener::ReloadCase() { engine().loadScene(kCaseSceneBuildIndex); }

void CaseOpener::GetSkin() {
  PreferenceStore& store = engine().store();
  const auto shownCase = static_cast<std::size_t>(storedActiveCase(store, caseCosts.size()));
  openingAnims[shownCase]->setBool("IsOpened", true);
  weaponScreen->setActive(true);

  adShownThisOpening_ = false;
  countReveal(true);
}

void CaseOpener::countFurtherReveals(std::int32_t reveals) {
  for (std::int32_t i = 0; i < reveals; ++i) countReveal(!adShownThisOpening_);
}

// One reveal towards the next interstitial. Where no ad may be shown the counter waits at its
// top, so the next reveal shows the one that is due.
void CaseOpener::countReveal(bool adAllowed) {
  PreferenceStore& store = engine().store();
  const std::int32_t reveals = store.getInt(keys::adsPlayTime);
  if (reveals < kRevealsBetweenAds) {
    store.setInt(keys::adsPlayTime, reveals + 1);
    return;
  }
  if (!adAllowed) return;
  AdsScript->ShowAd();
  store.setInt(keys::adsPlayTime, 0);
  adShownThisOpening_ = true;
}

const ClassInfo& CaseOpener::classInfo() const {
  static constexpr Operation ops[] = {
      CASESIM_OPERATION(CaseOpener, OpenCase),     CASESIM_OPERATION(CaseOpener, OpenFiveCases),
      CASESIM_OPERATION(CaseOpener, OpenTenCases), CASESIM_OPERATION(CaseOpener, OpenCaseWithAds),
      CASESIM_OPERATION(CaseOpener, FastOpenCase), CASESIM_OPERATION(CaseOpener, RollWeapon),
      CASESIM_OPERATION(CaseOpener, ReloadCase),   CASESIM_OPERATION(CaseOpener, GetSkin),
  };
  static const ClassInfo info{"CaseOpener", ops};
  return info;
}

void CaseOpener::visitFields(FieldVisitor& v) {
  field(v, "caseObjects", caseObjects);
  field(v, "screenRenderers", screenRenderers);
  field(v, "lockedMaterial", lockedMaterial);
  field(v, "unlockedMaterial", unlockedMaterial);
  field(v, "openingAnims", openingAnims);
  field(v, "unlockButton", unlockButton);
  field(v, "unlockButtonTxt", unlockButtonTxt);
  field(v, "weaponScreen", weaponScreen);
  field(v, "caseSelectButtons", caseSelectButtons);
  field(v, "caseCosts", caseCosts);
  field(v, "caseRankRequires", caseRankRequires);
  field(v, "caseRankInfoTexts", caseRankInfoTexts);
  field(v, "caseRankPoints", caseRankPoints);
  field(v, "caseInfoTexts", caseInfoTexts);
  field(v, "openingSound", openingSound);
  field(v, "spawnPoint", spawnPoint);
  field(v, "MoneyManagerScript", MoneyManagerScript);
  field(v, "topBarButtons", topBarButtons);
  field(v, "AdsScript", AdsScript);
  field(v, "adsUnlockButton", adsUnlockButton);
  field(v, "fastUnlockButton", fastUnlockButton);
  field(v, "isCaseOpened", isCaseOpened);
  field(v, "caseInfoTxt", caseInfoTxt);
  field(v, "caseScrollTransform", caseScrollTransform);
  field(v, "RankManagerScript", RankManagerScript);
  field(v, "rankInfo", rankInfo);
  field(v, "rankInfoText", rankInfoText);
  field(v, "fiveUnlockButton", fiveUnlockButton);
  field(v, "tenUnlockButton", tenUnlockButton);
}

}  // namespace casesim
