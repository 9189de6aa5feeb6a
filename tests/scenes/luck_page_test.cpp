/*
 * Checks the luck page of the statistics scene: its empty state, its list of past openings and
 * whether its texts fit. The tests write openings or counters to the store first, then load the
 * scene and open the page by touch, so the page fills itself from what is stored. Row texts are
 * read by walking a row's objects, and text sizes are estimated from glyph counts, without
 * measuring the fonts.
 */
#include "cases/luck_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cases/opening_history.h"
#include "economy/info_manager.h"
#include "items/item_number.h"
#include "platform/game_object.h"
#include "scenes/phone_scene_support.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using testing::gameContent;
using LuckPageScene = testing::PhoneScene;

constexpr int kStatisticsScene = 4;

// Collects the texts in the order the walk meets them. The tests rely on that order: index 0 is
// the item's name and index 1 its value.
std::vector<std::string> labelsOf(GameObject& row) {
  std::vector<std::string> texts;
  testing::forEachObject(row, [&](GameObject& o) {
    if (const Text* t = o.getComponent<Text>()) texts.push_back(t->text);
  });
  return texts;
}

TEST_F(LuckPageScene, TheStatisticsButtonOpensItOverTheCountersAndCloseHidesIt) {
  game.load(kStatisticsScene);
  LuckPage& page = game.live<LuckPage>();
  EXPECT_FALSE(page.panel->activeSelf());
  touch("LuckPage", "Open");
  EXPECT_TRUE(page.panel->activeInHierarchy());
  EXPECT_EQ(page.verdictTxt->text, "Open a case to see your luck");
  EXPECT_EQ(page.openingsTxt->text, "0 openings");
  EXPECT_EQ(page.bestTxt->text, "No drop yet");
  EXPECT_FALSE(page.bestImage->enabled);
  EXPECT_EQ(page.historyList->childCount(), 0u);
  // The counters below the panel are still there and filled while the page is open.
  EXPECT_EQ(game.live<InfoManager>().infoTexts.size(), 5u);
  EXPECT_EQ(game.live<InfoManager>().infoTexts[2]->text, "TOTAL CASE OPENED \n0");
  touch("LuckPage", "Close");
  EXPECT_FALSE(page.panel->activeSelf());
}

TEST_F(LuckPageScene, ListsTheKeptOpeningsNewestFirstWithBarsOnOneScale) {
  const auto& kinds = gameContent().catalogue.kinds;
  // Each opening is worth its own number in dollars, so a row's value tells which opening it
  // shows.
  for (std::int32_t n = 0; n < 600; ++n)
    history::append(game.store, {n % kShippedCases, pack(n % 17, 0), kinds[static_cast<std::size_t>(n % 17)].tiers[0],
                                 static_cast<float>(n), 115.0f});
  game.load(kStatisticsScene);
  touch("LuckPage", "Open");
  LuckPage& page = game.live<LuckPage>();
  // Of 600 openings the list shows 500: the first row is number 599 and the last is 599 - 499 =
  // 100. As values rise with the number, the newest is also the best, and 599 % 17 makes it kind
  // 4.
  ASSERT_EQ(page.historyList->childCount(), 500u);
  const std::vector<std::string> newest = labelsOf(*page.historyList->child(0));
  EXPECT_EQ(newest[0], kinds[599 % 17].names[0]);
  EXPECT_EQ(newest[1], "$599.00");
  EXPECT_EQ(labelsOf(*page.historyList->child(499))[1], "$100.00");
  EXPECT_EQ(page.bestTxt->text, kinds[599 % 17].names[0] + "\n$599.00");
  EXPECT_TRUE(page.bestImage->enabled);

  // Takes the longest of the observed and expected bars over the five tiers, to make sure that
  // something is drawn.
  float widest = 0.0f;
  for (std::size_t t = 0; t < 5; ++t)
    widest = std::max({widest, page.observedBars[t]->size.x, page.expectedBars[t]->size.x});
  ASSERT_GT(widest, 0.0f);
  // A second opening of the page fills the same rows again.
  touch("LuckPage", "Close");
  touch("LuckPage", "Open");
  EXPECT_EQ(page.historyList->childCount(), 500u);
  EXPECT_EQ(labelsOf(*page.historyList->child(0))[1], "$599.00");
}

// A rough measure of a text's widest line: the game's fonts average no more than this share of
// the font size a glyph over a line.
float widestLine(const Text& t) {
  std::size_t glyphs = 0, widest = 0;
  // Counts glyphs rather than bytes: UTF-8 continuation bytes, which start with the bits 10, add
  // nothing. A line break restarts the count while `widest` keeps the maximum, so "AB\nCDE" gives
  // 3, or 33 units at size 20 when not bold.
  for (const char c : t.text) {
    if (c == '\n')
      glyphs = 0;
    else
      glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    widest = std::max(widest, glyphs);
  }
  return static_cast<float>(widest) * t.fontSize * (t.bold ? 0.6f : 0.55f);
}

// Counts line breaks, plus one for the last line, so an empty text has one line. Lines wrapped by
// the layout are not counted.
float lineCount(const Text& t) { return 1.0f + static_cast<float>(std::count(t.text.begin(), t.text.end(), '\n')); }

TEST_F(LuckPageScene, EveryTextFitsItsBoxWithTheLongestNamesAndLargestFigures) {
  const auto& kinds = gameContent().catalogue.kinds;
  // Finds the longest name in bytes across all kinds; among equals the first one stays.
  std::int32_t longest = 0;
  std::size_t longestLength = 0;
  for (std::size_t k = 0; k < kinds.size(); ++k)
    for (std::size_t i = 0; i < kinds[k].count(); ++i)
      if (kinds[k].names[i].size() > longestLength) {
        longestLength = kinds[k].names[i].size();
        longest = pack(static_cast<std::int32_t>(k), static_cast<std::int32_t>(i));
      }
  for (std::int32_t n = 0; n < 3; ++n) history::append(game.store, {6, longest, 5, 99999.99f, 2200.0f});
  // Written straight to the store after the openings were appended, so these large figures are the
  // ones the page reads when the scene loads.
  for (std::int32_t t = 1; t <= 5; ++t) game.store.setInt("historyTier" + std::to_string(t), 99999);
  game.store.setInt("historyOpened6", 99999);
  game.store.setFloat("historyValueWon", 9999999.0f);
  game.store.setFloat("historyKpSpent", 99999999.0f);
  game.load(kStatisticsScene);
  touch("LuckPage", "Open");
  std::size_t checked = 0;
  testing::forEachObject(*game.live<LuckPage>().panel, [&](GameObject& o) {
    const Text* t = o.getComponent<Text>();
    // Hidden objects are skipped, since their boxes are not on show.
    if (!t || !o.activeInHierarchy()) return;
    EXPECT_LE(widestLine(*t), o.size.x) << o.name << ": " << t->text;
    EXPECT_LE(t->fontSize * lineCount(*t), o.size.y) << o.name << ": " << t->text;
    ++checked;
  });
  // Guards against a walk that finds few or no texts and so passes without checking anything.
  EXPECT_GT(checked, 20u);
}

}  // namespace
}  // namespace casesim
