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
  void findMany(std::span<const std::string_view> keys, std::span<std::optional<PrefValue>> out) const override;

  bool commit() override;

  // True while something written since the last successful commit is not yet persisted.
  bool hasPendingChanges() const { return deletedAll_ || !changed_.empty(); }

 protected:
  struct Slot {
    PrefValue value;
    bool changed = false;
  };

  struct Entry {
    std::string first;  // the key
    Slot second;
    std::size_t hash = 0;
  };

  // What one commit has to persist: a delete-all (which comes first) and the keys written since,
  // each exactly once. The entries stay valid until persist() returns.
  struct FrameChanges {
    bool deletedAll = false;
    std::span<const Entry* const> written;
  };

  // Makes the changes durable all at once or not at all. On false they stay pending and the next
  // commit offers them again, together with whatever was written in between.
  virtual bool persist(const FrameChanges& changes) = 0;

  // For backends filling the map from what they already hold: not a change.
  void load(std::string key, PrefValue value);
  void reserve(std::size_t keys);
  // The same for many rows whose keys are expected to be distinct (a table's primary key): they are
  // indexed once by finishLoading(), much cheaper than a look-up per row. Should a key repeat after
  // all, finishLoading() leaves the map as load() would have, the last value winning.
  void append(std::string key, PrefValue value);
  void finishLoading();

 private:
  Entry* lookup(std::string_view key, std::size_t hash) const;
  const PrefValue* lookupValue(std::string_view key) const;
  Entry& insert(std::string key, std::size_t hash, Slot slot);
  // False, leaving the index incomplete, when two entries hold the same key.
  bool rebuildIndex(std::size_t capacity);
  void write(std::string_view key, PrefValue value);

  // The entries in the order they came, which is also the order a player's records are read in,
  // and an open-addressing index over them: a look-up costs one probe of a flat array instead of
  // a walk through scattered nodes. Entries never move (a deque), and are only removed all at once.
  // A slot holds the upper half of the key's hash beside the position, so a probe passing other
  // keys never has to read their entries.
  std::deque<Entry> entries_;
  std::vector<std::uint64_t> index_;  // 0 = empty, else tag << 32 | (position in entries_ + 1)
  std::vector<Entry*> changed_;
  bool deletedAll_ = false;
};

// Keeps everything in memory only: for tests and for playing without touching the disk.
class MemoryStore final : public MapStore {
 protected:
  bool persist(const FrameChanges&) override { return true; }
};

}  // namespace casesim
