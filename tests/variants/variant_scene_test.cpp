// What the desktop and streaming case scenes do alike, played through both builds.

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "cases/draw.h"
#include "cases/opening_history.h"
#include "economy/keys.h"
#include "items/inventory_manager.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "support/shipped_cases.h"
#include "variants/variant_rig.h"

namespace casesim {
namespace {

using casesim::ScriptedRandom;
using testing::DesktopRig;
using testing::kChoices;
using testing::StreamingRig;
using IntCall = ScriptedRandom::Call<std::int32_t>;

// Offered by both scenes, and drawn by its kind table in both.
constexpr std::size_t kAtlas = 4;

const Content& content() { return testing::gameContent(); }

template <class Rig>
class VariantScene : public ::testing::Test {};

// Listed by the rig's type (VariantScene.Name<casesim::testing::DesktopRig>): ctest reads a typed
// suite's name from its type, and a name generator's name would leave it unreadable there.
using Builds = ::testing::Types<DesktopRig, StreamingRig>;
TYPED_TEST_SUITE(VariantScene, Builds);

TYPED_TEST(VariantScene, AFreshStoreShowsKingdomWritesNothingAndOpensKingdom) {
  TypeParam rig;
  EXPECT_EQ(rig.shownModel(), 0);
  rig.game.frames(5);
  EXPECT_FALSE(rig.store().hasKey(keys::activeCase));
  rig.touch("OpenCase");
  for (std::size_t c = 0; c < kShippedCases; ++c) EXPECT_EQ(rig.roll().caseFlag(c), c == 0) << "case " << c;
}

// Each offered choice writes its index and places its model; the next frame shows only that
// model, and an opening then flags that case alone and unlocks its screen.
TYPED_TEST(VariantScene, EachOfferedChoiceIsShownAtTheNextFrameAndFlaggedAtTheOpening) {
  for (std::size_t c = 0; c < TypeParam::kOfferedCases; ++c) {
    SCOPED_TRACE(kChoices[c]);
    TypeParam rig;
    rig.touch("ChangeToLotusCase");
    rig.game.frame();
    auto& opener = rig.opener();
    GameObject& model = *opener.caseObjects[c];
    model.position = {1, 2, 0};
    model.rotation = {0, 0, 33};
    rig.touch(kChoices[c]);
    EXPECT_EQ(rig.store().getInt(keys::activeCase), static_cast<std::int32_t>(c));
    EXPECT_EQ(model.position, opener.spawnPoint->position);
    EXPECT_EQ(model.rotation, opener.spawnPoint->rotation);
    rig.game.frame();
    EXPECT_EQ(rig.shownModel(), static_cast<int>(c));

    rig.touch("OpenCase");
    EXPECT_FALSE(opener.unlockButton->activeSelf());
    EXPECT_TRUE(opener.isCaseOpened);
    for (std::size_t other = 0; other < kShippedCases; ++other) {
      EXPECT_EQ(rig.roll().caseFlag(other), other == c) << "flag " << other;
      EXPECT_EQ(opener.screenRenderers[other]->material() == opener.unlockedMaterial, other == c) << "screen " << other;
    }
  }
}

TYPED_TEST(VariantScene, RollWeaponDarkensTheCaseScreensAndStartsTheRollASecondLater) {
  TypeParam rig;
  rig.touch("OpenCase");
  rig.game.frames(48);
  EXPECT_FALSE(rig.roll().isCaseOpened) << "still within the second after the opening";
  rig.runUntilRolling();
  for (MeshRenderer* screen : rig.opener().screenRenderers) EXPECT_FALSE(screen->enabled);
}

// Openings in separate loads each add one, an opening left before its roll ends included, and
// nothing else of the opening reaches the store.
TYPED_TEST(VariantScene, EachOpeningCountsOnceInCaseCountAndWritesNothingButItsHistory) {
  TypeParam rig;
  rig.store().setInt(keys::caseCount, 40);
  for (int opening = 1; opening <= 2; ++opening) {
    rig.openAndReveal(3);
    EXPECT_EQ(rig.store().getInt(keys::caseCount), 40 + opening);
    rig.touch("ReloadCase");
    rig.game.frame();
    EXPECT_TRUE(rig.opener().unlockButton->activeSelf()) << "a fresh scene after the reload";
  }
  rig.touch("OpenCase");
  rig.game.load(0);
  EXPECT_EQ(rig.store().getInt(keys::caseCount), 43);
  EXPECT_EQ(rig.storedKeys(), std::set<std::string>{std::string(keys::caseCount)});
  // Only the two openings that reached their reveal are in the history.
  EXPECT_EQ(history::freeCount(rig.store()), 2);

  rig.touch("ChangeToAtlasCase");
  EXPECT_EQ(rig.storedKeys(), (std::set<std::string>{std::string(keys::caseCount), std::string(keys::activeCase)}));
}

// With two cases marked, the higher one decides the draw, so it is the one the history records.
TYPED_TEST(VariantScene, WithTwoCasesMarkedTheHistoryRecordsTheHigherIndex) {
  TypeParam rig;
  auto& roll = rig.roll();
  rig.game.engine->queueAction([&] {
    roll.caseFlag(1) = true;
    roll.caseFlag(kAtlas) = true;
    roll.RollWeapon();
    roll.GetRandomSkin();
  });
  rig.game.frame();
  const std::vector<history::FreeEntry> kept = history::readLatestFree(rig.store());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].caseIndex, static_cast<std::int32_t>(kAtlas));
  EXPECT_EQ(roll.tierRates, &roll.tierWeightsOf(kAtlas));
}

// A count that has reached the largest int stays there rather than wrapping to a negative one.
TYPED_TEST(VariantScene, TheOpeningCountStopsAtTheLargestInt) {
  TypeParam rig;
  rig.store().setInt(keys::caseCount, INT_MAX - 1);
  rig.touch("OpenCase");
  EXPECT_EQ(rig.store().getInt(keys::caseCount), INT_MAX);
  rig.game.load(0);
  rig.touch("OpenCase");
  EXPECT_EQ(rig.store().getInt(keys::caseCount), INT_MAX);
}

TYPED_TEST(VariantScene, TheSceneKeepsNoInventory) {
  TypeParam rig;
  EXPECT_EQ(rig.game.engine->template find<InventoryManager>(), nullptr);
}

// Every roll step shows its kind on every gun screen, in that screen's pictures, and clicks once.
TYPED_TEST(VariantScene, EveryStepSetsEveryGunScreenAndClicksOnce) {
  constexpr std::int32_t kSteps = 5;
  TypeParam rig;
  auto& roll = rig.roll();
  roll.maxRoll = kSteps;
  rig.touch("ChangeToAtlasCase");
  rig.touch("OpenCase");
  rig.runUntilRolling();
  const std::vector<MeshRenderer*> screens = rig.gunScreens();
  ASSERT_EQ(screens.size(), static_cast<std::size_t>(kShippedCases));
  for (MeshRenderer* screen : screens) screen->sharedMaterials.clear();
  rig.game.engine->takeAudioEvents();

  int steps = 0;
  int clicks = 0;
  for (int i = 0; i < rig.kFrameLimit && roll.isCaseOpened; ++i) {
    const std::int32_t before = roll.rollCount;
    rig.game.frame();
    for (const AudioEvent& e : rig.game.engine->takeAudioEvents()) clicks += e.clip == "roll_tick" ? 1 : 0;
    if (roll.rollCount == before) continue;
    ++steps;
    for (std::size_t s = 0; s < screens.size(); ++s) {
      EXPECT_TRUE(screens[s]->enabled);
      EXPECT_EQ(screens[s]->material(), rig.pictureOf(s, roll.weaponNumber)) << "screen " << s << " at step " << steps;
    }
  }
  EXPECT_EQ(steps, kSteps);
  EXPECT_EQ(clicks, kSteps);
  int spawned = 0;
  const GameObject& root = rig.scene().root();
  for (std::size_t i = 0; i < root.childCount(); ++i) spawned += root.child(i)->name == "RollSound" ? 1 : 0;
  EXPECT_EQ(spawned, kSteps);
  EXPECT_TRUE(roll.caseFlag(4));
}

struct RateRow {
  std::size_t c;
  std::int32_t rate;
  std::optional<IntCall> span;  // the second draw of a uniform row; none for a fixed kind
  std::int32_t kind;            // what the roll shows: the fixed kind, or the top of the span
};

// Rows of the cases a build draws by table; the streaming build draws its first four otherwise.
TYPED_TEST(VariantScene, KindTablesHoldAtTheirRateBoundaries) {
  const RateRow rows[] = {
      {0, 25, IntCall{0, 3}, 2},
      {0, 26, IntCall{3, 5}, 4},
      {0, 99, IntCall{15, 17}, 16},
      {0, 100, {}, 17},
      {1, 60, {}, 14},
      {1, 64, {}, 17},
      {1, 65, IntCall{0, 18}, 17},
      {4, 95, IntCall{15, 17}, 16},
      {4, 96, {}, 17},
      {5, 20, IntCall{0, 5}, 4},
      {5, 21, IntCall{5, 8}, 7},
      {7, 85, IntCall{15, 17}, 16},
      {7, 86, {}, 17},
      {8, 75, IntCall{15, 17}, 16},
      {8, 76, {}, 17},
  };
  for (const RateRow& row : rows) {
    if (!TypeParam::drawsByKindTable(row.c)) continue;
    SCOPED_TRACE(::testing::Message() << "case " << row.c << " rate " << row.rate);
    ScriptedRandom random;
    TypeParam rig(&random);
    rig.flag(row.c);
    random.queueInts({row.rate});
    if (row.span) random.queueInts({row.kind});
    rig.roll().RollWeapon();
    EXPECT_EQ(rig.roll().weaponRateNumber, row.rate);
    EXPECT_EQ(rig.roll().weaponNumber, row.kind);
    std::vector<IntCall> expected{{1, 101}};
    if (row.span) expected.push_back(*row.span);
    EXPECT_EQ(random.intCalls, expected);
  }
}

TYPED_TEST(VariantScene, EachCaseFlagSelectsItsOwnTierWeights) {
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    SCOPED_TRACE(c);
    TypeParam rig;
    auto& roll = rig.roll();
    rig.flag(c);
    roll.RollWeapon();
    EXPECT_EQ(roll.tierRates, &roll.tierWeightsOf(c));
    EXPECT_EQ(*roll.tierRates, TypeParam::tierWeights()[c]);
  }
}

TYPED_TEST(VariantScene, WithNoFlagAStepKeepsTheKindAndTheWeights) {
  ScriptedRandom random;
  TypeParam rig(&random);
  rig.flag(kShippedCases);
  rig.roll().weaponNumber = 6;
  rig.roll().RollWeapon();
  EXPECT_TRUE(random.intCalls.empty());
  EXPECT_EQ(rig.roll().tierRates, nullptr);
  const std::vector<MeshRenderer*> screens = rig.gunScreens();
  for (std::size_t s = 0; s < screens.size(); ++s) EXPECT_EQ(screens[s]->material(), rig.pictureOf(s, 6)) << s;
}

// The free reveal keeps the catalogue price: the hand-over slot carries it unchanged and no
// inventory record or any other key is written.
TYPED_TEST(VariantScene, TheRevealHandsOverTheCataloguePriceAndRecordsOnlyItsHistory) {
  TypeParam rig;
  rig.touch("ChangeToKingdomV2Case");
  rig.openAndReveal(4);
  const auto& roll = rig.roll();
  const ItemManager& items = *roll.ItemManagerScript;
  const ItemAddress won = unpack(roll.itemNumber);
  ASSERT_TRUE(items.hasEntry(won));
  EXPECT_EQ(won.kind, roll.weaponNumber);
  EXPECT_EQ(items.ItemNumber, roll.itemNumber);
  EXPECT_EQ(items.ItemValue, items.price(won));
  EXPECT_EQ(roll.weaponPrice, items.price(won));
  EXPECT_EQ(roll.weaponTier, items.tier(won));
  EXPECT_EQ(roll.weaponName->text, items.name(won));
  EXPECT_EQ(roll.weaponImage->sprite, items.sprite(won));
  EXPECT_EQ(roll.weaponShadow->sprite, roll.weaponImage->sprite);
  EXPECT_EQ(roll.weaponNameShadow->text, roll.weaponName->text);
  const auto t = static_cast<std::size_t>(roll.weaponTier - 1);
  EXPECT_EQ(roll.weaponTierImage->color, content().tuning.tierColors[t]);
  EXPECT_EQ(roll.weaponTierSymbolImage->sprite, content().tuning.weaponTierSymbols[t]);
  for (std::size_t c = 0; c < kShippedCases; ++c)
    EXPECT_EQ(rig.opener().openingAnims[c]->getBool("IsOpened"), c == 3) << "case " << c;
  EXPECT_EQ(rig.storedKeys(), (std::set<std::string>{std::string(keys::caseCount), std::string(keys::activeCase)}));
  const std::vector<history::FreeEntry> kept = history::readLatestFree(rig.store());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].caseIndex, 3);
  EXPECT_EQ(kept[0].itemNumber, roll.itemNumber);
  EXPECT_EQ(kept[0].tier, roll.weaponTier);
}

TYPED_TEST(VariantScene, AnyKnifeCanBeWonAndItsSoundPlaysAtOnce) {
  const std::vector<std::string>& knives = content().catalogue.kinds[kKnivesKind].sprites;
  const auto last = static_cast<std::int32_t>(knives.size()) - 1;
  ScriptedRandom random;
  random.queueInts({96, last});  // Atlas's rate 96 is a knife
  TypeParam rig(&random);
  rig.touch("ChangeToAtlasCase");
  const std::vector<AudioEvent> sounds = rig.revealSounds(1);

  const auto& roll = rig.roll();
  EXPECT_EQ(random.intCalls.back(), (IntCall{0, last + 1}));
  EXPECT_EQ(roll.itemNumber, 17000 + last);
  EXPECT_EQ(roll.weaponName->text, content().catalogue.kinds[kKnivesKind].names.back());
  const std::vector<AudioEvent> expected = {{"case_opened", 1.0f, 0.0f}, {"knife_reveal", 1.0f, 0.0f}};
  EXPECT_EQ(sounds, expected);
  EXPECT_EQ(roll.revealSound->pitch, draw::tierReveal(roll.weaponTier)->pitch) << "the pitch still follows the tier";
}

TYPED_TEST(VariantScene, AnotherKindsRevealSoundFollowsASecondLaterAtItsTiersPitch) {
  ScriptedRandom random;
  random.queueInts({1, 0, 0});  // Atlas, kind 0, the first candidate
  TypeParam rig(&random);
  rig.touch("ChangeToAtlasCase");
  const std::vector<AudioEvent> sounds = rig.revealSounds(1);
  EXPECT_EQ(rig.roll().weaponNumber, 0);
  const float pitch = draw::tierReveal(rig.roll().weaponTier)->pitch;
  const std::vector<AudioEvent> expected = {{"case_opened", 1.0f, 0.0f}, {"reveal", pitch, 1.0f}};
  EXPECT_EQ(sounds, expected);
}

// Content changed under an old save can leave a kind with nothing the case may draw: the reveal
// then records nothing, says so once in the log, and the reload still works.
TYPED_TEST(VariantScene, AnEmptyCandidateListRecordsNothingAndLeavesTheSceneUsable) {
  constexpr std::int32_t kSable = 13;  // Atlas's rate 61 is always this kind
  ScriptedRandom random;
  random.queueInts({61});
  TypeParam rig(&random);
  auto& roll = rig.roll();
  for (std::int32_t& tier : roll.ItemManagerScript->kinds[kSable].tiers) tier = 1;
  roll.tierWeightsOf(kAtlas)[0] = 0;
  rig.touch("ChangeToAtlasCase");
  rig.openAndReveal(1);

  EXPECT_EQ(roll.weaponNumber, kSable);
  EXPECT_EQ(roll.ItemManagerScript->ItemNumber, 0);
  EXPECT_EQ(roll.ItemManagerScript->ItemValue, 0.0f);
  EXPECT_EQ(roll.weaponName->text, "");
  EXPECT_EQ(random.intCalls.size(), 1u) << "no pick from an empty list";
  const auto& lines = rig.game.engine->log().lines;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("Nothing to reveal"); }),
            1);

  rig.touch("ReloadCase");
  rig.game.frame();
  EXPECT_TRUE(rig.opener().unlockButton->activeSelf());
  EXPECT_FALSE(rig.opener().weaponScreen->activeSelf());
}

}  // namespace
}  // namespace casesim
