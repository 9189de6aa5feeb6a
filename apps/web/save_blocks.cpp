/*
 * Groups a save's keys into numbered blocks and converts between blocks, frames and single
 * records. For writing, BlockGrouper sorts records into ItemBlocks and one run of other keys, then
 * lays them out as a frame. For reading, FrameReader cuts a frame into blocks and BlockReader
 * yields each block's entries, choosing the decoder from the first bytes. Damage at either level
 * sticks, and callers must ask failed() after the last entry, because running out of entries looks
 * the same.
 */
#include "save_blocks.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "economy/keys.h"

namespace casesim::web {

namespace {

// A state byte's two halves.
constexpr int kStateBits = 2;
constexpr std::uint8_t kStateMask = 3;
// Two bits can also hold 3, which stands for no type and is read as damage.
constexpr std::uint8_t kLargestState = kFloatType + 1;

// The added 1 keeps 0 free for kAbsent: an int is state 1, a float state 2.
std::uint8_t stateOf(const PrefValue& value) {
  return static_cast<std::uint8_t>((value.type == PrefValue::Type::Int ? kIntType : kFloatType) + 1);
}

// Block 1 starts at item 1 and block 2 at 2049. Blocks count from 1 here; the product is taken in
// 64 bits so that a large id read from a frame does not overflow.
std::int64_t firstItemOf(std::uint32_t block) { return std::int64_t{block - 1} * kItemsPerBlock + 1; }

// The last block ends at INT32_MAX, short of a whole block.
std::int64_t lastItemOf(std::uint32_t block) {
  return std::min<std::int64_t>(firstItemOf(block) + kItemsPerBlock - 1, INT32_MAX);
}

bool isItemBlock(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kBlockMarkSize && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == kItemBlockTag;
}

// Wider than isItemBlock: it also catches tags this code has no decoder for, which BlockReader
// then refuses.
bool isMarked(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kBlockMarkSize && bytes[0] == 0 && bytes[1] == 0 && bytes[2] > kFloatType;
}

}  // namespace

std::uint32_t blockOf(std::string_view key) {
  const std::optional<keys::ItemRecordKey> item = keys::parseItemKey(key);
  if (!item) return kOtherKeysBlock;
  // Subtracting 1 first keeps item 2048 in block 1 and puts 2049 in block 2.
  return static_cast<std::uint32_t>((item->number - 1) / kItemsPerBlock) + 1;
}

std::uint32_t BlockIndex::add(std::string_view key) {
  const std::uint32_t block = blockOf(key);
  // Looking up by view first avoids building a string for a key that is already known.
  if (block == kOtherKeysBlock && !otherKeys_.contains(key)) otherKeys_.emplace(key);
  return block;
}

void BlockIndex::forEachOtherKey(const std::function<void(std::string_view)>& visit) const {
  for (const std::string& key : otherKeys_) visit(key);
}

// bits_ keeps its old contents: writeTo reads a value only where the state says one is present.
void ItemBlock::reset(std::uint32_t block) {
  first_ = firstItemOf(block);
  last_ = lastItemOf(block);
  span_ = 0;
  states_.fill(kAbsent);
}

void ItemBlock::set(std::int32_t number, bool isValue, const PrefValue& value) {
  const auto at = static_cast<std::size_t>(number - first_);
  const int shift = isValue ? kStateBits : 0;
  // Clears this key's two bits before setting them, so a repeated set replaces the type and leaves
  // the other key alone. An int item with a float "Value" gives 1 | 2 << 2 = 9.
  states_[at] = static_cast<std::uint8_t>((states_[at] & ~(kStateMask << shift)) | stateOf(value) << shift);
  bits_[2 * at + (isValue ? 1 : 0)] = bitsOf(value);
  // The span reaches the highest number set, whatever the order of calls; gaps below it stay
  // absent.
  span_ = std::max(span_, static_cast<std::int32_t>(at) + 1);
}

// Counts the values first so that the buffer grows once. Two items, the first with both keys and
// the second with one, take 3 + 2 + 2 + 4 * 3 = 19 bytes.
void ItemBlock::writeTo(RecordWriter& writer) const {
  std::size_t values = 0;
  for (std::int32_t i = 0; i < span_; ++i)
    values += (states_[i] & kStateMask ? 1 : 0) + (states_[i] >> kStateBits ? 1 : 0);
  std::uint8_t* p = writer.grow(kBlockMarkSize + 2 + static_cast<std::size_t>(span_) + 4 * values);
  *p++ = 0;
  *p++ = 0;
  *p++ = kItemBlockTag;
  *p++ = static_cast<std::uint8_t>(span_);
  *p++ = static_cast<std::uint8_t>(span_ >> 8);
  p = std::copy_n(states_.begin(), span_, p);
  // Values carry no number of their own, so this order must match the one nextItem walks.
  for (std::int32_t i = 0; i < span_; ++i) {
    for (int half = 0; half < 2; ++half) {
      if ((states_[i] >> (kStateBits * half) & kStateMask) == kAbsent) continue;
      writeU32(p, bits_[2 * i + half]);
      p += 4;
    }
  }
}

// A marked block gives records_ an empty span, so that reader neither yields nor fails and the
// outcome rests on failed_. An unmarked one is left wholly to records_.
BlockReader::BlockReader(std::uint32_t id, std::span<const std::uint8_t> bytes)
    : records_(isMarked(bytes) ? std::span<const std::uint8_t>{} : bytes), bytes_(bytes), items_(isItemBlock(bytes)) {
  if (!isMarked(bytes)) return;
  if (!items_ || id == kOtherKeysBlock || bytes.size() < kBlockMarkSize + 2) {
    fail();
    return;
  }
  first_ = firstItemOf(id);
  span_ = bytes[kBlockMarkSize] | static_cast<std::size_t>(bytes[kBlockMarkSize + 1]) << 8;
  valueAt_ = kBlockMarkSize + 2 + span_;
  // Keeps the numbers within the block and the state bytes within the data. An id past the last
  // block has negative room, -1 for the first such id, so even a span of 0 fails.
  if (static_cast<std::int64_t>(span_) > lastItemOf(id) - first_ + 1 || valueAt_ > bytes.size()) fail();
}

std::optional<ItemRecord> BlockReader::fail() {
  failed_ = true;
  number_ = span_;
  return std::nullopt;
}

// Key text is built in key_, which the next call reuses.
std::optional<Record> BlockReader::next() {
  if (!items_) return records_.next();
  const std::optional<ItemRecord> item = nextItem();
  if (!item) return std::nullopt;
  return Record{item->isValue ? keys::itemValueKey(item->number, key_) : keys::itemKey(item->number, key_),
                item->value};
}

// Steps through the states half by half, while valueAt_ moves only when a key is present. State 9
// yields an int for the item, then a float for its "Value".
std::optional<ItemRecord> BlockReader::nextItem() {
  while (!failed_ && number_ < span_) {
    const std::uint8_t state = bytes_[kBlockMarkSize + 2 + number_];
    // The upper four bits carry nothing and must be zero.
    if (state >> (2 * kStateBits) != 0) return fail();
    const int half = half_;
    const auto type = static_cast<std::uint8_t>(state >> (kStateBits * half) & kStateMask);
    const auto number = static_cast<std::int32_t>(first_ + static_cast<std::int64_t>(number_));
    // The position moves on before the absent check, or an absent key would be read again forever.
    if (half_ == 1) ++number_;
    half_ ^= 1;
    if (type == kAbsent) continue;
    if (type > kLargestState || valueAt_ + 4 > bytes_.size()) return fail();
    const std::uint32_t bits = readU32(bytes_.data() + valueAt_);
    valueAt_ += 4;
    return ItemRecord{number, half == 1, valueOf(static_cast<std::uint8_t>(type - 1), bits)};
  }
  // Bytes beyond the last value are damage too: a block is always written whole.
  if (!failed_ && valueAt_ != bytes_.size()) return fail();
  return std::nullopt;
}

FrameReader::FrameReader(std::span<const std::uint8_t> frame) : frame_(frame) {
  // One byte of flags and four of block count.
  if (frame.size() < 5) {
    failed_ = true;
    return;
  }
  left_ = readU32(frame.data() + 1);
  at_ = 5;
}

std::optional<FrameBlock> FrameReader::next() {
  if (failed_) return std::nullopt;
  if (left_ == 0) {
    // After the last block the frame must end exactly; leftover bytes mark it failed.
    failed_ = at_ != frame_.size();
    return std::nullopt;
  }
  if (frame_.size() - at_ < 8) {
    failed_ = true;
    return std::nullopt;
  }
  const std::uint32_t id = readU32(frame_.data() + at_);
  const std::uint32_t length = readU32(frame_.data() + at_ + 4);
  at_ += 8;
  // Compared with what remains, since at_ + length could wrap where size_t has 32 bits.
  if (frame_.size() - at_ < length) {
    failed_ = true;
    return std::nullopt;
  }
  const FrameBlock block{id, frame_.subspan(at_, length)};
  at_ += length;
  --left_;
  return block;
}

bool forEachFrameRecord(std::span<const std::uint8_t> frame,
                        const std::function<void(std::string_view, const PrefValue&)>& visit) {
  FrameReader blocks(frame);
  while (const std::optional<FrameBlock> block = blocks.next()) {
    BlockReader reader(block->id, block->bytes);
    while (const std::optional<Record> record = reader.next()) visit(record->key, record->value);
    // Stops at the first damaged block, so later blocks are not visited.
    if (reader.failed()) return false;
  }
  return !blocks.failed();
}

bool forEachFrameEntry(std::span<const std::uint8_t> frame, const std::function<void(const ItemRecord&)>& item,
                       const std::function<void(const Record&)>& record) {
  FrameReader blocks(frame);
  while (const std::optional<FrameBlock> block = blocks.next()) {
    BlockReader reader(block->id, block->bytes);
    if (reader.itemsOnly()) {
      while (const std::optional<ItemRecord> read = reader.nextItem()) item(*read);
    } else {
      while (const std::optional<Record> read = reader.next()) record(*read);
    }
    if (reader.failed()) return false;
  }
  return !blocks.failed();
}

namespace {

// Records grouped by block in one pass, in any order: the items of each item block, every other
// key in the order it comes.
class BlockGrouper {
 public:
  // A repeated item key replaces the earlier value, while a repeated other key is written again.
  // One key that cannot be encoded keeps encoded_ false for good.
  void add(std::string_view key, const PrefValue& value) {
    const std::optional<keys::ItemRecordKey> item = keys::parseItemKey(key);
    if (!item) {
      encoded_ = others_.putRecord(key, value) && encoded_;
      return;
    }
    const auto id = static_cast<std::uint32_t>((item->number - 1) / kItemsPerBlock) + 1;
    std::unique_ptr<ItemBlock>& block = items_[id];
    if (!block) {
      block = std::make_unique<ItemBlock>();
      block->reset(id);
    }
    block->set(item->number, item->isValue, value);
  }
  bool encoded() const { return encoded_; }

  // The blocks as one frame that replaces everything.
  std::vector<std::uint8_t> frame() const {
    RecordWriter frame;
    frame.putFlags(kDeleteAllFlag);
    const bool hasOthers = !others_.bytes().empty();
    // The count comes before the blocks, so the block of other keys is counted only if it will be
    // written.
    frame.putCount(static_cast<std::uint32_t>(items_.size() + (hasOthers ? 1 : 0)));
    if (hasOthers) {
      frame.beginBlock(kOtherKeysBlock);
      frame.putBytes(others_.bytes());
      frame.endBlock();
    }
    for (const auto& [id, block] : items_) {
      frame.beginBlock(id);
      block->writeTo(frame);
      frame.endBlock();
    }
    return frame.bytes();
  }

 private:
  RecordWriter others_;
  // Ordered by id, so item blocks are written in ascending order; each is allocated only when its
  // first item comes.
  std::map<std::uint32_t, std::unique_ptr<ItemBlock>> items_;
  bool encoded_ = true;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> blocksOf(std::span<const std::uint8_t> records) {
  BlockGrouper grouper;
  RecordReader reader(records);
  while (const std::optional<Record> record = reader.next()) grouper.add(record->key, record->value);
  // encoded() needs no check here: a key read from a record has a 16-bit length, which putRecord
  // accepts.
  if (reader.failed()) return std::nullopt;
  return grouper.frame();
}

std::optional<std::vector<std::uint8_t>> blocksOfFrame(std::span<const std::uint8_t> frame) {
  BlockGrouper grouper;
  if (!forEachFrameRecord(frame, [&](std::string_view key, const PrefValue& value) { grouper.add(key, value); }))
    return std::nullopt;
  return grouper.frame();
}

std::vector<std::uint8_t> blocksOf(const PreferenceStore& store) {
  BlockGrouper grouper;
  store.forEach([&](std::string_view key, const PrefValue& value) { grouper.add(key, value); });
  // A store's keys have no such bound. A real frame has at least 5 bytes, so an empty result can
  // only mean failure.
  if (!grouper.encoded()) return {};
  return grouper.frame();
}

}  // namespace casesim::web
