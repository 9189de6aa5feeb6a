#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/preference_store.h"

namespace casesim {

// Every backend keeps all keys in memory and only differs in how a frame's changes are persisted,
// so the map and the change tracking live here once.
//
// Numbered keys, <prefix><n><suffix> (prefix without digits ending in a letter, n plain decimal
// without leading zeros, at most nine digits, suffix without digits), are what large saves are
// made of: a million inventory records are two million of them. Each (prefix, suffix) family
// keeps its values in arrays indexed by n instead of one string entry a key. A family's arrays
// only grow as far as twice its keys plus a margin, and only a bounded number of families are
// kept this way, so a hostile key such as "item2000000000" stays an ordinary entry.
class MapStore : public PreferenceStore {
 public:
  std::int32_t getInt(std::string_view key) const override;
  float getFloat(std::string_view key) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  bool hasKey(std::string_view key) const override;
  void deleteAll() override;

  std::optional<std::int32_t> findInt(std::string_view key) const override;
  std::optional<float> findFloat(std::string_view key) const override;
  std::optional<PrefValue> find(std::string_view key) const override;
  void forEach(const std::function<void(std::string_view, const PrefValue&)>& visit) const override;
  std::size_t size() const override;
  void findNumbered(std::string_view prefix, std::int32_t first, std::string_view suffix,
                    std::span<std::optional<PrefValue>> out) const override;

  bool commit() override;

  // True while something written since the last successful commit is not yet persisted.
  bool hasPendingChanges() const { return deletedAll_ || !changed_.empty(); }

  // Families kept as arrays, and how far a family's array may reach past twice its keys.
  static constexpr std::size_t kMaxFamilies = 64;
  static constexpr std::size_t kFamilyMargin = 4096;

 protected:
  // A key written since the last commit with its value now.
  struct WrittenKey {
    std::string_view key;
    PrefValue value;
  };

  // What one commit has to persist: a delete-all (which comes first) and the keys written since,
  // each exactly once. The keys' text stays valid until persist() returns.
  struct FrameChanges {
    bool deletedAll = false;
    std::span<const WrittenKey> written;
  };

  // Makes the changes durable all at once or not at all. On false they stay pending and the next
  // commit offers them again, together with whatever was written in between.
  virtual bool persist(const FrameChanges& changes) = 0;

  // For backends filling the map from what they already hold: not a change.
  void load(std::string_view key, PrefValue value);
  // The same for many rows whose keys are expected to be distinct (a table's primary key): they are
  // placed once by finishLoading(), much cheaper than a look-up per row. Should a key repeat after
  // all, finishLoading() leaves the map as load() would have, the last value winning.
  void append(std::string_view key, PrefValue value);
  // append() of prefix + n + suffix, for backends that hold a record's number rather than its key.
  void appendNumbered(std::string_view prefix, std::uint32_t n, std::string_view suffix, PrefValue value);
  void finishLoading();
  // Forgets every row appended or loaded so far, for a backend that starts its load over.
  void forgetLoaded();

 private:
  struct Slot {
    PrefValue value;
    bool changed = false;
  };

  struct Entry {
    std::string first;  // the key
    Slot second;
    std::size_t hash = 0;
  };

  // The keys <prefix><n><suffix> of one prefix and suffix, by n.
  struct Family {
    std::string prefix;
    std::string suffix;
    std::vector<std::uint32_t> bits;  // the int, or the float's pattern
    std::vector<std::uint8_t> state;  // kPresent, kFloat, kChanged
    std::size_t present = 0;
    // Keys of this family kept as entries (beyond the array's reach when written); while there are
    // none, a key missing from the array is missing from the store.
    std::size_t asEntries = 0;
    // Rows appended for this family and not yet placed.
    std::size_t loading = 0;

    bool holds(std::uint32_t n) const;
    PrefValue valueAt(std::uint32_t n) const;
    // Whether a new key n may go into the array, given `extra` more keys on their way.
    bool reaches(std::uint32_t n, std::size_t extra = 0) const;
    // Sets n's value; true when n was not present before.
    bool put(std::uint32_t n, PrefValue value);
    void appendKey(std::uint32_t n, std::string& out) const;
  };

  static constexpr std::uint32_t kNoFamily = 0xffffffffu;

  // Where a key is held: a family's cell, an entry, or (neither) nowhere.
  struct Spot {
    std::uint32_t family = kNoFamily;
    std::uint32_t n = 0;
    Entry* entry = nullptr;
    bool found() const { return entry != nullptr || family != kNoFamily; }
  };

  // A numbered row waiting in append() for finishLoading().
  struct StagedRow {
    std::uint32_t n;
    std::uint32_t bits;
    std::uint8_t family;
    PrefValue::Type type;
  };

  Entry* lookup(std::string_view key, std::size_t hash) const;
  Entry& insert(std::string key, std::size_t hash, Slot slot);
  // False, leaving the index incomplete, when two entries hold the same key.
  bool rebuildIndex(std::size_t capacity);
  void write(std::string_view key, PrefValue value);

  std::uint32_t familyOf(std::string_view prefix, std::string_view suffix, std::uint32_t hint = kNoFamily) const;
  // familyOf(), adding the family while there is room for one.
  std::uint32_t familyFor(std::string_view prefix, std::string_view suffix, std::uint32_t hint = kNoFamily);
  Spot spotOf(std::string_view key) const;
  // The value of a key found.
  PrefValue heldAt(const Spot& spot) const;
  // The key's value into `out`; false when the key is absent.
  bool read(std::string_view key, PrefValue& out) const;
  // Adds a key not held yet.
  Spot add(std::string_view key, PrefValue value);
  void set(const Spot& spot, PrefValue value);
  void markChanged(const Spot& spot);
  void clearChanged(const Spot& spot);
  bool stage(std::string_view prefix, std::uint32_t n, std::string_view suffix, PrefValue value);
  void placeStaged();
  const std::vector<WrittenKey>& writtenKeys();
  void releaseLargeBuffers();

  // The entries in the order they came, and an open-addressing index over them: a look-up costs
  // one probe of a flat array instead of a walk through scattered nodes. Entries never move (a
  // deque), and are only removed all at once. A slot holds the upper half of the key's hash beside
  // the position, so a probe passing other keys never has to read their entries.
  std::deque<Entry> entries_;
  std::vector<std::uint64_t> index_;  // 0 = empty, else tag << 32 | (position in entries_ + 1)
  std::vector<Family> families_;
  std::size_t familyKeys_ = 0;  // keys held in families' arrays
  std::vector<StagedRow> staged_;
  std::vector<Spot> changed_;
  bool deletedAll_ = false;
  // Reused by each commit: the written keys, and the text of those held in arrays.
  std::vector<WrittenKey> written_;
  std::string writtenText_;
};

// Keeps everything in memory only: for tests and for playing without touching the disk.
class MemoryStore final : public MapStore {
 protected:
  bool persist(const FrameChanges&) override { return true; }
};

}  // namespace casesim
