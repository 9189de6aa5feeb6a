#include "platform/map_store.h"

#include <algorithm>
#include <cstring>

namespace casesim {
namespace {

// memcpy rather than std::bit_cast, which the web build's standard library lacks.
std::uint32_t bitsOf(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Bitwise, so that rewriting a NaN or the same float every frame is not mistaken for a change.
bool sameValue(const PrefValue& a, const PrefValue& b) {
  if (a.type != b.type) {
    return false;
  }
  return a.type == PrefValue::Type::Int ? a.i == b.i : bitsOf(a.f) == bitsOf(b.f);
}

std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

std::uint64_t tagOf(std::size_t hash) { return static_cast<std::uint64_t>(hash) >> 32 << 32; }
std::size_t positionIn(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xffffffffu) - 1; }
std::uint64_t slotFor(std::size_t hash, std::size_t position) { return tagOf(hash) | (position + 1); }

}  // namespace

MapStore::Entry* MapStore::lookup(std::string_view key, std::size_t hash) const {
  if (index_.empty()) return nullptr;
  const std::size_t mask = index_.size() - 1;
  const std::uint64_t tag = tagOf(hash);
  for (std::size_t i = hash & mask; index_[i] != 0; i = (i + 1) & mask) {
    if ((index_[i] & ~std::uint64_t{0xffffffffu}) != tag) continue;
    const Entry& e = entries_[positionIn(index_[i])];
    if (e.hash == hash && e.first == key) return const_cast<Entry*>(&e);
  }
  return nullptr;
}

bool MapStore::rebuildIndex(std::size_t capacity) {
  std::size_t size = 16;
  while (size < capacity * 2) size *= 2;
  index_.assign(size, 0);
  const std::size_t mask = size - 1;
  constexpr std::size_t kAhead = 16;
  for (std::size_t pos = 0; pos < entries_.size(); ++pos) {
    // The slots wanted a few entries on are fetched while this one is placed.
    if (pos + kAhead < entries_.size()) __builtin_prefetch(&index_[entries_[pos + kAhead].hash & mask]);
    const Entry& e = entries_[pos];
    const std::uint64_t slot = slotFor(e.hash, pos);
    std::size_t i = e.hash & mask;
    for (; index_[i] != 0; i = (i + 1) & mask) {
      if ((index_[i] ^ slot) >> 32 != 0) continue;
      const Entry& other = entries_[positionIn(index_[i])];
      if (other.hash == e.hash && other.first == e.first) return false;
    }
    index_[i] = slot;
  }
  return true;
}

void MapStore::reserve(std::size_t keys) {
  if (keys * 2 > index_.size()) rebuildIndex(keys);
}

MapStore::Entry& MapStore::insert(std::string key, std::size_t hash, Slot slot) {
  if ((entries_.size() + 1) * 2 > index_.size()) rebuildIndex(std::max<std::size_t>(16, (entries_.size() + 1) * 2));
  entries_.push_back(Entry{std::move(key), slot, hash});
  const std::size_t mask = index_.size() - 1;
  std::size_t i = hash & mask;
  while (index_[i] != 0) i = (i + 1) & mask;
  index_[i] = slotFor(hash, entries_.size() - 1);
  return entries_.back();
}

void MapStore::append(std::string key, PrefValue value) {
  const std::size_t hash = hashOf(key);
  entries_.push_back(Entry{std::move(key), Slot{value, false}, hash});
}

void MapStore::finishLoading() {
  if (rebuildIndex(entries_.size())) return;
  std::deque<Entry> rows = std::move(entries_);
  entries_.clear();
  index_.clear();
  for (Entry& e : rows) load(std::move(e.first), e.second.value);
}

// In groups, each stage touching memory the previous one asked for ahead, so the cache misses of
// a whole group overlap instead of following one another.
void MapStore::findMany(std::span<const std::string_view> keys, std::span<std::optional<PrefValue>> out) const {
  constexpr std::size_t kGroup = 16;
  const std::size_t n = std::min(keys.size(), out.size());
  if (index_.empty()) {
    std::fill_n(out.begin(), n, std::nullopt);
    return;
  }
  const std::size_t mask = index_.size() - 1;
  std::size_t hashes[kGroup];
  for (std::size_t first = 0; first < n; first += kGroup) {
    const std::size_t count = std::min(kGroup, n - first);
    for (std::size_t k = 0; k < count; ++k) {
      hashes[k] = hashOf(keys[first + k]);
      __builtin_prefetch(&index_[hashes[k] & mask]);
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint64_t slot = index_[hashes[k] & mask];
      if (slot != 0) __builtin_prefetch(&entries_[positionIn(slot)]);
    }
    for (std::size_t k = 0; k < count; ++k) {
      const Entry* e = lookup(keys[first + k], hashes[k]);
      out[first + k] = e ? std::optional<PrefValue>(e->second.value) : std::nullopt;
    }
  }
}

const PrefValue* MapStore::lookupValue(std::string_view key) const {
  const Entry* e = lookup(key, hashOf(key));
  return e ? &e->second.value : nullptr;
}

std::optional<std::int32_t> MapStore::findInt(std::string_view key) const {
  const PrefValue* value = lookupValue(key);
  if (value == nullptr || value->type != PrefValue::Type::Int) {
    return std::nullopt;
  }
  return value->i;
}

std::optional<float> MapStore::findFloat(std::string_view key) const {
  const PrefValue* value = lookupValue(key);
  if (value == nullptr || value->type != PrefValue::Type::Float) {
    return std::nullopt;
  }
  return value->f;
}

std::optional<PrefValue> MapStore::find(std::string_view key) const {
  const PrefValue* value = lookupValue(key);
  return value == nullptr ? std::nullopt : std::optional<PrefValue>(*value);
}

std::int32_t MapStore::getInt(std::string_view key) const { return findInt(key).value_or(0); }

float MapStore::getFloat(std::string_view key) const { return findFloat(key).value_or(0.0f); }

bool MapStore::hasKey(std::string_view key) const { return lookupValue(key) != nullptr; }

void MapStore::setInt(std::string_view key, std::int32_t value) { write(key, PrefValue::ofInt(value)); }

void MapStore::setFloat(std::string_view key, float value) { write(key, PrefValue::ofFloat(value)); }

void MapStore::write(std::string_view key, PrefValue value) {
  const std::size_t hash = hashOf(key);
  Entry* entry = lookup(key, hash);
  if (!entry) {
    entry = &insert(std::string(key), hash, Slot{});
  } else if (sameValue(entry->second.value, value)) {
    // Components write their working copies back every frame; an unchanged value costs nothing.
    return;
  }
  entry->second.value = value;
  if (!entry->second.changed) {
    entry->second.changed = true;
    changed_.push_back(entry);
  }
}

void MapStore::deleteAll() {
  entries_.clear();
  index_.clear();
  changed_.clear();
  deletedAll_ = true;
}

void MapStore::forEach(const std::function<void(std::string_view, const PrefValue&)>& visit) const {
  for (const Entry& e : entries_) {
    visit(e.first, e.second.value);
  }
}

std::size_t MapStore::size() const { return entries_.size(); }

bool MapStore::commit() {
  if (!hasPendingChanges()) {
    return true;
  }
  if (!persist(FrameChanges{deletedAll_, changed_})) {
    return false;
  }
  for (Entry* entry : changed_) {
    entry->second.changed = false;
  }
  changed_.clear();
  deletedAll_ = false;
  return true;
}

void MapStore::load(std::string key, PrefValue value) {
  const std::size_t hash = hashOf(key);
  if (Entry* entry = lookup(key, hash))
    entry->second.value = value;
  else
    insert(std::move(key), hash, Slot{value, false});
}

}  // namespace casesim
