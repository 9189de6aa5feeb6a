#include "cases/weapon_roll.h"

#include <algorithm>

#include "cases/case_opener.h"
#include "cases/draw.h"
#include "cases/opening_history.h"
#include "cases/pending_opening.h"
#include "cases/reveal.h"
#include "cases/reveal_grid.h"
#include "cases/skin_wins.h"
#include "content/case_names.h"
#include "items/inventory_manager.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace casesim {

void WeaponRoll::nameCases(const std::vector<std::string>& caseNames) {
  activeCase.assign(caseNames.size(), false);
  caseTierWeights.assign(caseNames.size(), {});
  tierFieldNames_.clear();
  for (const std::string& name : caseNames) tierFieldNames_.push_back(tierFieldName(name));
}

std::vector<std::int32_t>& WeaponRoll::tierWeightsOf(std::int32_t c) {
  return caseTierWeights[static_cast<std::size_t>(c)];
}

void WeaponRoll::fixedUpdate() {
  if (!isCaseOpened) return;
  for (MeshRenderer* screen : gunScreenRenderers) screen->enabled = true;
  advance(
      engine().fixedDeltaTime(), finished(isFastOpen), [this] { rollStep(); }, [this] { handOver(); });
}

void WeaponRoll::rollStep() {
  RollWeapon();
  gameObject().scene().spawn(*rollSound);
}

void WeaponRoll::handOver() {
  pinWonKind();
  engine().invoke(*this, "GetRandomSkin", kRevealDelay);
  isCaseOpened = false;
}

// The kind the roll ended on is kept with the pending opening, so a game closed before the reveal
// wins that kind when it plays the opening again; a replay ends on the kept kind.
void WeaponRoll::pinWonKind() {
  PreferenceStore& store = engine().store();
  const std::optional<pending::Opening> opening = pending::read(store);
  if (!opening) return;
  if (opening->kind == pending::kNone) {
    pending::pinKind(store, weaponNumber);
    return;
  }
  weaponNumber = opening->kind;
  showOnGunScreens();
}

void WeaponRoll::RollWeapon() {
  drawKinds();
  showOnGunScreens();
}

// With more than one case marked the highest index decides; the case opener marks exactly one.
void WeaponRoll::drawKinds() {
  for (std::size_t c = 0; c < activeCase.size(); ++c) {
    if (!activeCase[c]) continue;
    if (const auto drawn = draw::drawKind(kindTables[c], engine().random())) {
      weaponRateNumber = drawn->rate;
      weaponNumber = drawn->kind;
    }
  }
}

void WeaponRoll::showOnGunScreens() {
  for (std::size_t c = 0; c < activeCase.size(); ++c) {
    if (!activeCase[c]) continue;
    tierRates = &tierWeightsOf(static_cast<std::int32_t>(c));
    gunScreenRenderers[c]->setMaterial(picturesOf(c)[static_cast<std::size_t>(weaponNumber)]);
  }
}

const std::vector<Material*>& WeaponRoll::picturesOf(std::size_t c) const {
  return materialSets[c] == MaterialSet::Elite ? elitGunScreenMaterials : gunScreenMaterials;
}

void WeaponRoll::GetRandomSkin() {
  // A reveal called before its roll had a skin to give refunded the opening; the roll's own reveal
  // must not then give the skin as well.
  if (openingGivenUp_ && !pending::read(engine().store())) {
    engine().log().write("Nothing to reveal: this opening was given up and refunded");
    return;
  }
  openingGivenUp_ = false;
  if (CaseOpener* opener = engine().find<CaseOpener>()) opener->GetSkin();
  const reveal::Display shown = display();
  reveal::playSounds(shown.sounds, weaponNumber);
  const std::optional<std::int32_t> s =
      reveal::drawSkinIndex(*ItemManagerScript, weaponNumber, tierRates, list, engine().random());
  if (!s) {
    // Content changed under an old save can leave a kind with nothing this case may draw. The
    // reveal then records nothing; the reveal screen is up, so the player can reload and go on.
    reveal::logNothingToReveal(engine().log(), weaponNumber);
    if (const std::optional<pending::Opening> opening = pending::read(engine().store())) {
      pending::abandon(engine().store(), engine().log(), *opening, "no skin of the won kind to give");
      openingGivenUp_ = true;
    }
    return;
  }
  const reveal::WonSkin won = reveal::showSkin(shown, *ItemManagerScript, weaponNumber, *s);
  itemNumber = won.itemNumber;
  weaponTier = won.tier;
  weaponPrice = won.price;
  // A tier outside 1..5 keeps the catalogue price, and the plate, symbol, label and pitch as they were.
  if (const std::optional<draw::TierReveal> look = reveal::presentTier(shown, weaponTier)) {
    weaponPrice = draw::drawBandPrice(weaponPrice, *look, engine().random());
    weaponPriceTxt->text = "$";
    appendNumber(weaponPriceTxt->text, weaponPrice, "0.00", engine().culture());
  }
  recordWin();
  reveal::copyShadows(shown);
  weaponPriceTxtShadow->text = weaponPriceTxt->text;
  showRarity(*s);
  celebrateRareWins();
}

void WeaponRoll::celebrateRareWins() {
  constexpr std::int32_t kRareTier = 4;
  constexpr float kBurstAlpha = 0.35f;  // a glow where the page cannot paint the burst itself
  std::int32_t best = 0;
  for (const reveal::WonSkin& won : wonSkins)
    if (won.tier <= static_cast<std::int32_t>(tierColors.size())) best = std::max(best, won.tier);
  if (best < kRareTier || !rareBurst || engine().playerOptions().reducedMotion) return;
  rareBurst->color = tierColors[static_cast<std::size_t>(best - 1)];
  rareBurst->color.a = kBurstAlpha;
  rareBurst->gameObject().setActive(true);
  if (auto* animator = rareBurst->gameObject().getComponent<Animator>()) animator->setBool("RareBurst", true);
  if (rareRevealSound) rareRevealSound->play();
}

void WeaponRoll::showRarity(std::int32_t s) {
  const auto c = static_cast<std::size_t>(markedCase());
  if (!weaponOddsTxt || c >= caseChances.size()) return;
  weaponOddsTxt->text = oneInText(caseChances[c].skinChance(weaponNumber, static_cast<std::size_t>(s)));
}

reveal::Display WeaponRoll::display() const {
  return {weaponImage,      weaponShadow,      weaponName,
          weaponNameShadow, weaponTierImage,   weaponTierSymbolImage,
          tierColors,       weaponTierSymbols, {caseOpenedSound, revealSound, knifeRevealSound}};
}

// The inventory gets the drawn price, as shown, not the catalogue price.
void WeaponRoll::recordWin() {
  ItemManagerScript->ItemNumber = itemNumber;
  ItemManagerScript->ItemValue = weaponPrice;
  wonSkins.assign(1, reveal::WonSkin{itemNumber, weaponTier, weaponPrice});
  // Every record, its history entry and the end of the pending opening land in the same frame:
  // exactly once, for each opening a press paid for.
  if (InventoryManager* inventory = engine().find<InventoryManager>()) {
    const std::optional<pending::Opening> opening = pending::read(engine().store());
    record(*inventory, wonSkins.front(), opening);
    if (opening && opening->count > 1) revealTheRest(*inventory, *opening);
    pending::finish(engine().store());
  }
}

// The case and the price come from the pending opening, which a replay after a restart keeps;
// without one, the case the roll was marked with, as paid for nothing. Each opening of a
// multi-opening paid its share.
void WeaponRoll::record(InventoryManager& inventory, const reveal::WonSkin& won,
                        const std::optional<pending::Opening>& opening) {
  PreferenceStore& store = engine().store();
  ItemManagerScript->ItemNumber = won.itemNumber;
  ItemManagerScript->ItemValue = won.price;
  wins::add(store, won.itemNumber);
  inventory.SaveInventory();
  history::Entry entry{markedCase(), won.itemNumber, won.tier, won.price, 0.0f};
  if (opening) {
    entry.caseIndex = opening->caseIndex;
    entry.kp = opening->price / static_cast<float>(opening->count);
  }
  history::append(store, entry);
}

// The other openings of a multi-opening: each a kind draw by the case's table, then its skin and
// value as the first one's, in the same frame. One that finds nothing to give is refunded.
void WeaponRoll::revealTheRest(InventoryManager& inventory, const pending::Opening& opening) {
  const std::int32_t c = opening.caseIndex;
  if (c < 0 || c >= static_cast<std::int32_t>(kindTables.size())) return;
  PreferenceStore& store = engine().store();
  for (std::int32_t i = 1; i < opening.count; ++i) {
    if (const std::optional<reveal::WonSkin> won = drawAnother(c)) {
      record(inventory, *won, opening);
      wonSkins.push_back(*won);
    } else {
      pending::abandon(store, engine().log(), {c, opening.price / static_cast<float>(opening.count)},
                       "no skin of the drawn kind to give");
    }
  }
  if (CaseOpener* opener = engine().find<CaseOpener>()) opener->countFurtherReveals(opening.count - 1);
  if (RevealGridScript && static_cast<std::size_t>(c) < caseChances.size())
    RevealGridScript->show(wonSkins, caseChances[static_cast<std::size_t>(c)]);
}

std::optional<reveal::WonSkin> WeaponRoll::drawAnother(std::int32_t c) {
  Random& random = engine().random();
  const std::optional<draw::KindDraw> kind = draw::drawKind(kindTables[static_cast<std::size_t>(c)], random);
  if (!kind) return std::nullopt;
  otherList_.clear();
  const std::optional<std::int32_t> s =
      reveal::drawSkinIndex(*ItemManagerScript, kind->kind, &tierWeightsOf(c), otherList_, random);
  if (!s) return std::nullopt;
  const ItemAddress address{kind->kind, *s};
  reveal::WonSkin won{pack(kind->kind, *s), ItemManagerScript->tier(address), ItemManagerScript->price(address)};
  if (const std::optional<draw::TierReveal> look = draw::tierReveal(won.tier))
    won.price = draw::drawBandPrice(won.price, *look, random);
  return won;
}

std::int32_t WeaponRoll::markedCase() const {
  std::int32_t marked = 0;
  for (std::size_t c = 0; c < activeCase.size(); ++c)
    if (activeCase[c]) marked = static_cast<std::int32_t>(c);
  return marked;
}

const ClassInfo& WeaponRoll::classInfo() const {
  static constexpr Operation ops[] = {
      CASESIM_OPERATION(WeaponRoll, RollWeapon),
      CASESIM_OPERATION(WeaponRoll, GetRandomSkin),
  };
  static const ClassInfo info{"WeaponRoll", ops};
  return info;
}

void WeaponRoll::visitFields(FieldVisitor& v) {
  field(v, "isCaseOpened", isCaseOpened);
  field(v, "isFastOpen", isFastOpen);
  field(v, "rollRate", rollRate);
  field(v, "timer", timer);
  field(v, "rollTimer", rollTimer);
  field(v, "rollCount", rollCount);
  field(v, "maxRoll", maxRoll);
  field(v, "gunScreenRenderers", gunScreenRenderers);
  field(v, "gunScreenMaterials", gunScreenMaterials);
  field(v, "elitGunScreenMaterials", elitGunScreenMaterials);
  field(v, "rollSound", rollSound);
  field(v, "activeCase", activeCase);
  field(v, "weaponRateNumber", weaponRateNumber);
  field(v, "weaponNumber", weaponNumber);
  for (std::size_t c = 0; c < caseTierWeights.size() && c < tierFieldNames_.size(); ++c)
    field(v, tierFieldNames_[c], caseTierWeights[c]);
  // The weights the roll points at, shown as their values; none before the first roll step.
  if (tierRates)
    field(v, "tierRates", *tierRates);
  else
    v.array("tierRates", 0);
  field(v, "list", list);
  field(v, "itemNumber", itemNumber);
  field(v, "weaponTier", weaponTier);
  field(v, "weaponPrice", weaponPrice);
  field(v, "ItemManagerScript", ItemManagerScript);
  field(v, "weaponImage", weaponImage);
  field(v, "weaponShadow", weaponShadow);
  field(v, "weaponName", weaponName);
  field(v, "weaponNameShadow", weaponNameShadow);
  field(v, "weaponPriceTxt", weaponPriceTxt);
  field(v, "weaponPriceTxtShadow", weaponPriceTxtShadow);
  field(v, "weaponTierImage", weaponTierImage);
  field(v, "weaponTierSymbolImage", weaponTierSymbolImage);
  field(v, "tierColors", tierColors);
  field(v, "weaponTierSymbols", weaponTierSymbols);
  field(v, "caseOpenedSound", caseOpenedSound);
  field(v, "revealSound", revealSound);
  field(v, "knifeRevealSound", knifeRevealSound);
  field(v, "weaponOddsTxt", weaponOddsTxt);
  field(v, "rareBurst", rareBurst);
  field(v, "rareRevealSound", rareRevealSound);
}

}  // namespace casesim
