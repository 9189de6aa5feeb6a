#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace casesim {

// A stored value holds one type; reading it as the other type reads as absent.
struct PrefValue {
  enum class Type : std::uint8_t { Int, Float };
  Type type = Type::Int;
  std::int32_t i = 0;
  float f = 0.0f;

  static PrefValue ofInt(std::int32_t v) { return {Type::Int, v, 0.0f}; }
  static PrefValue ofFloat(float v) { return {Type::Float, 0, v}; }
  bool operator==(const PrefValue&) const = default;
};

// The game's persistent key-value store. Reads and writes hit memory; commit() is called by the
// engine at the end of every frame and makes that frame's changes durable in one step.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual std::int32_t getInt(std::string_view key) const = 0;
  virtual float getFloat(std::string_view key) const = 0;
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual void deleteAll() = 0;

  // Typed look-up for tools: empty when the key is absent or holds the other type.
  virtual std::optional<std::int32_t> findInt(std::string_view key) const = 0;
  virtual std::optional<float> findFloat(std::string_view key) const = 0;
  virtual std::optional<PrefValue> find(std::string_view key) const = 0;
  // Every key and value, in no particular order.
  virtual void forEach(const std::function<void(std::string_view, const PrefValue&)>& visit) const = 0;
  virtual std::size_t size() const = 0;
  // find() of the numbered keys prefix + n + suffix, n = first, first + 1, ... in plain decimal,
  // out[k] for n = first + k: how a list of records is read without making a key for each.
  virtual void findNumbered(std::string_view prefix, std::int32_t first, std::string_view suffix,
                            std::span<std::optional<PrefValue>> out) const {
    std::string key;
    for (std::size_t k = 0; k < out.size(); ++k) {
      key.assign(prefix);
      key += std::to_string(static_cast<std::int64_t>(first) + static_cast<std::int64_t>(k));
      key += suffix;
      out[k] = find(key);
    }
  }

  // End of frame: persist what changed since the last commit. A frame that changed nothing costs
  // nothing. Returns false if persisting failed (the in-memory state stays and is retried).
  virtual bool commit() = 0;
  // At exit.
  virtual bool flush() { return commit(); }
};

}  // namespace casesim
