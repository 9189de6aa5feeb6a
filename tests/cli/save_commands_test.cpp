/*
 * Runs the export, import and history commands in this process on temporary SQLite stores. The
 * usual path is writeStore, an export to JSON, an import into a second store, and stateOf to
 * compare the two key by key. A table of badly filled stores feeds three tests: one sends all of
 * them through the round trip, the other two pick rows by index and check the exact repairs. The
 * rule behind them is that a file the game cannot make sense of is refused whole, while values out
 * of range are repaired and reported.
 */
#include "cli/save_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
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
using ::testing::Not;
using State = std::map<std::string, PrefValue>;

// Gives a test its own folder for stores, backups and exports. Declared first in each test, it is
// destroyed last, when the stores in it are closed.
struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "casesim-saves-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  ~Scratch() { fs::remove_all(dir); }
  fs::path dir;
};

State stateOf(const fs::path& path) {
  State state;
  // The path has to open as a store. Opening with Leave keeps the look from adding a backup, which
  // tests counting backups depend on. The temporary store lives to the end of the statement, and
  // keys are copied into the map, so the result outlasts it.
  SqliteStore::open(path, SqliteStore::Backups::Leave).store->forEach([&](std::string_view k, const PrefValue& v) {
    state.emplace(k, v);
  });
  return state;
}

// The store is flushed and then closed on return, so a command run next finds the data in the file
// and no open connection.
void writeStore(const fs::path& path, const std::function<void(PreferenceStore&)>& fill) {
  auto store = SqliteStore::open(path).store;
  fill(*store);
  ASSERT_TRUE(store->flush());
}

// Appended oldest first, while the history report lists newest first. The last number is the KP
// paid: 115, 0 and 420, where 0 is reported as paid by an ad. The second opening has the highest
// value, 310.5, and so is the best one.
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
  // The target starts with a key that the exported store lacks. Equal states afterwards show that
  // an import replaces the whole store and does not merge into it; the one key it removed is what
  // backup 1 holds.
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
  // Pairs a file with a phrase its refusal must contain. Repeated names need a check of their own
  // because JSON parsers commonly keep one of them without a word; one row repeats a record,
  // another a field inside a record. 1e39 is valid JSON but beyond the largest float, about
  // 3.4e38.
  const std::pair<const char*, const char*> files[] = {
      {R"({"game":"casesim","version":1,"records":{"history500Case":{"t":"i","v":1}}})", "does not know"},
      {R"({"game":"casesim","version":1,"records":{"historyCount":{"t":"f","v":1}}})", "must hold a whole number"},
      {R"({"game":"casesim","version":2,"records":{}})", "newer version"},
      {"not json", "not a save of this game"},
      {R"({"game":"casesim","version":1,"records":{"totalClick":{"t":"i","v":1},"totalClick":{"t":"i","v":9}}})",
       "holds an entry twice"},
      {R"({"game":"casesim","version":1,"records":{"moneyValue":{"t":"i","t":"f","v":1}}})", "holds an entry twice"},
      {R"({"game":"casesim","version":1,"records":{"moneyValue":{"t":"f","v":1e39}}})",
       "'moneyValue' holds a number beyond the largest decimal number a save can hold"},
  };
  for (const auto& [text, why] : files) {
    // Each round overwrites the same file. The stream is a temporary, so the text is on disk
    // before the import reads it.
    std::ofstream(s.dir / "bad.json") << text;
    std::ostringstream out, err;
    EXPECT_EQ(storeImportCommand({s.dir / "b.db"}, s.dir / "bad.json", out, err), 1) << text;
    EXPECT_THAT(err.str(), HasSubstr(why));
    EXPECT_THAT(err.str(), HasSubstr("Nothing was imported"));
  }
  // Compared once after all the refusals, so none of them may have changed a key or added a
  // backup.
  EXPECT_EQ(stateOf(s.dir / "b.db"), before);
  EXPECT_EQ(listBackups(s.dir / "b.db").size(), backupsBefore);
}

TEST(SaveCommands, OutOfRangeValuesAreRepairedAndNamed) {
  Scratch s;
  // Unlike an entry of the wrong type, which refuses the file, a value out of range is mended: -3
  // becomes 0 and "NaN" becomes 0.0. NaN is written as a string because JSON has no number for it.
  // The target store does not exist yet and is made by the import.
  std::ofstream(s.dir / "save.json")
      << R"({"game":"casesim","version":1,"records":{"historyCount":{"t":"i","v":-3},"history0Value":{"t":"f","v":"NaN"}}})";
  std::ostringstream out, err;
  ASSERT_EQ(storeImportCommand({s.dir / "b.db"}, s.dir / "save.json", out, err), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("2 values it held were out of range"));
  const State state = stateOf(s.dir / "b.db");
  EXPECT_EQ(state.at("historyCount"), PrefValue::ofInt(0));
  EXPECT_EQ(state.at("history0Value"), PrefValue::ofFloat(0.0f));
}

// Stores a tampered or damaged game could leave, each as the table names it.
struct HostileStore {
  std::string name;
  std::function<void(PreferenceStore&)> fill;
};

// Tests refer to rows 1 and 3 to 6 by index, so new rows belong at the end. The table is built on
// the first call and kept, so the returned reference stays valid.
const std::vector<HostileStore>& hostileStores() {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  static const std::vector<HostileStore> all = {
      {"values of the other type",
       [](PreferenceStore& st) {
         // An import refuses an entry of the wrong type, so the export has to write each of these
         // in the type its key calls for, or its own file would be turned away.
         st.setFloat(keys::clickCount, 1.5f);
         st.setInt(keys::moneyValue, 7);
         st.setFloat("item1", 1000.5f);
         st.setInt(keys::itemValueKey(1), 3);
         st.setFloat(keys::itemCount, 1.0f);
       }},
      {"keys this game does not know",
       [](PreferenceStore& st) {
         // These bytes are not valid UTF-8, which JSON text has to be, so such keys must be
         // dropped before the file is written.
         st.setInt("item47\xa9", 1);
         st.setInt("\xff\xfe", 2);
         st.setFloat("notAKey", 1.0f);
         // This key is known but stored in the wrong type, so it is exported, while history500Case
         // lies outside the history the game keeps. With totalClick that leaves two known keys and
         // four unknown ones.
         st.setInt("history171Value", 4);
         st.setInt("history500Case", 1);
         st.setInt(keys::totalClick, 12);
       }},
      {"non-finite, negative and huge values",
       [](PreferenceStore& st) {
         st.setFloat(keys::moneyValue, kNaN);
         st.setFloat(keys::kestrinPoint, -kInf);
         st.setFloat(keys::moneyUpdateLvl, -2147483648.0f);
         // Just below the largest float, so it is still finite and fits in the file, unlike the
         // NaN and the infinity above.
         st.setFloat(keys::historyValueWon, 3.4e38f);
         st.setInt(keys::itemKey(1), 0);
         st.setFloat(keys::itemValueKey(1), -3.4e38f);
         st.setInt(keys::itemCount, 1);
       }},
      {"a count below the records present",
       [](PreferenceStore& st) {
         for (std::int32_t n = 1; n <= 3; ++n) st.setInt(keys::itemKey(n), pack(n, 0));
         st.setInt(keys::itemCount, -1);
       }},
      {"records of skins the catalogue lacks",
       [](PreferenceStore& st) {
         // Only the first record is of a real skin. The second also has a value stored, which must
         // go together with its item.
         st.setInt(keys::itemKey(1), pack(2, 0));
         st.setInt(keys::itemKey(2), 99999);
         st.setFloat(keys::itemValueKey(2), 5.0f);
         st.setInt(keys::itemKey(3), -5);
         st.setInt(keys::itemCount, 3);
       }},
      {"an opening of a case the game lacks",
       [](PreferenceStore& st) {
         // Neither the case nor the price can be mended here, since there is no case to take a
         // price from. In the next row the case exists, so its price can be restored and just the
         // kind is cleared.
         st.setInt(keys::pendingCase, 99);
         st.setFloat(keys::pendingPrice, 1e30f);
         st.setInt(keys::pendingKind, -1);
       }},
      {"an opening won in a kind the game lacks",
       [](PreferenceStore& st) {
         st.setInt(keys::pendingCase, 0);
         st.setFloat(keys::pendingPrice, 1e30f);
         st.setInt(keys::pendingKind, 9999);
       }},
  };
  return all;
}

// Every export imports again, into a store the game can use; the store it makes exports as a file
// whose import repairs nothing more.
TEST(SaveCommands, EveryExportOfAHostileStoreImportsAgain) {
  for (const HostileStore& hostile : hostileStores()) {
    SCOPED_TRACE(hostile.name);
    Scratch s;
    writeStore(s.dir / "a.db", hostile.fill);
    std::ostringstream out, err;
    ASSERT_EQ(storeExportCommand({s.dir / "a.db"}, s.dir / "a.json", out, err), 0) << err.str();
    ASSERT_EQ(storeImportCommand({s.dir / "b.db"}, s.dir / "a.json", out, err), 0) << err.str();
    const State imported = stateOf(s.dir / "b.db");
    for (const auto& [key, value] : imported) {
      // inRange gives back the value to use for a key, so getting the same value back means that
      // it needed no repair. Together with the type check, this shows the import left nothing the
      // game could not read.
      const std::optional<PrefValue::Type> type = keys::typeOf(key);
      ASSERT_TRUE(type.has_value()) << key;
      EXPECT_EQ(value.type, *type) << key;
      EXPECT_EQ(keys::inRange(key, value), value) << key;
    }
    // A stream of its own, because out already holds the text of the first import, which may well
    // report repairs.
    std::ostringstream again;
    ASSERT_EQ(storeExportCommand({s.dir / "b.db"}, s.dir / "b.json", out, err), 0) << err.str();
    ASSERT_EQ(storeImportCommand({s.dir / "c.db"}, s.dir / "b.json", again, err), 0) << err.str();
    // The absence of this sentence is taken as the sign that nothing was repaired. The third store
    // must then equal the second: one pass of repairs is enough.
    EXPECT_THAT(again.str(), Not(HasSubstr("The save was imported.")));
    EXPECT_EQ(stateOf(s.dir / "c.db"), imported);
  }
}

TEST(SaveCommands, AnExportLeavesOutAndCountsTheKeysTheGameDoesNotKnow) {
  Scratch s;
  writeStore(s.dir / "a.db", hostileStores()[1].fill);
  std::ostringstream out, err;
  ASSERT_EQ(storeExportCommand({s.dir / "a.db"}, s.dir / "a.json", out, err), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("4 keys of the store this game does not know were left out of the export."));
  EXPECT_THAT(out.str(), HasSubstr("exported 2 keys from"));
  // A known key of the other type is kept, as its own type.
  const nlohmann::json file = nlohmann::json::parse(std::ifstream(s.dir / "a.json"));
  EXPECT_EQ(file["records"].size(), 2u);
  EXPECT_EQ(file["records"]["history171Value"], nlohmann::json({{"t", "f"}, {"v", 4.0}}));
}

// What the import made of each hostile store's export, where the game's content decides it.
TEST(SaveCommands, AnImportCountsTheRecordsPresentAndChecksPendingOpeningsAgainstTheContent) {
  // Sends one row through export and import, returning the resulting keys and passing the import's
  // text back through said. The checks inside are EXPECT because the lambda returns a value.
  const auto importOf = [](const HostileStore& hostile, std::string& said) {
    Scratch s;
    writeStore(s.dir / "a.db", hostile.fill);
    std::ostringstream out, err;
    EXPECT_EQ(storeExportCommand({s.dir / "a.db"}, s.dir / "a.json", out, err), 0) << err.str();
    // Drops the text of the export, so said holds just what the import printed.
    out.str("");
    EXPECT_EQ(storeImportCommand({s.dir / "b.db"}, s.dir / "a.json", out, err), 0) << err.str();
    said = out.str();
    return stateOf(s.dir / "b.db");
  };
  std::string said;
  const State counted = importOf(hostileStores()[3], said);
  // The stored count was -1 with item1 to item3 present, so the count is raised to 3.
  EXPECT_EQ(counted.at("itemCount"), PrefValue::ofInt(3)) << "never below the records present";

  const State skins = importOf(hostileStores()[4], said);
  EXPECT_EQ(skins.count("item2"), 0u);
  EXPECT_EQ(skins.count("item2Value"), 0u);
  EXPECT_EQ(skins.count("item3"), 0u);
  EXPECT_EQ(skins.at("item1"), PrefValue::ofInt(pack(2, 0)));
  // The count goes down from 3 to 1 because two of the three records were left out; the remaining
  // one keeps its number, item1.
  EXPECT_EQ(skins.at("itemCount"), PrefValue::ofInt(1));
  EXPECT_THAT(said, HasSubstr("2 items were of a skin this game does not have and left out: 'item2' (99999), "
                              "'item3' (-5)."));

  const State noCase = importOf(hostileStores()[5], said);
  // With no such case the whole pending opening is cancelled: -1 stands for no case, and the price
  // drops to 0.
  EXPECT_EQ(noCase.at("pendingCase"), PrefValue::ofInt(-1));
  EXPECT_EQ(noCase.at("pendingPrice"), PrefValue::ofFloat(0.0f));
  EXPECT_THAT(said, HasSubstr("'pendingCase'"));

  const State noKind = importOf(hostileStores()[6], said);
  // The price is narrowed to float the way the store holds it; compared as a double it could
  // differ in the last digits.
  const float firstCasePrice = static_cast<float>(loadContent().content.cases.caseCosts[0]);
  EXPECT_EQ(noKind.at("pendingCase"), PrefValue::ofInt(0));
  EXPECT_EQ(noKind.at("pendingPrice"), PrefValue::ofFloat(firstCasePrice));
  EXPECT_EQ(noKind.at("pendingKind"), PrefValue::ofInt(-1));
  EXPECT_THAT(said, HasSubstr("'pendingKind', 'pendingPrice'"));
}

TEST(HistoryCommand, PrintsTheLuckPagesReportAndItsJson) {
  Scratch s;
  writeStore(s.dir / "a.db", threeOpenings);
  std::ostringstream text, json, err;
  ASSERT_EQ(historyCommand({s.dir / "a.db"}, false, text, err), 0) << err.str();
  ASSERT_EQ(historyCommand({s.dir / "a.db"}, true, json, err), 0) << err.str();
  const LoadResult content = loadContent();
  // Builds the luck page's view straight from the same store and content, so the command has to
  // print exactly the text that page would show. The history indexes below run backwards: 0 is the
  // last opening appended and 2 the first.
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
  // As with the dump, looking at a store that is not there must not create an empty one.
  EXPECT_FALSE(fs::exists(s.dir / "none.db"));
}

}  // namespace
}  // namespace casesim
