/*
 * Compares the rows that readTable() takes straight from the pages of a database file with the
 * rows SQLite's own query returns. Each table is built by a function in a TableCase, in a fresh
 * folder, and its connection is closed before the file is read. Sound tables must give the same
 * rows in the same order, and refused ones must give no result at all. The last two tests open
 * stores with such refused content through SqliteStore and expect each key to be there.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sqlite_salvage.h"
#include "platform/sqlite_store.h"
#include "store_test_files.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using Row = std::tuple<std::string, std::int64_t, std::int64_t>;

// WITHOUT ROWID keeps the rows in the tree of the primary key itself, so walking the pages and a
// plain SELECT both give key order.
constexpr const char* kSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL) "
    "WITHOUT ROWID; PRAGMA user_version = 1";

// Owns one connection for its scope. SQLite writes nothing to a new file until a statement needs
// it, so a case can still choose page size or encoding before running the schema.
struct Database {
  sqlite3* db = nullptr;
  explicit Database(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
  ~Database() { sqlite3_close(db); }
  void exec(const std::string& sql) const {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  // Binds the key by its length, so NUL bytes inside it are kept. An empty key is bound as empty
  // text, not as NULL, which the column would refuse.
  void insert(const std::string& key, std::int64_t kind, std::int64_t value) const {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES (?1, ?2, ?3)", -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, kind);
    sqlite3_bind_int64(statement, 3, value);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
  }
};

// The table as SQLite reads it, in its key order.
std::vector<Row> rowsBySqlite(const fs::path& path) {
  const Database file(path);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(file.db, "SELECT key, kind, value FROM prefs", -1, &statement, nullptr), SQLITE_OK);
  std::vector<Row> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // The text is asked for before its byte count: the count then belongs to the UTF-8 form, even
    // if the file keeps UTF-16.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    rows.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))),
                      sqlite3_column_int64(statement, 1), sqlite3_column_int64(statement, 2));
  }
  sqlite3_finalize(statement);
  return rows;
}

// The table as its pages give it; empty where they are refused.
std::optional<std::vector<Row>> rowsFromPages(const fs::path& path) {
  std::int64_t root = 0;
  {
    // SQLite is asked for the root page in a scope of its own. Closing this last connection moves
    // any log into the file and removes it, and the raw read below sees the file alone.
    const Database file(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(file.db, "SELECT rootpage FROM sqlite_schema WHERE name = 'prefs'", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) root = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
  }
  EXPECT_FALSE(fs::exists(path.string() + "-wal")) << "the log must be empty";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  std::vector<Row> rows;
  const bool read = readTable(fd, static_cast<std::uint32_t>(root),
                              [&rows](std::string_view key, std::int64_t kind, std::int64_t value) {
                                // The view does not own its bytes, so the key is copied before the
                                // callback returns.
                                rows.emplace_back(std::string(key), kind, value);
                                return true;
                              });
  ::close(fd);
  // Rows handed over before a refusal are dropped, so half a table never passes for a whole one.
  if (!read) return std::nullopt;
  return rows;
}

// Values of every width a record stores an integer in.
std::int64_t someValue(std::mt19937_64& random) {
  // SQLite stores an integer in 1, 2, 3, 4, 6 or 8 bytes, or in none for 0 and 1. The values sit
  // near the limits: 32767 still fits 2 bytes, -32769 needs 3, 1 << 23 is one too many for 3, and
  // the largest 32-bit unsigned number needs 6.
  static const std::vector<std::int64_t> values = {0,
                                                   1,
                                                   -1,
                                                   127,
                                                   -128,
                                                   32767,
                                                   -32769,
                                                   1 << 23,
                                                   std::numeric_limits<std::int32_t>::max(),
                                                   std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::uint32_t>::max(),
                                                   std::int64_t{1} << 40,
                                                   (std::int64_t{1} << 47) - 1,
                                                   std::int64_t{1} << 62,
                                                   std::numeric_limits<std::int64_t>::min()};
  return values[random() % values.size()];
}

// Any bytes, NUL and bytes above 0x7f among them.
std::string someKey(std::mt19937_64& random, std::size_t length) {
  // The result is mostly not valid UTF-8. SQLite stores text without checking it, so such keys
  // must come back byte for byte.
  std::string key(length, '\0');
  for (char& c : key) c = static_cast<char>(random() % 256);
  return key;
}

struct TableCase {
  const char* name;  // says what the table holds
  std::function<void(const fs::path&)> make;
};

// GoogleTest finds this by its name and prints the case name on failure instead of the raw bytes
// of the object.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// The list is a static inside the function, built on the first call, so it is ready when the tests
// are registered, whatever the order of other static objects.
const std::vector<TableCase>& soundTables() {
  static const std::vector<TableCase> cases = {
      {"AnEmptyTable", [](const fs::path& p) { Database(p).exec(kSchema); }},
      {"OneRow",
       [](const fs::path& p) {
         const Database file(p);
         file.exec(kSchema);
         file.insert("gems", 0, 12);
       }},
      {"KeysOfEveryLengthAPageHoldsAndValuesOfEveryWidth",
       [](const fs::path& p) {
         const Database file(p);
         file.exec(kSchema);
         // One transaction around the inserts spares a commit for each row.
         file.exec("BEGIN");
         std::mt19937_64 random(7);
         file.insert("", 0, 5);
         // The longest key is 969 random bytes plus a four-digit index, 973 in all. A 4096-byte
         // page keeps up to 1002 bytes of such a record, so key, value and record header still fit
         // without an overflow page.
         for (int i = 0; i < 4000; ++i)
           file.insert(someKey(random, random() % 970) + std::to_string(i), random() % 3, someValue(random));
         file.exec("COMMIT");
       }},
      {"MostRowsDeletedAgain",
       [](const fs::path& p) {
         const Database file(p);
         file.exec(kSchema);
         file.exec("BEGIN");
         for (int i = 0; i < 20000; ++i) file.insert("card." + std::to_string(i) + ".wear", 1, i);
         file.exec("COMMIT");
         // Of 20000 rows 3251 stay: multiples of 4 from 0 to 5000 (1251) and from 12000 on (2000).
         // The space freed between them must not come back as rows.
         file.exec("DELETE FROM prefs WHERE value % 4 <> 0 OR (value > 5000 AND value < 12000)");
       }},
      {"PagesOf512Bytes",
       [](const fs::path& p) {
         const Database file(p);
         // The page size has to be set before the first table is written; later it would not
         // change the file.
         file.exec("PRAGMA page_size = 512");
         file.exec(kSchema);
         file.exec("BEGIN");
         // 3001 is prime, so the 3000 keys are all different but arrive scattered: 0, 1917, 833
         // and so on. Pages then split in the middle as well as at the end.
         for (int i = 0; i < 3000; ++i) file.insert("k" + std::to_string(i * 7919 % 3001), 0, -i);
         file.exec("COMMIT");
       }},
      {"PagesOf64KiB",
       [](const fs::path& p) {
         const Database file(p);
         // The header has two bytes for the page size, too few for 65536, which SQLite writes
         // there as 1.
         file.exec("PRAGMA page_size = 65536");
         file.exec(kSchema);
         file.exec("BEGIN");
         for (int i = 0; i < 30000; ++i) file.insert("key" + std::to_string(i), 1, i);
         file.exec("COMMIT");
       }},
      {"PagesThatKeepBytesInReserve",
       [](const fs::path& p) {
         const Database file(p);
         // Twelve bytes at the end of each page are left unused, so a 4096-byte page has 4084 for
         // content, and sizes worked out from the full page would be wrong.
         int reserve = 12;
         ASSERT_EQ(sqlite3_file_control(file.db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve), SQLITE_OK);
         file.exec(kSchema);
         file.exec("BEGIN");
         std::mt19937_64 random(11);
         for (int i = 0; i < 2000; ++i)
           file.insert(someKey(random, random() % 400) + std::to_string(i), 0, someValue(random));
         file.exec("COMMIT");
       }},
      {"AnInventoryAsTheGameSavesIt",
       [](const fs::path& p) {
         // Built through the store and not with kSchema, so the pages are laid out as the store
         // itself writes them: 40001 rows. The store closes at the end of the function, before the
         // pages are read.
         auto store = SqliteStore::open(p).store;
         ASSERT_TRUE(store);
         for (int n = 1; n <= 20000; ++n) {
           store->setInt("item" + std::to_string(n), n % 251);
           store->setFloat("item" + std::to_string(n) + "Value", static_cast<float>(n) * 0.37f);
         }
         store->setInt("itemCount", 20000);
         ASSERT_TRUE(store->commit());
       }},
  };
  return cases;
}

class SoundTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(SoundTable, ItsPagesGiveEveryRowSqliteGivesInTheSameOrder) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  GetParam().make(path);
  const std::vector<Row> expected = rowsBySqlite(path);
  const std::optional<std::vector<Row>> read = rowsFromPages(path);
  ASSERT_TRUE(read.has_value());
  // The sizes are compared on their own to show both numbers on failure; the plain true check
  // below avoids printing thousands of rows.
  EXPECT_EQ(read->size(), expected.size());
  EXPECT_TRUE(*read == expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, SoundTable, ::testing::ValuesIn(soundTables()),
                         [](const auto& info) { return std::string(info.param.name); });

const std::vector<TableCase>& refusedTables() {
  static const std::vector<TableCase> cases = {
      {"AKeyThatSpillsIntoOverflowPages",
       [](const fs::path& p) {
         const Database file(p);
         file.exec(kSchema);
         file.insert("a", 0, 1);
         // 5000 bytes are more than a whole 4096-byte page, so part of the key has to go to
         // overflow pages.
         file.insert(std::string(5000, 'k'), 0, 2);
       }},
      {"AValueKeptAsARealNumber",
       [](const fs::path& p) {
         const Database file(p);
         file.exec(kSchema);
         // An INTEGER column turns a real number into an integer only if nothing is lost, so 2.5
         // stays real, where 2.0 would not.
         file.exec("INSERT INTO prefs VALUES ('ratio', 1, 2.5)");
       }},
      {"AKeyKeptAsABlob",
       [](const fs::path& p) {
         const Database file(p);
         file.exec(kSchema);
         // A TEXT column does not convert blobs, so this key keeps its blob type in the record.
         file.exec("INSERT INTO prefs VALUES (X'6b6579', 0, 1)");
       }},
      {"TextKeptAsUtf16",
       [](const fs::path& p) {
         const Database file(p);
         file.exec("PRAGMA encoding = 'UTF-16le'");
         file.exec(kSchema);
         file.insert("gems", 0, 12);
       }},
      {"AHeaderThatClaimsMorePagesThanTheFileHolds",
       [](const fs::path& p) {
         {
           const Database file(p);
           file.exec(kSchema);
           file.insert("gems", 0, 12);
         }
         std::string bytes = testing::readBytes(p);
         // Bytes 28 to 31 of the file header hold the page count, highest byte first, here
         // 0x40000000. The explicit length of 4 is needed because the literal contains NUL bytes.
         bytes.replace(28, 4, std::string("\x40\x00\x00\x00", 4));
         testing::writeBytes(p, bytes);
       }},
      {"TwoKeysOutOfOrder",
       [](const fs::path& p) {
         {
           const Database file(p);
           file.exec(kSchema);
           file.insert("key.a", 0, 1);
           file.insert("key.b", 0, 2);
         }
         std::string bytes = testing::readBytes(p);
         const std::size_t a = bytes.rfind("key.a"), b = bytes.rfind("key.b");
         ASSERT_NE(a, std::string::npos);
         ASSERT_NE(b, std::string::npos);
         // Swapping the last letters leaves both cells where they are, so the page now lists key.b
         // before key.a. Both offsets were found before either edit, which would have misled a
         // later search.
         bytes[a + 4] = 'b';
         bytes[b + 4] = 'a';
         testing::writeBytes(p, bytes);
       }},
  };
  return cases;
}

class RefusedTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(RefusedTable, ItsPagesAreLeftToSqlite) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  GetParam().make(path);
  EXPECT_FALSE(rowsFromPages(path).has_value());
}

INSTANTIATE_TEST_SUITE_P(Tables, RefusedTable, ::testing::ValuesIn(refusedTables()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the pages refuse SQLite still reads: the store opens as before.
TEST(StorePages, AStoreKeptInUtf16OpensWithEveryKey) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    const Database file(path);
    file.exec("PRAGMA encoding = 'UTF-16le'");
    file.exec(kSchema);
    file.insert("gems", 0, 12);
    // A key outside ASCII shows that text is converted back to UTF-8: its last letter is two bytes
    // here and a single UTF-16 unit in the file.
    file.insert("caf\xc3\xa9", 0, 3);
  }
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  ASSERT_TRUE(opened.store) << opened.notice;
  EXPECT_EQ(opened.notice, "");
  EXPECT_EQ(opened.store->size(), 2u);
  EXPECT_EQ(opened.store->getInt("gems"), 12);
  EXPECT_EQ(opened.store->getInt("caf\xc3\xa9"), 3);
}

TEST(StorePages, AKeyInOverflowPagesIsStillReadWhole) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  const std::string longKey(5000, 'k');
  {
    auto store = SqliteStore::open(path).store;
    ASSERT_TRUE(store);
    for (int i = 0; i < 3000; ++i) store->setInt("counter." + std::to_string(i), i);
    // One long key among 3000 short ones: the total of 3001 shows that the short ones are neither
    // lost nor counted twice when the table cannot be taken from its pages.
    store->setInt(longKey, 77);
    ASSERT_TRUE(store->commit());
  }
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  ASSERT_TRUE(opened.store) << opened.notice;
  EXPECT_EQ(opened.store->size(), 3001u);
  EXPECT_EQ(opened.store->getInt(longKey), 77);
  EXPECT_EQ(opened.store->getInt("counter.2999"), 2999);
}

}  // namespace
}  // namespace casesim
