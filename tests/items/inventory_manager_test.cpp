/*
 * Runs the inventory through its cycle in a small rig: wins are appended as numbered records,
 * listed as cards, valued, offered for and sold. Tests write records into the store, load the case
 * scene or the inventory scene, and queue operations that run inside a frame. The case scene reads
 * the count and saves wins; the inventory scene builds the cards, the total and the offer. What
 * must outlast a scene change is read back from the store, where records past itemCount stay
 * unlisted. Scripted random numbers serve where an exact offer or its range matters.
 */
#include "items/inventory_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/keys.h"
#include "items/inventory_rig.h"
#include "items/item_card.h"
#include "support/allocation_counter.h"
#include "support/scripted_random.h"
#include "support/test_game.h"

namespace casesim {
namespace {

using testing::TestGame;

// The number packs kind and index as kind * 1000 + index: 11005 is index 5 of kind 11, and 17003
// is index 3 of the knives.
struct Record {
  std::int32_t number;
  float value;
};

// Records are numbered from 1, so element 0 goes to item1 and item1Value. Records already stored
// past the new count are not removed, and calling this again overwrites from record 1.
void storeRecords(PreferenceStore& store, const std::vector<Record>& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto n = static_cast<std::int32_t>(i + 1);
    store.setInt(keys::itemKey(n), records[i].number);
    store.setFloat(keys::itemValueKey(n), records[i].value);
  }
  store.setInt(keys::itemCount, static_cast<std::int32_t>(records.size()));
}

// What a player can see of one card, gathered into plain values so that whole lists compare with
// one ==.
struct CardView {
  Color plate;
  std::string sprite, second, price, name;
  bool operator==(const CardView&) const = default;
};

// Lets the test framework print a readable card when two lists differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const CardView& c) {
  return os << "{plate " << c.plate.r << "," << c.plate.g << "," << c.plate.b << " sprite " << c.sprite << "/"
            << c.second << " price " << c.price << " name " << c.name << "}";
}

// Asking a card for its children makes them if they were deferred, so a test about deferred cards
// must not call this first.
CardView viewOf(const GameObject& card) {
  return {card.child(card::kTierPlate)->getComponent<Image>()->color,
          card.child(card::kItemImage)->getComponent<Image>()->sprite,
          card.child(card::kSecondImage)->getComponent<Image>()->sprite,
          card.child(card::kPriceLabel)->getComponent<Text>()->text,
          card.child(card::kNameLabel)->getComponent<Text>()->text};
}

std::vector<CardView> cardsOf(const InventoryManager& inv) {
  std::vector<CardView> cards;
  for (std::size_t i = 0; i < inv.parentTransform->childCount(); ++i)
    cards.push_back(viewOf(*inv.parentTransform->child(i)));
  return cards;
}

// Both images of a card are expected to show the same sprite.
CardView expectedCard(Color plate, int kind, int index, std::string price) {
  return {plate, testing::rigSprite(kind, index), testing::rigSprite(kind, index), std::move(price),
          testing::rigName(kind, index)};
}

// Runs one operation of the live inventory inside a frame and returns when that frame is over. The
// component is looked up on each call because a scene load replaces it, which would leave an older
// reference dangling.
template <class Op>
void run(TestGame& game, Op op) {
  auto& inv = game.live<InventoryManager>();
  game.engine->queueAction([&inv, op] { (inv.*op)(); });
  game.frame();
}

// The upper end of both offer ranges, as the game computes it in float.
float upper(float v) { return v + v * 0.1f; }

// Taking the events empties the engine's list, so each call counts the clicks since the call
// before. Tests call it once after loading to drop earlier sounds.
int clicksHeard(TestGame& game) {
  int clicks = 0;
  for (const AudioEvent& e : game.engine->takeAudioEvents()) clicks += e.clip == "click" ? 1 : 0;
  return clicks;
}

const Color kSteelBlue = Color::fromBytes(56, 139, 173);
const Color kGreen = Color::fromBytes(32, 185, 70);
const Color kPurple = Color::fromBytes(144, 16, 139);
const Color kDarkRed = Color::fromBytes(176, 6, 6);
const Color kGold = Color::fromBytes(214, 175, 27);

// The rig's scene builders keep a reference to the catalogue, so it outlives every game.
const Catalogue& catalogue() {
  // A function-local static is built on first use and lives until the program ends, which covers
  // the games of all tests.
  static const Catalogue c = testing::rigCatalogue();
  return c;
}

TEST(InventoryManager, ThreeWinsListAsCardsInRecordOrder) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}, {11005, 20.25f}, {17003, 300.0f}});
  game.load(testing::kInventoryRigScene);

  const auto& inv = game.live<InventoryManager>();
  const std::vector<CardView> expected = {expectedCard(kSteelBlue, 0, 0, "$1.50"),
                                          expectedCard(kPurple, 11, 5, "$20.25"),
                                          expectedCard(kGold, kKnivesKind, 3, "$300.00")};
  EXPECT_EQ(cardsOf(inv), expected);
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$321.75");
  // The total must be the unrounded sum, not one of the label values. These three amounts are
  // exact in float, so equality is fair.
  EXPECT_EQ(inv.inventoryValue, 1.5f + 20.25f + 300.0f);
  EXPECT_TRUE(inv.sellUIButton->activeSelf());
}

// Knives ignore their tier: 17003 has tier 2 and would be green as another kind, but its plate is
// gold. A tier without a colour of its own leaves the template's plate untouched.
TEST(InventoryManager, PlateColourFollowsTheTierAndKnivesAreGold) {
  struct Row {
    std::int32_t number;
    Color plate;
  };
  const std::vector<Row> rows = {
      {0, kSteelBlue},               // tier 1
      {1000, kGreen},                // tier 2
      {11005, kPurple},              // tier 3
      {1, testing::kTemplatePlate},  // tier 0 keeps the template's colour
      {17000, kGold},                // a knife of tier 5
      {17001, kGold},                // a knife of tier 4
      {17003, kGold},                // a knife of tier 2
  };
  // No row shows a plate of tier 4, so the colour function is asked directly for it, for tier 5
  // and for the first tier above the range, which has no colour.
  EXPECT_EQ(tierCardColor(4), kDarkRed);
  EXPECT_EQ(tierCardColor(5), kGold);
  EXPECT_EQ(tierCardColor(6), std::nullopt);
  for (const Row& row : rows) {
    // A fresh game for each row keeps the store and the cards of the row before out of the result.
    TestGame game(testing::inventoryRig(catalogue()));
    storeRecords(game.store, {{row.number, 1.0f}});
    game.load(testing::kInventoryRigScene);
    const auto cards = cardsOf(game.live<InventoryManager>());
    // The next line reads the first card, so the test has to stop here if the list is empty.
    ASSERT_EQ(cards.size(), 1u) << "number " << row.number;
    EXPECT_EQ(cards[0].plate, row.plate) << "number " << row.number;
  }
}

TEST(InventoryManager, EmptyInventoryShowsZeroAndHidesTheSaleButton) {
  TestGame game(testing::inventoryRig(catalogue()));
  game.load(testing::kInventoryRigScene);

  const auto& inv = game.live<InventoryManager>();
  EXPECT_EQ(inv.parentTransform->childCount(), 0u);
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$0.00");
  EXPECT_FALSE(inv.sellUIButton->activeSelf());
  // An empty inventory is offered 0, which the next visit takes as no offer and draws again.
  EXPECT_EQ(game.store.findFloat(keys::offer), 0.0f);
  EXPECT_EQ(inv.offerText->text, "$0.00");
  // The three draws are handed out even though there is nothing to sell, so they are stored before
  // the first win.
  EXPECT_EQ(game.store.findInt(keys::offerNumber), 3);
}

// Loading the case scene must not draw an offer, as the two absent keys show. The save takes
// number and value from the item manager and writes them as record count + 1, here 3, along with
// the new count.
TEST(InventoryManager, CaseSceneOnlyReadsTheCountAndAppendsTheWin) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}, {1000, 2.0f}});
  game.load(testing::kCaseRigScene);

  auto& inv = game.live<InventoryManager>();
  EXPECT_EQ(inv.itemCount, 2);
  EXPECT_FALSE(game.store.hasKey(keys::offer));
  EXPECT_FALSE(game.store.hasKey(keys::offerNumber));

  inv.ItemManagerScript->ItemNumber = 11005;
  inv.ItemManagerScript->ItemValue = 7.25f;
  run(game, &InventoryManager::SaveInventory);
  EXPECT_EQ(game.store.findInt(keys::itemCount), 3);
  EXPECT_EQ(game.store.findInt(keys::itemKey(3)), 11005);
  EXPECT_EQ(game.store.findFloat(keys::itemValueKey(3)), 7.25f);
}

// The position has to follow the count as it grows during the visit. Going by the count of 1 read
// at load, the second win would land on record 2 again and overwrite the first.
TEST(InventoryManager, SecondSaveInOneVisitAppendsANewRecord) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}});
  game.load(testing::kCaseRigScene);
  auto& items = *game.live<InventoryManager>().ItemManagerScript;

  items.ItemNumber = 1000;
  items.ItemValue = 2.0f;
  run(game, &InventoryManager::SaveInventory);
  items.ItemNumber = 17003;
  items.ItemValue = 300.0f;
  run(game, &InventoryManager::SaveInventory);

  EXPECT_EQ(game.store.findInt(keys::itemCount), 3);
  EXPECT_EQ(game.store.findInt(keys::itemKey(2)), 1000);
  EXPECT_EQ(game.store.findFloat(keys::itemValueKey(2)), 2.0f);
  EXPECT_EQ(game.store.findInt(keys::itemKey(3)), 17003);
  EXPECT_EQ(game.store.findFloat(keys::itemValueKey(3)), 300.0f);
}

TEST(InventoryManager, RecordsWithoutACatalogueEntryAreSkippedAndKept) {
  TestGame game(testing::inventoryRig(catalogue()));
  // Below every band; knives skin 1000; corvel skin 50; tarn skin 2: none is in the catalogue.
  const std::vector<Record> records = {{-1, 4.0f}, {1000, 2.0f}, {18000, 50.0f}, {11050, 8.0f}, {2, 3.0f}, {0, 1.5f}};
  storeRecords(game.store, records);
  game.load(testing::kInventoryRigScene);

  const auto& inv = game.live<InventoryManager>();
  // Of six records two have a catalogue entry, and the total covers just those: 2.00 + 1.50. The
  // others are worth 65 together, and counting them would value things the player cannot see.
  const std::vector<CardView> expected = {expectedCard(kGreen, 1, 0, "$2.00"), expectedCard(kSteelBlue, 0, 0, "$1.50")};
  EXPECT_EQ(cardsOf(inv), expected);
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$3.50");
  // Skipping a record must not change the store. Removing or renumbering it would shift the
  // records behind it.
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto n = static_cast<std::int32_t>(i + 1);
    EXPECT_EQ(game.store.findInt(keys::itemKey(n)), records[i].number);
    EXPECT_EQ(game.store.findFloat(keys::itemValueKey(n)), records[i].value);
  }
  EXPECT_EQ(game.store.findInt(keys::itemCount), 6);
}

// A negative count reads as 0. The next win therefore becomes record 1 and replaces what stood
// there; without the floor, -4 + 1 would give a record number that no item key can have.
TEST(InventoryManager, NegativeCountListsNothingAndTheNextWinIsRecordOne) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}});
  game.store.setInt(keys::itemCount, -4);
  game.load(testing::kInventoryRigScene);
  EXPECT_EQ(game.live<InventoryManager>().parentTransform->childCount(), 0u);
  EXPECT_FALSE(game.live<InventoryManager>().sellUIButton->activeSelf());

  game.load(testing::kCaseRigScene);
  auto& items = *game.live<InventoryManager>().ItemManagerScript;
  items.ItemNumber = 1000;
  items.ItemValue = 2.0f;
  run(game, &InventoryManager::SaveInventory);
  EXPECT_EQ(game.store.findInt(keys::itemCount), 1);
  EXPECT_EQ(game.store.findInt(keys::itemKey(1)), 1000);
}

TEST(InventoryManager, NonFiniteValueListsAsZeroAndAddsNothing) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(
      game.store,
      {{0, std::numeric_limits<float>::quiet_NaN()}, {1000, std::numeric_limits<float>::infinity()}, {11005, 20.25f}});
  game.load(testing::kInventoryRigScene);

  const auto& inv = game.live<InventoryManager>();
  // The damaged records still get cards, since their numbers are in the catalogue; just their
  // price reads as 0. One NaN or infinity let into the sum would spoil the total and the offer
  // made from it.
  const auto cards = cardsOf(inv);
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].price, "$0.00");
  EXPECT_EQ(cards[1].price, "$0.00");
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$20.25");
  EXPECT_TRUE(std::isfinite(game.store.getFloat(keys::offer)));
}

// Compares floats by their bits, which tells 0 from -0 and lets equal NaNs match, unlike ==. An
// empty value stays empty, so a failed parse matches only another failed parse.
std::optional<std::uint32_t> bitsOf(std::optional<float> value) {
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint32_t>(*value);
}

// The sort reads prices without making the cards; what it reads must be what the made label says,
// in the game's culture and in the other one (where the text does not parse).
TEST(InventoryManager, ACardNotYetMadeReadsItsPriceAsItsLabelWill) {
  // The values include numbers that binary floats cannot hold exactly, negatives, one that rounds
  // away at two decimals and one at the top of the range. In these a shortcut reading and real
  // label text are most likely to part.
  const std::vector<float> values = {1.5f, 2.675f, 0.125f, -7.005f, -0.004f, 19.99f, 131071.99f, 1048576.125f, 3.4e38f};
  constexpr std::size_t kPast = 1;  // the "$"
  // The outer culture writes the labels and the readers below parse them, so each label is also
  // read with the separator it was not written with.
  for (const NumberCulture culture : {NumberCulture{'.'}, NumberCulture{','}}) {
    TestGame game(testing::inventoryRig(catalogue()), nullptr, 1, culture);
    std::vector<Record> records;
    for (const float value : values) records.push_back({0, value});
    storeRecords(game.store, records);
    game.load(testing::kInventoryRigScene);

    const auto& inv = game.live<InventoryManager>();
    ASSERT_EQ(inv.parentTransform->childCount(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Looking the card up through the container makes nothing; its own child() does.
      const GameObject& card = *inv.parentTransform->child(i);
      ASSERT_TRUE(card.childrenDeferred()) << i;
      const NumberCulture readers[] = {NumberCulture{'.'}, NumberCulture{','}};
      std::vector<std::optional<float>> before;
      // These reads must come before the label is fetched: fetching makes the children, and the
      // deferred path would then no longer be the one tested.
      for (const NumberCulture& reader : readers)
        before.push_back(card.childLabelNumber(card::kPriceLabel, kPast, reader));
      const std::string_view label = card.child(card::kPriceLabel)->getComponent<Text>()->text;
      ASSERT_FALSE(card.childrenDeferred());
      for (std::size_t r = 0; r < before.size(); ++r) {
        // The expected number is parsed from the finished label without its first character, so
        // rounding to two decimals is part of the comparison. Both sides must be empty where that
        // text does not parse.
        EXPECT_EQ(bitsOf(before[r]), bitsOf(parseNumber(label.substr(kPast), readers[r])))
            << label << " read with " << readers[r].decimalSeparator;
      }
    }
  }
}

// The probe notes what it finds at the moment it is called. Being called earlier would show fewer
// cards, an old total or no offer; being called twice would sort twice.
TEST(InventoryManager, SortingIsToldOnceTheListAndOfferStand) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}, {11005, 20.25f}});
  game.load(testing::kInventoryRigScene);

  const auto& probe = game.live<testing::CollectProbe>();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(probe.cardsSeen, 2u);
  EXPECT_EQ(probe.valueSeen, "Inventory Value \n$21.75");
  EXPECT_TRUE(probe.offerSeen);
}

TEST(InventoryManager, PagesSwitchWithoutASound) {
  TestGame game(testing::inventoryRig(catalogue()));
  game.load(testing::kInventoryRigScene);
  // Drops the sounds of loading, so the count at the end covers the two page changes alone.
  clicksHeard(game);
  const auto& inv = game.live<InventoryManager>();

  run(game, &InventoryManager::OpenCollection);
  EXPECT_FALSE(inv.inventoryScreenGO->activeSelf());
  EXPECT_TRUE(inv.collectionScreenGO->activeSelf());
  run(game, &InventoryManager::OpenInventory);
  EXPECT_TRUE(inv.inventoryScreenGO->activeSelf());
  EXPECT_FALSE(inv.collectionScreenGO->activeSelf());
  EXPECT_EQ(clicksHeard(game), 0);
}

// ---- Selling ----

TEST(InventoryManager, OffersAndTheShownRangeFollowTheValue) {
  ScriptedRandom random;
  // The first number answers the draw at load, the second the redraw below.
  random.queueFloats({80.0f, 66.0f});
  TestGame game(testing::inventoryRig(catalogue()), &random);
  storeRecords(game.store, {{0, 100.0f}});
  game.load(testing::kInventoryRigScene);

  const auto& inv = game.live<InventoryManager>();
  ASSERT_EQ(random.floatCalls.size(), 1u);
  // The first offer is drawn from 75 to 110 for a value of 100. The bounds are written with the
  // same float steps as the game because the call is compared exactly.
  EXPECT_EQ(random.floatCalls[0], (ScriptedRandom::Call<float>{100.0f + 100.0f * -0.25f, upper(100.0f)}));
  EXPECT_EQ(game.store.findFloat(keys::offer), 80.0f);
  EXPECT_EQ(inv.offerText->text, "$80.00");
  EXPECT_EQ(inv.offerMinText->text, "$65.00");
  EXPECT_EQ(inv.offerMaxText->text, "$110.00");
  // The slider spans the wider range of redraws, 65 to 110, even while the first offer stands, so
  // a later offer of 66 still fits on it.
  EXPECT_EQ(inv.valueSlider->minValue(), 100.0f + 100.0f * -0.35f);
  EXPECT_EQ(inv.valueSlider->maxValue(), upper(100.0f));
  EXPECT_EQ(inv.valueSlider->value(), 80.0f);
  EXPECT_EQ(inv.offerNumberText->text, "x3");

  run(game, &InventoryManager::GetNewOffer);
  ASSERT_EQ(random.floatCalls.size(), 2u);
  // A redraw may go lower than the first offer: its range starts at 35 percent below the value
  // instead of 25. It also uses up one of the three draws.
  EXPECT_EQ(random.floatCalls[1], (ScriptedRandom::Call<float>{100.0f + 100.0f * -0.35f, upper(100.0f)}));
  EXPECT_EQ(inv.offerText->text, "$66.00");
  EXPECT_EQ(game.store.findFloat(keys::offer), 66.0f);
  EXPECT_EQ(inv.offerNumberText->text, "x2");
  EXPECT_EQ(game.store.findInt(keys::offerNumber), 2);
}

TEST(InventoryManager, ThreeNewOffersUseUpTheDraws) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 100.0f}});
  game.load(testing::kInventoryRigScene);
  clicksHeard(game);
  const auto& inv = game.live<InventoryManager>();

  // These offers come from the real generator, so they are checked against the range and not
  // against fixed numbers.
  for (int i = 0; i < 3; ++i) {
    run(game, &InventoryManager::GetNewOffer);
    EXPECT_GE(inv.offer, 65.0f);
    EXPECT_LE(inv.offer, upper(100.0f));
  }
  EXPECT_EQ(clicksHeard(game), 3);
  EXPECT_EQ(inv.offerNumberText->text, "x0");
  EXPECT_FALSE(inv.offerButton->activeSelf());
  EXPECT_EQ(game.store.findInt(keys::offerNumber), 0);

  const float last = inv.offer;
  // The button is hidden by now, but the operation can still be called. With no draws left it must
  // change nothing, play nothing and not count below zero.
  run(game, &InventoryManager::GetNewOffer);
  EXPECT_EQ(clicksHeard(game), 0);
  EXPECT_EQ(inv.offer, last);
  EXPECT_EQ(game.store.findFloat(keys::offer), last);
  EXPECT_EQ(game.store.findInt(keys::offerNumber), 0);
  EXPECT_EQ(inv.offerNumberText->text, "x0");
}

// Leaving and returning must not give a better offer for free: the stored offer is shown again,
// and the draw used before the visit to the other scene stays used.
TEST(InventoryManager, ComingBackShowsTheSameOfferAndDrawsLeft) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 100.0f}});
  game.load(testing::kInventoryRigScene);
  run(game, &InventoryManager::GetNewOffer);
  const float offer = game.live<InventoryManager>().offer;

  game.load(testing::kOtherRigScene);
  game.load(testing::kInventoryRigScene);
  const auto& inv = game.live<InventoryManager>();
  EXPECT_EQ(inv.offer, offer);
  EXPECT_EQ(inv.offerNumber, 2);
  EXPECT_EQ(inv.offerNumberText->text, "x2");
  EXPECT_EQ(game.store.findFloat(keys::offer), offer);
}

TEST(InventoryManager, OpeningBetweenVisitsDrawsAFreshFirstOffer) {
  ScriptedRandom random;
  random.queueFloats({90.0f, 70.0f, 150.0f});
  TestGame game(testing::inventoryRig(catalogue()), &random);
  storeRecords(game.store, {{0, 100.0f}});
  game.load(testing::kInventoryRigScene);
  run(game, &InventoryManager::GetNewOffer);

  // What an opening leaves behind: a cleared offer and one more record.
  game.store.setFloat(keys::offer, 0.0f);
  storeRecords(game.store, {{0, 100.0f}, {1000, 100.0f}});
  game.load(testing::kInventoryRigScene);

  // The cleared offer makes the load draw again, and from the first-offer range: two records of
  // 100 give 150 to 220. This draw is free, so the 2 draws left from before stay 2.
  ASSERT_EQ(random.floatCalls.size(), 3u);
  EXPECT_EQ(random.floatCalls[2], (ScriptedRandom::Call<float>{200.0f + 200.0f * -0.25f, upper(200.0f)}));
  const auto& inv = game.live<InventoryManager>();
  EXPECT_EQ(inv.offer, 150.0f);
  EXPECT_EQ(inv.offerNumber, 2);
  EXPECT_EQ(inv.offerNumberText->text, "x2");
}

TEST(InventoryManager, StoredDrawsLeftOfZeroAreNotRefilled) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 100.0f}});
  // A stored 0 means the draws are used up. Treating it like an absent key would refill them to 3
  // on each visit.
  game.store.setInt(keys::offerNumber, 0);
  game.load(testing::kInventoryRigScene);
  const auto& inv = game.live<InventoryManager>();
  EXPECT_EQ(inv.offerNumber, 0);
  EXPECT_EQ(inv.offerNumberText->text, "x0");
  EXPECT_FALSE(inv.offerButton->activeSelf());
}

TEST(InventoryManager, DamagedStoredOfferIsDrawnAfresh) {
  ScriptedRandom random;
  random.queueFloats({100.0f});
  TestGame game(testing::inventoryRig(catalogue()), &random);
  storeRecords(game.store, {{0, 100.0f}});
  // NaN reads as 0, which stands for no offer, so one draw from the first range replaces it in the
  // store.
  game.store.setFloat(keys::offer, std::numeric_limits<float>::quiet_NaN());
  game.load(testing::kInventoryRigScene);
  EXPECT_EQ(random.floatCalls.size(), 1u);
  EXPECT_EQ(game.store.findFloat(keys::offer), 100.0f);
}

TEST(InventoryManager, SalePanelOpensAndClosesWithAClick) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 100.0f}});
  game.load(testing::kInventoryRigScene);
  clicksHeard(game);
  const auto& inv = game.live<InventoryManager>();

  run(game, &InventoryManager::OpenSellUI);
  EXPECT_TRUE(inv.sellUI->activeSelf());
  EXPECT_FALSE(inv.sellUIButton->activeSelf());
  // The list of sounds was emptied by this count, so the 1 expected after closing is the click of
  // closing alone.
  EXPECT_EQ(clicksHeard(game), 1);
  run(game, &InventoryManager::CloseSellUI);
  EXPECT_FALSE(inv.sellUI->activeSelf());
  EXPECT_TRUE(inv.sellUIButton->activeSelf());
  EXPECT_EQ(clicksHeard(game), 1);
}

// The sale pays the offer of 56.7, not the value of 60, into the wallet and the total earned. The
// rank gains the offer without its fraction, 56, so 3 becomes 59.
TEST(InventoryManager, SaleCreditsTheOfferAndRestartsTheSceneEmpty) {
  ScriptedRandom random;
  // The first offer of an inventory worth 60, then the empty inventory's offer after the reload.
  random.queueFloats({56.7f, 0.0f});
  TestGame game(testing::inventoryRig(catalogue()), &random);
  storeRecords(game.store, {{0, 25.0f}, {11005, 35.0f}});
  game.store.setFloat(keys::moneyValue, 10.0f);
  game.store.setFloat(keys::totalEarnedMoney, 5.0f);
  game.store.setInt(keys::rankPoint, 3);
  game.store.setInt(keys::offerNumber, 1);
  game.load(testing::kInventoryRigScene);
  clicksHeard(game);

  run(game, &InventoryManager::SellInventory);
  // The frame of the sale completes before the reload, so the rank's working copy is saved.
  EXPECT_EQ(game.store.findInt(keys::rankPoint), 3 + 56);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 10.0f + 56.7f);
  EXPECT_EQ(game.store.findFloat(keys::totalEarnedMoney), 5.0f + 56.7f);
  // Selling resets the count and the offer to 0 and the draws from 1 to 3. The records themselves
  // stay in the store, as the check on record 2 below shows; only the count makes them unlisted.
  EXPECT_EQ(game.store.findInt(keys::itemCount), 0);
  EXPECT_EQ(game.store.findInt(keys::offerNumber), 3);
  EXPECT_EQ(game.store.findFloat(keys::offer), 0.0f);
  EXPECT_EQ(clicksHeard(game), 0);
  EXPECT_TRUE(game.store.hasKey(keys::itemKey(2)));

  // The sale asks for the scene again, and this second frame carries that out. The component from
  // before is gone afterwards, so it is looked up anew.
  game.frame();
  const auto& inv = game.live<InventoryManager>();
  EXPECT_EQ(inv.parentTransform->childCount(), 0u);
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$0.00");
  EXPECT_FALSE(inv.sellUIButton->activeSelf());
  EXPECT_EQ(inv.offerNumberText->text, "x3");
  EXPECT_EQ(game.live<RankManager>().rankPoint, 59);
}

// After the sale the count is 0, so the win goes to record 1 and overwrites it. Records 2 and 3
// keep their old numbers, and the listing has to trust the count of 1 over the keys it could still
// find.
TEST(InventoryManager, WinAfterASaleTakesTheFirstRecordAndStaleOnesStayUnlisted) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}, {11005, 20.25f}, {17003, 300.0f}});
  game.load(testing::kInventoryRigScene);
  run(game, &InventoryManager::SellInventory);

  game.load(testing::kCaseRigScene);
  auto& items = *game.live<InventoryManager>().ItemManagerScript;
  items.ItemNumber = 1000;
  items.ItemValue = 2.0f;
  run(game, &InventoryManager::SaveInventory);
  EXPECT_EQ(game.store.findInt(keys::itemCount), 1);
  EXPECT_EQ(game.store.findInt(keys::itemKey(1)), 1000);
  EXPECT_EQ(game.store.findFloat(keys::itemValueKey(1)), 2.0f);
  EXPECT_EQ(game.store.findInt(keys::itemKey(2)), 11005);
  EXPECT_EQ(game.store.findInt(keys::itemKey(3)), 17003);

  game.load(testing::kInventoryRigScene);
  const auto& inv = game.live<InventoryManager>();
  EXPECT_EQ(cardsOf(inv), std::vector<CardView>{expectedCard(kGreen, 1, 0, "$2.00")});
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$2.00");
}

// Counts lines that contain the word, however often it occurs in one. The log is not emptied, so
// the result covers the whole life of the game.
int logLinesNaming(TestGame& game, std::string_view word) {
  int lines = 0;
  for (const std::string& line : game.engine->log().lines) lines += line.find(word) != std::string::npos ? 1 : 0;
  return lines;
}

// The parameter is the itemCount written over the true count of 3.
class TamperedCount : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(TamperedCount, ListsUpToTheLastRecordPresentWithOneLogLine) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}, {11005, 20.25f}, {17003, 300.0f}});
  game.store.setInt(keys::itemCount, GetParam());
  // Created after the setup and before the load, so that the load's allocations are the ones
  // measured. The test then looks at the largest single block, with a limit of 4 MiB.
  const testing::AllocationCounter allocations;
  game.load(testing::kInventoryRigScene);

  const auto& inv = game.live<InventoryManager>();
  // The count is brought down to the last record found, and the log names the key once, not once
  // per claimed record.
  EXPECT_EQ(inv.itemCount, 3);
  EXPECT_EQ(cardsOf(inv).size(), 3u);
  EXPECT_EQ(inv.valueText->text, "Inventory Value \n$321.75");
  EXPECT_EQ(logLinesNaming(game, "itemCount"), 1);
  // Three cards and a scene need nothing near a buffer per claimed record (10 M of them would
  // take over 100 MB); the engine's own pools take blocks of a few hundred KiB.
  EXPECT_LT(allocations.largest(), std::size_t{4} << 20);
}

// 100 is a small excess, ten million would be costly if records were reserved or logged one by
// one, and the largest int would overflow if one were added to it.
INSTANTIATE_TEST_SUITE_P(InventoryManager, TamperedCount,
                         ::testing::Values(10'000'000, std::numeric_limits<std::int32_t>::max(), 100),
                         [](const auto& info) { return "Count" + std::to_string(info.param); });

TEST(InventoryManager, ATamperedCountEndsAtTheLastRecordEvenPastAGap) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.0f}, {1000, 2.0f}, {0, 3.0f}, {11005, 4.0f}});
  // Record 3 is left with number 0 and value 0. The search for the end must not stop at such a
  // record, since record 4 behind it would then drop out of the list.
  game.store.setFloat(keys::itemValueKey(3), 0.0f);
  game.store.setInt(keys::itemKey(3), 0);
  game.store.setInt(keys::itemCount, 5'000'000);
  game.load(testing::kInventoryRigScene);
  EXPECT_EQ(game.live<InventoryManager>().itemCount, 4);
  EXPECT_EQ(cardsOf(game.live<InventoryManager>()).back().price, "$4.00");
}

// The bound comes from the records alone: ten keys of other state change nothing.
TEST(InventoryManager, ATamperedCountEndsAtTheLastRecordHoweverManyOtherKeysTheStoreHolds) {
  // With 40 other keys the store holds more than 40 entries while the count claims 12. A bound
  // taken from the size of the store would let 12 pass, although two records exist.
  for (const int otherKeys : {0, 10, 40}) {
    SCOPED_TRACE(::testing::Message() << otherKeys << " other keys");
    TestGame game(testing::inventoryRig(catalogue()));
    storeRecords(game.store, {{0, 1.5f}, {1000, 2.5f}});
    for (int k = 0; k < otherKeys; ++k) game.store.setInt("other" + std::to_string(k), k);
    game.store.setInt(keys::itemCount, 12);
    game.load(testing::kInventoryRigScene);
    const auto& inv = game.live<InventoryManager>();
    EXPECT_EQ(inv.itemCount, 2);
    EXPECT_EQ(cardsOf(inv).size(), 2u);
    EXPECT_EQ(logLinesNaming(game, "itemCount"), 1);
  }
}

// The case scene lists nothing but still has to correct the count when it loads. Here it comes
// down to 2, so the win becomes record 3; adding one to the claimed count would overflow.
TEST(InventoryManager, AWinAfterATamperedCountLandsWhereTheListingReachesIt) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}, {1000, 2.5f}});
  game.store.setInt(keys::itemCount, std::numeric_limits<std::int32_t>::max());
  game.load(testing::kCaseRigScene);
  auto& items = *game.live<InventoryManager>().ItemManagerScript;
  items.ItemNumber = 11005;
  items.ItemValue = 7.0f;
  run(game, &InventoryManager::SaveInventory);
  EXPECT_EQ(game.store.findInt(keys::itemCount), 3);
  EXPECT_EQ(game.store.findInt(keys::itemKey(3)), 11005);

  game.load(testing::kInventoryRigScene);
  EXPECT_EQ(cardsOf(game.live<InventoryManager>()).size(), 3u);
}

// Three values of 3.4e38 would sum to infinity, and so would their offer and the wallet after the
// sale. Sums that stop at kMaxAmount keep the numbers finite and the offer above 0.
TEST(InventoryManager, TheLargestFiniteValuesMakeAFiniteOfferAndTheSaleKeepsTheWallet) {
  constexpr float kHuge = 3.4e38f;
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, kHuge}, {1000, kHuge}, {11005, kHuge}});
  game.store.setFloat(keys::moneyValue, kHuge);
  game.store.setFloat(keys::totalEarnedMoney, kHuge);
  game.load(testing::kInventoryRigScene);

  const auto& inv = game.live<InventoryManager>();
  EXPECT_TRUE(std::isfinite(inv.inventoryValue));
  EXPECT_TRUE(std::isfinite(inv.offer));
  EXPECT_GT(inv.offer, 0.0f);
  for (const Text* label : {inv.offerText, inv.offerMaxText, inv.offerMinText, inv.valueText})
    EXPECT_EQ(label->text.find("Infinity"), std::string::npos) << label->text;

  // The stored amounts read as the largest amount the game keeps, and the sale stops there.
  run(game, &InventoryManager::SellInventory);
  // The wallet already reads as kMaxAmount before the sale, so adding the offer leaves it there.
  // It must not become infinite, because infinity reads as 0 and the player would lose everything.
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), keys::kMaxAmount);
  EXPECT_EQ(game.store.findFloat(keys::totalEarnedMoney), keys::kMaxAmount);
}

TEST(InventoryManager, NegativeValuesAndOffersNeverMakeTheSaleTakeMoney) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, -50.0f}, {1000, -1.0f}});
  game.store.setFloat(keys::moneyValue, 10.0f);
  // The stored offer of -5 reads as 0, that is, as no offer. The new draw is from an inventory
  // worth 0, since both values are negative, and so it gives 0 as well.
  game.store.setFloat(keys::offer, -5.0f);
  game.load(testing::kInventoryRigScene);
  EXPECT_EQ(game.live<InventoryManager>().offer, 0.0f);

  run(game, &InventoryManager::GetNewOffer);
  EXPECT_EQ(game.live<InventoryManager>().offer, 0.0f);
  run(game, &InventoryManager::SellInventory);
  EXPECT_EQ(game.store.findFloat(keys::moneyValue), 10.0f);
}

// One tampered record counts as nothing, as a NaN does: the good cards keep their worth in the
// total and in the offer, so confirming the sale never sells them for nothing.
TEST(InventoryManager, ATamperedNegativeValueCountsAsZeroAndTheGoodCardsKeepTheirWorth) {
  for (const float tampered : {-2147483648.0f, -3.4e38f, std::numeric_limits<float>::quiet_NaN()}) {
    TestGame game(testing::inventoryRig(catalogue()));
    storeRecords(game.store, {{0, tampered}, {1000, 5.0f}, {11005, 7.5f}});
    game.load(testing::kInventoryRigScene);
    const auto& inv = game.live<InventoryManager>();
    // The total is 0 + 5 + 7.5. Adding -2147483648 as it stands would make the total negative, and
    // an offer held at 0 would then give the good cards away.
    EXPECT_EQ(inv.inventoryValue, 12.5f) << tampered;
    EXPECT_GT(inv.offer, 0.0f) << tampered;
    // The label must not show a minus sign either, so no negative amount or negative zero reaches
    // the text.
    EXPECT_EQ(inv.valueText->text.find('-'), std::string::npos) << inv.valueText->text;
  }
}

// The case scene wires the catalogue only; the listing, the pages and the sale panel are not there.
TEST(InventoryManager, OperationsNeedingUnwiredFieldsLogAndDoNothingInTheCaseScene) {
  TestGame game(testing::inventoryRig(catalogue()));
  storeRecords(game.store, {{0, 1.5f}, {1000, 2.5f}});
  game.load(testing::kCaseRigScene);
  auto& inv = game.live<InventoryManager>();
  for (std::string_view op : {"LoadInventory", "OpenInventory", "OpenCollection", "OpenSellUI", "CloseSellUI"}) {
    // The operation is looked up by name, as a button binding names it, and invoked through the
    // entry found instead of by a direct member call.
    const Operation* operation = inv.classInfo().findOperation(op);
    ASSERT_NE(operation, nullptr) << op;
    game.engine->queueAction([&inv, operation] { operation->invoke(inv); });
    game.frame();
    // Since the log keeps its earlier lines, the search includes the operation's name; each
    // refusal must leave exactly one line of its own.
    EXPECT_EQ(logLinesNaming(game, "InventoryManager." + std::string(op) + " did not run"), 1) << op;
  }
  // LoadInventory was among the refused operations, so the total stays 0; had it run, the two
  // records would have made it 4.
  EXPECT_EQ(inv.inventoryValue, 0.0f);
  const std::string& last = game.engine->log().lines.back();
  // CloseSellUI comes last in the list, so the last line belongs to it. The line names the unwired
  // fields, which tells a maintainer what the scene would have to provide.
  EXPECT_NE(last.find("sellUI, sellUIButton, clickSound"), std::string::npos) << last;
}

}  // namespace
}  // namespace casesim
