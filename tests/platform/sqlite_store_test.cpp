/*
 * Exercises SqliteStore on real files in temporary folders: committed values must come back after
 * a reopen, and a frame that was not committed must leave no trace. The usual test changes and
 * commits a store in an inner scope, which closes it, then opens the file again and compares,
 * because a file held by one store is refused to a second. Damage is made with raw bytes or raw
 * SQL while no store is open. Forked children stand in for concurrent starts and crashes, and
 * playFrame drives both the real store and a MemoryStore that supplies the expected contents.
 */
#include "platform/sqlite_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store_test_files.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using testing::Contents;
using testing::contents;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Any notice fails the test, so this suits only opens that have nothing to report. The checks do
// not stop the caller, which can still receive a null pointer; tests that would dereference it
// after a doubtful open assert on it first.
std::unique_ptr<SqliteStore> openCleanly(const fs::path& path) {
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  EXPECT_EQ(opened.notice, "");
  EXPECT_TRUE(opened.store);
  return std::move(opened.store);
}

// Works on the file behind the store's back, the way another program or an old version would.
void execRaw(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only, so the calling test goes on with its next line.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The text is copied because sqlite3_free releases the buffer it lives in, and the message is
  // needed after that.
  const std::string message = error == nullptr ? "" : error;
  sqlite3_free(error);
  // Closing comes before the check of rc, so that a failed statement does not leave a connection
  // open on the file.
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Comparing floats by == would fail for a NaN, which differs from itself, and would accept 0.0 for
// -0.0. Their bits tell both apart.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct StoredValue {
  const char* key;
  PrefValue value;
};

TEST(SqliteStore, ValuesSurviveReopenBitForBit) {
  // The values sit at the edges of each type: the integer limits, the sign of zero, the smallest
  // denormal, an infinity and a NaN with payload bits. A detour through text or rounding would
  // change some of them.
  const std::vector<StoredValue> values = {
      {"int.zero", PrefValue::ofInt(0)},
      {"int.negative", PrefValue::ofInt(-42)},
      {"int.min", PrefValue::ofInt(std::numeric_limits<std::int32_t>::min())},
      {"int.max", PrefValue::ofInt(std::numeric_limits<std::int32_t>::max())},
      {"float.nearOne", PrefValue::ofFloat(0.9999993f)},
      {"float.negative", PrefValue::ofFloat(-1234.5678f)},
      {"float.negativeZero", PrefValue::ofFloat(-0.0f)},
      {"float.denormal", PrefValue::ofFloat(std::numeric_limits<float>::denorm_min())},
      {"float.max", PrefValue::ofFloat(std::numeric_limits<float>::max())},
      {"float.infinity", PrefValue::ofFloat(-std::numeric_limits<float>::infinity())},
      {"float.nan", PrefValue::ofFloat(std::bit_cast<float>(0x7fc01234u))},
      {"key with spaces and \xc3\xa9", PrefValue::ofInt(7)},
  };
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    // The inner scope closes this store before the second open; otherwise the file would still be
    // in use and the values might come from memory.
    auto store = openCleanly(path);
    for (const auto& [key, value] : values) {
      value.type == PrefValue::Type::Int ? store->setInt(key, value.i) : store->setFloat(key, value.f);
    }
    ASSERT_TRUE(store->commit());
  }
  auto store = openCleanly(path);
  // With equal sizes, finding every expected key below also proves that no extra key came back.
  ASSERT_EQ(store->size(), values.size());
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    const auto found = store->find(key);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->type, value.type);
    if (value.type == PrefValue::Type::Int) {
      EXPECT_EQ(found->i, value.i);
    } else {
      EXPECT_EQ(bits(found->f), bits(value.f));
    }
  }
  EXPECT_TRUE(std::isnan(store->getFloat("float.nan")));
}

// A key keeps the type it was written with: hasKey finds it, but the getter of the other type
// returns zero, not a converted value. Here getInt on 0.25 and getFloat on 9 both give 0.
TEST(SqliteStore, OtherTypeReadsAsAbsentAfterReopen) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    auto store = openCleanly(path);
    store->setFloat("ratio", 0.25f);
    store->setInt("count", 9);
    ASSERT_TRUE(store->commit());
  }
  auto store = openCleanly(path);
  EXPECT_TRUE(store->hasKey("ratio"));
  EXPECT_EQ(store->getInt("ratio"), 0);
  EXPECT_EQ(store->getFloat("count"), 0.0f);
  EXPECT_EQ(store->getFloat("ratio"), 0.25f);
}

TEST(SqliteStore, DeleteAllThenWritesInOneFrameKeepOnlyTheNewWrites) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    auto store = openCleanly(path);
    store->setInt("a", 1);
    store->setInt("b", 2);
    store->setFloat("c", 3.0f);
    ASSERT_TRUE(store->commit());
    // The delete and the writes after it land in one commit, where their order matters: "a" goes
    // from 1 to 10, "b" and "c" vanish, and "d" is new. Applying the delete last would lose "a"
    // and "d".
    store->deleteAll();
    store->setInt("a", 10);
    store->setFloat("d", 4.0f);
    ASSERT_TRUE(store->commit());
  }
  auto store = openCleanly(path);
  EXPECT_EQ(contents(*store), (Contents{{"a", PrefValue::ofInt(10)}, {"d", PrefValue::ofFloat(4.0f)}}));
}

TEST(SqliteStore, UncommittedFrameIsNotWritten) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    auto store = openCleanly(path);
    store->setInt("committed", 1);
    ASSERT_TRUE(store->commit());
    // This value is set but never committed, so closing the store must drop it and not save it on
    // the way out.
    store->setInt("inProgress", 2);
  }
  auto store = openCleanly(path);
  EXPECT_EQ(contents(*store), (Contents{{"committed", PrefValue::ofInt(1)}}));
}

TEST(SqliteStore, CommitWritesOnlyTheChangedKeysInOneTransaction) {
  TempDir dir;
  auto store = openCleanly(dir.path() / "prefs.sqlite3");
  for (int i = 0; i < 1000; ++i) {
    store->setInt("item." + std::to_string(i), i);
  }
  ASSERT_TRUE(store->commit());
  // The counters run on over the life of the store, so the test compares differences between
  // snapshots and not absolute numbers.
  const SqliteStore::WriteStats before = store->writeStats();

  store->setInt("item.5", 500);
  store->setFloat("item.900", 1.5f);
  store->setInt("item.77", 77);  // the value it already holds
  store->setInt("fresh", 1);
  ASSERT_TRUE(store->commit());
  const SqliteStore::WriteStats afterChange = store->writeStats();
  // Three rows change: item.5 gets a new value, item.900 turns from int to float, and "fresh" is
  // added. item.77 is set to the 77 it already holds and must cost no write.
  EXPECT_EQ(afterChange.rowChanges - before.rowChanges, 3);
  EXPECT_EQ(afterChange.transactions - before.transactions, 1);

  // A commit with nothing pending still succeeds, but must not even open a transaction.
  ASSERT_TRUE(store->commit());
  const SqliteStore::WriteStats afterIdle = store->writeStats();
  EXPECT_EQ(afterIdle.rowChanges, afterChange.rowChanges);
  EXPECT_EQ(afterIdle.transactions, afterChange.transactions);
}

// Records kept in arrays, far numbers and look-alikes beside them, reopened from a table that gives
// its rows in text order (item1, item10, item100, ...).
TEST(SqliteStore, NumberedKeysWriteOnlyWhatChangedAndReopenBitForBit) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  Contents written;
  // Writes to the store and to the expected contents together, so the two cannot drift apart.
  // insert_or_assign matters because some keys are written again later with another value or type.
  const auto put = [&](SqliteStore& store, const std::string& key, PrefValue value) {
    value.type == PrefValue::Type::Int ? store.setInt(key, value.i) : store.setFloat(key, value.f);
    written.insert_or_assign(key, value);
  };
  {
    auto store = openCleanly(path);
    for (std::int32_t n = 1; n <= 3000; ++n) {
      put(*store, "item" + std::to_string(n), PrefValue::ofInt(n * 7));
      put(*store, "item" + std::to_string(n) + "Value", PrefValue::ofFloat(static_cast<float>(n) / 4));
    }
    // These names resemble the numbered ones but must remain keys of their own: "item01" may not
    // merge with "item1", nor "item-1" or "item1x2" be taken for a number. The huge number must
    // work without the numbers between it and 3000.
    for (const char* key : {"item2000000000", "item01", "item-1", "item", "item1x2", "itemCount"}) {
      put(*store, key, PrefValue::ofInt(-5));
    }
    ASSERT_TRUE(store->commit());
    const SqliteStore::WriteStats before = store->writeStats();

    // The top mantissa bit of this NaN is clear, and a conversion to double and back may set it.
    // The bit comparison after the reopen would show that.
    put(*store, "item5", PrefValue::ofFloat(std::bit_cast<float>(0x7fa00001u)));  // another type, a NaN
    put(*store, "item2999Value", PrefValue::ofFloat(-0.0f));
    put(*store, "item2000000000", PrefValue::ofInt(8));
    put(*store, "item3001", PrefValue::ofInt(1));
    put(*store, "item3001", PrefValue::ofInt(2));  // twice in the frame
    store->setInt("item6", 42);                    // the value it already holds
    store->setInt("item01", -5);
    ASSERT_TRUE(store->commit());
    const SqliteStore::WriteStats after = store->writeStats();
    // Five calls to put touch four keys, since item3001 is set twice and only its last value, 2,
    // counts. item6 already holds 6 * 7 = 42 and item01 already holds -5, so neither adds a row.
    EXPECT_EQ(after.rowChanges - before.rowChanges, 4);
    EXPECT_EQ(after.transactions - before.transactions, 1);
  }
  auto store = openCleanly(path);
  const Contents reopened = contents(*store);
  ASSERT_EQ(reopened.size(), written.size());
  for (const auto& [key, value] : written) {
    SCOPED_TRACE(key);
    const auto found = store->find(key);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->type, value.type);
    // Both number fields are compared whatever the type, so the field that the type does not use
    // has to come back unchanged as well.
    EXPECT_EQ(found->i, value.i);
    EXPECT_EQ(bits(found->f), bits(value.f));
  }
  // Neither neighbour of the numbered range was ever written, so a store that keeps such keys in
  // arrays must not report an unfilled place as present.
  EXPECT_FALSE(store->hasKey("item3002"));
  EXPECT_FALSE(store->hasKey("item0"));
}

TEST(SqliteStore, CreatesMissingFolders) {
  TempDir dir;
  const fs::path path = dir.path() / "data" / "casesim" / "prefs.sqlite3";
  {
    auto store = openCleanly(path);
    // openCleanly can return null, and the next line would then crash the whole test program
    // instead of failing this test.
    ASSERT_TRUE(store);
    store->setInt("a", 1);
    ASSERT_TRUE(store->commit());
  }
  EXPECT_EQ(openCleanly(path)->getInt("a"), 1);
}

TEST(SqliteStore, UnreachableFolderIsReportedNotCreated) {
  TempDir dir;
  // A plain file stands where the parent folder should be, so the folder cannot be made. The open
  // must fail with a notice and leave that file's bytes alone.
  writeBytes(dir.path() / "file", "not a folder");
  const SqliteStore::OpenResult opened = SqliteStore::open(dir.path() / "file" / "prefs.sqlite3");
  EXPECT_FALSE(opened.store);
  EXPECT_THAT(opened.notice, HasSubstr("could not be created"));
  EXPECT_EQ(readBytes(dir.path() / "file"), "not a folder");
}

TEST(SqliteStore, StoreInUseIsLeftAlone) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  auto first = openCleanly(path);
  first->setInt("a", 1);
  ASSERT_TRUE(first->commit());

  // The first store is still open here. A file in use must not be mistaken for a damaged one:
  // inUse is set, no store is returned and nothing is moved aside.
  const SqliteStore::OpenResult second = SqliteStore::open(path);
  EXPECT_FALSE(second.store);
  EXPECT_THAT(second.notice, HasSubstr("in use"));
  EXPECT_TRUE(second.inUse);
  EXPECT_TRUE(second.movedAside.empty());

  // The holder has to close before the file can be opened again; its committed value shows that
  // the refused open did no harm.
  first.reset();
  EXPECT_EQ(openCleanly(path)->getInt("a"), 1);
  // Nothing moved aside; the clean open backed the store up.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prefs.sqlite3", "prefs.sqlite3.backup1"}));
}

// Each case leaves at the store's path a file that cannot be read as a store, of which `kept`
// preferences can still be read and carried over.
struct DamagedCase {
  const char* name;
  // Creates the file itself, since it is called on an empty folder with no store open.
  std::function<void(const fs::path&)> damage;
  // Zero means that nothing can be rescued and the fresh store starts empty.
  std::size_t kept = 0;
};

// Fills the store with key.0 to key.(keys - 1), each holding its own number. The store is closed
// on return, so the caller may open or edit the file at once.
void writeValidStore(const fs::path& path, int keys) {
  auto store = openCleanly(path);
  for (int i = 0; i < keys; ++i) {
    store->setInt("key." + std::to_string(i), i);
  }
  ASSERT_TRUE(store->commit());
}

const std::vector<DamagedCase>& damagedCases() {
  static const std::vector<DamagedCase> cases = {
      {"garbage", [](const fs::path& p) { writeBytes(p, std::string(10000, '\x5a') + "not a database"); }},
      {"foreign schema",
       [](const fs::path& p) { execRaw(p, "CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES ('x')"); }},
      {"table of another layout",
       [](const fs::path& p) {
         // The table has the expected name but only two columns, so neither the name nor the
         // version number is enough to accept the file.
         execRaw(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value REAL); PRAGMA user_version = 1");
       }},
      {"value of an unknown kind",
       [](const fs::path& p) {
         // One row of an unknown kind makes the file count as damaged, yet key.0 to key.2 are
         // carried over. That is why kept is 3 and not 4.
         writeValidStore(p, 3);
         execRaw(p, "INSERT INTO prefs VALUES ('odd', 7, 1)");
       },
       3},
      {"corrupted pages",
       [](const fs::path& p) {
         writeValidStore(p, 3000);
         std::string bytes = readBytes(p);
         ASSERT_GT(bytes.size(), 8192u);
         // The first 4096 bytes stay intact, so the file still begins like a SQLite database and
         // the damage shows only when the pages behind are read. The size check above makes sure
         // there are such pages.
         std::fill(bytes.begin() + 4096, bytes.end(), '\xa5');
         writeBytes(p, bytes);
       }},
  };
  return cases;
}

TEST(SqliteStore, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  for (const DamagedCase& damaged : damagedCases()) {
    SCOPED_TRACE(damaged.name);
    TempDir dir;
    const fs::path path = dir.path() / "prefs.sqlite3";
    damaged.damage(path);
    // Read before the open, because the open moves this file away and puts a new one at the same
    // path.
    const std::string damagedBytes = readBytes(path);

    SqliteStore::OpenResult opened = SqliteStore::open(path);
    ASSERT_TRUE(opened.store) << opened.notice;
    EXPECT_EQ(opened.movedAside.parent_path(), dir.path());
    EXPECT_THAT(opened.movedAside.filename().string(), ::testing::StartsWith("prefs.sqlite3.damaged-"));
    EXPECT_THAT(opened.notice, HasSubstr(opened.movedAside.string()));
    // Comparing inside EXPECT_TRUE keeps gtest from printing both files, which are binary and can
    // be large, when they differ.
    EXPECT_TRUE(readBytes(opened.movedAside) == damagedBytes) << "the copy kept aside differs from the file";
    EXPECT_EQ(opened.keptRows, damaged.kept);
    EXPECT_EQ(opened.store->size(), damaged.kept);

    opened.store->setInt("fresh", 1);
    ASSERT_TRUE(opened.store->commit());
    // Closing first lets the next open succeed. That open must also be free of notices: the damage
    // is reported once, not at every start.
    opened.store.reset();
    EXPECT_EQ(openCleanly(path)->getInt("fresh"), 1);
  }
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderBytes(const fs::path& dir) {
  // The map is ordered by name, so two snapshots compare equal whatever order the folder is listed
  // in, and an added, removed or changed file shows up.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = readBytes(entry.path());
  return files;
}

TEST(SqliteStore, AStoreOfANewerVersionIsRefusedAndLeftAsItIs) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  writeValidStore(path, 3);
  execRaw(path, "PRAGMA user_version = 99");
  const std::map<std::string, std::string> before = folderBytes(dir.path());
  // The second pass checks that the first refusal left nothing behind that changes the answer.
  // Opening for reading is refused too, and the folder must match byte for byte after both
  // attempts.
  for (int start = 0; start < 2; ++start) {
    const SqliteStore::OpenResult opened = SqliteStore::open(path);
    EXPECT_FALSE(opened.store);
    EXPECT_THAT(opened.notice, HasSubstr("a newer version of the game wrote it"));
    EXPECT_TRUE(opened.movedAside.empty());
    EXPECT_FALSE(SqliteStore::openToRead(path).store);
    EXPECT_EQ(folderBytes(dir.path()), before);
  }
}

// Both children open the store at once and hold it until told to close; each says whether it got it.
TEST(SqliteStore, OfTwoStartsAtOnceExactlyOneRuns) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  writeValidStore(path, 20);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The parent releases both children through go, each child sends one byte through answers, and
    // done keeps both alive until the parent has heard from the two of them.
    int go[2], done[2], answers[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(answers), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      if (child == 0) {
        char byte = 0;
        // The child blocks here until the parent has forked both, so the two opens really compete.
        // It leaves by _exit, which skips the exit handlers and output buffers inherited from the
        // test program.
        if (read(go[0], &byte, 1) != 1) _exit(2);
        const SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave);
        // 'o' means opened, 'u' refused as in use, and 'x' any other failure, which fails the
        // comparison in the parent.
        const char answer = opened.store ? 'o' : (opened.inUse ? 'u' : 'x');
        if (write(answers[1], &answer, 1) != 1) _exit(2);
        // The store is still in scope while this read waits. Without the wait, the first child
        // could finish and free the file before the second tries it, and both would get 'o'.
        if (read(done[0], &byte, 1) != 1) _exit(2);
        _exit(0);
      }
      ASSERT_GT(child, 0);
    }
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    std::string got(2, ' ');
    // The answers are read one byte at a time because a single read of two could return with only
    // the first.
    ASSERT_EQ(read(answers[0], &got[0], 1), 1);
    ASSERT_EQ(read(answers[0], &got[1], 1), 1);
    ASSERT_EQ(write(done[1], "dd", 2), 2);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Each round opens six descriptors, which would pile up over the 20 rounds if they were not
    // closed.
    for (int* p : {go, done, answers}) {
      close(p[0]);
      close(p[1]);
    }
    // Either child may win and either may answer first, so "uo" and "ou" are the same result.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, "ou") << "one start opens the store, the other is told it is in use";
  }
  EXPECT_EQ(openCleanly(path)->size(), 20u);
}

// SQLite replays a log only up to its first bad frame; the frames after it were saved all the same.
TEST(SqliteStore, DamageInTheLogThatWouldDropSavedFramesIsCaughtAndTheFramesKept) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  writeValidStore(path, 20);
  const pid_t child = fork();
  if (child == 0) {
    // The child never closes this store. An orderly close of the last connection would let SQLite
    // copy the log into the database and remove it, leaving nothing to damage.
    auto store = SqliteStore::open(path, SqliteStore::Backups::Leave).store;
    for (int frame = 1; frame <= 5; ++frame) {
      store->setInt("frame", frame);
      store->setInt("key." + std::to_string(frame), -frame);
      if (!store->commit()) _exit(1);
    }
    _exit(0);  // killed, as it were: the frames stay in the log
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const fs::path log = path.string() + "-wal";
  std::string bytes = readBytes(log);
  // A SQLite log has a 32-byte header, then frames of a 24-byte header and one page, here 4096
  // bytes. Five commits need at least five such frames, so 32 + 5 * 4120 = 20632 bytes.
  ASSERT_GE(bytes.size(), 32u + 5 * (24 + 4096)) << "the frames are not in the log";
  std::mt19937 garbage(5);
  // The damage starts at byte 32 + 4120 + 24 + 1000 = 5176, inside the page of the second log
  // frame. The first one stays valid, so a plain replay would stop after it and silently lose the
  // later commits. The fixed seed gives the same bytes on every run.
  for (std::size_t i = 0; i < 100; ++i) bytes[32 + (24 + 4096) + 24 + 1000 + i] = static_cast<char>(garbage());
  writeBytes(log, bytes);

  SqliteStore::OpenResult opened = SqliteStore::open(path);
  ASSERT_TRUE(opened.store) << opened.notice;
  EXPECT_THAT(opened.notice, HasSubstr("its log is damaged"));
  EXPECT_FALSE(opened.movedAside.empty());
  EXPECT_EQ(opened.store->getInt("frame"), 5) << "the frames after the damage were lost";
  for (int frame = 1; frame <= 5; ++frame) EXPECT_EQ(opened.store->getInt("key." + std::to_string(frame)), -frame);
  // The 20 keys written at first plus "frame"; key.1 to key.5 were only overwritten.
  EXPECT_EQ(opened.store->size(), 21u);
}

TEST(SqliteStore, MovingAsideNeverReplacesAnEarlierCopy) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  std::vector<fs::path> moved;
  // The moves follow each other closely, so the names of the copies must differ even then. The
  // distinct ending of each text shows later which file a copy came from.
  for (const std::string bytes : {"first damaged file", "second damaged file", "third damaged file"}) {
    writeBytes(path, std::string(5000, '#') + bytes);
    SqliteStore::OpenResult opened = SqliteStore::open(path);
    ASSERT_TRUE(opened.store) << opened.notice;
    moved.push_back(opened.movedAside);
  }
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_NE(moved[0], moved[1]);
  EXPECT_NE(moved[1], moved[2]);
  EXPECT_NE(moved[0], moved[2]);
  EXPECT_THAT(readBytes(moved[0]), ::testing::EndsWith("first damaged file"));
  EXPECT_THAT(readBytes(moved[1]), ::testing::EndsWith("second damaged file"));
  EXPECT_THAT(readBytes(moved[2]), ::testing::EndsWith("third damaged file"));
}

TEST(SqliteStore, SidecarsOfADamagedFileMoveWithIt) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  writeBytes(path, std::string(5000, '#'));
  fs::path wal = path;
  // += appends to the file name, where /= would add a path element. SQLite pairs a log with its
  // database by this suffix, so the moved log must carry the new name of the moved file to stay
  // with it.
  wal += "-wal";
  writeBytes(wal, "log of the damaged file");

  const SqliteStore::OpenResult opened = SqliteStore::open(path);
  ASSERT_TRUE(opened.store) << opened.notice;
  fs::path movedWal = opened.movedAside;
  movedWal += "-wal";
  EXPECT_EQ(readBytes(movedWal), "log of the damaged file");
}

// Refuses a negative "poison" inside the transaction, after the rows written before it.
void installPoisonTrigger(const fs::path& path) {
  // The trigger is stored in the file, so it also acts on the store's own connection. It refuses
  // only negative values: -1 aborts the insert, while 5 passes and lets a later commit succeed.
  execRaw(path,
          "CREATE TRIGGER refuse_poison BEFORE INSERT ON prefs WHEN NEW.key = 'poison' AND NEW.value < 0 "
          "BEGIN SELECT RAISE(ABORT, 'poison refused'); END");
}

TEST(SqliteStore, FailedCommitLeavesTheFileAsItWas) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  writeValidStore(path, 2);
  installPoisonTrigger(path);
  {
    auto store = openCleanly(path);
    // The frame deletes everything and writes around the refused row. If the failure did not undo
    // the whole transaction, key.0 and key.1 would be gone or "a" would be left in the file.
    store->deleteAll();
    store->setInt("a", 1);
    store->setInt("poison", -1);
    store->setInt("z", 2);
    EXPECT_FALSE(store->commit());
    EXPECT_THAT(store->lastError(), HasSubstr("poison refused"));
    // The failed changes stay pending in memory, although closing the store without another commit
    // drops them.
    EXPECT_TRUE(store->hasPendingChanges());
  }
  auto store = openCleanly(path);
  EXPECT_EQ(contents(*store), (Contents{{"key.0", PrefValue::ofInt(0)}, {"key.1", PrefValue::ofInt(1)}}));
}

TEST(SqliteStore, FailedCommitIsRetriedByTheNext) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  writeValidStore(path, 2);
  installPoisonTrigger(path);
  {
    auto store = openCleanly(path);
    store->deleteAll();
    store->setInt("a", 1);
    store->setInt("poison", -1);
    EXPECT_FALSE(store->commit());
    // Only the refused value is replaced. The delete and "a" are not repeated, so they reach the
    // file only if the failed commit kept them for this one.
    store->setInt("poison", 5);
    store->setFloat("b", 2.0f);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(store->lastError(), "");
  }
  auto store = openCleanly(path);
  EXPECT_EQ(contents(*store),
            (Contents{{"a", PrefValue::ofInt(1)}, {"b", PrefValue::ofFloat(2.0f)}, {"poison", PrefValue::ofInt(5)}}));
}

// The frames the crash test plays: every key of frame N holds N, and every so often a frame
// starts by deleting everything, so a half-applied frame or delete-all shows up as mixed numbers.
constexpr int kDeleteEvery = 16;
// The trail keys are reused in a circle, so they hold the numbers of earlier frames too, and a
// lost older frame shows up in them.
constexpr int kTrailLength = 10;
constexpr int kSlots = 24;

// Plays one frame without committing it; that is left to the caller. Taking the base interface
// lets the same code feed the store under test and the in-memory expectation, so a change here
// applies to both.
void playFrame(PreferenceStore& store, int frame) {
  if (frame % kDeleteEvery == 0) {
    store.deleteAll();
  }
  store.setInt("frame", frame);
  for (int slot = 0; slot < kSlots; ++slot) {
    store.setInt("slot." + std::to_string(slot) + ".with.a.longer.name.to.span.pages", frame);
  }
  store.setFloat("frame.asFloat", static_cast<float>(frame));
  store.setInt("trail." + std::to_string(frame % kTrailLength), frame);
}

Contents stateAfter(int lastFrame) {
  MemoryStore expected;
  // A delete-all wipes whatever came before, so replaying from the last one is enough. For frame
  // 37 that is 37 - 5 = 32, which leaves trail.2 to trail.7 holding 32 to 37 and the other keys
  // 37. Below 16 the replay starts at frame 1, and for 0 it plays nothing and the result is empty.
  const int lastDelete = lastFrame - lastFrame % kDeleteEvery;
  for (int frame = std::max(1, lastDelete); frame <= lastFrame; ++frame) {
    playFrame(expected, frame);
  }
  return contents(expected);
}

// Runs in the child and ends only by the parent's signal, or with status 3 for an open that failed
// or gave a notice and 4 for a failed commit. The parent treats either status as a failure.
[[noreturn]] void playUntilKilled(const fs::path& path) {
  SqliteStore::OpenResult opened = SqliteStore::open(path);
  if (!opened.store || !opened.notice.empty()) {
    _exit(3);
  }
  SqliteStore& store = *opened.store;
  // Continues after the last saved frame; in a new file the key is absent and reads as 0, so play
  // starts at frame 1.
  for (int frame = store.getInt("frame") + 1;; ++frame) {
    playFrame(store, frame);
    if (!store.commit()) {
      _exit(4);
    }
  }
}

TEST(SqliteStore, KilledProcessLeavesTheLastCompletedFrame) {
  TempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  const unsigned seed = std::random_device{}();
  // A failure prints the seed, which repeats the same sequence of lifetimes, although the exact
  // moment of each kill still depends on timing.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // From 0 to 150 milliseconds, so a kill can fall during the opening of the store as well as in
  // the middle of a commit.
  std::uniform_int_distribution<int> lifetimeUs(0, 150'000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);

  int lastFrame = 0;
  for (int round = 0; round < 40 && std::chrono::steady_clock::now() < deadline; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The parent's store from the previous round is already closed here. An open SQLite connection
    // must not be carried across a fork, and it would also keep the file in use for the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      playUntilKilled(path);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(lifetimeUs(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting makes sure the child is gone, and its hold on the file with it, before the parent
    // opens the store.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // kill also succeeds on a child that has exited but was not yet waited for, so only the status
    // tells whether the signal really ended it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself with status " << WEXITSTATUS(status);

    auto store = openCleanly(path);
    ASSERT_TRUE(store);
    const int frame = store->getInt("frame");
    // Equal is allowed, because the child may die before its first commit. A smaller number would
    // mean that a saved frame was lost.
    EXPECT_GE(frame, lastFrame);
    EXPECT_EQ(contents(*store), stateAfter(frame)) << "after frame " << frame;
    lastFrame = frame;
  }
  // Enough frames ran to cross several delete-alls.
  EXPECT_GT(lastFrame, 4 * kDeleteEvery);
  // A kill is not damage: in none of the rounds may the store have been moved aside and started
  // afresh.
  for (const std::string& name : dir.entries()) {
    EXPECT_THAT(name, ::testing::Not(HasSubstr("damaged")));
  }
}

}  // namespace
}  // namespace casesim
