#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

namespace casesim {

inline constexpr int kKindCount = 18;
inline constexpr int kKnivesKind = 17;
// The most cases content may hold: each is a button, a model and counters in the save.
inline constexpr int kMaxCaseCount = 64;
inline constexpr int kRankCount = 25;
inline constexpr int kTierCount = 5;
inline constexpr int kWeightedTierCount = 4;
inline constexpr int kMaxSkinsPerKind = 1000;

// The kinds' stems in WeaponKind order; stored item numbers depend on this order.
inline constexpr std::array<const char*, kKindCount> kKindStems = {
    "tarn",  "plume", "gorse",  "wren",  "drake", "fennel", "marl", "quill", "dorne",
    "heron", "larch", "corvel", "ember", "sable", "yew",    "nox",  "rook",  "knives"};

// One weapon kind as ItemManager exposes it: four parallel arrays indexed by skin index.
struct CatalogueKind {
  std::string stem;
  std::string label;
  std::vector<std::string> sprites;
  std::vector<std::string> names;
  std::vector<std::int32_t> tiers;
  std::vector<float> prices;

  std::size_t count() const { return sprites.size(); }
};

struct Catalogue {
  std::vector<CatalogueKind> kinds;  // kKindCount entries, in kKindStems order
};

struct RankDef {
  std::string name;
  std::string badge;  // sprite id
};

struct StorePack {
  std::string label;
  float kpCost = 0.0f;   // money
  float kpValue = 0.0f;  // premium currency
};

struct Economy {
  float moneyDefInc = 0.01f;
  std::vector<StorePack> packs;

  // The most premium currency one unit of money buys; 0 without packs.
  double bestKpPerMoney() const;
};

// One row of a kind table: rates [rateFrom, rateTo] map to a kind drawn uniformly in
// [kindFrom, kindTo]; a fixed kind has kindFrom == kindTo.
struct KindRow {
  std::int32_t rateFrom = 1;
  std::int32_t rateTo = 1;
  std::int32_t kindFrom = 0;
  std::int32_t kindTo = 0;
};
using KindTable = std::vector<KindRow>;

// Weights of tiers 1..4; tier 5 always weighs 1.
using TierWeights = std::vector<std::int32_t>;

enum class MaterialSet { Standard, Elite };

struct DesktopCases {
  std::vector<std::string> names;
  std::vector<TierWeights> tierWeights;
  std::vector<MaterialSet> materialSets;
};

struct StreamingCases {
  std::vector<std::string> names;
  std::vector<TierWeights> tierWeights;
  MaterialSet materialSet = MaterialSet::Standard;  // one set shared by every gun screen
  std::vector<std::int32_t> offer;                  // the case indices the scene has buttons for, in order
};

// The cases, as parallel arrays indexed by case index (the CaseOpener and WeaponRoll fields
// take them as they are); cases.json holds one entry per case, and each entry adds one element
// to every array.
struct CaseContent {
  std::vector<std::string> names;
  std::vector<std::string> titles;
  std::vector<std::string> caseInfoTexts;
  std::vector<std::int32_t> caseCosts;
  std::vector<std::int32_t> caseRankRequires;
  std::vector<std::string> caseRankInfoTexts;
  std::vector<std::int32_t> caseRankPoints;
  std::vector<MaterialSet> materialSets;
  std::vector<std::string> caseModels;   // sprite ids
  std::vector<std::string> caseScreens;  // sprite ids
  std::vector<KindTable> kindTables;
  std::vector<TierWeights> tierWeights;
  DesktopCases desktop;
  StreamingCases streaming;
};

struct AdsSettings {
  std::string androidGameId;
  std::string iOSGameId;
  bool testMode = true;
  std::string androidAdUnitId = "Interstitial_Android";
  std::string iOsAdUnitId = "Interstitial_iOS";
};

struct MarketTuning {
  std::vector<Color> tierColors;
  std::vector<std::int32_t> tierPrices;
};

// The roles of tuning.json's uiSprites the scenes paint with; the checker refuses content that
// leaves one out, which would show as a blank icon.
inline constexpr std::array<std::string_view, 15> kUiSpriteRoles = {
    "coin",       "kp",     "tapButton", "navClicker", "navCases", "navStore", "navInventory", "navStats",
    "background", "reload", "sell",      "dropRates",  "lock",     "adUnlock", "fastUnlock"};

struct Tuning {
  std::vector<Color> tierColors;
  std::vector<std::string> weaponTierSymbols;
  float rollRate = 0.12f;
  std::int32_t maxRoll = 24;
  std::string lockedMaterial;
  std::string unlockedMaterial;
  AdsSettings ads;
  MarketTuning market;
  std::map<std::string, std::string> uiSprites;  // role ("coin", "tapButton", ...) -> sprite id
};

// Art: every sprite is a stack of filled paths in a unit box (x right, y down, 0..1).
struct PathCommand {
  char op = 'M';             // M, L, Q, C or Z
  std::array<float, 6> v{};  // control points then end point, as many as op takes
};

// Subpaths are filled with the nonzero rule, so overlapping parts drawn the same way round
// join into one silhouette; painters and hit tests must both use it.
struct Shape {
  std::string d;  // the path text, for front ends that take SVG paths as they are
  std::vector<PathCommand> commands;
};

enum class Pattern { Solid, Gradient, Stripes, Camo, Hex, Dots, Waves, Marble };

struct Fill {
  Pattern pattern = Pattern::Solid;
  std::vector<Color> colors;  // one for solid; two or three for the others
  float angle = 0.0f;         // degrees, for gradients, stripes and waves
  float scale = 0.1f;         // feature size in unit-box units
  std::int32_t seed = 0;      // varies camo and marble between skins
};

struct ArtLayer {
  std::string shape;  // id in ArtBook::shapes
  Fill fill;
  Color stroke{0.0f, 0.0f, 0.0f, 0.0f};
  float strokeWidth = 0.0f;
  // Placement of the shape inside the sprite's box: point = shape point * scale + offset.
  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  float opacity = 1.0f;
};

struct Sprite {
  std::vector<ArtLayer> layers;  // painted first to last
};

struct ArtBook {
  std::map<std::string, Shape> shapes;
  std::map<std::string, Sprite> sprites;
  std::vector<std::string> standardGunScreens;  // one per weapon kind
  std::vector<std::string> eliteGunScreens;     // one per weapon kind
  // The sprites expanded from skin finishes (skin_art.json), so their mistakes name that file.
  std::set<std::string> finishIds;

  bool has(const std::string& spriteId) const { return sprites.count(spriteId) != 0; }
  const std::vector<std::string>& gunScreens(MaterialSet set) const {
    return set == MaterialSet::Elite ? eliteGunScreens : standardGunScreens;
  }
};

struct Content {
  Catalogue catalogue;
  std::vector<RankDef> ranks;
  Economy economy;
  CaseContent cases;
  Tuning tuning;
  ArtBook art;
};

// Either the content or every error found; each error reads
// "FILE: /json/path: expected WHAT, got WHAT".
struct LoadResult {
  Content content;
  std::vector<std::string> errors;

  bool ok() const { return errors.empty(); }
};

// The content compiled into the binary.
LoadResult loadContent();
// The same files read from a folder: catalogue.json, ranks.json, economy.json, cases.json,
// tuning.json, art.json (shapes and layered sprites) and skin_art.json (skin finishes).
LoadResult loadContentDir(const std::filesystem::path& dir);

// One line of counts for `casesim validate`.
std::string contentSummary(const Content& content);

}  // namespace casesim
