#include "platform/map_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace casesim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Persists into a plain map standing in for the disk, records what each commit was offered, and
// refuses as many commits as it is told to.
class RecordingStore final : public MapStore {
 public:
  int failuresLeft = 0;
  int persistCalls = 0;
  bool offeredDeleteAll = false;
  std::vector<std::string> offeredKeys;
  std::map<std::string, PrefValue, std::less<>> disk;

 protected:
  bool persist(const FrameChanges& changes) override {
    ++persistCalls;
    offeredDeleteAll = changes.deletedAll;
    offeredKeys.clear();
    for (const Entry* entry : changes.written) {
      offeredKeys.push_back(entry->first);
    }
    if (failuresLeft > 0) {
      --failuresLeft;
      return false;
    }
    if (changes.deletedAll) {
      disk.clear();
    }
    for (const Entry* entry : changes.written) {
      disk.insert_or_assign(entry->first, entry->second.value);
    }
    return true;
  }
};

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

TEST(MapStore, AbsentKeyReadsAsZero) {
  MemoryStore store;
  EXPECT_FALSE(store.hasKey("missing"));
  EXPECT_EQ(store.getInt("missing"), 0);
  EXPECT_EQ(store.getFloat("missing"), 0.0f);
  EXPECT_FALSE(store.find("missing").has_value());
}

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

TEST(MapStore, SignedZeroIsAChange) {
  RecordingStore store;
  store.setFloat("z", 0.0f);
  ASSERT_TRUE(store.commit());
  store.setFloat("z", -0.0f);
  ASSERT_TRUE(store.commit());
  EXPECT_THAT(store.offeredKeys, ElementsAre("z"));
  EXPECT_TRUE(std::signbit(store.disk.at("z").f));
}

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
  void loadRows(const std::vector<std::pair<std::string, PrefValue>>& rows) {
    for (const auto& [key, value] : rows) append(key, value);
    finishLoading();
  }

 protected:
  bool persist(const FrameChanges&) override { return true; }
};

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

TEST(MapStore, ManyLookUpsAtOnceAnswerAsOneByOne) {
  MemoryStore store;
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    names.push_back("item" + std::to_string(i));
    if (i % 3 == 0) store.setInt(names.back(), i);
    if (i % 3 == 1) store.setFloat(names.back(), static_cast<float>(i) / 2);
  }
  std::vector<std::string_view> keys(names.begin(), names.end());
  std::vector<std::optional<PrefValue>> found(keys.size());
  store.findMany(keys, found);
  for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(found[k], store.find(keys[k])) << keys[k];
}

}  // namespace
}  // namespace casesim
