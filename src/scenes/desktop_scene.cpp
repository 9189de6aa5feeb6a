/*
 * Builds the desktop case-opening screen. The opener and the roll share one logic object and are
 * given the same case names; the case index then ties together names, picture sets, models and
 * select buttons. Pictures are loaded into the roll first, the models are built from them, and the
 * two wiring calls come last because they need the parts made before.
 */
#include <numeric>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "scenes/stage_kit.h"
#include "theme/elements.h"
#include "variants/pc_case_opener.h"
#include "variants/pc_weapon_roll.h"

namespace casesim {

namespace {

using namespace stage;

constexpr Rect kUnlockRect{150, 790, 500, 100};
// The bar reaches from 912 to 1080, and the unlock button above ends at 890, so they stay 22
// apart. The button row below is measured from the bar's own corner, not the screen's.
constexpr Rect kBarRect{0, 912, look.width, 168};
constexpr Rect kBarButtonsRect{look.margin, 16, look.width - 2 * look.margin, 136};

// Every case gets its own pictures, in the set the content gives it.
void addGunScreenSets(Scene& scene, const Content& content, PC_WeaponRoll& roll) {
  // Names and materialSets are read with the same index, so materialSets needs an entry for every
  // name.
  const DesktopCases& cases = content.cases.desktop;
  for (std::size_t c = 0; c < cases.names.size(); ++c)
    roll.gunScreenMaterialsOf(c) = gunScreenSet(scene, content, cases.materialSets[c], cases.names[c]);
}

// The bar is a bare holder (inspecting it tells whether it is shown) under the HUD, so showing
// and hiding it never touches the other controls.
GameObject& addCaseSelectBar(GameObject& hud, const Content& content, PC_CaseOpener& opener) {
  GameObject& bar = theme::addObject(hud, "CaseSelectBar", kBarRect);
  theme::addPanel(bar, "CaseSelectBarBackdrop", {0, 0, kBarRect.w, kBarRect.h}, palette.card);
  theme::addPanel(bar, "CaseSelectBarEdge", {0, 0, kBarRect.w, 3}, palette.edge);
  // The row takes case indices, and here it gets all of them: five names would give 0, 1, 2, 3, 4.
  std::vector<std::int32_t> every(content.cases.desktop.names.size());
  std::iota(every.begin(), every.end(), 0);
  addCaseButtonRow(bar, kBarButtonsRect, content, content.cases.desktop.names, every, opener);
  return bar;
}

}  // namespace

void buildDesktopScene(Scene& scene, const Content& content) {
  GameObject& root = scene.root();
  addBackground(scene, content);
  // The bytes C2 B7 are the UTF-8 form of a middle dot. A hex escape swallows every hex digit
  // after it, so the space behind it has to stay.
  addHeading(root, "CASE OPENER", "FREE OPENINGS  \xC2\xB7  PRESS H TO SHOW OR HIDE THE CASES");

  GameObject& logic = theme::addObject(root, "CaseLogic", {});
  auto& opener = logic.addComponent<PC_CaseOpener>();
  auto& roll = logic.addComponent<PC_WeaponRoll>();
  opener.nameCases(content.cases.desktop.names);
  roll.nameCases(content.cases.desktop.names);
  const Sounds sounds = addSounds(logic);
  ItemManager& items = addItemManager(logic, content);
  addGunScreenSets(scene, content, roll);

  std::vector<const std::vector<Material*>*> pictures;
  // These pointers lead into the roll's own screens, so gunScreens must not grow or shrink while
  // they are in use. The sets have to be filled before this point.
  for (PC_WeaponRoll::GunScreen& screen : roll.gunScreens) pictures.push_back(&screen.materials);
  GameObject& stageArea = theme::addObject(root, "Stage", {0, 0, look.width, look.height});
  const CaseModels models = addCaseModels(stageArea, content, content.cases.desktop.names, pictures);
  for (std::size_t c = 0; c < roll.gunScreens.size(); ++c) roll.gunScreenRendererOf(c) = models.gunScreens[c];

  GameObject& hud = theme::addObject(root, "Hud", {0, 0, look.width, look.height});
  GameObject& unlock = addActionButton(hud, "UnlockButton", kUnlockRect, true, "OPEN CASE", opener, "OpenCase");
  opener.caseSelectBar = &addCaseSelectBar(hud, content, opener);

  const RevealScreen reveal = addRevealScreen(root, content, opener);
  wireRoll(roll, reveal, sounds, items, content, content.cases.desktop.tierWeights);
  wireOpener(opener, models, unlock, reveal, sounds);
}

}  // namespace casesim
