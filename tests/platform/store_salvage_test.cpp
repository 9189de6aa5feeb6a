/*
 * Damages store files on purpose and checks what opening them recovers. A large inventory is
 * written through the store, one page is overwritten with garbage, and the next open must set the
 * damaged file aside and carry the readable preferences into a fresh one. The same inventory built
 * in memory serves as the truth to compare with. The last test covers values that had reached the
 * log but not yet the main file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/map_store.h"
#include "platform/sqlite_store.h"
#include "store_test_files.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using ::testing::HasSubstr;
using testing::TempDir;

constexpr std::size_t kPageSize = 4096;
constexpr int kItems = 3000;

// An inventory of kItems records, two preferences each, as the game writes them.
void fillInventory(PreferenceStore& store, float valueOffset) {
  store.setInt("itemCount", kItems);
  for (int n = 1; n <= kItems; ++n) {
    store.setInt("item" + std::to_string(n), n % 97);
    store.setFloat("item" + std::to_string(n) + "Value", static_cast<float>(n) * 0.25f + valueOffset);
  }
}

Contents inventory(float valueOffset) {
  MemoryStore store;
  fillInventory(store, valueOffset);
  return testing::contents(store);
}

// Pages count from 1, as in SQLite, so page 2 covers bytes 4096 to 8191. The page number seeds the
// garbage, which makes a failing case repeatable. The store must be closed before this rewrites
// the file.
void overwritePage(const fs::path& path, std::size_t page) {
  std::string bytes = testing::readBytes(path);
  ASSERT_LE(page * kPageSize, bytes.size());
  std::mt19937 garbage(static_cast<unsigned>(page));
  for (std::size_t i = (page - 1) * kPageSize; i < page * kPageSize; ++i) {
    bytes[i] = static_cast<char>(garbage());
  }
  testing::writeBytes(path, bytes);
}

// Every kept preference is one that was written, with the value it had, bit for bit.
void expectAllTrue(const Contents& kept, const Contents& written) {
  for (const auto& [key, value] : kept) {
    const auto it = written.find(key);
    ASSERT_NE(it, written.end()) << "invented key " << key;
    EXPECT_EQ(it->second.type, value.type) << key;
    EXPECT_EQ(it->second.i, value.i) << key;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(it->second.f), std::bit_cast<std::uint32_t>(value.f)) << key;
  }
}

struct DamagedPage {
  const char* name;
  std::size_t page;  // 0: the middle one
  bool loses;        // whether that page held preferences
};

TEST(SqliteStoreSalvage, EveryReadableRowOfADamagedStoreIsKept) {
  const std::vector<DamagedPage> cases = {
      {"a leaf in the middle", 0, true},
      {"the root of the table", 2, true},
      {"the file header and schema", 1, false},
  };
  const Contents written = inventory(0.0f);
  for (const DamagedPage& damaged : cases) {
    SCOPED_TRACE(damaged.name);
    TempDir dir;
    const fs::path path = dir.path() / "prefs.sqlite3";
    {
      auto store = SqliteStore::open(path).store;
      fillInventory(*store, 0.0f);
      ASSERT_TRUE(store->commit());
    }
    const std::size_t pages = fs::file_size(path) / kPageSize;
    overwritePage(path, damaged.page == 0 ? pages / 2 : damaged.page);

    SqliteStore::OpenResult opened = SqliteStore::open(path);
    ASSERT_TRUE(opened.store) << opened.notice;
    ASSERT_FALSE(opened.movedAside.empty());
    std::printf("[ kept     ] %s: %zu of %zu preferences, one page of %zu overwritten\n", damaged.name, opened.keptRows,
                written.size(), pages);
    EXPECT_THAT(opened.notice, HasSubstr(std::to_string(opened.keptRows) + " preferences that could still be read"));
    EXPECT_EQ(opened.keptRows, opened.store->size());
    // 6,001 * 9 / 10 is 5,400 in whole numbers, so one bad page may cost at most 600 preferences.
    EXPECT_GT(opened.keptRows, written.size() * 9 / 10);
    if (damaged.loses) {
      EXPECT_LT(opened.keptRows, written.size());
    } else {
      EXPECT_EQ(opened.keptRows, written.size());
    }
    const Contents kept = testing::contents(*opened.store);
    expectAllTrue(kept, written);
    opened.store.reset();

    SqliteStore::OpenResult reopened = SqliteStore::open(path);
    EXPECT_EQ(reopened.notice, "");
    EXPECT_EQ(testing::contents(*reopened.store), kept) << "the kept rows were not saved in the fresh store";
  }
}

// A killed game leaves its latest frames in the log beside the file; those are the values to keep.
TEST(SqliteStoreSalvage, FramesStillInTheLogWinOverTheFile) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  const fs::path copy = dir.path() / "copy.sqlite3";
  {
    auto store = SqliteStore::open(path).store;
    fillInventory(*store, 0.0f);
    ASSERT_TRUE(store->commit());
  }
  {
    auto store = SqliteStore::open(path).store;
    fillInventory(*store, 1000.0f);
    ASSERT_TRUE(store->commit());
    // Copied while the store is still open, because closing it would normally move the log into
    // the file and delete it. The log's copy needs the copied file's name plus "-wal", or SQLite
    // would not pair the two.
    fs::copy_file(path, copy);
    fs::copy_file(dir.path() / "prefs.sqlite3-wal", dir.path() / "copy.sqlite3-wal");
  }
  overwritePage(copy, 1);

  SqliteStore::OpenResult opened = SqliteStore::open(copy);
  ASSERT_TRUE(opened.store) << opened.notice;
  EXPECT_EQ(testing::contents(*opened.store), inventory(1000.0f));
}

}  // namespace
}  // namespace casesim
