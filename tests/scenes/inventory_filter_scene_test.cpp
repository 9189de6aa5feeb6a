/*
 * Checks the inventory scene's filter against a list of 400 wins drawn from a fixed seed. The
 * fixture writes the records into the store, loads the scene, and keeps beside them what the
 * catalogue says each card should show. The tests then set tiers, search text and sort orders on
 * the live components and compare the grid's cells with an answer worked out separately by a plain
 * loop. They also check that filtering leaves the list itself alone, that a sale ignores the
 * filter, and that marks and notes follow the state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "economy/keys.h"
#include "items/inventory_filter.h"
#include "items/inventory_manager.h"
#include "items/inventory_sort_manager.h"
#include "items/item_card.h"
#include "items/item_number.h"
#include "scenes/phone_scene_support.h"

namespace casesim::testing {
namespace {

constexpr int kInventoryScene = 3;
// The note texts checked in the last test spell out 400, so a change here must be made in those
// strings too.
constexpr std::size_t kSeededCards = 400;

// One record as the store receives it: the packed item number and the value in the same float the
// store is given.
struct Win {
  std::int32_t item;
  float value;
};

// What a card should show, straight from the catalogue, never from the cards.
struct Expected {
  std::string name;
  std::int32_t tier;
};

// Tests must call seedInventory() before any accessor, because the accessors dereference
// components of the loaded scene.
class InventoryFilterScene : public PhoneScene {
 protected:
  // A play's worth of wins of every kind, knives among them, drawn from a fixed seed.
  void seedInventory() {
    // The standard fixes the sequence of mt19937 for a given seed, and taking remainders avoids
    // the library distributions, whose results differ between implementations. The same cards
    // therefore come up everywhere.
    std::mt19937 draw(20270102);
    const Catalogue& catalogue = gameContent().catalogue;
    for (std::size_t i = 0; i < kSeededCards; ++i) {
      const auto kind = static_cast<std::int32_t>(draw() % catalogue.kinds.size());
      const CatalogueKind& k = catalogue.kinds[static_cast<std::size_t>(kind)];
      const auto index = static_cast<std::int32_t>(draw() % k.names.size());
      // Values run from 0.00 to 49.99 in hundredths: a draw of 51234 leaves 1234 and gives 12.34.
      // Two cards may share a value.
      wins.push_back({pack(kind, index), static_cast<float>(draw() % 5000) / 100.0f});
      expected.push_back({k.names[static_cast<std::size_t>(index)],
                          inventoryShownTier(kind, k.tiers[static_cast<std::size_t>(index)])});
    }
    // Records are numbered from 1, so wins[0] goes under itemKey(1) and wins[399] under
    // itemKey(400). The records and their count are stored before the load so that the scene
    // starts with them.
    for (std::size_t i = 0; i < wins.size(); ++i) {
      game.store.setInt(keys::itemKey(static_cast<std::int32_t>(i + 1)), wins[i].item);
      game.store.setFloat(keys::itemValueKey(static_cast<std::int32_t>(i + 1)), wins[i].value);
    }
    game.store.setInt(keys::itemCount, static_cast<std::int32_t>(wins.size()));
    game.load(kInventoryScene);
  }

  InventoryFilter& filter() { return game.live<InventoryFilter>(); }
  GameObject& list() { return *game.live<InventoryManager>().parentTransform; }
  GridLayout& grid() { return *list().getComponent<GridLayout>(); }

  // Pointers stand for identity here: two equal results mean the same card objects in the same
  // places, not just cards that look alike.
  std::vector<const GameObject*> childOrder() {
    std::vector<const GameObject*> order;
    for (std::size_t i = 0; i < list().childCount(); ++i) order.push_back(list().child(i));
    return order;
  }
  // The cards in the cells, by their place in the list.
  std::vector<std::size_t> shownCells() {
    // Maps each cell to a child index. If child 0 is hidden and children 1 and 2 are shown, the
    // result is {1, 2}.
    std::vector<std::size_t> cells;
    for (std::size_t c = 0; c < grid().shownCount(); ++c) cells.push_back(grid().shownChild(c));
    return cells;
  }
  std::vector<std::string> cellPrices() {
    std::vector<std::string> prices;
    for (std::size_t c = 0; c < grid().shownCount(); ++c) {
      std::string price;
      list().child(grid().shownChild(c))->childLabel(card::kPriceLabel, price);
      prices.push_back(price);
    }
    return prices;
  }
  std::string price(std::size_t child) {
    std::string out;
    list().child(child)->childLabel(card::kPriceLabel, out);
    return out;
  }

  // Both vectors grow together, so one index names a win and its expected card. It is also the
  // child index in the list after loading, until a sort moves the cards.
  std::vector<Win> wins;
  std::vector<Expected> expected;
};

// Tiers are numbered from 1 here. The name becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct FilterCase {
  const char* what;
  std::vector<int> tiersOff;
  std::string search;
};

// The base fixture is already a test class without a parameter, so the parameter comes in through
// the interface class.
class InventoryFilterTable : public InventoryFilterScene, public ::testing::WithParamInterface<FilterCase> {};

// Lower-case ASCII, as a player's search would compare.
std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TEST_P(InventoryFilterTable, ShowsExactlyTheMatchingCardsAndLeavesTheListAlone) {
  seedInventory();
  const FilterCase& fc = GetParam();
  // These are copies taken before the filter acts; the sorter itself is held by reference, so the
  // later comparisons read its current lists.
  const std::vector<const GameObject*> before = childOrder();
  const InventorySortManager& sorter = game.live<InventorySortManager>();
  const std::vector<GameObject*> sortObjects = sorter.itemObjects;
  const std::vector<float> sortValues = sorter.sortedByValue;

  // Tier 2 clears tiersShown[1]. The flags are set before setSearch(), which is called even with
  // an empty text, so that one call has to bring both conditions into force.
  for (int tier : fc.tiersOff) filter().tiersShown[static_cast<std::size_t>(tier - 1)] = false;
  filter().setSearch(fc.search);

  // The expected answer comes from the catalogue data alone. An empty search is found at position
  // 0 of every name, so then only the tiers decide.
  std::vector<std::size_t> reference;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    bool tierOn = true;
    for (int tier : fc.tiersOff) tierOn = tierOn && expected[i].tier != tier;
    if (tierOn && folded(expected[i].name).find(folded(fc.search)) != std::string::npos) reference.push_back(i);
  }
  // A case that kept every card or none would pass without telling a working filter from a broken
  // one.
  ASSERT_FALSE(reference.empty()) << "the case should keep some cards";
  ASSERT_LT(reference.size(), expected.size()) << "the case should hide some cards";
  EXPECT_EQ(shownCells(), reference);
  EXPECT_EQ(filter().shownCards, static_cast<std::int32_t>(reference.size()));
  EXPECT_EQ(filter().hiddenCards, static_cast<std::int32_t>(expected.size() - reference.size()));
  // The first match takes the first cell, and the scroll range covers only what is shown.
  EXPECT_EQ(list().child(reference.front())->canvasPosition().y - list().canvasPosition().y, grid().cellPosition(0).y);
  EXPECT_EQ(list().parent()->getComponent<ScrollView>()->contentExtent().y, grid().contentSize(reference.size()).y);
  // A view only: every card stays in its place, none made, and the sort's lists untouched.
  EXPECT_EQ(childOrder(), before);
  for (std::size_t i = 0; i < list().childCount(); ++i) EXPECT_TRUE(list().child(i)->childrenDeferred()) << i;
  EXPECT_EQ(sorter.itemObjects, sortObjects);
  EXPECT_EQ(sorter.sortedByValue, sortValues);

  // Clearing must undo both the tiers and the search, whichever the case used.
  filter().ClearFilter();
  EXPECT_EQ(grid().shownCount(), expected.size());
  EXPECT_FALSE(grid().filtered());
}

INSTANTIATE_TEST_SUITE_P(InventoryFilter, InventoryFilterTable,
                         ::testing::Values(FilterCase{"OneTierOff", {1}, ""},
                                           FilterCase{"OnlyTheGoldTier", {1, 2, 3, 4}, ""},
                                           FilterCase{"ALetterInAnyCase", {}, "E"},
                                           FilterCase{"TwoLettersAndATierOff", {2}, "ar"},
                                           FilterCase{"ABlankInTheMiddle", {}, "e "}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(InventoryFilterScene, ASearchNothingMatchesShowsNoCellsAndClearingShowsAll) {
  seedInventory();
  filter().setSearch("no skin is called this");
  EXPECT_EQ(grid().shownCount(), 0u);
  EXPECT_EQ(filter().hiddenCards, static_cast<std::int32_t>(kSeededCards));
  filter().setSearch("");
  EXPECT_EQ(grid().shownCount(), kSeededCards);
  EXPECT_FALSE(grid().filtered());
}

TEST_F(InventoryFilterScene, TheSortsReorderTheListUnderTheFilterAndTheCellsFollow) {
  seedInventory();
  filter().ToggleTier1();
  // The count is taken before the sort: reordering may change which child sits in a cell, but not
  // how many pass the filter.
  const std::size_t shown = grid().shownCount();
  game.live<InventorySortManager>().SortByValue();
  ASSERT_EQ(grid().shownCount(), shown);
  std::vector<float> values;
  for (std::size_t c = 0; c < shown; ++c) {
    const GameObject& card = *list().child(grid().shownChild(c));
    EXPECT_TRUE(card.hidden() == false);
    values.push_back(*card.childLabelNumber(card::kPriceLabel, 1, NumberCulture{}));
  }
  // Read backwards the values must rise, so the cells run from dearest to cheapest; equal
  // neighbours are allowed.
  EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
}

// The view reads what it keeps per card beside the grid; after the sorts have moved every card,
// it must still agree with what each card itself shows.
TEST_F(InventoryFilterScene, AFilterAfterTheSortsAgreesWithWhatEachCardShows) {
  seedInventory();
  game.live<InventorySortManager>().SortByValue();
  filter().SortNewestFirst();
  filter().tiersShown[2] = false;
  filter().setSearch("aR");

  // The sorts have broken the link between child index and the expected vector, so this answer is
  // read from the cards themselves, with the tier recognised by its symbol.
  std::vector<std::size_t> reference;
  for (std::size_t i = 0; i < list().childCount(); ++i) {
    const GameObject& card = *list().child(i);
    std::string name, symbol;
    ASSERT_TRUE(card.childLabel(card::kNameLabel, name));
    ASSERT_TRUE(card.childSprite(card::kTierSymbol, symbol));
    const bool thirdTier = symbol == filter().tierSymbols[2];
    if (!thirdTier && folded(name).find("ar") != std::string::npos) reference.push_back(i);
  }
  ASSERT_FALSE(reference.empty());
  ASSERT_LT(reference.size(), kSeededCards);
  EXPECT_EQ(shownCells(), reference);
  EXPECT_EQ(filter().shownCards, static_cast<std::int32_t>(reference.size()));
}

// With loaded prices 1, 3, 2, newest first is 2, 3, 1. After a sort by value gives 3, 2, 1, merely
// reversing the current order would yield 1, 2, 3, which is why the second round starts from
// there.
TEST_F(InventoryFilterScene, NewestFirstIsTheDateOrderTurnedRoundFromAnyOrder) {
  seedInventory();
  std::vector<std::string> dateOrder;
  for (std::size_t i = 0; i < list().childCount(); ++i) dateOrder.push_back(price(i));
  const std::vector<std::string> newest(dateOrder.rbegin(), dateOrder.rend());

  filter().SortNewestFirst();
  EXPECT_EQ(cellPrices(), newest);
  game.live<InventorySortManager>().SortByValue();
  filter().SortNewestFirst();
  EXPECT_EQ(cellPrices(), newest);
  // The oldest-first order comes back whole.
  game.live<InventorySortManager>().SortByDate();
  EXPECT_EQ(cellPrices(), dateOrder);
}

TEST_F(InventoryFilterScene, SellAllUnderAFilterSellsEveryCard) {
  seedInventory();
  filter().setSearch("a");
  filter().ToggleTier2();
  ASSERT_GT(filter().hiddenCards, 0);
  // The offer is copied before the sale, since the check on the money comes after the list has
  // been emptied.
  const float offer = game.live<InventoryManager>().offer;
  touch("InventoryManager", "OpenSellUI");
  touch("InventoryManager", "SellInventory");
  game.frame();
  EXPECT_EQ(game.store.findInt(keys::itemCount), 0);
  EXPECT_EQ(list().childCount(), 0u);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 0.0f + offer);
}

TEST_F(InventoryFilterScene, TheChipsAndMarksSayWhatIsInForceAndTheSalePanelSaysItSellsAll) {
  seedInventory();
  const auto activeMarks = [](const std::vector<GameObject*>& marks) {
    std::vector<bool> on;
    for (const GameObject* m : marks) on.push_back(m->activeSelf());
    return on;
  };
  EXPECT_EQ(activeMarks(filter().sortMarks), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(filter().filterNote->text, "");

  touch("InventoryFilter", "ToggleTier1");
  EXPECT_FALSE(filter().tiersShown[0]);
  // A tier's mark is on when the tier is hidden, the opposite sense to tiersShown.
  EXPECT_EQ(activeMarks(filter().tierOffMarks), (std::vector<bool>{true, false, false, false, false}));
  // With 120 cards hidden, the notes would read "Showing 280 of 400 (filtered)" and "The filter
  // hides 120 cards: this sells all 400."
  const std::string hidden = std::to_string(filter().hiddenCards);
  EXPECT_EQ(filter().filterNote->text, "Showing " + std::to_string(filter().shownCards) + " of 400 (filtered)");
  touch("InventoryManager", "OpenSellUI");
  EXPECT_EQ(filter().sellNote->text, "The filter hides " + hidden + " cards: this sells all 400.");
  touch("InventoryManager", "CloseSellUI");

  touch("InventorySortManager", "SortByValue");
  EXPECT_EQ(activeMarks(filter().sortMarks), (std::vector<bool>{true, false, false, false}));
  touch("InventoryFilter", "SortNewestFirst");
  EXPECT_EQ(activeMarks(filter().sortMarks), (std::vector<bool>{false, false, false, true}));

  // The second toggle puts the tier back, so nothing is filtered and both notes must be empty
  // again.
  touch("InventoryFilter", "ToggleTier1");
  EXPECT_EQ(filter().filterNote->text, "");
  EXPECT_EQ(filter().sellNote->text, "");
}
}  // namespace
}  // namespace casesim::testing
