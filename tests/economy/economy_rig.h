/*
 * Builds the scenes that the economy tests load. Each add function creates a parentless object,
 * attaches one component and points its public fields at widgets on child objects; the clicker
 * also needs a rank component, so that one is added first. economyRig puts these functions into a
 * build list whose order gives the build indexes. storedWalletPerFrame then plays one such scene
 * and samples the money key after each frame.
 */
#pragma once

#include <string>
#include <vector>

#include "economy/auto_clicker.h"
#include "economy/clicker_manager.h"
#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/test_game.h"

// Small scenes that hold the economy components wired as a scene builder would, without the
// phone build's layout, so each test controls exactly what the scene contains.
namespace casesim::testing {

// Ranks run from 0 to 24. The rank tests write 24 as the top rank in their expected values, so
// they change together with this count.
inline constexpr int kRigRankCount = 25;

inline std::string rigBadge(int rank) { return "badge." + std::to_string(rank); }
inline std::string rigRankName(int rank) { return "Rank " + std::to_string(rank); }

// Puts the component on a child object of its own and returns the component, not the object, so a
// caller can store its address in a field straight away.
template <class T>
T& addElement(Scene& scene, const std::string& name, GameObject& parent) {
  return scene.createObject(name, &parent).addComponent<T>();
}

inline RankManager& addRankManager(Scene& scene) {
  GameObject& badge = scene.createObject("RankBadge");
  auto& rank = badge.addComponent<RankManager>();
  // One loop fills both lists, so entry r of each belongs to rank r: entry 3 is "badge.3" in one
  // and "Rank 3" in the other.
  for (int r = 0; r < kRigRankCount; ++r) {
    rank.rankSymbols.push_back(rigBadge(r));
    rank.rankNames.push_back(rigRankName(r));
  }
  rank.rankSymbol = &addElement<Image>(scene, "Symbol", badge);
  rank.rankNameTxt = &addElement<Text>(scene, "Name", badge);
  rank.rankSlider = &addElement<Slider>(scene, "Slider", badge);
  rank.rankInfoText = &addElement<Text>(scene, "Info", badge);
  return rank;
}

inline ClickerManager& addClickerManager(Scene& scene, RankManager& rank) {
  GameObject& root = scene.createObject("Clicker");
  auto& clicker = root.addComponent<ClickerManager>();
  clicker.moneyStatusTxt = &addElement<Text>(scene, "Wallet", root);
  clicker.moneyUpdateLvlTxt = &addElement<Text>(scene, "TapLevel", root);
  clicker.moneyUpdateAutoLvlTxt = &addElement<Text>(scene, "AutoLevel", root);
  clicker.moneyUpdateLvlInfoTxt = &addElement<Text>(scene, "TapInfo", root);
  clicker.moneyUpdateAutoLvlInfoTxt = &addElement<Text>(scene, "AutoInfo", root);
  clicker.moneyUpgradeLvlCostTxt = &addElement<Text>(scene, "TapPrice", root);
  clicker.moneyAutoUpgradeLvlCostTxt = &addElement<Text>(scene, "AutoPrice", root);
  clicker.clickSound = &addElement<AudioSource>(scene, "ClickSound", root);
  clicker.clickSound->clip = "click";
  clicker.buySound = &addElement<AudioSource>(scene, "BuySound", root);
  clicker.buySound->clip = "buy";
  // Keeps the address of the caller's component, so rank must live as long as the clicker does.
  // The rig meets this by creating both in the same scene.
  clicker.RankManagerScript = &rank;
  return clicker;
}

inline AutoClicker& addAutoClicker(Scene& scene) {
  return scene.createObject("AutoClicker").addComponent<AutoClicker>();
}

// Build indexes of the rig's scenes.
inline constexpr int kClickerScene = 0;
inline constexpr int kAutoClickerScene = 1;
inline constexpr int kClickerWithAutoClicker = 2;
inline constexpr int kEmptyScene = 3;
inline constexpr int kRankScene = 4;

// The position in this list is the build index, so the order must match the constants above: the
// third entry, with both clickers, is loaded as kClickerWithAutoClicker.
inline BuildList economyRig() {
  BuildList build;
  build.scenes = {
      [](Scene& s) { addClickerManager(s, addRankManager(s)); },
      [](Scene& s) { addAutoClicker(s); },
      [](Scene& s) {
        addAutoClicker(s);
        addClickerManager(s, addRankManager(s));
      },
      [](Scene&) {},
      [](Scene& s) { addRankManager(s); },
  };
  return build;
}

// The passive pay of level 5 per one-second tick.
inline constexpr float kLevelFiveTick = 5.0f / 1000.0f;

// Loads `scene` and returns the wallet as the store holds it after each of `frames` frames of
// `dt` seconds, the load frame first.
inline std::vector<float> storedWalletPerFrame(TestGame& game, int scene, int frames, float dt) {
  std::vector<float> wallet;
  game.load(scene, dt);
  wallet.push_back(game.store.getFloat(keys::moneyValue));
  // The load counts as the first frame, so frames = 3 makes one load and two further frames. Even
  // frames = 0 returns one reading.
  for (int i = 1; i < frames; ++i) {
    game.frame(dt);
    wallet.push_back(game.store.getFloat(keys::moneyValue));
  }
  return wallet;
}

}  // namespace casesim::testing
