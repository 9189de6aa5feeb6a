#pragma once

#include <array>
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
// 2,048 items make an item block of about 18 KB: a save of 100,000 items is 50 records, and a
// frame that changes one item re-encodes 2,048 items.
inline constexpr std::int32_t kItemsPerBlock = 2048;
inline constexpr std::uint32_t kOtherKeysBlock = 0;

// A block's first bytes say how it is encoded. A run of records (record_codec.h) never starts
// with a key length of 0 followed by a type byte above kFloatType, so those three bytes mark the
// other encodings; builds that only know runs of records take such a block for damage and leave
// the save alone. An empty block is an empty run of records.
//
// An item block (kItemBlockTag), for block b: the mark, u16 span (how many item numbers from the
// block's first it describes; later ones are absent), one state byte per number, then the values
// of the keys present, 4 bytes each (int32 or the float's bits), number by number, "item" + n
// before "item" + n + "Value". A state byte holds the type of "item" + n in bits 0-1 and that of
// "item" + n + "Value" in bits 2-3: kAbsent, or kIntType + 1, kFloatType + 1. About 9 bytes an
// item where a run of records takes 35.
inline constexpr std::uint8_t kItemBlockTag = 2;
inline constexpr std::size_t kBlockMarkSize = 3;
inline constexpr std::uint8_t kAbsent = 0;

std::uint32_t blockOf(std::string_view key);

// The keys each block may hold: those of an item block follow from its number, the few others
// are remembered.
class BlockIndex {
 public:
  // Notes that `key` is held; returns its block.
  std::uint32_t add(std::string_view key);
  void clear() { otherKeys_.clear(); }
  // Every key block `block` may hold other than its items, in a fixed order.
  void forEachOtherKey(const std::function<void(std::string_view)>& visit) const;

 private:
  std::set<std::string, std::less<>> otherKeys_;
};

// The two keys of every item number of one item block, collected in any order and written
// as one item block.
class ItemBlock {
 public:
  void reset(std::uint32_t block);
  // The item numbers the block holds.
  std::int64_t first() const { return first_; }
  std::int64_t last() const { return last_; }
  // `number` must lie in [first(), last()].
  void set(std::int32_t number, bool isValue, const PrefValue& value);
  // The block's bytes, between writer.beginBlock and endBlock.
  void writeTo(RecordWriter& writer) const;

 private:
  std::int64_t first_ = 1;
  std::int64_t last_ = 0;
  std::int32_t span_ = 0;
  std::array<std::uint8_t, kItemsPerBlock> states_{};
  std::array<std::uint32_t, 2 * kItemsPerBlock> bits_{};
};

// Reads the records of block `id`, whatever its encoding. Damage (a truncated block, an unknown
// mark or state, an item block that is not one of items) ends the reading for good and marks it
// failed.
// One key of an item record: "item" + number, or its "Value".
struct ItemRecord {
  std::int32_t number = 0;
  bool isValue = false;
  PrefValue value;
};

class BlockReader {
 public:
  BlockReader(std::uint32_t id, std::span<const std::uint8_t> bytes);
  // Empty at the end or on damage; failed() tells which. The key stays valid until the next call.
  std::optional<Record> next();
  bool failed() const { return failed_ || records_.failed(); }
  // True when every key read is an item record of the block's own numbers.
  bool itemsOnly() const { return items_; }
  // next() of an item block without making key text; only while itemsOnly().
  std::optional<ItemRecord> nextItem();

 private:
  std::optional<ItemRecord> fail();

  RecordReader records_;
  std::span<const std::uint8_t> bytes_;
  bool items_ = false;
  bool failed_ = false;
  std::int64_t first_ = 0;
  std::size_t span_ = 0;
  std::size_t number_ = 0;  // index of the item number being read, from 0
  int half_ = 0;            // 0 "item" + n, 1 its "Value"
  std::size_t valueAt_ = 0;
  std::string key_;
};

// A frame (record_codec.h), block by block; its flags do not matter to reading.
struct FrameBlock {
  std::uint32_t id = 0;
  std::span<const std::uint8_t> bytes;
};
class FrameReader {
 public:
  explicit FrameReader(std::span<const std::uint8_t> frame);
  // Empty at the end or on damage (a truncated frame, bytes beyond its last block).
  std::optional<FrameBlock> next();
  bool failed() const { return failed_; }

 private:
  std::span<const std::uint8_t> frame_;
  std::uint32_t left_ = 0;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// Calls visit(key, value) for every record of every block of `frame`; false when the
// frame or a block of it is damaged (visit may have seen records before that).
bool forEachFrameRecord(std::span<const std::uint8_t> frame,
                        const std::function<void(std::string_view, const PrefValue&)>& visit);
// The same for a frame being loaded: item blocks as item records, every other block as records.
bool forEachFrameEntry(std::span<const std::uint8_t> frame, const std::function<void(const ItemRecord&)>& item,
                       const std::function<void(const Record&)>& record);

// Plain records (record_codec.h), or a frame's blocks in any encoding, grouped into blocks as one
// frame that replaces everything; empty when they are damaged.
std::optional<std::vector<std::uint8_t>> blocksOf(std::span<const std::uint8_t> records);
std::optional<std::vector<std::uint8_t>> blocksOfFrame(std::span<const std::uint8_t> frame);
// Every record of `store` the same way; empty when a key cannot be encoded.
std::vector<std::uint8_t> blocksOf(const PreferenceStore& store);

}  // namespace casesim::web
