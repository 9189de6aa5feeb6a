#pragma once

#include <cstdint>
#include <span>

#include "content/content.h"
#include "economy/keys.h"
#include "economy/stored_values.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "variants/variant_roll_kit.h"

// What the desktop and streaming case openers share: they open for free, count every opening in
// "caseCount", place a chosen model at the spawn point, start the roll a second after opening
// and reload build index 0 for the next opening.
namespace casesim::variants {

inline constexpr int kReloadBuildIndex = 0;
inline constexpr float kRollDelay = 1.0f;
inline constexpr std::string_view kOpenedParameter = "IsOpened";

// A choice only writes the case and places its model; the per-frame work shows it.
template <class Opener>
void chooseCase(Opener& opener, std::int32_t c) {
  opener.engine().store().setInt(keys::activeCase, c);
  GameObject& model = *opener.caseObjects[static_cast<std::size_t>(c)];
  model.position = opener.spawnPoint->position;
  model.rotation = opener.spawnPoint->rotation;
}

// Hides every model but model `v`, then shows model `v`.
inline void showOnly(std::span<GameObject* const> caseObjects, std::size_t v) {
  for (std::size_t i = 0; i < caseObjects.size(); ++i)
    if (i != v) caseObjects[i]->setActive(false);
  caseObjects[v]->setActive(true);
}

inline void countOpening(PreferenceStore& store) {
  store.setInt(keys::caseCount, stored::increment(store.getInt(keys::caseCount)));
}

// The opened case's screen turns to the unlocked picture and the roll learns which case it is.
template <class Roll, class Opener>
void markOpenedCase(Opener& opener, std::size_t v) {
  opener.screenRenderers[v]->setMaterial(opener.unlockedMaterial);
  if (Roll* roll = opener.engine().template find<Roll>()) caseFlag(*roll, v) = true;
}

// The case screens go dark for the roll, and the roll starts from its next fixed step.
template <class Roll, class Opener>
void startRoll(Opener& opener) {
  for (std::size_t i = 0; i < opener.caseObjects.size(); ++i) opener.screenRenderers[i]->enabled = false;
  if (Roll* roll = opener.engine().template find<Roll>()) roll->isCaseOpened = true;
}

template <class Opener>
void showOpening(Opener& opener, std::size_t v) {
  opener.openingAnims[v]->setBool(kOpenedParameter, true);
}

// Both openers answer to the same operations, by the same names.
template <class Opener>
std::span<const Operation> openerOperations() {
  static constexpr Operation ops[] = {
      CASESIM_OPERATION(Opener, OpenCase),
      CASESIM_OPERATION(Opener, RollWeapon),
      CASESIM_OPERATION(Opener, GetSkin),
      CASESIM_OPERATION(Opener, ReloadCase),
      CASESIM_OPERATION(Opener, ChangeToKingdomCase),
      CASESIM_OPERATION(Opener, ChangeToElitCase),
      CASESIM_OPERATION(Opener, ChangeToLotusCase),
      CASESIM_OPERATION(Opener, ChangeToKingdomV2Case),
      CASESIM_OPERATION(Opener, ChangeToAtlasCase),
      CASESIM_OPERATION(Opener, ChangeToKingdom2Case),
      CASESIM_OPERATION(Opener, ChangeToKingdom2EliteCase),
      CASESIM_OPERATION(Opener, ChangeToLegionCase),
      CASESIM_OPERATION(Opener, ChangeToProtocolCase),
  };
  return ops;
}

}  // namespace casesim::variants
