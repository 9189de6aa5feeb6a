/*
 * Runs the market loader in a small test game and reads back the cards it puts in the container.
 * The fixture builds a catalogue, a card template and a hidden buy screen, and keeps raw pointers
 * to the scene objects. The listing tests queue a load operation, advance one frame and compare
 * the cards with the catalogue entries and with the colour and price of their tier. The last tests
 * send pointer input instead and watch whether the buy screen opens.
 */
#include "items/market_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/item_card.h"
#include "items/item_manager.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// Channels that no byte divided by 255 gives, so a conversion would show.
const std::vector<Color> kMarketColors = {{0.11f, 0.12f, 0.13f, 1},
                                          {0.21f, 0.22f, 0.23f, 0.9f},
                                          {0.31f, 0.32f, 0.33f, 1},
                                          {0.41f, 0.42f, 0.43f, 1},
                                          {0.51f, 0.52f, 0.53f, 0.8f}};
// Indexed by tier minus one, like the colours: tier 1 costs 5 and tier 5 costs 2500.
const std::vector<std::int32_t> kMarketPrices = {5, 25, 250, 600, 2500};
// Differs from each market colour, so a plate the loader left alone can be told from one it
// painted.
const Color kTemplatePlate{0.9f, 0.9f, 0.9f, 1};

struct Skin {
  std::string sprite, name;
  std::int32_t tier;
};

CatalogueKind kindOf(const std::vector<Skin>& skins) {
  CatalogueKind kind;
  for (const Skin& s : skins) {
    kind.sprites.push_back(s.sprite);
    kind.names.push_back(s.name);
    kind.tiers.push_back(s.tier);
    kind.prices.push_back(123.45f);  // never shown: the market prices by tier
  }
  return kind;
}

// A market over a catalogue whose tarns have tiers 1, 5 and 2, and two corvels.
class Market : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildList build;
    // The builder fills the fixture's pointers while load(0) runs, so they are usable only after
    // that and only while this game exists.
    build.scenes.push_back([this](Scene& scene) {
      auto& items = scene.createObject("ItemManager").addComponent<ItemManager>();
      items.kinds[MarketLoader::kTarnKind] =
          kindOf({{"skin.a", "Tarn | A", 1}, {"skin.b", "Tarn | B", 5}, {"skin.c", "Tarn | C", 2}});
      items.kinds[MarketLoader::kCorvelKind] = kindOf({{"skin.d", "Corvel | D", 3}, {"skin.e", "Corvel | E", 4}});

      // The children are read back by position through the card:: indexes, so the order in which
      // they are added matters.
      GameObject& card = scene.createTemplate("Card");
      card.addChild("Plate").addComponent<Image>().color = kTemplatePlate;
      card.addChild("Picture").addComponent<Image>();
      card.addChild("Shadow").addComponent<Image>();
      card.addChild("Price").addComponent<Text>().text = "template price";
      card.addChild("Name").addComponent<Text>();

      buyScreen = &scene.createObject("BuyScreen");
      buyScreen->setActive(false);
      container = &scene.createObject("Cards");
      market = &scene.createObject("Market").addComponent<MarketLoader>();
      market->ItemManagerScript = &items;
      market->itemSpawnLocation = container;
      market->itemPrefab = &card;
      market->tierColors = kMarketColors;
      market->tierPrices = kMarketPrices;
      market->buyScreen = buyScreen;
    });
    game = std::make_unique<TestGame>(std::move(build));
    game->load(0);
  }

  // Runs the operation in the next frame, as its button would.
  void press(void (MarketLoader::*operation)()) {
    MarketLoader* target = market;
    // The frame that follows runs the queued action, so the cards can be read as soon as press
    // returns.
    game->engine->queueAction([target, operation] { (target->*operation)(); });
    game->frame();
  }

  struct Shown {
    Color plate;
    std::string picture, second, price, name;
  };
  Shown card(std::size_t i) const {
    const GameObject& c = *container->child(i);
    return {c.child(card::kTierPlate)->getComponent<Image>()->color,
            c.child(card::kItemImage)->getComponent<Image>()->sprite,
            c.child(card::kSecondImage)->getComponent<Image>()->sprite,
            c.child(card::kPriceLabel)->getComponent<Text>()->text,
            c.child(card::kNameLabel)->getComponent<Text>()->text};
  }
  void expectCard(std::size_t i, const Skin& skin) const {
    const Shown shown = card(i);
    // The tier must be 1 to 5. A tier of 0 would become a huge index once cast to size_t, so cards
    // off the scale are checked without this helper.
    const auto t = static_cast<std::size_t>(skin.tier - 1);
    EXPECT_EQ(shown.plate, kMarketColors[t]) << "card " << i;
    EXPECT_EQ(shown.price, std::to_string(kMarketPrices[t])) << "card " << i;
    EXPECT_EQ(shown.picture, skin.sprite) << "card " << i;
    EXPECT_EQ(shown.second, skin.sprite) << "card " << i;
    EXPECT_EQ(shown.name, skin.name) << "card " << i;
  }

  std::unique_ptr<TestGame> game;
  MarketLoader* market = nullptr;
  GameObject* container = nullptr;
  GameObject* buyScreen = nullptr;
};

// Must list the same skins as the catalogue in SetUp, in the same order.
const std::vector<Skin> kTarns = {{"skin.a", "Tarn | A", 1}, {"skin.b", "Tarn | B", 5}, {"skin.c", "Tarn | C", 2}};
const std::vector<Skin> kCorvels = {{"skin.d", "Corvel | D", 3}, {"skin.e", "Corvel | E", 4}};

TEST_F(Market, ListsAKindInCatalogueOrderWithTierPlatesAndTierPrices) {
  press(&MarketLoader::LoadTarns);
  ASSERT_EQ(container->childCount(), kTarns.size());
  for (std::size_t i = 0; i < kTarns.size(); ++i) expectCard(i, kTarns[i]);
  // Written out so that the check does not rest on the tier - 1 lookup alone: card 1 is tier 5 and
  // card 2 is tier 2.
  EXPECT_EQ(card(1).price, "2500");
  EXPECT_EQ(card(2).price, "25");
}

TEST_F(Market, EveryCallAppendsAFullListAfterTheLastOne) {
  struct Case {
    std::vector<void (MarketLoader::*)()> presses;
    std::vector<Skin> listed;
  };
  std::vector<Skin> twice = kTarns, both = kTarns;
  twice.insert(twice.end(), kTarns.begin(), kTarns.end());
  both.insert(both.end(), kCorvels.begin(), kCorvels.end());
  for (const Case& c : {Case{{&MarketLoader::LoadTarns, &MarketLoader::LoadTarns}, twice},
                        Case{{&MarketLoader::LoadTarns, &MarketLoader::LoadCorvels}, both},
                        Case{{&MarketLoader::LoadCorvels}, kCorvels}}) {
    // Builds a fresh game for each case, replacing the one the framework already set up; otherwise
    // the cards of earlier cases would still be in the container.
    SetUp();
    for (auto operation : c.presses) press(operation);
    ASSERT_EQ(container->childCount(), c.listed.size());
    for (std::size_t i = 0; i < c.listed.size(); ++i) expectCard(i, c.listed[i]);
  }
}

// Tier 3 costs 250, shown without a currency sign or decimals and not as the catalogue's own
// 123.45.
TEST_F(Market, TierPriceShowsAsAPlainInteger) {
  press(&MarketLoader::LoadCorvels);
  EXPECT_EQ(card(0).price, "250");
}

TEST_F(Market, SkinOfATierOffTheScaleKeepsTheTemplatePlateAndPrice) {
  // 0 and 6 lie just outside the scale of five, one on each side. Card 2 keeps a valid tier, which
  // shows that the loader goes on after such entries.
  market->ItemManagerScript->kinds[MarketLoader::kTarnKind].tiers = {0, 6, 2};
  press(&MarketLoader::LoadTarns);
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(card(i).plate, kTemplatePlate) << "card " << i;
    EXPECT_EQ(card(i).price, "template price") << "card " << i;
    EXPECT_EQ(card(i).name, kTarns[i].name) << "card " << i;
  }
  EXPECT_EQ(card(2).price, "25");
}

TEST_F(Market, BuyScreenOpensOnTheSecondaryButtonOnlyAndStaysOpen) {
  // Primary presses are tried both without and with a position, and neither may open the screen.
  game->engine->pointerButton(0);
  game->frame();
  game->engine->pointerDown({10, 10}, 0);
  game->engine->pointerUp({10, 10}, 0);
  game->frame();
  EXPECT_FALSE(buyScreen->activeSelf());

  game->engine->pointerButton(MarketLoader::kSecondaryPointerButton);
  game->frame();
  EXPECT_TRUE(buyScreen->activeSelf());
  // A primary press and ten more frames must not close the screen again.
  game->engine->pointerButton(0);
  game->frames(10);
  EXPECT_TRUE(buyScreen->activeSelf());
}

TEST_F(Market, SecondaryPressAtAPointOpensTheBuyScreenToo) {
  game->engine->pointerDown({10, 10}, MarketLoader::kSecondaryPointerButton);
  game->engine->pointerUp({10, 10}, MarketLoader::kSecondaryPointerButton);
  game->frame();
  EXPECT_TRUE(buyScreen->activeSelf());
}

}  // namespace
}  // namespace casesim
