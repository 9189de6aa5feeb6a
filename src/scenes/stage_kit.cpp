/*
 * Builds the parts of a case scene as game objects and then connects them to the logic that runs
 * an opening. The add functions create objects under a parent and return plain pointers or
 * references to what must change later; the wire functions hand these to the roll and the opener.
 * The opener component has to exist before the reveal screen, whose button calls it, while wiring
 * it needs the finished screen, so wiring comes last. The case index ties it all together: names,
 * pictures, models, displays and odds of a case share one position in their lists.
 */
#include "scenes/stage_kit.h"

#include <utility>

#include "content/case_names.h"
#include "decor/lcd_move.h"
#include "items/item_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "scenes/phone_kit.h"
#include "scenes/sound_clips.h"
#include "variants/variant_opener_kit.h"
#include "variants/variant_roll_kit.h"

namespace casesim::stage {

namespace {

using theme::addLabel;
using theme::addObject;
using theme::addPanel;
using theme::addPicture;
using theme::bindOperation;

// The chosen case stands on the left; its display fills most of the right, where the reel is
// read from across a room or on a stream.
constexpr Rect kModelRect{150, 330, 500, 420};
// Relative to the model.
constexpr Rect kModelTitleRect{-100, -96, 700, 72};
// On the canvas this spans x 750 to 1840 and y 200 to 800, as the model stands at 150, 330.
constexpr Rect kDisplayRect{600, -130, 1090, 600};
constexpr float kBezel = 14.0f;
constexpr float kBezelEdge = 3.0f;

constexpr Rect kHeadingRect{look.margin, 40, 1100, 76};
constexpr Rect kHelpRect{look.margin, 112, 1100, 44};

constexpr float kCaseButtonGap = 16.0f;
constexpr float kCaseButtonPicture = 84.0f;

// Below the top 200 units, so the streaming counter stays in view over the reveal.
constexpr Rect kRevealCardRect{460, 200, 1000, 800};
// Local to the card, like the other parts of it: the tier symbol ends at 202 above, the well runs
// from 212 to 562, the name from 574 to 664 and the button from 676 to 772, within a height of
// 800. Changing one height means moving what follows.
constexpr Rect kRevealPictureRect{60, 212, 880, 350};
constexpr Rect kReloadRect{250, 676, 500, 96};

// Moves the corner out and adds twice the amount to each side, so the centre stays put: the
// display grown by 14 becomes {586, -144, 1118, 628}.
Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

AudioSource& addSound(GameObject& parent, const char* name, const char* clip) {
  auto& sound = addObject(parent, name, {}).addComponent<AudioSource>();
  sound.clip = clip;
  return sound;
}

// Appends one entry to each of the four lists in `models`, so calls must come in case order for
// position c to mean case c in all of them. Everything hangs under the model object, so switching
// that one object shows or hides the whole case with its display.
GameObject& addCaseModel(GameObject& parent, const Content& content, std::size_t c, const std::string& caseName,
                         const std::vector<Material*>& gunPictures, Material& locked, CaseModels& models) {
  Scene& scene = parent.scene();
  // The model is a bare holder, so that inspecting it tells whether it is shown; the animation
  // rides on its picture, where the painters see it.
  GameObject& model = addObject(parent, caseName + "Case", kModelRect);
  models.caseObjects.push_back(&model);
  GameObject& picture =
      addPicture(model, caseName + "CasePicture", {0, 0, kModelRect.w, kModelRect.h}, content.cases.caseModels[c])
          .gameObject();
  models.openingAnims.push_back(&picture.addComponent<Animator>());
  addLabel(model, caseName + "Title", kModelTitleRect, caseName,
           theme::shrinking({font.title, palette.text, TextAlign::Center, true}));

  // The edge reaches 17 units beyond the display and the bezel 14, which leaves a rim of 3 units
  // around the bezel.
  addPicture(model, caseName + "BezelEdge", grown(kDisplayRect, kBezel + kBezelEdge), {}, palette.edge);
  addPicture(model, caseName + "Bezel", grown(kDisplayRect, kBezel), {}, palette.inset);

  auto& gun = addObject(model, caseName + "GunScreen", kDisplayRect).addComponent<MeshRenderer>();
  // Needs at least one picture in the set; the first is only the starting one.
  gun.setMaterial(gunPictures.front());
  gun.enabled = false;  // the roll switches it on
  models.gunScreens.push_back(&gun);

  // The second slot carries the case's own screen picture, which the screen decoration scrolls.
  auto& screen = addObject(model, caseName + "Screen", kDisplayRect).addComponent<MeshRenderer>();
  const std::string& own = content.cases.caseScreens[c];
  // Made for this case, so its alpha is set without touching the locked material, which all the
  // cases share.
  Material& glaze = scene.createMaterial(own, own);
  glaze.color.a = kScrollingScreenAlpha;
  screen.sharedMaterials = {&locked, &glaze};
  addLCDMove(screen);
  models.screenRenderers.push_back(&screen);
  return model;
}

}  // namespace

GameObject& addBackground(Scene& scene, const Content& content) {
  // Without a backdrop picture in the content the plain stage colour shows instead.
  const std::string sprite = phone::uiSprite(content, "background");
  // Opaque white leaves a picture in its own colours, while the plain panel takes the palette's.
  Image& backdrop = addPanel(scene.root(), std::string(kBackgroundName), {0, 0, look.width, look.height},
                             sprite.empty() ? palette.background : Color{1, 1, 1, 1}, sprite);
  // A page laid over a stream leaves it out.
  backdrop.layer = DrawLayer::Backdrop;
  return backdrop.gameObject();
}

void addHeading(GameObject& parent, std::string title, std::string help) {
  addLabel(parent, "Heading", kHeadingRect, std::move(title), {font.title, palette.accent, TextAlign::Left, true});
  addLabel(parent, "HeadingHelp", kHelpRect, std::move(help), {font.caption, palette.textMuted, TextAlign::Left, true});
}

GameObject& addActionButton(GameObject& parent, const std::string& name, Rect rect, bool primary, std::string text,
                            Component& target, std::string_view operation) {
  GameObject& object = addPanel(parent, name, rect, primary ? palette.accent : palette.cardRaised).gameObject();
  bindOperation(object.addComponent<Button>(), target, operation);
  // The label is a child of the button, so its rect starts from the button's corner and not from
  // the parent's.
  addLabel(object, name + "Label", {look.padding, 0, rect.w - 2 * look.padding, rect.h}, std::move(text),
           {font.label, primary ? palette.onAccent : palette.text, TextAlign::Center, true});
  return object;
}

Button& addCaseButton(GameObject& parent, Rect rect, const Content& content, std::size_t c, const std::string& caseName,
                      Component& target, std::string_view operation) {
  GameObject& object = addPanel(parent, caseName + "Button", rect, palette.cardRaised).gameObject();
  auto& button = object.addComponent<Button>();
  bindOperation(button, target, operation);
  addPanel(object, caseName + "ButtonEdge", {0, rect.h - 6, rect.w, 6}, palette.edge);
  addPicture(object, caseName + "ButtonPicture",
             {(rect.w - kCaseButtonPicture) / 2, 12, kCaseButtonPicture, kCaseButtonPicture},
             content.cases.caseModels[c]);
  // The name fills what is left between the picture and the edge strip. In a button 140 high the
  // picture ends at 96, the name runs from 96 to 134 and the strip from 134 to 140, so a button
  // must be higher than 102 to leave the name any room.
  addLabel(object, caseName + "ButtonName", {6, 12 + kCaseButtonPicture, rect.w - 12, rect.h - 18 - kCaseButtonPicture},
           caseName, theme::shrinking({font.caption, palette.text, TextAlign::Center, true}));
  return button;
}

std::vector<Button*> addCaseButtonRow(GameObject& parent, Rect rect, const Content& content,
                                      std::span<const std::string> caseNames, std::span<const std::int32_t> cases,
                                      Component& target) {
  std::vector<Button*> buttons;
  const std::size_t count = cases.size();
  // The gaps are taken off first and the rest is shared equally: five buttons across 1000 units
  // have four gaps of 16, which leaves 936, or 187.2 each.
  const float width = (rect.w - static_cast<float>(count - 1) * kCaseButtonGap) / static_cast<float>(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The case index, not the place in the row, picks the name, picture and operation, so it must
    // be valid in all of those lists. The returned buttons follow the row: for cases 4 and 7, the
    // first button belongs to case 4.
    const auto c = static_cast<std::size_t>(cases[i]);
    const Rect at{rect.x + static_cast<float>(i) * (width + kCaseButtonGap), rect.y, width, rect.h};
    buttons.push_back(&addCaseButton(parent, at, content, c, caseNames[c], target,
                                     choiceOperationName(content.cases.desktop.names[c])));
  }
  return buttons;
}

std::vector<Material*> gunScreenSet(Scene& scene, const Content& content, MaterialSet set, std::string_view owner) {
  std::vector<Material*> materials;
  for (const std::string& texture : content.art.gunScreens(set))
    materials.push_back(&scene.createMaterial(std::string(owner) + "/" + texture, texture));
  return materials;
}

// `gunPictures` needs a set for every name, none of them null or empty, and the content needs a
// model and a screen picture for each. The locked and unlocked materials are made once for all
// cases.
CaseModels addCaseModels(GameObject& parent, const Content& content, std::span<const std::string> caseNames,
                         std::span<const std::vector<Material*>* const> gunPictures) {
  Scene& scene = parent.scene();
  CaseModels models;
  models.spawnPoint = &addObject(parent, "SpawnPoint", kModelRect);
  Material& locked = scene.createMaterial(content.tuning.lockedMaterial, content.tuning.lockedMaterial);
  models.unlockedMaterial = &scene.createMaterial(content.tuning.unlockedMaterial, content.tuning.unlockedMaterial);
  for (std::size_t c = 0; c < caseNames.size(); ++c)
    addCaseModel(parent, content, c, caseNames[c], *gunPictures[c], locked, models);
  return models;
}

RevealScreen addRevealScreen(GameObject& parent, const Content& content, Component& opener) {
  RevealScreen screen;
  GameObject& root = addObject(parent, "WeaponScreen", {0, 0, look.width, look.height});
  screen.root = &root;
  addPanel(root, "RevealScrim", {0, 0, look.width, look.height}, palette.scrim);
  GameObject& card = addPanel(root, "RevealCard", kRevealCardRect, palette.card).gameObject();
  const float inner = kRevealCardRect.w - 2 * look.padding;

  // The grey is a placeholder; the roll receives this image through wireRoll, as it does the
  // symbol, picture, shadow and name below.
  screen.weaponTierImage = &addPanel(card, "TierPlate", {0, 0, kRevealCardRect.w, 22}, palette.textMuted);
  addLabel(card, "RevealCaption", {look.padding, 38, inner, 56}, "YOU UNBOXED",
           {font.label, palette.textMuted, TextAlign::Center, true});
  screen.weaponTierSymbolImage = &addPicture(card, "TierSymbol", {(kRevealCardRect.w - 100) / 2, 102, 100, 100},
                                             content.tuning.weaponTierSymbols.front());

  addPicture(card, "PictureWell", kRevealPictureRect, {}, palette.inset);
  // The picture squashed flat and darkened reads as the skin's shadow on the floor.
  const Rect& p = kRevealPictureRect;
  // Lies at y 500 to 544 in the card, while the weapon picture ends at 506, so the two overlap by
  // 6 units and the skin seems to stand on its shadow. It is added before the picture for the same
  // reason.
  screen.weaponShadow =
      &addPicture(card, "WeaponShadow", {p.x + 90, p.y + p.h - 62, p.w - 180, 44}, {}, palette.shadow);
  screen.weaponImage = &addPicture(card, "WeaponImage", {p.x + 40, p.y + 24, p.w - 80, p.h - 80}, {});

  const theme::ShadowedText name =
      theme::addShadowedLabel(look, card, "WeaponName", {look.padding, 574, inner, 90},
                              theme::shrinking({font.title, palette.text, TextAlign::Center, true}));
  // The name and its shadow are separate texts, so whoever changes one must write the same string
  // to the other.
  screen.weaponName = &name.text;
  screen.weaponNameShadow = &name.shadow;
  addActionButton(card, "ReloadButton", kReloadRect, true, "OPEN ANOTHER", opener, "ReloadCase");
  // The scrim and the card are both children of the root, so this one switch hides them and
  // showing the root brings both back.
  root.setActive(false);
  return screen;
}

Sounds addSounds(GameObject& parent) {
  Sounds sounds;
  sounds.opening = &addSound(parent, "OpeningSound", clips::kCaseUnlock);
  sounds.caseOpened = &addSound(parent, "CaseOpenedSound", clips::kCaseOpened);
  sounds.reveal = &addSound(parent, "RevealSound", clips::kReveal);
  sounds.knifeReveal = &addSound(parent, "KnifeRevealSound", clips::kKnifeReveal);
  // Each copy has an audio source of its own, so a tick can start while the one before is still
  // sounding.
  GameObject& click = parent.scene().createTemplate("RollSound");
  auto& tick = click.addComponent<AudioSource>();
  tick.clip = clips::kRollTick;
  tick.playOnAwake = true;
  sounds.rollSound = &click;
  return sounds;
}

ItemManager& addItemManager(GameObject& parent, const Content& content) {
  auto& items = addObject(parent, "ItemManager", {}).addComponent<ItemManager>();
  items.fill(content.catalogue);
  return items;
}

void wireRoll(variants::VariantRoll& roll, const RevealScreen& screen, const Sounds& sounds, ItemManager& items,
              const Content& content, std::span<const TierWeights> tierWeights) {
  roll.weaponImage = screen.weaponImage;
  roll.weaponShadow = screen.weaponShadow;
  roll.weaponName = screen.weaponName;
  roll.weaponNameShadow = screen.weaponNameShadow;
  roll.weaponTierImage = screen.weaponTierImage;
  roll.weaponTierSymbolImage = screen.weaponTierSymbolImage;
  roll.weaponTierSymbols = content.tuning.weaponTierSymbols;
  roll.tierColors = content.tuning.tierColors;
  roll.ItemManagerScript = &items;
  roll.rollRate = content.tuning.rollRate;
  roll.maxRoll = content.tuning.maxRoll;
  roll.rollSound = sounds.rollSound;
  roll.caseOpenedSound = sounds.caseOpened;
  roll.revealSound = sounds.reveal;
  roll.knifeRevealSound = sounds.knifeReveal;
  roll.kindTables = content.cases.kindTables;
  // Stops at the shorter list: with ten cases and eight sets of odds, the last two cases keep the
  // odds they had. A roll whose cases are not yet named has none here and would get no odds at
  // all.
  for (std::size_t c = 0; c < roll.cases.size() && c < tierWeights.size(); ++c) roll.tierWeightsOf(c) = tierWeights[c];
}

// The lists of objects, screens and animations go over together because they share the case index.
// The gun screens are not passed on here, so the caller has to take them from `models` itself.
void wireOpener(variants::VariantOpener& opener, const CaseModels& models, GameObject& unlockButton,
                const RevealScreen& screen, const Sounds& sounds) {
  opener.caseObjects = models.caseObjects;
  opener.screenRenderers = models.screenRenderers;
  opener.unlockedMaterial = models.unlockedMaterial;
  opener.openingAnims = models.openingAnims;
  opener.unlockButton = &unlockButton;
  opener.weaponScreen = screen.root;
  opener.openingSound = sounds.opening;
  opener.spawnPoint = models.spawnPoint;
}

}  // namespace casesim::stage
