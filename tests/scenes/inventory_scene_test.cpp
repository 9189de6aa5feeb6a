/*
 * Puts wins into the preference store, loads the inventory scene and drives it through touches on
 * buttons named by component and method, then checks cards, labels, panels and stored keys. Wins
 * have to be stored before the scene loads, because loading is what lists them. Scene changes and
 * the emptying of the list are checked after a further frame. The last tests look at the draw list
 * to show that a long inventory draws just the cards in view and leaves their child objects
 * unbuilt until something reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/keys.h"
#include "economy/rank_manager.h"
#include "items/inventory_manager.h"
#include "items/item_card.h"
#include "items/item_number.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "protocol/scene_query.h"
#include "scenes/phone_scene_support.h"
#include "support/draw_items.h"

namespace casesim {
namespace {

using testing::gameContent;
using InventoryScene = testing::PhoneScene;

constexpr int kInventoryScene = 3;
constexpr int kStoreScene = 2;

struct Win {
  std::int32_t number;
  float value;
};

// Index 0 goes to key 1, so stored items are numbered from 1 and the count equals the last number
// used.
void storeWins(PreferenceStore& store, const std::vector<Win>& wins) {
  for (std::size_t i = 0; i < wins.size(); ++i) {
    store.setInt(keys::itemKey(static_cast<std::int32_t>(i + 1)), wins[i].number);
    store.setFloat(keys::itemValueKey(static_cast<std::int32_t>(i + 1)), wins[i].value);
  }
  store.setInt(keys::itemCount, static_cast<std::int32_t>(wins.size()));
}

// Many wins, walking the catalogue kind by kind.
std::vector<Win> manyWins(std::size_t n) {
  std::vector<Win> wins;
  const auto& kinds = gameContent().catalogue.kinds;
  // The index also sets the price, which cycles through 1 to 7: i = 6 gives 7.00 and i = 7 gives
  // 1.00 again. Skins wrap within their kind, so any `n` can be filled, with repeats if the
  // catalogue is smaller.
  for (std::size_t i = 0; wins.size() < n; ++i) {
    const auto kind = static_cast<std::int32_t>(i % kinds.size());
    const auto skin = static_cast<std::int32_t>((i / kinds.size()) % kinds[static_cast<std::size_t>(kind)].count());
    wins.push_back({pack(kind, skin), 1.0f + static_cast<float>(i % 7)});
  }
  return wins;
}

// Looks the manager up on each call, so a test that has changed scenes reads the current one and
// not an object from the earlier visit.
InventoryManager& inventory(testing::TestGame& game) { return game.live<InventoryManager>(); }

TEST_F(InventoryScene, ListsThreeWinsAsCardsFromTheCatalogue) {
  // The item number holds the kind in the thousands and the skin in the rest: 11005 is kind 11,
  // skin 5. The three prices are exact in binary, so their sum prints as 321.75 with no rounding.
  storeWins(game.store, {{0, 1.5f}, {11005, 20.25f}, {17003, 300.0f}});
  game.load(kInventoryScene);

  const InventoryManager& inv = inventory(game);
  ASSERT_EQ(inv.parentTransform->childCount(), 3u);
  const auto& kinds = gameContent().catalogue.kinds;
  struct Expected {
    std::size_t kind, skin;
    const char* price;
  };
  const Expected expected[] = {{0, 0, "$1.50"}, {11, 5, "$20.25"}, {17, 3, "$300.00"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const GameObject& card = *inv.parentTransform->child(i);
    const CatalogueKind& kind = kinds[expected[i].kind];
    const std::size_t skin = expected[i].skin;
    // Kind 17 takes the tier 5 colour whatever tier its skin is listed under; other kinds use the
    // skin's own tier.
    const Color plate = expected[i].kind == 17 ? *tierCardColor(5) : *tierCardColor(kind.tiers[skin]);
    EXPECT_EQ(card.child(card::kTierPlate)->getComponent<Image>()->color, plate) << i;
    EXPECT_EQ(card.child(card::kItemImage)->getComponent<Image>()->sprite, kind.sprites[skin]) << i;
    EXPECT_EQ(card.child(card::kSecondImage)->getComponent<Image>()->sprite, kind.sprites[skin]) << i;
    EXPECT_EQ(card.child(card::kPriceLabel)->getComponent<Text>()->text, expected[i].price) << i;
    EXPECT_EQ(card.child(card::kNameLabel)->getComponent<Text>()->text, kind.names[skin]) << i;
  }
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$321.75");
  EXPECT_TRUE(inv.sellUIButton->activeInHierarchy());
}

// With no stored count the scene still loads: the total reads zero and the button that opens the
// sale is hidden.
TEST_F(InventoryScene, EmptyInventoryOffersNoSale) {
  game.load(kInventoryScene);
  EXPECT_EQ(inventory(game).parentTransform->childCount(), 0u);
  EXPECT_EQ(inventory(game).valueText->text, "Inventory Value \n$0.00");
  EXPECT_FALSE(inventory(game).sellUIButton->activeInHierarchy());
}

TEST_F(InventoryScene, SellingByFingerCreditsTheOfferAndEmptiesTheList) {
  storeWins(game.store, {{0, 40.0f}, {17003, 60.0f}});
  game.load(kInventoryScene);
  // Read before the sale, as the expected credits below are worked out from this amount.
  const float offer = inventory(game).offer;
  touch("InventoryManager", "OpenSellUI");
  EXPECT_TRUE(inventory(game).sellUI->activeInHierarchy());
  touch("InventoryManager", "SellInventory");

  // Rank points gain the whole part of the offer only: an offer of 87.60 would add 87. Money and
  // total earned get the full amount, each starting from zero in a fresh store.
  EXPECT_EQ(game.store.findInt(keys::rankPoint), static_cast<std::int32_t>(offer));
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 0.0f + offer);
  EXPECT_EQ(game.store.findFloat(keys::totalEarnedMoney), 0.0f + offer);
  // The credits are already stored at this point, while the empty list and hidden panel are
  // checked after one more frame.
  game.frame();
  EXPECT_EQ(inventory(game).parentTransform->childCount(), 0u);
  EXPECT_FALSE(inventory(game).sellUIButton->activeInHierarchy());
  EXPECT_FALSE(inventory(game).sellUI->activeInHierarchy());
  // A sale leaves the full three draws for the next inventory.
  EXPECT_EQ(game.store.findInt(keys::offerNumber), 3);
}

TEST_F(InventoryScene, NewOfferButtonDisappearsWithTheLastDraw) {
  storeWins(game.store, {{0, 100.0f}});
  game.load(kInventoryScene);
  touch("InventoryManager", "OpenSellUI");
  // The count runs from three draws down: x2, x1, x0.
  for (int i = 0; i < 3; ++i) touch("InventoryManager", "GetNewOffer");
  EXPECT_EQ(inventory(game).offerNumberText->text, "x0");
  EXPECT_FALSE(inventory(game).offerButton->activeInHierarchy());

  const float last = inventory(game).offer;
  // A fourth attempt must neither change the offer nor take the stored count below zero.
  touch("InventoryManager", "GetNewOffer");
  EXPECT_EQ(inventory(game).offer, last);
  EXPECT_EQ(game.store.findInt(keys::offerNumber), 0);
}

TEST_F(InventoryScene, OfferAndDrawsLeftSurviveAVisitElsewhere) {
  storeWins(game.store, {{0, 100.0f}});
  game.load(kInventoryScene);
  touch("InventoryManager", "OpenSellUI");
  touch("InventoryManager", "GetNewOffer");
  // Copied as text, because the label is compared with the one shown after the scene has been left
  // and loaded again.
  const std::string offer = inventory(game).offerText->text;
  // The open panel covers the navigation bar; it closes first.
  touch("InventoryManager", "CloseSellUI");
  touch("SceneChanger", "Open_StoreScene");
  game.frame();
  EXPECT_EQ(game.engine->activeSceneBuildIndex(), kStoreScene);
  touch("SceneChanger", "Open_InventoryScene");
  game.frame();
  EXPECT_EQ(inventory(game).offerText->text, offer);
  // One of the three draws was used before leaving, so two remain.
  EXPECT_EQ(inventory(game).offerNumberText->text, "x2");
}

TEST_F(InventoryScene, CollectionPageOpensAndClosesByFinger) {
  game.load(kInventoryScene);
  touch("InventoryManager", "OpenCollection");
  EXPECT_FALSE(inventory(game).inventoryScreenGO->activeInHierarchy());
  EXPECT_TRUE(inventory(game).collectionScreenGO->activeInHierarchy());
  touch("InventoryManager", "OpenInventory");
  EXPECT_TRUE(inventory(game).inventoryScreenGO->activeInHierarchy());
  EXPECT_FALSE(inventory(game).collectionScreenGO->activeInHierarchy());
}

// Counts the item pictures in the frame's draw list.
std::size_t cardsDrawn(Engine& engine) {
  // Draw items without an object behind them are skipped before the name is read.
  std::size_t n = 0;
  for (const DrawItem& item : engine.drawList().items)
    if (item.object && item.object->name == "Item") ++n;
  return n;
}

TEST_F(InventoryScene, OnlyTheVisibleCardsAreDrawnAndTheListScrolls) {
  storeWins(game.store, manyWins(600));
  game.load(kInventoryScene);
  ASSERT_EQ(inventory(game).parentTransform->childCount(), 600u);
  // All 600 cards exist as objects, yet fewer than 30 reach the draw list, so the cost of a frame
  // does not grow with the inventory.
  const std::size_t visible = cardsDrawn(*game.engine);
  EXPECT_GT(visible, 0u);
  EXPECT_LT(visible, 30u);

  const GameObject& first = *inventory(game).parentTransform->child(0);
  const float before = first.canvasRect().y;
  const Rect list = inventory(game).parentTransform->parent()->canvasRect();
  // The drag starts at the middle of the list's width, 50 units inside its far edge, and moves 400
  // units. The list follows the finger one to one, so the first card's y drops by exactly 400.
  const Vec2 from{list.x + list.w / 2, list.y + list.h - 50};
  game.engine->pointerDown(from);
  game.engine->pointerMove({from.x, from.y - 400});
  game.engine->pointerUp({from.x, from.y - 400});
  game.frame();
  EXPECT_EQ(first.canvasRect().y, before - 400);
  EXPECT_EQ(cardsDrawn(*game.engine), visible);
}

std::size_t builtCards(const GameObject& list) {
  // A card counts as built once its children are no longer deferred. Fetching the card itself with
  // `child` does not build it, so this count can be taken without changing the result.
  std::size_t built = 0;
  for (std::size_t i = 0; i < list.childCount(); ++i) built += !list.child(i)->childrenDeferred();
  return built;
}

TEST_F(InventoryScene, ScrollingThroughTheWholeListBuildsNoCardAndQueriesReadAsWithoutIt) {
  storeWins(game.store, manyWins(900));
  game.load(kInventoryScene);
  GameObject& cards = *inventory(game).parentTransform;
  ScrollView& view = *cards.parent()->getComponent<ScrollView>();
  // The content's position when scrolled to the end, a negative number: a view 1000 high over
  // content 9000 high ends at -8000. The half unit of slack in the loop keeps float rounding from
  // making it run forever.
  const float end = view.gameObject().size.y - view.contentExtent().y;
  while (cards.position.y > end + 0.5f) {
    // Moves one view height per frame, so no card is skipped over on the way down.
    view.scrollBy({0, -view.gameObject().size.y});
    game.frame();
    ASSERT_GT(cardsDrawn(*game.engine), 0u);
  }
  EXPECT_EQ(builtCards(cards), 0u);

  // `children` builds the cards it reads, and reads what a game never drawn reads.
  const std::vector<std::string> drawnFromCopies = testing::drawnItems(*game.engine);
  // The draw list was captured just above, before this query, because reading the labels builds
  // the cards.
  const FieldPath path = parseFieldPath("InventoryManager.parentTransform", false);
  const std::vector<std::string> listed = childLabels(*game.engine, path);
  // A second game with the same wins, never given a frame by this test, supplies the listing to
  // compare with the scrolled one.
  testing::TestGame undrawn{makePhoneBuild(gameContent())};
  storeWins(undrawn.store, manyWins(900));
  undrawn.load(kInventoryScene);
  EXPECT_EQ(listed, childLabels(*undrawn.engine, path));
  EXPECT_EQ(builtCards(cards), 900u);
  // The cards on screen, now built, draw as their copies did.
  EXPECT_EQ(testing::drawnItems(*game.engine), drawnFromCopies);
}

}  // namespace
}  // namespace casesim
