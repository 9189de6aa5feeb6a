#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "content/content.h"
#include "economy/keys.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "scenes/builds.h"
#include "scenes/phone_scene_support.h"
#include "support/chi_square.h"
#include "support/scripted_random.h"
#include "support/shipped_cases.h"
#include "support/test_game.h"
#include "variants/pc_case_opener.h"
#include "variants/pc_weapon_roll.h"
#include "variants/twitch_case_opener.h"
#include "variants/twitch_weapon_roll.h"

// The desktop and streaming builds played on the shipped content, by finger and key where a
// player would, with the generator a test chooses.
namespace casesim::testing {

// The case-choice operations of both openers, by case index.
inline constexpr std::array<const char*, kShippedCases> kChoices = {
    "ChangeToKingdomCase",       "ChangeToElitCase",   "ChangeToLotusCase",
    "ChangeToKingdomV2Case",     "ChangeToAtlasCase",  "ChangeToKingdom2Case",
    "ChangeToKingdom2EliteCase", "ChangeToLegionCase", "ChangeToProtocolCase"};

template <class Opener, class Roll>
struct VariantRig {
  VariantRig(BuildList build, Random* random) : game(std::move(build), random) {
    EXPECT_TRUE(loadedContent().ok());
    game.load(0);
  }

  Scene& scene() { return *game.engine->scene(); }
  Opener& opener() { return game.template live<Opener>(); }
  Roll& roll() { return game.template live<Roll>(); }
  PreferenceStore& store() { return game.store; }

  // A finger down and up on the button, then the frame that handles it.
  void touch(const Button& button) {
    const Vec2 at = centreOf(button);
    game.engine->pointerDown(at);
    game.engine->pointerUp(at);
    game.frame();
  }
  // The button bound to the opener's operation, which the finger must be able to reach.
  void touch(std::string_view operation) {
    const Button& button = buttonBoundTo(scene(), opener().classInfo().name, operation);
    EXPECT_EQ(game.engine->buttonAt(centreOf(button)), &button) << operation << " is out of the finger's reach";
    touch(button);
  }
  void pressKey(const char* key) {
    game.engine->keyDown(key);
    game.frame();
  }

  // Frames until the roll has started (the delayed RollWeapon of the opener ran).
  void runUntilRolling() {
    for (int i = 0; i < kFrameLimit && !roll().isCaseOpened; ++i) game.frame();
    ASSERT_TRUE(roll().isCaseOpened) << "the roll never started";
  }
  // Frames until the reveal screen is up.
  void runUntilRevealed() {
    for (int i = 0; i < kFrameLimit && !opener().weaponScreen->activeSelf(); ++i) game.frame();
    ASSERT_TRUE(opener().weaponScreen->activeSelf()) << "the reveal never came";
  }
  // The whole opening as a player makes it: the open button, the roll and the reveal.
  void openAndReveal(std::int32_t maxRoll) {
    roll().maxRoll = maxRoll;
    touch("OpenCase");
    runUntilRevealed();
  }

  // Flags case c alone, as an opening of it would.
  void flag(std::size_t c) {
    for (std::size_t i = 0; i < kShippedCases; ++i) roll().caseFlag(i) = i == c;
  }

  // Runs the opening to its reveal and gives back the sounds of the reveal's frame.
  std::vector<AudioEvent> revealSounds(std::int32_t maxRoll) {
    roll().maxRoll = maxRoll;
    touch("OpenCase");
    std::vector<AudioEvent> sounds;
    for (int i = 0; i < kFrameLimit && !opener().weaponScreen->activeSelf(); ++i) {
      game.frame();
      sounds = game.engine->takeAudioEvents();
    }
    EXPECT_TRUE(opener().weaponScreen->activeSelf());
    return sounds;
  }

  // Every key the store holds but those of the scene's own opening history.
  std::set<std::string> storedKeys() const {
    std::set<std::string> keys;
    game.store.forEach([&](std::string_view key, const PrefValue&) {
      if (!key.starts_with(keys::history::kFreePrefix)) keys.emplace(key);
    });
    return keys;
  }

  // The single model the scene shows, or -1 when not exactly one is.
  int shownModel() {
    int shown = -1;
    const auto& models = opener().caseObjects;
    for (std::size_t i = 0; i < models.size(); ++i) {
      if (!models[i]->activeSelf()) continue;
      if (shown != -1) return -1;
      shown = static_cast<int>(i);
    }
    return shown;
  }

  static constexpr int kFrameLimit = 5000;
  TestGame game;
};

// The desktop build: every case on a bar, every gun screen in its case's own pictures.
struct DesktopRig : VariantRig<PC_CaseOpener, PC_WeaponRoll> {
  static constexpr std::size_t kOfferedCases = kShippedCases;

  explicit DesktopRig(Random* random = nullptr) : VariantRig(makeDesktopBuild(gameContent()), random) {}
  explicit DesktopRig(const Content& content) : VariantRig(makeDesktopBuild(content), nullptr) {}

  static const std::vector<TierWeights>& tierWeights() { return gameContent().cases.desktop.tierWeights; }
  static bool drawsByKindTable(std::size_t /*c*/) { return true; }
  std::vector<MeshRenderer*> gunScreens() {
    std::vector<MeshRenderer*> screens;
    for (std::size_t c = 0; c < kShippedCases; ++c) screens.push_back(roll().gunScreenRendererOf(c));
    return screens;
  }
  const Material* pictureOf(std::size_t screen, std::int32_t kind) {
    return roll().gunScreenMaterialsOf(screen)[static_cast<std::size_t>(kind)];
  }
  GameObject& bar() { return *opener().caseSelectBar; }
};

// The streaming build: the cases of the content's offer (the shipped first five), one set of
// pictures on every gun screen.
struct StreamingRig : VariantRig<Twitch_CaseOpener, Twitch_WeaponRoll> {
  static constexpr auto kOfferedCases = static_cast<std::size_t>(kShippedOffer);

  explicit StreamingRig(Random* random = nullptr) : VariantRig(makeStreamingBuild(gameContent()), random) {}
  explicit StreamingRig(const Content& content) : VariantRig(makeStreamingBuild(content), nullptr) {}

  static const std::vector<TierWeights>& tierWeights() { return gameContent().cases.streaming.tierWeights; }
  static bool drawsByKindTable(std::size_t c) { return c >= Twitch_WeaponRoll::kFixedOddsCases; }
  std::vector<MeshRenderer*> gunScreens() { return roll().gunScreenRenderers; }
  const Material* pictureOf(std::size_t /*screen*/, std::int32_t kind) {
    return roll().gunScreenMaterials[static_cast<std::size_t>(kind)];
  }
  const std::string& counter() { return roll().caseCountText->text; }
};

inline const double kChiSquare17At999 = kChiSquareAt999.at(17);

}  // namespace casesim::testing
