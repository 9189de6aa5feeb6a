/*
 * Drives the card detail panel in the loaded inventory scene, and checks on its own how a card's
 * case is found. Each scene test calls seed first, then reaches a card by touch, drag or keyboard
 * and reads what the panel shows. kWins serves as both the stored input and the expected result,
 * so a card's place in the unfiltered list is its index there. The parameterised tests at the end
 * need no scene: they give caseOfCard a set of history entries with a card's name and price text,
 * and expect a case index or nothing.
 */
#include "cases/card_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases/opening_history.h"
#include "economy/keys.h"
#include "items/inventory_filter.h"
#include "items/inventory_manager.h"
#include "items/item_card.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "items/search_box.h"
#include "platform/keyboard_focus.h"
#include "protocol/accessibility.h"
#include "scenes/phone_scene_support.h"

namespace casesim::testing {
namespace {

constexpr int kInventoryScene = 3;

// One win to store: kind and index address the skin in the catalogue, and caseIndex is the case
// the panel should name.
struct Won {
  std::int32_t caseIndex;
  std::int32_t kind;
  std::int32_t index;
  float value;
};

// Six wins from three cases; every one went into the inventory and the history in the same order.
const std::vector<Won> kWins = {{0, 3, 0, 1.25f}, {2, 5, 1, 7.5f},  {4, 17, 0, 412.0f},
                                {0, 9, 2, 0.35f}, {7, 1, 3, 23.0f}, {2, 12, 0, 3.1f}};

class CardDetailScene : public PhoneScene {
 protected:
  void seed(bool withHistory = true) {
    for (std::size_t i = 0; i < kWins.size(); ++i) {
      const Won& w = kWins[i];
      // Inventory keys count from 1, so kWins[0] becomes item 1.
      const auto n = static_cast<std::int32_t>(i + 1);
      game.store.setInt(keys::itemKey(n), pack(w.kind, w.index));
      game.store.setFloat(keys::itemValueKey(n), w.value);
      // The history entry repeats the item number and value of the card, which is what lets the
      // panel trace the card back to its case.
      if (withHistory) history::append(game.store, {w.caseIndex, pack(w.kind, w.index), tierOf(w), w.value, 100.0f});
    }
    game.store.setInt(keys::itemCount, static_cast<std::int32_t>(kWins.size()));
    // The store is filled before the load, so the scene finds the cards when it starts.
    game.load(kInventoryScene);
    game.frames(2);
  }
  // The catalogue's own tier; the panel shows it after inventoryShownTier, so compare against that
  // instead.
  static std::int32_t tierOf(const Won& w) {
    return gameContent().catalogue.kinds[static_cast<std::size_t>(w.kind)].tiers[static_cast<std::size_t>(w.index)];
  }
  static std::string nameOf(const Won& w) {
    return gameContent().catalogue.kinds[static_cast<std::size_t>(w.kind)].names[static_cast<std::size_t>(w.index)];
  }

  CardDetail& detail() { return game.live<CardDetail>(); }
  GameObject& list() { return *game.live<InventoryManager>().parentTransform; }
  Vec2 centreOfCell(std::size_t cell) {
    const GridLayout& grid = *list().getComponent<GridLayout>();
    // A cell is a place on the screen and a child is a card in the list. shownChild translates
    // between them, which matters once a filter hides cards.
    const Rect r = list().child(grid.shownChild(cell))->canvasRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  bool open() { return detail().panel->activeInHierarchy(); }
};

TEST_F(CardDetailScene, TappingACardTellsItsPictureNameTierValueAndCase) {
  seed();
  for (std::size_t i = 0; i < kWins.size(); ++i) {
    const Won& w = kWins[i];
    touch(centreOfCell(i));
    // Stops the test at the first card that fails to open, before the checks below read a panel
    // that is not showing.
    ASSERT_TRUE(open()) << "card " << i;
    const ItemAddress at{w.kind, w.index};
    EXPECT_EQ(detail().pictureImage->sprite, game.live<ItemManager>().sprite(at));
    EXPECT_EQ(detail().nameText->text, nameOf(w));
    const std::int32_t shown = inventoryShownTier(w.kind, tierOf(w));
    EXPECT_EQ(detail().tierText->text, "Tier " + std::to_string(shown));
    // Shown tiers count from 1 and the symbols from 0, so tier 1 takes symbol 0.
    EXPECT_EQ(detail().tierSymbolImage->sprite,
              gameContent().tuning.weaponTierSymbols[static_cast<std::size_t>(shown - 1)]);
    EXPECT_EQ(detail().tierPlate->color, *tierCardColor(shown));
    std::string price;
    // The expected price is the text on the card itself, so the panel must match the list down to
    // its formatting.
    list().child(i)->childLabel(card::kPriceLabel, price);
    EXPECT_EQ(detail().valueText->text, price);
    EXPECT_EQ(detail().originText->text,
              "From the " + gameContent().cases.titles[static_cast<std::size_t>(w.caseIndex)]);
    // Closing in each round makes the next open check meaningful: a panel left open would pass it
    // without reacting to the tap.
    touch(buttonBoundTo(scene(), "CardDetail", "Close"));
    EXPECT_FALSE(open());
  }
}

TEST_F(CardDetailScene, ACardTheHistoryNoLongerHoldsShowsNoCase) {
  seed(false);
  touch(centreOfCell(2));
  ASSERT_TRUE(open());
  // The name comes from the inventory and is still there; the case alone depends on the history.
  EXPECT_EQ(detail().nameText->text, nameOf(kWins[2]));
  EXPECT_EQ(detail().originText->text, "");
}

TEST_F(CardDetailScene, UnderAFilterATapOpensTheCardInThatCell) {
  seed();
  game.live<InventoryFilter>().setSearch(nameOf(kWins[4]));
  game.frame();
  // The filter brings the fifth win into the first cell. Taking the cell number for a child index
  // would open kWins[0] instead.
  touch(centreOfCell(0));
  ASSERT_TRUE(open());
  EXPECT_EQ(detail().nameText->text, nameOf(kWins[4]));
}

TEST_F(CardDetailScene, ADragAcrossTheListScrollsAndOpensNothing) {
  seed();
  const Vec2 from = centreOfCell(0);
  // Press and release are 120 units apart with a move between them, so the gesture starts on a
  // card and still must not count as a tap on it.
  game.engine->pointerDown(from);
  game.engine->pointerMove({from.x, from.y - 120});
  game.engine->pointerUp({from.x, from.y - 120});
  game.frame();
  EXPECT_FALSE(open());
}

TEST_F(CardDetailScene, TheKeyboardStopsAtEachCardOpensItWithEnterAndClosesItWithEscape) {
  seed();
  std::vector<const GameObject*> stops;
  for (const FocusTarget& t : focusTargets(game.engine->drawList())) stops.push_back(t.object);
  for (std::size_t i = 0; i < kWins.size(); ++i)
    EXPECT_NE(std::find(stops.begin(), stops.end(), list().child(i)), stops.end()) << "card " << i << " is no stop";
  EXPECT_EQ(std::find(stops.begin(), stops.end(), list().parent()), stops.end()) << "the list itself is a stop";

  // Tab on to the fourth card.
  for (int n = 0; n < 40 && game.engine->focus().focused() != list().child(3); ++n) {
    game.engine->keyDown("Tab");
    game.frame();
  }
  // The loop gives up after 40 presses, so a card that Tab cannot reach fails here instead of
  // hanging the test.
  ASSERT_EQ(game.engine->focus().focused(), list().child(3));
  game.engine->keyDown("Enter");
  game.frame();
  ASSERT_TRUE(open());
  EXPECT_EQ(detail().nameText->text, nameOf(kWins[3]));
  game.engine->keyDown("Escape");
  game.frame();
  game.frame();
  EXPECT_FALSE(open());
  // Closing has to restore the focus, or a keyboard user would lose their place in the list.
  EXPECT_EQ(game.engine->focus().focused(), list().child(3)) << "the focus goes back to the card";
}

TEST_F(CardDetailScene, TheMirrorSaysEachCardOpensAndLeavesTheListButtonOut) {
  seed();
  int cards = 0;
  for (const AccessibleNode& node : accessibleNodes(*game.engine, game.engine->drawList())) {
    // A button without a name would tell a screen reader nothing; the button of the list itself
    // would show up here as one.
    EXPECT_FALSE(node.role == AccessibleNode::Role::Button && node.name.empty());
    if (node.role != AccessibleNode::Role::ListItem) continue;
    EXPECT_EQ(node.label, "Show details") << node.name;
    ++cards;
  }
  // Without this count the loop would also pass on a mirror that holds no cards.
  EXPECT_EQ(cards, static_cast<int>(kWins.size()));
}

TEST_F(CardDetailScene, TheSearchBoxShowsTheSearchInForceOrItsHint) {
  seed();
  const SearchBox& box = game.live<SearchBox>();
  EXPECT_EQ(box.searchText->text, "Search by name");
  game.live<InventoryFilter>().setSearch("tarn");
  // The box takes up a changed search during a frame, so one has to run before each check.
  game.frame();
  EXPECT_EQ(box.searchText->text, "tarn");
  game.live<InventoryFilter>().setSearch("");
  game.frame();
  EXPECT_EQ(box.searchText->text, "Search by name");
}

// One row of the table: the entries still kept and the case they should lead to, or nullopt when
// they settle on none.
struct OriginCase {
  const char* what;
  std::vector<history::Entry> kept;
  std::optional<std::int32_t> expected;
};

class CaseOfCard : public ::testing::TestWithParam<OriginCase> {};

TEST_P(CaseOfCard, ReadsTheCaseFromTheKeptEntriesThatMatchTheCard) {
  ItemManager items;
  items.fill(gameContent().catalogue);
  const ItemAddress at{3, 0};
  const std::string name(items.name(at));
  // The card is known here by its name and price text, so an entry matches when its skin has that
  // name and its value reads as the same price: 1.25 does, 1.26 does not.
  const auto result = caseOfCard(GetParam().kept, items, NumberCulture{}, name, "$1.25");
  EXPECT_EQ(result, GetParam().expected);
}

// The number of the skin at {3, 0}, the address the test looks up; kSkin + 1 is its neighbour of
// the same kind. Change both places together.
const std::int32_t kSkin = 3 * kItemNumbersPerKind;
// Several matches are fine while they agree on the case: 2 and 2 give 2, but 2 and 5 give nothing.
// The item number -5 belongs to no skin and has to be passed over.
INSTANTIATE_TEST_SUITE_P(
    Entries, CaseOfCard,
    ::testing::Values(
        OriginCase{"the one match", {{4, kSkin, 1, 1.25f, 10}}, 4},
        OriginCase{"a match among others", {{1, kSkin + 1, 1, 1.25f, 10}, {6, kSkin, 1, 1.25f, 10}}, 6},
        OriginCase{"no match: another value", {{4, kSkin, 1, 1.26f, 10}}, std::nullopt},
        OriginCase{"no match: another skin", {{4, kSkin + 1, 1, 1.25f, 10}}, std::nullopt},
        OriginCase{"two matches from one case", {{2, kSkin, 1, 1.25f, 10}, {2, kSkin, 1, 1.25f, 0}}, 2},
        OriginCase{"two matches from two cases", {{2, kSkin, 1, 1.25f, 10}, {5, kSkin, 1, 1.25f, 10}}, std::nullopt},
        OriginCase{"an entry off the catalogue", {{2, -5, 1, 1.25f, 10}}, std::nullopt},
        OriginCase{"nothing kept", {}, std::nullopt}),
    [](const auto& info) {
      // GoogleTest accepts letters, digits and underscores in these names and needs them unique.
      // "no match: another value" becomes "no_match__another_value", so two descriptions must
      // differ in more than punctuation.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace casesim::testing
