#include "platform/map_store.h"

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

}  // namespace

const PrefValue* MapStore::lookup(std::string_view key) const {
  const auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second.value;
}

std::optional<std::int32_t> MapStore::findInt(std::string_view key) const {
  const PrefValue* value = lookup(key);
  if (value == nullptr || value->type != PrefValue::Type::Int) {
    return std::nullopt;
  }
  return value->i;
}

std::optional<float> MapStore::findFloat(std::string_view key) const {
  const PrefValue* value = lookup(key);
  if (value == nullptr || value->type != PrefValue::Type::Float) {
    return std::nullopt;
  }
  return value->f;
}

std::optional<PrefValue> MapStore::find(std::string_view key) const {
  const PrefValue* value = lookup(key);
  return value == nullptr ? std::nullopt : std::optional<PrefValue>(*value);
}

std::int32_t MapStore::getInt(std::string_view key) const { return findInt(key).value_or(0); }

float MapStore::getFloat(std::string_view key) const { return findFloat(key).value_or(0.0f); }

bool MapStore::hasKey(std::string_view key) const { return lookup(key) != nullptr; }

void MapStore::setInt(std::string_view key, std::int32_t value) { write(key, PrefValue::ofInt(value)); }

void MapStore::setFloat(std::string_view key, float value) { write(key, PrefValue::ofFloat(value)); }

void MapStore::write(std::string_view key, PrefValue value) {
  auto it = map_.find(key);
  if (it == map_.end()) {
    it = map_.emplace(std::string(key), Slot{}).first;
  } else if (sameValue(it->second.value, value)) {
    // Components write their working copies back every frame; an unchanged value costs nothing.
    return;
  }
  it->second.value = value;
  if (!it->second.changed) {
    it->second.changed = true;
    changed_.push_back(&*it);
  }
}

void MapStore::deleteAll() {
  map_.clear();
  changed_.clear();
  deletedAll_ = true;
}

void MapStore::forEach(const std::function<void(std::string_view, const PrefValue&)>& visit) const {
  for (const auto& [key, slot] : map_) {
    visit(key, slot.value);
  }
}

std::size_t MapStore::size() const { return map_.size(); }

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

void MapStore::load(std::string key, PrefValue value) { map_.insert_or_assign(std::move(key), Slot{value, false}); }

}  // namespace casesim
