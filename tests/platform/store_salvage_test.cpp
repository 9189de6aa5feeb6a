/*
 * Damages store files in known places and checks what SqliteStore::open() recovers from them. A
 * store is filled with a made-up inventory, closed, and overwritten on disk; the reopened store
 * may then hold only preferences that were really written, with their exact values. Contents are
 * compared with the same inventory built in a MemoryStore. A further test damages a copied file
 * whose newest values exist only in its log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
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

// The damage is aimed by page number, so this has to match the page size of the files the store
// creates.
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

// Pages count from 1, as in SQLite: page 2 covers bytes 4096 to 8191. The page number seeds the
// garbage, so a failure can be repeated.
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
    // Comparing bits tells 0.0 from -0.0 and lets a NaN equal itself, which == on floats would
    // not.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(it->second.f), std::bit_cast<std::uint32_t>(value.f)) << key;
  }
}

// What the game's schema would say of the inventory's rows: a known key of its type, not below 0.
bool inventoryRow(std::string_view key, const PrefValue& value) {
  if (key == "itemCount") return value.type == PrefValue::Type::Int && value.i >= 0;
  // The shortest key with a number is "item" and one digit, five characters.
  if (!key.starts_with("item") || key.size() < 5) return false;
  std::string_view rest = key.substr(4);
  const bool isValue = rest.ends_with("Value");
  // "item12Value" is cut to "12" here, while "itemValue" leaves nothing and is refused below.
  if (isValue) rest.remove_suffix(5);
  if (rest.empty() || rest.front() == '0' || rest.size() > 9 ||
      rest.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  return isValue ? value.type == PrefValue::Type::Float && value.f >= 0.0f
                 : value.type == PrefValue::Type::Int && value.i >= 0;
}

// Replaces bytes one for one, so the file keeps its length and the pages after the damage do not
// move.
void overwriteBytes(const fs::path& path, std::size_t at, const std::string& bytes) {
  std::string file = testing::readBytes(path);
  ASSERT_LE(at + bytes.size(), file.size());
  file.replace(at, bytes.size(), bytes);
  testing::writeBytes(path, file);
}

std::string randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 garbage(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(garbage());
  return bytes;
}

struct Damage {
  const char* name;
  std::function<void(const fs::path&, std::size_t pages)> apply;
  bool keepsAll;  // whether every row is still in an intact page of the table
};

TEST(SqliteStoreSalvage, EveryKeptRowIsTheOriginalAndNoGarbageIsKept) {
  // Page 1 holds the file header and the schema but no inventory rows, so damage there may cost
  // nothing. In the header, bytes 02 00 at offset 16 claim 512-byte pages in a file of 4096-byte
  // ones. The root is different: inner pages of a WITHOUT ROWID table hold rows themselves, so
  // losing it loses some.
  const std::vector<Damage> table = {
      {"four header bytes at offset 18",
       [](const fs::path& p, std::size_t) { overwriteBytes(p, 18, "\xfe\xff\x7f\x01"); }, true},
      {"the page size in the header",
       [](const fs::path& p, std::size_t) { overwriteBytes(p, 16, std::string("\x02\x00", 2)); }, true},
      {"the whole file header", [](const fs::path& p, std::size_t) { overwriteBytes(p, 0, randomBytes(100, 7)); },
       true},
      {"the file header and schema", [](const fs::path& p, std::size_t) { overwritePage(p, 1); }, true},
      {"a leaf in the middle", [](const fs::path& p, std::size_t pages) { overwritePage(p, pages / 2); }, false},
      {"the root of the table", [](const fs::path& p, std::size_t) { overwritePage(p, 2); }, false},
      {"100 random bytes inside a leaf",
       [](const fs::path& p, std::size_t pages) {
         overwriteBytes(p, (pages / 3) * kPageSize + 1500, randomBytes(100, 3));
       },
       false},
  };
  const Contents written = inventory(0.0f);
  for (const Damage& damage : table) {
    SCOPED_TRACE(damage.name);
    TempDir dir;
    const fs::path path = dir.path() / "prefs.sqlite3";
    {
      // An older inventory first, deleted whole: the pages it leaves free still hold its values.
      auto store = SqliteStore::open(path).store;
      // The offset makes stale rows visible: item4Value was 5001 in the old inventory and is 1 in
      // the new one, so a row taken from a free page fails the comparison.
      fillInventory(*store, 5000.0f);
      ASSERT_TRUE(store->commit());
      store->deleteAll();
      fillInventory(*store, 0.0f);
      ASSERT_TRUE(store->commit());
    }
    // Counted after the store is closed, when the log has been moved into the file.
    const std::size_t pages = fs::file_size(path) / kPageSize;
    damage.apply(path, pages);

    SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Rotate, inventoryRow);
    ASSERT_TRUE(opened.store) << opened.notice;
    ASSERT_FALSE(opened.movedAside.empty());
    std::printf("[ kept     ] %s: %zu of %zu preferences kept, %zu dropped\n", damage.name, opened.keptRows,
                written.size(), opened.droppedRows);
    EXPECT_THAT(opened.notice, HasSubstr(std::to_string(opened.keptRows) + " preferences that could still be read"));
    if (opened.droppedRows > 0) {
      EXPECT_THAT(opened.notice,
                  HasSubstr(std::to_string(opened.droppedRows) + " preferences were damaged and left out"));
    }
    EXPECT_EQ(opened.keptRows, opened.store->size());
    const Contents kept = testing::contents(*opened.store);
    expectAllTrue(kept, written);
    if (damage.keepsAll) {
      EXPECT_EQ(kept.size(), written.size());
    } else {
      // 6001 preferences are written, so at least 5401 have to survive the loss of a page.
      EXPECT_GT(kept.size(), written.size() * 9 / 10);
    }
    // Closed first, so that the second open reads what is on disk. Its empty notice shows that the
    // damage is not found again.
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
    // Copied while the store is still open, since closing it would move the log into the file and
    // delete it. The log copy needs the name of the database copy plus "-wal" for SQLite to find
    // it.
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
