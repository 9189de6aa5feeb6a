#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record_codec.h"

namespace casesim::web {

// The browser keeps a save in a few large records, not one per key: reading 200,000 small records
// costs far more than reading the same bytes in a few dozen. Items n in
// [(b - 1) * kItemsPerBlock + 1, b * kItemsPerBlock] (both keys of the pair) live in block b from 1;
// every other key lives in block kOtherKeysBlock. A block is always written whole.
// 2,048 items make a block of about 70 KB: a save of 100,000 items is 50 records, and a frame that
// changes one item re-encodes 4,096 records, about a millisecond.
inline constexpr std::int32_t kItemsPerBlock = 2048;
inline constexpr std::uint32_t kOtherKeysBlock = 0;

std::uint32_t blockOf(std::string_view key);

// The keys each block may hold: those of an item block follow from its number, the few others
// are remembered.
class BlockIndex {
 public:
  // Notes that `key` is held; returns its block.
  std::uint32_t add(std::string_view key);
  void clear() { otherKeys_.clear(); }
  // Every key block `block` may hold, in a fixed order.
  void forEachKey(std::uint32_t block, const std::function<void(std::string_view)>& visit) const;

 private:
  std::set<std::string, std::less<>> otherKeys_;
  mutable std::string buffer_;
};

// Plain records (record_codec.h), grouped into blocks as one frame that replaces everything; empty
// when the records are damaged.
std::optional<std::vector<std::uint8_t>> blocksOf(std::span<const std::uint8_t> records);
// Every record of `store` the same way; empty when a key cannot be encoded.
std::vector<std::uint8_t> blocksOf(const PreferenceStore& store);

}  // namespace casesim::web
