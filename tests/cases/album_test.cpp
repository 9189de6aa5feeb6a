/*
 * Checks that the album's win counts agree with the inventory and the history, through played
 * openings, a save round trip and an old save without counters. The scene tests open cases through
 * the live CaseOpener, then reduce each source to a map from item number to wins, so that whole
 * stores compare with one equality. The remaining tests work without a scene, on the counters,
 * their key rules and the text for a chance.
 */
#include "cases/album.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cases/album_page.h"
#include "cases/case_opener.h"
#include "cases/odds.h"
#include "cases/opening_history.h"
#include "cases/save_rules.h"
#include "cases/skin_wins.h"
#include "economy/keys.h"
#include "economy/save_file.h"
#include "economy/scene_changer.h"
#include "platform/map_store.h"
#include "platform/ui.h"
#include "scenes/phone_scene_support.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using testing::gameContent;
using Counts = std::map<std::int32_t, std::int32_t>;

constexpr int kStatisticsScene = SceneChanger::kInfoScene;

Counts inventoryCounts(const PreferenceStore& store) {
  Counts counts;
  // Inventory slots are numbered from 1 to itemCount inclusive.
  for (std::int32_t n = 1; n <= store.getInt(keys::itemCount); ++n) ++counts[store.getInt(keys::itemKey(n))];
  return counts;
}

Counts historyCounts(const PreferenceStore& store) {
  Counts counts;
  // The history keeps at most kHistoryKept entries, so it can equal the inventory just while the
  // openings fit within that number.
  for (const history::Entry& e : history::readLatest(store, keys::kHistoryKept)) ++counts[e.itemNumber];
  return counts;
}

// Every skin of every case's album, with the wins it shows.
Counts albumCounts(const PreferenceStore& store) {
  // Skins without a win are left out, as the inventory map has no entry for them either. Assigning
  // instead of adding keeps a skin listed in several albums from being counted more than once.
  Counts counts;
  for (std::int32_t c = 0; c < kShippedCases; ++c)
    for (const album::Skin& skin : album::caseAlbum(gameContent(), store, c).skins)
      if (skin.wins > 0) counts[skin.itemNumber] = skin.wins;
  return counts;
}

class AlbumPlay : public testing::PhoneScene {
 protected:
  // Fast openings of the cases in turn, each watched to its reveal and the scene reloaded.
  void openCases(int openings) {
    game.store.setFloat(keys::kestrinPoint, 1.0e6f);
    game.load(SceneChanger::kCaseScene);
    for (int i = 0; i < openings; ++i) {
      // Openings 0 and 1 take cases 0 and 4; the remainder keeps later ones within the shipped
      // cases.
      game.store.setInt(keys::activeCase, (i * 4) % kShippedCases);
      game.frame();
      game.engine->queueAction([this] {
        game.live<CaseOpener>().FastOpenCase();
        game.live<CaseOpener>().OpenCase();
      });
      // The reveal has to be over within these 130 frames, because the scene is reloaded right
      // after them.
      game.frames(130);
      game.engine->queueAction([this] { game.live<CaseOpener>().ReloadCase(); });
      game.frames(2);
    }
  }
};

TEST_F(AlbumPlay, CountsEveryWinOfASeededPlayAsTheInventoryAndHistoryHoldIt) {
  openCases(30);
  const Counts inventory = inventoryCounts(game.store);
  // This count guards the comparisons below, which would also hold if no opening had produced a
  // win and all the maps were empty.
  ASSERT_EQ(game.store.getInt(keys::itemCount), 30);
  EXPECT_EQ(historyCounts(game.store), inventory);
  EXPECT_EQ(albumCounts(game.store), inventory);

  // The page shows the chosen case's share and the whole game's, as the counts make them.
  game.load(kStatisticsScene);
  game.engine->queueAction([this] { game.live<AlbumPage>().Open(); });
  game.frame();
  const AlbumPage& page = game.live<AlbumPage>();
  ASSERT_TRUE(page.panel->activeInHierarchy());
  const album::Completion all = album::overall(gameContent(), game.store);
  // The map has one key per different skin, so its size is the number of skins won at least once,
  // not the number of openings.
  EXPECT_EQ(all.won, static_cast<std::int32_t>(inventory.size()));
  EXPECT_EQ(page.overallTxt->text, "All cases: " + all.text());
  // The expected album is built for whichever case the page reports, so the check does not depend
  // on the last case opened.
  const album::CaseAlbum shown = album::caseAlbum(gameContent(), game.store, page.shownCase);
  const GameObject& firstTile = *page.tileList->child(0);
  EXPECT_EQ(firstTile.child(2)->getComponent<Text>()->text, shown.skins.front().name);
}

TEST_F(AlbumPlay, CountsSurviveAnExportAndImport) {
  openCases(12);
  const saves::ParsedSave parsed = saves::parseSave(saves::exportSave(game.store).text, saveRules(gameContent()));
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  MemoryStore imported;
  for (const auto& [key, value] : parsed.records) {
    // Each record goes back under its own type, since counters are read as integers.
    if (value.type == PrefValue::Type::Int)
      imported.setInt(key, value.i);
    else
      imported.setFloat(key, value.f);
  }
  EXPECT_EQ(albumCounts(imported), inventoryCounts(game.store));
  // The mark has to arrive along with the counters it belongs to.
  EXPECT_EQ(imported.getInt(keys::skinWonCounted), 1);
}

TEST(SkinWins, ASaveFromBeforeTheCountersCountsTheLargerOfHistoryAndInventoryOnce) {
  MemoryStore store;
  // Inventory A A B; history A C C (B sold off the history's view, C sold from the inventory).
  const std::int32_t a = 13002, b = 2001, c = 17000;
  const std::int32_t records[] = {a, a, b};
  for (std::int32_t n = 1; n <= 3; ++n) store.setInt(keys::itemKey(n), records[n - 1]);
  store.setInt(keys::itemCount, 3);
  for (const std::int32_t item : {a, c, c}) history::append(store, {0, item, 1, 1.0f, 115.0f});

  // The first add also takes in the wins from before. For a, the larger of 2 in the inventory and
  // 1 in the history is 2, and the new win makes 3. For b it is the larger of 1 and 0, for c the
  // larger of 0 and 2.
  wins::add(store, a);
  EXPECT_EQ(wins::count(store, a), 3);
  EXPECT_EQ(wins::count(store, b), 1);
  EXPECT_EQ(wins::count(store, c), 2);
  EXPECT_EQ(wins::count(store, 1000), 0);
  wins::countFromBefore(store);
  EXPECT_EQ(wins::count(store, a), 3) << "counted from before only once";
}

TEST(SkinWins, TheCountersAreAKeyFamilyWithARange) {
  const std::optional<keys::KeySchema> counter = keys::schemaOf("skinWon17999");
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->type, PrefValue::Type::Int);
  // A negative count is brought up to 0 instead of being refused.
  EXPECT_EQ(keys::inRange("skinWon5", PrefValue::ofInt(-4)).i, 0);
  EXPECT_FALSE(keys::schemaOf("skinWon18000"));
  // Leading zeros are refused, as they would give skin 7 a second key.
  EXPECT_FALSE(keys::schemaOf("skinWon007"));
  EXPECT_TRUE(keys::schemaOf(keys::skinWonCounted));
}

TEST(OneIn, ReadsAChanceAsTheNearestWholeNumberOfOpenings) {
  EXPECT_EQ(oneInText(1.0 / 412.0), "1 in 412");
  // 1 / 0.3 is about 3.33 and reads as 3; 1 / 0.9 is about 1.11 and reads as 1. A chance of zero
  // has no such number and gives an empty text.
  EXPECT_EQ(oneInText(0.3), "1 in 3");
  EXPECT_EQ(oneInText(0.9), "1 in 1");
  EXPECT_EQ(oneInText(0.0), "");
}

}  // namespace
}  // namespace casesim
