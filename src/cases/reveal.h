#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cases/draw.h"
#include "platform/color.h"

namespace casesim {

class AudioSource;
class Engine;
class Image;
class ItemManager;
class Random;
class Text;
struct DebugLog;

// The reveal steps every case scene shares: the sounds, the skin draw of the won kind, the
// picture and name, the tier plate, symbol and pitch, and the shadow copies. The roll
// components keep their own fields; these functions work on views of them.
namespace reveal {

inline constexpr float kRevealSoundDelay = 1.0f;

struct Sounds {
  AudioSource* caseOpenedSound = nullptr;
  AudioSource* revealSound = nullptr;
  AudioSource* knifeRevealSound = nullptr;
};

struct Display {
  Image* weaponImage = nullptr;
  Image* weaponShadow = nullptr;
  Text* weaponName = nullptr;
  Text* weaponNameShadow = nullptr;
  Image* weaponTierImage = nullptr;
  Image* weaponTierSymbolImage = nullptr;
  std::span<const Color> tierColors;
  std::span<const std::string> weaponTierSymbols;
  Sounds sounds;
};

// The skin a reveal settled on, at its catalogue values.
struct WonSkin {
  std::int32_t itemNumber = 0;
  std::int32_t tier = 0;
  float price = 0.0f;
};

// The opening sound at once; the knife sound at once for a knife, else the reveal sound a
// second later, with whatever pitch it holds when the frame ends.
void playSounds(const Sounds& sounds, std::int32_t weaponNumber);

// A skin index of the won kind: knives uniformly over every knife, other kinds from the
// candidate list that `tierRates` adds to. Empty when nothing can be drawn (no weights yet, no
// candidate, or a kind outside the catalogue).
std::optional<std::int32_t> drawSkinIndex(const ItemManager& catalogue, std::int32_t weaponNumber,
                                          const std::vector<std::int32_t>* tierRates, std::vector<std::int32_t>& list,
                                          Random& random);

// Shows skin `s` of the kind: picture and name. The caller checked the index with the catalogue.
WonSkin showSkin(const Display& display, const ItemManager& catalogue, std::int32_t weaponNumber, std::int32_t s);

// Tier plate colour, tier symbol and reveal pitch; tiers outside 1..5 leave all three as they
// were and give nothing back.
std::optional<draw::TierReveal> presentTier(const Display& display, std::int32_t tier);

void copyShadows(const Display& display);

void logNothingToReveal(DebugLog& log, std::int32_t weaponNumber);

// The whole reveal after the opener's hook, as the free case scenes run it: sounds, draw,
// picture, tier, shadows. Empty, with one log line and nothing changed on the reveal screen,
// when there was nothing to draw.
std::optional<WonSkin> revealSkin(Engine& engine, const Display& display, const ItemManager& catalogue,
                                  std::int32_t weaponNumber, const std::vector<std::int32_t>* tierRates,
                                  std::vector<std::int32_t>& list);

}  // namespace reveal
}  // namespace casesim
