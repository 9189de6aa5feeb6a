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

}  // namespace

MapStore::Entry* MapStore::lookup(std::string_view key, std::size_t hash) const {
  if (index_.empty()) return nullptr;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = hash & mask; index_[i] != 0; i = (i + 1) & mask) {
    const Entry& e = entries_[index_[i] - 1];
    if (e.hash == hash && e.first == key) return const_cast<Entry*>(&e);
  }
  return nullptr;
}

void MapStore::rebuildIndex(std::size_t capacity) {
  std::size_t size = 16;
  while (size < capacity * 2) size *= 2;
  index_.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t pos = 0; pos < entries_.size(); ++pos) {
    std::size_t i = entries_[pos].hash & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = static_cast<std::uint32_t>(pos + 1);
  }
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
  index_[i] = static_cast<std::uint32_t>(entries_.size());
  return entries_.back();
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
  if (Entry* entry = lookup(key, hash)) entry->second.value = value;
  else insert(std::move(key), hash, Slot{value, false});
}

}  // namespace casesim
