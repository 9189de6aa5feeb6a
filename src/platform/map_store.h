#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/preference_store.h"

namespace casesim {

// Every backend keeps all keys in memory and only differs in how a frame's changes are persisted,
// so the map and the change tracking live here once.
struct StoreKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace casesim

#if defined(__GLIBCXX__)
// libstdc++ keeps no hash codes in the nodes of a map whose hash it thinks cheap, and then hashes
// every key of a bucket again while walking it; with 200,000 keys that costs a fifth of a lookup.
template <>
struct std::__is_fast_hash<casesim::StoreKeyHash> : std::false_type {};
#endif

namespace casesim {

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

  bool commit() override;

  // True while something written since the last successful commit is not yet persisted.
  bool hasPendingChanges() const { return deletedAll_ || !changed_.empty(); }

 protected:
  struct Slot {
    PrefValue value;
    bool changed = false;
  };

  using Map = std::unordered_map<std::string, Slot, StoreKeyHash, std::equal_to<>>;
  using Entry = Map::value_type;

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
  void reserve(std::size_t keys) { map_.reserve(keys); }

 private:
  const PrefValue* lookup(std::string_view key) const;
  void write(std::string_view key, PrefValue value);

  Map map_;
  // Map nodes never move, and entries are only removed by deleteAll(), which also clears this.
  std::vector<Entry*> changed_;
  bool deletedAll_ = false;
};

// Keeps everything in memory only: for tests and for playing without touching the disk.
class MemoryStore final : public MapStore {
 protected:
  bool persist(const FrameChanges&) override { return true; }
};

}  // namespace casesim
