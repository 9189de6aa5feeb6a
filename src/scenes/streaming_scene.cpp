/*
 * Builds the streaming scene: case models on a stage, a bar of case buttons with an open button, a
 * reveal screen and a large counter of opened cases. One logic object carries the opener and the
 * roll, and the rest of the builder creates the things these two act on and stores them in their
 * fields. The objects are created from back to front, and the final wiring calls come last because
 * they need the models, reveal, sounds and button to exist.
 */
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "scenes/stage_kit.h"
#include "theme/elements.h"
#include "variants/twitch_case_opener.h"
#include "variants/twitch_weapon_roll.h"

namespace casesim {

namespace {

using namespace stage;

// Big enough to read on a stream shrunk into a corner of someone's screen.
constexpr Rect kCounterRect{460, 36, 1000, 136};
constexpr float kCounterFont = 88.0f;
constexpr Rect kUnlockRect{150, 790, 500, 100};
// The width makes the right edge land at look.width - look.margin + 40, so the bar reaches 40 past
// the usual margin.
constexpr Rect kBarRect{736, 912, look.width - 736 - look.margin + 40, 152};
// Leaves 16 free at either side and 8 above and below, as 8 + 136 + 8 is the bar's height of 152.
constexpr Rect kBarButtonsRect{16, 8, kBarRect.w - 32, 136};

Text& addCounter(GameObject& root) {
  GameObject& plate = theme::addPanel(root, "CaseCounter", kCounterRect, palette.card).gameObject();
  theme::addPanel(plate, "CaseCounterEdge", {0, kCounterRect.h - 6, kCounterRect.w, 6}, palette.accent);
  // The label is 6 shorter than the plate, so its text is centred in the area above the accent
  // edge.
  return theme::addLabel(plate, "CaseCountText",
                         {look.padding, 0, kCounterRect.w - 2 * look.padding, kCounterRect.h - 6}, "",
                         theme::shrinking({kCounterFont, palette.text, TextAlign::Center, true}));
}

// Only the cases the content offers get a button.
std::vector<Button*> addCaseSelectBar(GameObject& hud, const Content& content, Twitch_CaseOpener& opener) {
  GameObject& bar = theme::addPanel(hud, "CaseSelectBar", kBarRect, palette.card).gameObject();
  return addCaseButtonRow(bar, kBarButtonsRect, content, content.cases.streaming.names, opener.offeredCases, opener);
}

}  // namespace

void buildStreamingScene(Scene& scene, const Content& content) {
  GameObject& root = scene.root();
  addBackground(scene, content);

  GameObject& logic = theme::addObject(root, "CaseLogic", {});
  auto& opener = logic.addComponent<Twitch_CaseOpener>();
  auto& roll = logic.addComponent<Twitch_WeaponRoll>();
  opener.nameCases(content.cases.desktop.names);
  // Has to be set before addCaseSelectBar runs, because that reads opener.offeredCases to make the
  // buttons.
  opener.offeredCases = content.cases.streaming.offer;
  roll.nameCases(content.cases.desktop.names);
  const Sounds sounds = addSounds(logic);
  ItemManager& items = addItemManager(logic, content);
  roll.gunScreenMaterials = gunScreenSet(scene, content, content.cases.streaming.materialSet, "Reel");

  // One entry per case, all pointing at the roll's single material set, so the cases share the
  // same gun pictures. The set is filled just above, before the models are built from these
  // pointers.
  const std::vector<const std::vector<Material*>*> pictures(content.cases.names.size(), &roll.gunScreenMaterials);
  GameObject& stageArea = theme::addObject(root, "Stage", {0, 0, look.width, look.height});
  const CaseModels models = addCaseModels(stageArea, content, content.cases.streaming.names, pictures);
  roll.gunScreenRenderers = models.gunScreens;

  GameObject& hud = theme::addObject(root, "Hud", {0, 0, look.width, look.height});
  GameObject& unlock = addActionButton(hud, "UnlockButton", kUnlockRect, true, "OPEN CASE", opener, "OpenCase");
  opener.caseSelectButtons = addCaseSelectBar(hud, content, opener);

  // Added to the root after the stage and the HUD, so it lies over both.
  const RevealScreen reveal = addRevealScreen(root, content, opener);
  // Over everything, the reveal included: the audience always sees the count.
  roll.caseCountText = &addCounter(root);
  wireRoll(roll, reveal, sounds, items, content, content.cases.streaming.tierWeights);
  wireOpener(opener, models, unlock, reveal, sounds);
}

}  // namespace casesim
