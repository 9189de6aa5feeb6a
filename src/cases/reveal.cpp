/*
 * Puts the result of a roll on the reveal screen: sounds, a drawn skin, its picture and name, the
 * tier look and the shadows. The functions keep no state; widgets, catalogue, candidate list and
 * random source come from the caller. revealSkin runs the whole chain, while WeaponRoll calls the
 * steps itself so that it can price and record the win before the shadows are copied.
 */
#include "cases/reveal.h"

#include <algorithm>

#include "items/item_manager.h"
#include "items/item_number.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim::reveal {

void playSounds(const Sounds& sounds, std::int32_t weaponNumber) {
  sounds.caseOpenedSound->play();
  if (weaponNumber == kKnivesKind)
    sounds.knifeRevealSound->play();
  else
    sounds.revealSound->playDelayed(kRevealSoundDelay);
}

std::optional<std::int32_t> drawSkinIndex(const ItemManager& catalogue, std::int32_t weaponNumber,
                                          const std::vector<std::int32_t>* tierRates, std::vector<std::int32_t>& list,
                                          Random& random) {
  // This must precede the lookup: a negative number cast to size_t would become a huge index.
  if (weaponNumber < 0 || weaponNumber >= kKindCount) return std::nullopt;
  const CatalogueKind& kind = catalogue.kinds[static_cast<std::size_t>(weaponNumber)];
  std::optional<std::int32_t> s;
  if (weaponNumber == kKnivesKind) {
    s = draw::drawKnife(kind.count(), random);
  } else {
    // Before the first roll step no weights are chosen, so nothing joins the list.
    if (tierRates) {
      // The shorter length wins: with 6 skins but 4 tiers, just the first 4 can become candidates.
      const std::span<const std::int32_t> tiers(kind.tiers.data(), std::min(kind.count(), kind.tiers.size()));
      draw::appendCandidates(list, tiers, *tierRates);
    }
    s = draw::drawCandidate(list, random);
  }
  // showSkin relies on this check, since it looks the address up without one of its own.
  if (s && !catalogue.hasEntry(ItemAddress{weaponNumber, *s})) return std::nullopt;
  return s;
}

WonSkin showSkin(const Display& display, const ItemManager& catalogue, std::int32_t weaponNumber, std::int32_t s) {
  const ItemAddress address{weaponNumber, s};
  display.weaponImage->sprite = catalogue.sprite(address);
  display.weaponName->text = catalogue.name(address);
  return {pack(weaponNumber, s), catalogue.tier(address), catalogue.price(address)};
}

std::optional<draw::TierReveal> presentTier(const Display& display, std::int32_t tier) {
  const std::optional<draw::TierReveal> look = draw::tierReveal(tier);
  if (!look) return std::nullopt;
  // Tiers count from 1 and the tables from 0, so tier 5 reads element 4; both tables need five
  // entries.
  const auto t = static_cast<std::size_t>(tier - 1);
  display.weaponTierImage->color = display.tierColors[t];
  display.weaponTierSymbolImage->sprite = display.weaponTierSymbols[t];
  // playSounds has already scheduled this source with a delay, so a pitch set later in the same
  // frame still applies.
  display.sounds.revealSound->pitch = look->pitch;
  return look;
}

void copyShadows(const Display& display) {
  display.weaponShadow->sprite = display.weaponImage->sprite;
  display.weaponNameShadow->text = display.weaponName->text;
}

void logNothingToReveal(DebugLog& log, std::int32_t weaponNumber) {
  log.write("Nothing to reveal: kind " + formatInt(weaponNumber) + " has no skin the opened case can draw");
}

std::optional<WonSkin> revealSkin(Engine& engine, const Display& display, const ItemManager& catalogue,
                                  std::int32_t weaponNumber, const std::vector<std::int32_t>* tierRates,
                                  std::vector<std::int32_t>& list) {
  // The sounds start before the draw, so they play even when nothing can be drawn.
  playSounds(display.sounds, weaponNumber);
  const std::optional<std::int32_t> s = drawSkinIndex(catalogue, weaponNumber, tierRates, list, engine.random());
  if (!s) {
    // Content changed under an old save can leave a kind with nothing the case may draw; the
    // reveal screen is already up, so the player can still reload and go on.
    logNothingToReveal(engine.log(), weaponNumber);
    return std::nullopt;
  }
  const WonSkin won = showSkin(display, catalogue, weaponNumber, *s);
  presentTier(display, won.tier);
  // This has to follow showSkin, whose sprite and name it copies.
  copyShadows(display);
  return won;
}

}  // namespace casesim::reveal
