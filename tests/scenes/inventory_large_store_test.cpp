/*
 * Fills a store file with numbered inventory records, starts a phone game on it and takes the
 * whole list through a sort, a sale and a restart. Item and value are computed from the record
 * number alone, so expected labels, totals and orders can be worked out again without reading the
 * store. Store records count from 1 while list positions count from 0, hence the `+ 1` in the
 * checks. The sorted list is checked by comparing neighbours and against the reference sort on a
 * sample. The first game flushes its store and is destroyed before the second opens the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "economy/keys.h"
#include "items/inventory_manager.h"
#include "items/inventory_sort_manager.h"
#include "items/inventory_sort_reference.h"
#include "items/item_manager.h"
#include "items/item_number.h"
#include "platform/number_format.h"
#include "platform/random.h"
#include "platform/sqlite_store.h"
#include "platform/store_test_files.h"
#include "scenes/phone_scene_support.h"

// A whole inventory on a real store file, from listing through a sort to the sale and the next start.
// The million-record case is disabled in the default run (it takes minutes under the sanitizers);
// run it with --gtest_also_run_disabled_tests --gtest_filter='DISABLED_Huge/*'.
namespace casesim::testing {
namespace {

constexpr std::size_t kSampleSize = 1000;

// Every record's value is a distinct number of cents, in scattered order, so the order the sort
// ends in is fully fixed by the values.
float recordValue(std::int32_t n, std::int32_t count) {
  // The product needs 64 bits, as 1,000,000 * 7919 does not fit in 32. Since 7919 is prime, the
  // remainders are distinct for any count that is not a multiple of it. With 3000 records, record
  // 1 gives 7919 % 3000 + 1 = 1920 cents, or 19.20.
  const std::int64_t cents = (static_cast<std::int64_t>(n) * 7919) % count + 1;
  return static_cast<float>(cents) / 100.0f;
}

// Kinds change with every record and the skin moves on after each full round of kinds, wrapping at
// the number of skins that kind has. Each number is therefore a valid item whatever the
// catalogue's size.
std::int32_t recordItem(std::int32_t n) {
  const auto& kinds = gameContent().catalogue.kinds;
  const auto kind = static_cast<std::size_t>(n) % kinds.size();
  const auto skin = static_cast<std::size_t>(n / static_cast<std::int32_t>(kinds.size())) % kinds[kind].count();
  return pack(static_cast<std::int32_t>(kind), static_cast<std::int32_t>(skin));
}

std::string priceLabel(float value) {
  std::string text = "$";
  appendNumber(text, value, "0.00", NumberCulture{});
  return text;
}

std::unique_ptr<SqliteStore> openStore(const std::filesystem::path& path) {
  // A failed open yields no store but a notice, which becomes the exception text.
  SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave);
  if (!opened.store) throw std::runtime_error(opened.notice);
  return std::move(opened.store);
}

void writeRecords(const std::filesystem::path& path, std::int32_t count) {
  auto store = openStore(path);
  // One string serves as the buffer for every key, which spares an allocation per key over a
  // million records.
  std::string key;
  for (std::int32_t n = 1; n <= count; ++n) {
    store->setInt(keys::itemKey(n, key), recordItem(n));
    store->setFloat(keys::itemValueKey(n, key), recordValue(n, count));
  }
  store->setInt(keys::itemCount, count);
  ASSERT_TRUE(store->commit());
}

// One run of the game on a store file: opens the store, builds the engine around it, loads the
// inventory scene and ticks once, so the scene can be inspected when the constructor returns. The
// fixed seed makes the random draws the same on every run.
struct StoreGame {
  explicit StoreGame(const std::filesystem::path& path) : store(openStore(path)), random(5) {
    EngineServices services;
    services.store = store.get();
    services.random = &random;
    engine = std::make_unique<Engine>(makePhoneBuild(gameContent()), services);
    engine->log().echoToStderr = false;
    engine->loadScene(InventoryManager::kInventorySceneBuildIndex);
    engine->tick(0.02f);
  }
  InventoryManager& inventory() { return *engine->find<InventoryManager>(); }
  InventorySortManager& sorter() { return *engine->find<InventorySortManager>(); }

  // The order matters: the engine holds plain pointers to the store and the random source, and
  // members are destroyed in reverse, so the engine goes first.
  std::unique_ptr<SqliteStore> store;
  SeededRandom random;
  std::unique_ptr<Engine> engine;
};

// Record numbers (from 0, in date order) in the order the container shows them.
std::vector<std::int32_t> shownRecords(InventorySortManager& sorter) {
  // Looking each object up in a map keeps this linear in the number of cards. `at` throws if the
  // container shows an object that is not in the date list.
  std::unordered_map<const GameObject*, std::int32_t> recordOf;
  for (std::size_t k = 0; k < sorter.sortedByDate.size(); ++k)
    recordOf.emplace(sorter.sortedByDate[k], static_cast<std::int32_t>(k));
  std::vector<std::int32_t> shown;
  for (std::size_t p = 0; p < sorter.itemListObject->childCount(); ++p)
    shown.push_back(recordOf.at(sorter.itemListObject->child(p)));
  return shown;
}

// The literal steps on an evenly spread sample of the records, as record numbers in their final order.
std::vector<std::int32_t> referenceOrderOfSample(const std::vector<std::int32_t>& sample, std::int32_t count) {
  SortLists lists;
  // The reference sort works on positions within the sample, which are turned back into record
  // numbers afterwards. With 3000 records, the sample {0, 24} has the values 19.20 and 29.76, so
  // display ends as {1, 0} and the result is {24, 0}.
  std::vector<std::int32_t> display(sample.size());
  std::iota(display.begin(), display.end(), 0);
  lists.itemObjects = display;
  for (std::int32_t record : sample) lists.sortedByValue.push_back(recordValue(record + 1, count));
  reference::sortByValue(lists, display, SortDirection::HighestFirst);
  std::vector<std::int32_t> order;
  for (std::int32_t k : display) order.push_back(sample[static_cast<std::size_t>(k)]);
  return order;
}

class LargeInventoryStore : public ::testing::TestWithParam<std::int32_t> {
 protected:
  // A fatal failure here keeps the test body from running without content.
  void SetUp() override { ASSERT_TRUE(loadedContent().ok()); }
  TempDir dir;
};

TEST_P(LargeInventoryStore, ListsSortsSellsAndStartsEmptyAfterReopening) {
  const std::int32_t count = GetParam();
  const std::filesystem::path path = dir.path() / "store.sqlite3";
  writeRecords(path, count);
  float offer = 0.0f;
  {
    StoreGame game(path);
    InventoryManager& inventory = game.inventory();
    const GameObject& list = *inventory.parentTransform;
    ASSERT_EQ(list.childCount(), static_cast<std::size_t>(count));
    // Summed as float and in record order, because the comparison is exact and float rounding
    // depends on the order of the additions.
    float total = 0.0f;
    for (std::int32_t n = 1; n <= count; ++n) total += recordValue(n, count);
    EXPECT_EQ(inventory.inventoryValue, total);

    // 3000 records give a step of 3 and 1,000,000 a step of 1000, so both runs check 1000 cards.
    // The lower bound of 1 keeps the loop below moving for counts under 1000.
    const std::int32_t step = std::max<std::int32_t>(1, count / static_cast<std::int32_t>(kSampleSize));
    std::vector<std::int32_t> sample;
    for (std::int32_t record = 0; record < count; record += step) sample.push_back(record);
    const ItemManager& items = *inventory.ItemManagerScript;
    for (std::int32_t record : sample) {
      const GameObject& card = *list.child(static_cast<std::size_t>(record));
      ASSERT_EQ(card.child(3)->getComponent<Text>()->text, priceLabel(recordValue(record + 1, count))) << record;
      ASSERT_EQ(card.child(4)->getComponent<Text>()->text, items.name(unpack(recordItem(record + 1)))) << record;
    }

    InventorySortManager& sorter = game.sorter();
    // The sort is queued and runs within the tick, as a button press would, so the order is read
    // only after it.
    game.engine->queueAction([&] { sorter.SortByValue(); });
    game.engine->tick(0.02f);
    const std::vector<std::int32_t> shown = shownRecords(sorter);
    // Strictly greater is right here, since no two records share a value.
    for (std::size_t p = 1; p < shown.size(); ++p)
      ASSERT_GT(recordValue(shown[p - 1] + 1, count), recordValue(shown[p] + 1, count)) << "at " << p;
    // Filtering the shown order by membership keeps the sampled records in their relative order,
    // which must equal the reference order of the sample alone.
    std::vector<bool> inSample(static_cast<std::size_t>(count), false);
    for (std::int32_t record : sample) inSample[static_cast<std::size_t>(record)] = true;
    std::vector<std::int32_t> sampleAsShown;
    for (std::int32_t record : shown)
      if (inSample[static_cast<std::size_t>(record)]) sampleAsShown.push_back(record);
    EXPECT_EQ(sampleAsShown, referenceOrderOfSample(sample, count));
    // Ascending when read backwards means highest first when read forwards.
    EXPECT_TRUE(std::is_sorted(sorter.sortedByValue.rbegin(), sorter.sortedByValue.rend()));

    // Read before the sale and kept outside this block, so it can be compared with the money both
    // now and after reopening.
    offer = inventory.offer;
    ASSERT_GT(offer, 0.0f);
    game.engine->queueAction([&] { inventory.SellInventory(); });
    game.engine->tick(0.02f);
    game.engine->tick(0.02f);
    // The manager is looked up again here, because the sale reloads the scene.
    EXPECT_EQ(game.inventory().parentTransform->childCount(), 0u);
    EXPECT_EQ(game.store->getInt(keys::itemCount), 0);
    EXPECT_EQ(game.store->getFloat(keys::moneyValue), offer);
    ASSERT_TRUE(game.store->flush());
  }
  StoreGame reopened(path);
  EXPECT_EQ(reopened.inventory().parentTransform->childCount(), 0u);
  EXPECT_EQ(reopened.store->getInt(keys::itemCount), 0);
  EXPECT_EQ(reopened.store->getFloat(keys::moneyValue), offer);
  EXPECT_EQ(reopened.store->getInt(keys::offerNumber), InventoryManager::kOfferDraws);
  // The sold records stay in the store, beyond the count, until new wins overwrite them.
  EXPECT_EQ(reopened.store->getFloat(keys::itemValueKey(count)), recordValue(count, count));
}

// Gives each instance a readable suffix, such as Cards3000, in place of its index.
std::string cardCountName(const ::testing::TestParamInfo<std::int32_t>& info) {
  return "Cards" + std::to_string(info.param);
}
INSTANTIATE_TEST_SUITE_P(Thousands, LargeInventoryStore, ::testing::Values(3'000), cardCountName);
INSTANTIATE_TEST_SUITE_P(DISABLED_Huge, LargeInventoryStore, ::testing::Values(1'000'000), cardCountName);

}  // namespace
}  // namespace casesim::testing
