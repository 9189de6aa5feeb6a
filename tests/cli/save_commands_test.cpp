/*
 * Runs the store export, import and history commands against real SQLite files in a temporary
 * directory and checks exit codes, messages and what ends up on disk. Scratch owns the directory,
 * writeStore seeds a store through its normal interface, and stateOf reads one back as a sorted
 * map so that two stores compare with a single equality. Seeding has to finish and close the store
 * before a command opens the same path. The commands write into string streams, so the tests read
 * their output without a process.
 */
#include "cli/save_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cases/luck_text.h"
#include "cases/opening_history.h"
#include "economy/keys.h"
#include "items/item_number.h"
#include "platform/sqlite_backups.h"
#include "platform/sqlite_store.h"

namespace casesim {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using State = std::map<std::string, PrefValue>;

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "casesim-saves-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer, and pattern holds the real path only after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  ~Scratch() { fs::remove_all(dir); }
  fs::path dir;
};

// Opens with Backups::Leave because the refusal test calls this between its two backup counts, and
// a read that added or dropped a backup would break that comparison. Keys are copied into the map,
// so the result outlives the store.
State stateOf(const fs::path& path) {
  State state;
  SqliteStore::open(path, SqliteStore::Backups::Leave).store->forEach([&](std::string_view k, const PrefValue& v) {
    state.emplace(k, v);
  });
  return state;
}

// ASSERT_TRUE returns from this helper only, so a failed flush marks the test as failed but the
// caller carries on.
void writeStore(const fs::path& path, const std::function<void(PreferenceStore&)>& fill) {
  auto store = SqliteStore::open(path).store;
  fill(*store);
  ASSERT_TRUE(store->flush());
}

// Appended oldest first, while the history report lists the newest first: the record with pack(14,
// 0) becomes entry 0 and the one with pack(3, 1) entry 2.
void threeOpenings(PreferenceStore& store) {
  store.setFloat(keys::kestrinPoint, 4000.0f);
  history::append(store, {0, pack(3, 1), 2, 1.25f, 115.0f});
  history::append(store, {7, 17002, 5, 310.5f, 0.0f});
  history::append(store, {2, pack(14, 0), 4, 42.0f, 420.0f});
}

TEST(SaveCommands, AnExportImportsIntoAnotherStoreKeyForKey) {
  Scratch s;
  writeStore(s.dir / "a.db", threeOpenings);
  std::ostringstream out, err;
  ASSERT_EQ(storeExportCommand({s.dir / "a.db"}, s.dir / "save.json", out, err), 0) << err.str();
  // The target starts with one key that the import must remove. If import merged instead of
  // replacing, the 77 would survive and the two maps would differ; the single key also identifies
  // the backup checked below.
  writeStore(s.dir / "b.db", [](PreferenceStore& store) { store.setInt(keys::totalClick, 77); });
  ASSERT_EQ(storeImportCommand({s.dir / "b.db"}, s.dir / "save.json", out, err), 0) << err.str();
  EXPECT_EQ(stateOf(s.dir / "b.db"), stateOf(s.dir / "a.db"));
  // What the import replaced is backup 1.
  const std::vector<BackupInfo> backups = listBackups(s.dir / "b.db");
  ASSERT_FALSE(backups.empty());
  EXPECT_EQ(backups.front().keys, 1u);
}

TEST(SaveCommands, ARefusedFileChangesNothingAndSaysWhy) {
  Scratch s;
  writeStore(s.dir / "b.db", threeOpenings);
  const State before = stateOf(s.dir / "b.db");
  const std::size_t backupsBefore = listBackups(s.dir / "b.db").size();
  // Each pair is a file's text and a piece of the message it must cause: an unknown key, a known
  // key with the wrong type tag, a format version above 1, and text that is not JSON.
  const std::pair<const char*, const char*> files[] = {
      {R"({"game":"casesim","version":1,"records":{"history500Case":{"t":"i","v":1}}})", "does not know"},
      {R"({"game":"casesim","version":1,"records":{"historyCount":{"t":"f","v":1}}})", "must hold a whole number"},
      {R"({"game":"casesim","version":2,"records":{}})", "newer version"},
      {"not json", "not a save of this game"},
  };
  for (const auto& [text, why] : files) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // import reads it, and opening truncates the previous case's text.
    std::ofstream(s.dir / "bad.json") << text;
    std::ostringstream out, err;
    EXPECT_EQ(storeImportCommand({s.dir / "b.db"}, s.dir / "bad.json", out, err), 1) << text;
    EXPECT_THAT(err.str(), HasSubstr(why));
    EXPECT_THAT(err.str(), HasSubstr("Nothing was imported"));
  }
  // Compared once after all four refusals, since they share one store.
  EXPECT_EQ(stateOf(s.dir / "b.db"), before);
  EXPECT_EQ(listBackups(s.dir / "b.db").size(), backupsBefore);
}

TEST(SaveCommands, OutOfRangeValuesAreRepairedAndNamed) {
  Scratch s;
  // No store is seeded here, so the import also has to create b.db. The count of 2 in the message
  // covers both records: -3 becomes 0, and the float written as the string NaN becomes 0.0.
  std::ofstream(s.dir / "save.json")
      << R"({"game":"casesim","version":1,"records":{"historyCount":{"t":"i","v":-3},"history0Value":{"t":"f","v":"NaN"}}})";
  std::ostringstream out, err;
  ASSERT_EQ(storeImportCommand({s.dir / "b.db"}, s.dir / "save.json", out, err), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("2 values it held were out of range"));
  const State state = stateOf(s.dir / "b.db");
  EXPECT_EQ(state.at("historyCount"), PrefValue::ofInt(0));
  EXPECT_EQ(state.at("history0Value"), PrefValue::ofFloat(0.0f));
}

TEST(HistoryCommand, PrintsTheLuckPagesReportAndItsJson) {
  Scratch s;
  writeStore(s.dir / "a.db", threeOpenings);
  std::ostringstream text, json, err;
  ASSERT_EQ(historyCommand({s.dir / "a.db"}, false, text, err), 0) << err.str();
  ASSERT_EQ(historyCommand({s.dir / "a.db"}, true, json, err), 0) << err.str();
  const LoadResult content = loadContent();
  // Builds the expected report straight from the same store, so the command's text must match
  // luckText exactly rather than a copy kept here.
  const luck::LuckView view = luck::luckView(content.content, *SqliteStore::open(s.dir / "a.db").store, {});
  EXPECT_EQ(text.str(), luck::luckText(view));
  EXPECT_THAT(text.str(), HasSubstr("3 openings"));
  const nlohmann::json doc = nlohmann::json::parse(json.str());
  ASSERT_EQ(doc["history"].size(), 3u);
  EXPECT_EQ(doc["history"][0]["item"], pack(14, 0)) << "newest first";
  EXPECT_EQ(doc["history"][1]["paid"], "ad");
  EXPECT_EQ(doc["history"][2]["kp"], 115.0);
  EXPECT_EQ(doc["best"]["item"], 17002);
  EXPECT_EQ(doc["rare"]["observed"], 2);
}

TEST(HistoryCommand, AMissingStoreIsSaidAndNoneIsCreated) {
  Scratch s;
  std::ostringstream out, err;
  EXPECT_EQ(historyCommand({s.dir / "none.db"}, false, out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("no store at"));
  // A default SqliteStore::open creates the file, which writeStore relies on, so this catches a
  // command that simply opens the path it was given.
  EXPECT_FALSE(fs::exists(s.dir / "none.db"));
}

}  // namespace
}  // namespace casesim
