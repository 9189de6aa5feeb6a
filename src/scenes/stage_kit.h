#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "platform/color.h"
#include "platform/ui.h"
#include "theme/theme.h"

namespace casesim {

class Animator;
class AudioSource;
class Component;
class GameObject;
class ItemManager;
class Material;
class MeshRenderer;
class Scene;

namespace variants {
class VariantOpener;
struct VariantRoll;
}  // namespace variants

// The shared look and parts of the desktop and streaming case scenes: a dark stage on the
// 1920x1080 landscape canvas with the chosen case on the left and its big display on the right,
// a row of case buttons along the bottom and a reveal card over everything. Rects are local to
// the parent they are placed in.
namespace stage {

inline constexpr const theme::Theme& look = theme::stageLook;
inline constexpr const theme::Palette& palette = look.palette;
inline constexpr const theme::FontSizes& font = look.font;

// The full-screen backdrop, drawn in the backdrop layer, so a page used as a stream overlay can
// leave it out and show what lies behind.
inline constexpr std::string_view kBackgroundName = "Background";
GameObject& addBackground(Scene& scene, const Content& content);

// A title on the top left with a line of help under it.
void addHeading(GameObject& parent, std::string title, std::string help);

// A wide button with a bold caption; `primary` ones are the accent colour.
GameObject& addActionButton(GameObject& parent, const std::string& name, Rect rect, bool primary, std::string text,
                            Component& target, std::string_view operation);

// A case button: the case's picture above its name.
Button& addCaseButton(GameObject& parent, Rect rect, const Content& content, std::size_t c, const std::string& caseName,
                      Component& target, std::string_view operation);
// Buttons for `cases` (case indices) side by side across `rect`, each labelled with its name of
// `caseNames` and choosing through the case's choice operation (named from its desktop name).
std::vector<Button*> addCaseButtonRow(GameObject& parent, Rect rect, const Content& content,
                                      std::span<const std::string> caseNames, std::span<const std::int32_t> cases,
                                      Component& target);

// One material per weapon kind with the pictures of `set`; `owner` keeps the names apart.
std::vector<Material*> gunScreenSet(Scene& scene, const Content& content, MaterialSet set, std::string_view owner);

// A model per case at the spawn point, each with its name, its opening animation and its
// display: the case screen (locked until opened) over the gun screen the roll flips through.
struct CaseModels {
  GameObject* spawnPoint = nullptr;
  Material* unlockedMaterial = nullptr;
  std::vector<GameObject*> caseObjects;
  std::vector<MeshRenderer*> screenRenderers;
  std::vector<Animator*> openingAnims;
  std::vector<MeshRenderer*> gunScreens;
};
// `gunPictures[c]` is the material set case c's gun screen starts from.
CaseModels addCaseModels(GameObject& parent, const Content& content, std::span<const std::string> caseNames,
                         std::span<const std::vector<Material*>* const> gunPictures);

// The reveal card, hidden until the reveal; its button reloads for the next opening.
struct RevealScreen {
  GameObject* root = nullptr;
  Image* weaponImage = nullptr;
  Image* weaponShadow = nullptr;
  Text* weaponName = nullptr;
  Text* weaponNameShadow = nullptr;
  Image* weaponTierImage = nullptr;
  Image* weaponTierSymbolImage = nullptr;
};
RevealScreen addRevealScreen(GameObject& parent, const Content& content, Component& opener);

struct Sounds {
  AudioSource* opening = nullptr;
  AudioSource* caseOpened = nullptr;
  AudioSource* reveal = nullptr;
  AudioSource* knifeReveal = nullptr;
  GameObject* rollSound = nullptr;  // a template whose copies click as they come to life
};
Sounds addSounds(GameObject& parent);

ItemManager& addItemManager(GameObject& parent, const Content& content);

// Gives a desktop or streaming roll its reveal display, sounds, catalogue, pace and odds; the
// roll's cases are named first.
void wireRoll(variants::VariantRoll& roll, const RevealScreen& screen, const Sounds& sounds, ItemManager& items,
              const Content& content, std::span<const TierWeights> tierWeights);

// Gives a desktop or streaming opener its models, controls, reveal screen and sound.
void wireOpener(variants::VariantOpener& opener, const CaseModels& models, GameObject& unlockButton,
                const RevealScreen& screen, const Sounds& sounds);

}  // namespace stage

// The scenes built with this kit: build index 0 of the desktop and of the streaming build.
void buildDesktopScene(Scene& scene, const Content& content);
void buildStreamingScene(Scene& scene, const Content& content);

}  // namespace casesim
