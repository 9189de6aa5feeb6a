/*
 * Drives a key-value store of ints and floats through its public calls and checks what reads,
 * commits and loads give back. Writes sit in the store until commit, which hands the changed keys
 * to persist; RecordingStore either copies them to its map or refuses them, so a test can compare
 * memory, offer and disk. LoadingStore goes the other way and fills the store from rows, as a
 * start-up would. The later tests run lists of awkward key shapes through both paths and let
 * expectHolds compare the store with a plain map. Those values include NaNs, so they are compared
 * by bits.
 */
#include "platform/map_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/allocation_counter.h"

namespace casesim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Persists into a plain map standing in for the disk, records what each commit was offered, and
// refuses as many commits as it is told to.
class RecordingStore final : public MapStore {
 public:
  // Counted down by persist itself: a test that sets 2 gets two refused commits and then an
  // accepted one without touching the field again.
  int failuresLeft = 0;
  int persistCalls = 0;
  // This flag and offeredKeys are overwritten by each persist call, refused ones included. They
  // describe the latest call alone, and a commit that does not reach persist leaves them as they
  // were.
  bool offeredDeleteAll = false;
  std::vector<std::string> offeredKeys;
  // Has the type that contents() returns, so one == compares memory with disk.
  std::map<std::string, PrefValue, std::less<>> disk;

 protected:
  bool persist(const FrameChanges& changes) override {
    ++persistCalls;
    offeredDeleteAll = changes.deletedAll;
    offeredKeys.clear();
    for (const WrittenKey& written : changes.written) {
      // Copied into strings of its own, because the tests look at the keys after the commit has
      // returned.
      offeredKeys.emplace_back(written.key);
    }
    // A refusal returns before disk is touched but after the offer was recorded, so a test can see
    // what was offered while disk keeps its old rows.
    if (failuresLeft > 0) {
      --failuresLeft;
      return false;
    }
    // The clear has to come first: the written keys are those set after the deleteAll, and
    // clearing second would drop them. With "old" and "kept" on disk, a deleteAll followed by
    // "kept" and "new" must leave just the last two.
    if (changes.deletedAll) {
      disk.clear();
    }
    for (const WrittenKey& written : changes.written) {
      disk.insert_or_assign(std::string(written.key), written.value);
    }
    return true;
  }
};

// emplace keeps the first value for a key, so a key visited twice would go unnoticed here;
// expectHolds is the check for that.
std::map<std::string, PrefValue, std::less<>> contents(const PreferenceStore& store) {
  std::map<std::string, PrefValue, std::less<>> result;
  store.forEach([&](std::string_view key, const PrefValue& value) { result.emplace(key, value); });
  return result;
}

TEST(MapStore, ReadsItsOwnWrites) {
  MemoryStore store;
  store.setInt("money", 1250);
  store.setInt("debt", -7);
  store.setFloat("odds", 0.9999993f);
  store.setInt("extremes.low", std::numeric_limits<std::int32_t>::min());

  EXPECT_EQ(store.getInt("money"), 1250);
  EXPECT_EQ(store.getInt("debt"), -7);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(store.getFloat("odds")), std::bit_cast<std::uint32_t>(0.9999993f));
  EXPECT_EQ(store.getInt("extremes.low"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store.size(), 4u);
}

// A getter's 0 cannot tell a missing key from a stored 0; hasKey and find can, which is why both
// are checked beside it.
TEST(MapStore, AbsentKeyReadsAsZero) {
  MemoryStore store;
  EXPECT_FALSE(store.hasKey("missing"));
  EXPECT_EQ(store.getInt("missing"), 0);
  EXPECT_EQ(store.getFloat("missing"), 0.0f);
  EXPECT_FALSE(store.find("missing").has_value());
}

// The typed reads do not convert: 2.5f read as an int gives 0, not 2, and 3 read as a float gives
// 0. The untyped find still returns the value with its own type.
TEST(MapStore, OtherTypeReadsAsAbsentButKeyExists) {
  MemoryStore store;
  store.setFloat("speed", 2.5f);
  store.setInt("count", 3);

  EXPECT_TRUE(store.hasKey("speed"));
  EXPECT_EQ(store.getInt("speed"), 0);
  EXPECT_FALSE(store.findInt("speed").has_value());
  EXPECT_EQ(store.getFloat("count"), 0.0f);
  EXPECT_FALSE(store.findFloat("count").has_value());
  EXPECT_EQ(store.find("speed"), PrefValue::ofFloat(2.5f));
}

// A key has one value of one type, so the float takes the place of the int and the size stays 1.
TEST(MapStore, WritingTheOtherTypeReplacesTheValue) {
  MemoryStore store;
  store.setInt("level", 4);
  store.setFloat("level", 4.5f);
  EXPECT_EQ(store.getInt("level"), 0);
  EXPECT_EQ(store.getFloat("level"), 4.5f);
  EXPECT_EQ(store.size(), 1u);
}

TEST(MapStore, DeleteAllRemovesEveryKey) {
  MemoryStore store;
  store.setInt("a", 1);
  store.setFloat("b", 2.0f);
  store.deleteAll();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(store.hasKey("a"));
  EXPECT_FALSE(store.hasKey("b"));
}

// "a" is missing from the second offer because nothing wrote it after the first commit, and "b",
// written as 3 and then 4, is listed once. The order within an offer is left open.
TEST(MapStore, CommitOffersOnlyKeysWrittenSinceTheLastOne) {
  RecordingStore store;
  store.setInt("a", 1);
  store.setInt("b", 2);
  ASSERT_TRUE(store.commit());
  EXPECT_THAT(store.offeredKeys, UnorderedElementsAre("a", "b"));

  store.setInt("b", 3);
  store.setInt("b", 4);
  store.setFloat("c", 1.0f);
  ASSERT_TRUE(store.commit());
  EXPECT_THAT(store.offeredKeys, UnorderedElementsAre("b", "c"));
  EXPECT_FALSE(store.offeredDeleteAll);
  EXPECT_EQ(contents(store), store.disk);
}

// NaN is unequal to itself under float ==, so a store comparing that way would see a change each
// time the same NaN is written. The steady call count shows that writing equal bits counts as no
// change, and that an empty frame does not reach persist.
TEST(MapStore, FrameWithoutChangesPersistsNothing) {
  RecordingStore store;
  store.setInt("a", 1);
  store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(store.commit());
  const int callsAfterFirstFrame = store.persistCalls;

  ASSERT_TRUE(store.commit());
  store.setInt("a", 1);
  store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(store.commit());

  EXPECT_EQ(store.persistCalls, callsAfterFirstFrame);
  EXPECT_FALSE(store.hasPendingChanges());
}

// The opposite case to NaN: 0.0f == -0.0f holds although the bits differ, so a float comparison
// would skip the second write.
TEST(MapStore, SignedZeroIsAChange) {
  RecordingStore store;
  store.setFloat("z", 0.0f);
  ASSERT_TRUE(store.commit());
  store.setFloat("z", -0.0f);
  ASSERT_TRUE(store.commit());
  EXPECT_THAT(store.offeredKeys, ElementsAre("z"));
  // The first commit offered "z" as well, so it is the sign on disk that proves the second write
  // got there.
  EXPECT_TRUE(std::signbit(store.disk.at("z").f));
}

// The write of 5 to "old" is in the same frame but before the deleteAll, so it goes with it.
// "kept" gets the value it already had on disk and must be offered all the same, since the delete
// removes that row.
TEST(MapStore, DeleteAllIsOfferedWithTheWritesAfterIt) {
  RecordingStore store;
  store.setInt("old", 1);
  store.setInt("kept", 2);
  ASSERT_TRUE(store.commit());

  store.setInt("old", 5);
  store.deleteAll();
  store.setInt("kept", 2);
  store.setInt("new", 3);
  ASSERT_TRUE(store.commit());

  EXPECT_TRUE(store.offeredDeleteAll);
  EXPECT_THAT(store.offeredKeys, UnorderedElementsAre("kept", "new"));
  EXPECT_EQ(store.disk, (std::map<std::string, PrefValue, std::less<>>{{"kept", PrefValue::ofInt(2)},
                                                                       {"new", PrefValue::ofInt(3)}}));
}

// The first refusal leaves the deleteAll and "b" pending, "c" joins them before the second, and
// the third commit delivers all of it at once. Losing the delete on the way would leave "a" on
// disk.
TEST(MapStore, FailedCommitKeepsEverythingForTheNextOne) {
  RecordingStore store;
  store.setInt("a", 1);
  ASSERT_TRUE(store.commit());

  store.failuresLeft = 2;
  store.deleteAll();
  store.setInt("b", 2);
  EXPECT_FALSE(store.commit());
  store.setInt("c", 3);
  EXPECT_FALSE(store.commit());
  EXPECT_TRUE(store.hasPendingChanges());
  EXPECT_THAT(store.disk, ElementsAre(std::pair{std::string("a"), PrefValue::ofInt(1)}));

  EXPECT_TRUE(store.commit());
  EXPECT_TRUE(store.offeredDeleteAll);
  EXPECT_THAT(store.offeredKeys, UnorderedElementsAre("b", "c"));
  EXPECT_EQ(contents(store), store.disk);
  EXPECT_FALSE(store.hasPendingChanges());
}

// The accepted commit settled "a", so the retry after the refusal carries "b" alone.
TEST(MapStore, CommittedKeysAreNotOfferedAgainAfterAFailure) {
  RecordingStore store;
  store.setInt("a", 1);
  ASSERT_TRUE(store.commit());
  store.failuresLeft = 1;
  store.setInt("b", 2);
  EXPECT_FALSE(store.commit());
  EXPECT_TRUE(store.commit());
  EXPECT_THAT(store.offeredKeys, ElementsAre("b"));
}

// Commit settles what is pending but keeps the values: "a" still reads as 1 afterwards.
TEST(MemoryStore, CommitAlwaysSucceeds) {
  MemoryStore store;
  store.setInt("a", 1);
  EXPECT_TRUE(store.commit());
  EXPECT_FALSE(store.hasPendingChanges());
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.getInt("a"), 1);
}

// Fills itself the way a backend reading its file would.
class LoadingStore final : public MapStore {
 public:
  // Rows are appended in the order given, which decides the winner when a key repeats, and
  // finishLoading runs once after the last of them. The tests read the store after that call.
  void loadRows(const std::vector<std::pair<std::string, PrefValue>>& rows) {
    for (const auto& [key, value] : rows) append(key, value);
    finishLoading();
  }
  struct NumberedRow {
    std::string prefix;
    std::uint32_t n;
    std::string suffix;
    PrefValue value;
  };
  void loadNumbered(const std::vector<NumberedRow>& rows) {
    // The three parts are passed on unjoined, so this takes another way in than append, and the
    // two can be compared.
    for (const NumberedRow& row : rows) appendNumbered(row.prefix, row.n, row.suffix, row.value);
    finishLoading();
  }

 protected:
  // No test here commits a LoadingStore, so accepting everything is enough.
  bool persist(const FrameChanges&) override { return true; }
};

// Three rows make two keys, and "a" reads as 3 because its later row wins. Loaded rows count as
// already stored, so nothing is pending until "c" is set.
TEST(MapStore, LoadedRowsReadBackAndARepeatedKeyKeepsItsLastValue) {
  LoadingStore store;
  store.loadRows({{"a", PrefValue::ofInt(1)}, {"b", PrefValue::ofFloat(2.5f)}, {"a", PrefValue::ofInt(3)}});
  EXPECT_EQ(store.size(), 2u);
  EXPECT_EQ(store.getInt("a"), 3);
  EXPECT_EQ(store.getFloat("b"), 2.5f);
  EXPECT_FALSE(store.hasPendingChanges());
  store.setInt("c", 4);
  EXPECT_EQ(contents(store).size(), 3u);
}

// Rows loaded by number hold what the same rows loaded by key text hold, also where the number or
// the prefix cannot make a numbered key (too many digits, a prefix ending in a digit or empty).
TEST(MapStore, RowsLoadedByNumberMatchRowsLoadedByKey) {
  // The parts are joined as text: "item7" with 3 spells item73, and the empty prefix with 4 spells
  // "4". The first and last rows both spell item1, so 15 has to replace 10. 4294967295 is the
  // largest 32-bit unsigned number.
  const std::vector<LoadingStore::NumberedRow> rows = {
      {"item", 1, "", PrefValue::ofInt(10)},
      {"item", 1, "Value", PrefValue::ofFloat(1.5f)},
      {"item", 0, "", PrefValue::ofInt(11)},
      {"item", 2'000'000'000u, "", PrefValue::ofInt(12)},
      {"item", 4'294'967'295u, "Value", PrefValue::ofFloat(-0.0f)},
      {"item7", 3, "", PrefValue::ofInt(13)},
      {"", 4, "", PrefValue::ofInt(14)},
      {"item", 5, "", PrefValue::ofFloat(std::bit_cast<float>(0x7fc00123u))},
      {"item", 1, "", PrefValue::ofInt(15)},
  };
  LoadingStore byNumber;
  byNumber.loadNumbered(rows);
  std::vector<std::pair<std::string, PrefValue>> texts;
  for (const auto& row : rows) texts.emplace_back(row.prefix + std::to_string(row.n) + row.suffix, row.value);
  LoadingStore byKey;
  byKey.loadRows(texts);
  EXPECT_EQ(byNumber.size(), byKey.size());
  for (const auto& [key, value] : texts) {
    const std::optional<PrefValue> held = byNumber.find(key);
    // Stops here when a key is missing, because the lines below dereference the result.
    ASSERT_TRUE(held.has_value()) << key;
    // Bits, because float == would reject the equal NaNs of item5 and would accept a -0.0f that
    // had lost its sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(held->f), std::bit_cast<std::uint32_t>(byKey.find(key)->f)) << key;
    EXPECT_EQ(held->type, byKey.find(key)->type) << key;
    EXPECT_EQ(held->i, byKey.find(key)->i) << key;
  }
  EXPECT_EQ(byNumber.getInt("item1"), 15);
  EXPECT_FALSE(byNumber.hasPendingChanges());
}

// A run of numbered keys reads as each key read alone: from the array, past its ends, below 0,
// and for a family partly kept as entries (numbers far beyond the array's reach).
TEST(MapStore, ARunOfNumberedKeysReadsAsEachKeyAlone) {
  MemoryStore store;
  for (int i = 0; i < 100; ++i) {
    // Multiples of 3 get an int under the bare number, the next number gets a float under "Value",
    // and the third gets nothing: item0 is 0, item1Value is 0.5, and 2 is a gap. Each run
    // therefore meets both held and empty places.
    if (i % 3 == 0) store.setInt("item" + std::to_string(i), i);
    if (i % 3 == 1) store.setFloat("item" + std::to_string(i) + "Value", static_cast<float>(i) / 2);
  }
  store.setInt("item900000000", 7);
  // A key of its own, although its digits also read as 1. The loop above did not write item1, so a
  // run over number 1 must come back empty there and not with 8.
  store.setInt("item01", 8);
  for (const std::string_view suffix : {"", "Value", "Other"}) {
    // Each run covers 20 numbers: from -3 it crosses zero, from 95 it passes the last small
    // number, 99, and from 899999990 it meets item900000000 at index 10. The suffix "Other" was
    // not written at all.
    for (const std::int32_t first : {-3, 0, 1, 95, 899'999'990}) {
      std::vector<std::optional<PrefValue>> run(20);
      store.findNumbered("item", first, suffix, run);
      for (std::size_t k = 0; k < run.size(); ++k) {
        const std::string key = "item" + std::to_string(first + static_cast<std::int32_t>(k)) + std::string(suffix);
        EXPECT_EQ(run[k], store.find(key)) << key;
      }
    }
  }
  // The loop compares two ways of reading one store, which could agree on a wrong answer. This
  // read checks against the value that was written.
  std::vector<std::optional<PrefValue>> far(1);
  store.findNumbered("item", 900'000'000, "", far);
  EXPECT_EQ(far[0], PrefValue::ofInt(7));
}

using Model = std::map<std::string, PrefValue, std::less<>>;

// A value for the k-th key of a case: ints and floats in turn, NaNs with payloads among them.
PrefValue valueFor(std::size_t k) {
  const auto n = static_cast<std::int32_t>(k);
  // k = 3 gives the int -1003, k = 1 gives 1.25f, and k = 2 gives the bits 0x7fa00002, a NaN.
  // Values differ from one k to the next, so two keys mixed up show as a mismatch.
  if (k % 3 == 0) return PrefValue::ofInt(-1000 - n);
  if (k % 3 == 1) return PrefValue::ofFloat(static_cast<float>(k) + 0.25f);
  return PrefValue::ofFloat(std::bit_cast<float>(0x7fa00000u + static_cast<std::uint32_t>(k)));
}

void put(PreferenceStore& store, std::string_view key, PrefValue value) {
  value.type == PrefValue::Type::Int ? store.setInt(key, value.i) : store.setFloat(key, value.f);
}

// Two empty results match, an empty and a held one do not. Held floats are compared by bits, so a
// NaN matches the same NaN and the two zeros differ.
bool sameBits(const std::optional<PrefValue>& a, const std::optional<PrefValue>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->type == b->type && a->i == b->i && std::bit_cast<std::uint32_t>(a->f) == std::bit_cast<std::uint32_t>(b->f);
}

// Both views point into the key that was split, so that key must outlive this struct.
struct SplitKey {
  std::string_view prefix;
  std::int32_t n;
  std::string_view suffix;
};

// A key as text before its first digit, the plain decimal number there, and the rest: the form a
// run of numbered keys is asked for in. Empty for a key with no digits or a number with a leading 0.
std::optional<SplitKey> splitNumbered(std::string_view key) {
  const std::size_t at = key.find_first_of("0123456789");
  if (at == std::string_view::npos) return std::nullopt;
  // Nine digits at most, so the number stays below 1000000000 and fits an int32. The rest goes to
  // the suffix: "item2000000000" becomes "item", 200000000 and "0", which still spells the same
  // key when joined.
  std::size_t end = at;
  while (end < key.size() && end - at < 9 && key[end] >= '0' && key[end] <= '9') ++end;
  // "item0" passes, since a lone 0 is how zero is written. "item01" must not, because its number
  // prints as 1 and the run would ask for item1 instead.
  if (end - at > 1 && key[at] == '0') return std::nullopt;
  std::int32_t n = 0;
  std::from_chars(key.data() + at, key.data() + end, n);
  return SplitKey{key.substr(0, at), n, key.substr(end)};
}

// Every way of reading the store answers as the model does, for the keys and for near misses.
void expectHolds(const PreferenceStore& store, const Model& model, const std::vector<std::string>& probes) {
  EXPECT_EQ(store.size(), model.size());
  // Gathers what forEach visits. A refused emplace means that a key came round twice.
  Model seen;
  store.forEach([&](std::string_view key, const PrefValue& value) {
    EXPECT_TRUE(seen.emplace(key, value).second) << "visited twice: " << key;
  });
  EXPECT_EQ(seen.size(), model.size());
  // Probes and held keys go through the same checks. The expected answer is taken from the model
  // each time, so a probe that a case does hold, as the 5000 numbers hold "item3", is still judged
  // rightly.
  std::vector<std::string_view> keys(probes.begin(), probes.end());
  for (const auto& [key, value] : model) keys.push_back(key);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto held = model.find(keys[k]);
    const std::optional<PrefValue> expected =
        held == model.end() ? std::nullopt : std::optional<PrefValue>(held->second);
    SCOPED_TRACE(std::string(keys[k]));
    EXPECT_TRUE(sameBits(store.find(keys[k]), expected));
    if (const std::optional<SplitKey> split = splitNumbered(keys[k])) {
      // A run of one number has to agree with find on the same key text.
      std::optional<PrefValue> run[1];
      store.findNumbered(split->prefix, split->n, split->suffix, run);
      EXPECT_TRUE(sameBits(run[0], expected));
    }
    EXPECT_TRUE(
        sameBits(seen.contains(keys[k]) ? std::optional(seen.at(std::string(keys[k]))) : std::nullopt, expected));
    EXPECT_EQ(store.hasKey(keys[k]), expected.has_value());
    // At most one typed read answers for a key: the one that matches the type held.
    EXPECT_EQ(store.findInt(keys[k]).has_value(), expected && expected->type == PrefValue::Type::Int);
    EXPECT_EQ(store.findFloat(keys[k]).has_value(), expected && expected->type == PrefValue::Type::Float);
  }
}

// Two letters for i, so generated prefixes hold no digits.
std::string lettersOf(std::size_t i) { return {static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)}; }

// Ten more prefixes than kMaxFamilies, each with two keys, such as "kaa3" and "kaa3end", so the
// last families arrive when the limit is already reached.
std::vector<std::string> manyFamilies() {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < MapStore::kMaxFamilies + 10; ++i) {
    keys.push_back("k" + lettersOf(i) + "3");
    keys.push_back("k" + lettersOf(i) + "3end");
  }
  return keys;
}

// Sorted as text, the numbers come as 1, 10, 100, 1000, 1001 and so on, so a family must cope with
// numbers that jump up and fall back.
std::vector<std::string> numbersInTextOrder() {
  std::vector<std::string> keys;
  for (int n = 1; n <= 5000; ++n) keys.push_back("item" + std::to_string(n));
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The position of a key in the list picks its value through valueFor, for the store and for the
// model alike. The name appears in failure messages.
struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
};

const std::vector<KeyCase>& keyCases() {
  // 4294967296 is one past the largest 32-bit unsigned number. Cut down to 32 bits it would become
  // 0, and forEach would report the key as item0.
  static const std::vector<KeyCase> cases = {
      {"records beside ordinary keys", {"item1", "item1Value", "item2", "item2Value", "itemCount", "money"}},
      {"look-alikes of item1 are keys of their own",
       {"item1", "item01", "item-1", "item", "item1x2", "item1 ", "Item1", "item0", "item00", "1item", "item1value",
        "item+1", "item1Value", "item 1", "item1.5"}},
      {"far numbers beside a small family",
       {"item1", "item2", "item2000000000", "item999999999", "item4294967295", "item4294967296", "item99999999999",
        "item4100", "item100000"}},
      {"a family of far numbers only", {"itemValue", "far999999999Value", "far123456789Value"}},
      {"numbers in text order", numbersInTextOrder()},
      {"ring members", {"history0Case", "history499Kp", "history7Value", "historyOpened3", "historyTier5"}},
      {"more families than are kept as arrays", manyFamilies()},
  };
  return cases;
}

// Keys of the case's shapes that it does not hold.
const std::vector<std::string> kProbes = {"item3", "item0Value", "item1Valu", "item2000000001",  "history1Case", "kaa4",
                                          "kzz3",  "far1Value",  "item5001",  "item4294967295x", "item1Value2"};

Model modelOf(const KeyCase& c) {
  Model model;
  for (std::size_t k = 0; k < c.keys.size(); ++k) model.insert_or_assign(c.keys[k], valueFor(k));
  return model;
}

// Checked twice, first with the writes still pending and then on disk after the commit. Equal
// counts of offered keys and model entries show that no key is offered twice.
TEST(MapStore, EveryKeyShapeReadsBackAsWritten) {
  for (const KeyCase& c : keyCases()) {
    SCOPED_TRACE(c.name);
    RecordingStore store;
    for (std::size_t k = 0; k < c.keys.size(); ++k) put(store, c.keys[k], valueFor(k));
    const Model model = modelOf(c);
    expectHolds(store, model, kProbes);
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(store.offeredKeys.size(), model.size());
    EXPECT_EQ(store.disk.size(), model.size());
    for (const auto& [key, value] : model) EXPECT_TRUE(sameBits(store.disk.at(key), value)) << key;
  }
}

TEST(MapStore, EveryKeyShapeLoadsAsWritten) {
  for (const KeyCase& c : keyCases()) {
    SCOPED_TRACE(c.name);
    LoadingStore store;
    std::vector<std::pair<std::string, PrefValue>> rows;
    for (std::size_t k = 0; k < c.keys.size(); ++k) rows.emplace_back(c.keys[k], valueFor(k));
    store.loadRows(rows);
    Model model = modelOf(c);
    expectHolds(store, model, kProbes);
    EXPECT_FALSE(store.hasPendingChanges());
    // Written over after loading, each key is one key still.
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      // Moving on by one changes what each key holds: at k = 0 an int becomes 1.25f, at k = 1 that
      // float becomes a NaN, and at k = 2 the NaN becomes an int. The size check in expectHolds
      // would catch a second entry for a key.
      put(store, c.keys[k], valueFor(k + 1));
      model.insert_or_assign(c.keys[k], valueFor(k + 1));
    }
    expectHolds(store, model, kProbes);
  }
}

// Five rows make three keys. The later row decides the type as well as the value, so item1 ends as
// the float 1.5, and the far number follows the same rule.
TEST(MapStore, RepeatedLoadedNumberedKeysKeepTheirLastValue) {
  LoadingStore store;
  store.loadRows({{"item1", PrefValue::ofInt(1)},
                  {"item2000000000", PrefValue::ofInt(2)},
                  {"item1", PrefValue::ofFloat(1.5f)},
                  {"item2000000000", PrefValue::ofInt(3)},
                  {"item2", PrefValue::ofInt(4)}});
  expectHolds(
      store,
      Model{
          {"item1", PrefValue::ofFloat(1.5f)}, {"item2", PrefValue::ofInt(4)}, {"item2000000000", PrefValue::ofInt(3)}},
      kProbes);
}

// An array reaching up to 2000000000 would need that many places, far above the limit of 1048576.
// The counter is created before the store, so the store's own set-up is measured too.
TEST(MapStore, AFarNumberTakesNoRoomForTheNumbersBelowIt) {
  constexpr std::size_t kBig = std::size_t{1} << 20;
  {
    testing::AllocationCounter allocations;
    MemoryStore store;
    store.setInt("item1", 1);
    store.setInt("item2000000000", 2);
    store.setInt("item999999999Value", 3);
    EXPECT_LT(allocations.largest(), kBig);
    EXPECT_EQ(store.getInt("item2000000000"), 2);
  }
  {
    // Loading gets its own counter, and here the far number comes first, before the family has a
    // small one.
    testing::AllocationCounter allocations;
    LoadingStore store;
    store.loadRows({{"item999999999", PrefValue::ofInt(1)}, {"item1", PrefValue::ofInt(2)}});
    EXPECT_LT(allocations.largest(), kBig);
    EXPECT_EQ(store.getInt("item999999999"), 1);
  }
}

// A family in arrays grows by doubling; a key a string entry would allocate over and over.
TEST(MapStore, ARecordFamilyCostsNoAllocationPerKey) {
  constexpr int kRecords = 20000;
  MemoryStore store;
  // Created after the store, so that the writes alone are counted. The key texts have at most 9
  // characters, which common string implementations hold without allocating.
  testing::AllocationCounter allocations;
  for (int n = 1; n <= kRecords; ++n) store.setInt("item" + std::to_string(n), n);
  // Read before the checks, whose own allocations would otherwise be added. The limit is 20000 /
  // 20 = 1000, while growing to 20000 places by doubling takes about 15 steps.
  const std::size_t counted = allocations.count();
  EXPECT_EQ(store.size(), std::size_t{kRecords});
  EXPECT_LT(counted, std::size_t{kRecords / 20});
}

TEST(MapStore, ANumberedKeyChangesTypeLikeAnyOther) {
  RecordingStore store;
  store.setInt("item4", 9);
  ASSERT_TRUE(store.commit());
  const float nan = std::bit_cast<float>(0x7fa00001u);
  store.setFloat("item4", nan);
  EXPECT_FALSE(store.findInt("item4").has_value());
  EXPECT_EQ(store.getInt("item4"), 0);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(*store.findFloat("item4")), 0x7fa00001u);
  ASSERT_TRUE(store.commit());
  EXPECT_THAT(store.offeredKeys, ElementsAre("item4"));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(store.disk.at("item4").f), 0x7fa00001u);

  // The same NaN again leaves nothing pending. Then a new NaN and an int fall into one frame, so
  // persist runs once more and sees the int. The stored 0 is a real value: the key still counts in
  // the size.
  const int calls = store.persistCalls;
  store.setFloat("item4", nan);
  EXPECT_FALSE(store.hasPendingChanges());
  store.setFloat("item4", std::bit_cast<float>(0x7fa00002u));
  store.setInt("item4", 0);
  ASSERT_TRUE(store.commit());
  EXPECT_EQ(store.persistCalls, calls + 1);
  EXPECT_EQ(store.disk.at("item4"), PrefValue::ofInt(0));
  EXPECT_EQ(store.size(), 1u);
}

// After the refusal just item7Value is written again. The retry still offers all three keys, each
// once, with 2, 3.0 and 5 as their latest values. The far number follows the same rule as the
// small ones.
TEST(MapStore, ANumberedKeyWrittenTwiceInAFrameIsOfferedOnceWithItsLastValue) {
  RecordingStore store;
  store.setInt("item7", 1);
  store.setFloat("item7Value", 1.0f);
  store.setInt("item7", 2);
  store.setInt("item2000000000", 1);
  store.setInt("item2000000000", 5);
  store.failuresLeft = 1;
  EXPECT_FALSE(store.commit());
  store.setFloat("item7Value", 3.0f);
  ASSERT_TRUE(store.commit());
  EXPECT_THAT(store.offeredKeys, UnorderedElementsAre("item7", "item7Value", "item2000000000"));
  EXPECT_EQ(store.disk, (Model{{"item7", PrefValue::ofInt(2)},
                               {"item7Value", PrefValue::ofFloat(3.0f)},
                               {"item2000000000", PrefValue::ofInt(5)}}));
}

TEST(MapStore, NumberedKeysAreGoneAfterDeleteAllAndCanBeWrittenAgain) {
  RecordingStore store;
  for (int n = 1; n <= 5; ++n) store.setInt("item" + std::to_string(n), n);
  store.setInt("item2000000000", 6);
  store.setInt("money", 7);
  ASSERT_TRUE(store.commit());

  store.deleteAll();
  store.setInt("item3", 30);
  // Runs before the commit: the deleted keys must be gone from reads at once, not when the disk
  // follows.
  expectHolds(store, Model{{"item3", PrefValue::ofInt(30)}}, {"item1", "item5", "item2000000000", "money"});
  ASSERT_TRUE(store.commit());
  EXPECT_TRUE(store.offeredDeleteAll);
  EXPECT_THAT(store.offeredKeys, ElementsAre("item3"));
  EXPECT_EQ(store.disk, (Model{{"item3", PrefValue::ofInt(30)}}));

  // The delete was accepted with the previous commit and must not be offered again, or "item3"
  // would vanish from disk.
  store.setInt("item1", 10);
  ASSERT_TRUE(store.commit());
  EXPECT_FALSE(store.offeredDeleteAll);
  EXPECT_THAT(store.offeredKeys, ElementsAre("item1"));
  EXPECT_EQ(contents(store), store.disk);
}

}  // namespace
}  // namespace casesim
