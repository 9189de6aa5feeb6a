#include "save_blocks.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "economy/keys.h"

namespace casesim::web {

std::uint32_t blockOf(std::string_view key) {
  const std::optional<keys::ItemRecordKey> item = keys::parseItemKey(key);
  if (!item) return kOtherKeysBlock;
  return static_cast<std::uint32_t>((item->number - 1) / kItemsPerBlock) + 1;
}

std::uint32_t BlockIndex::add(std::string_view key) {
  const std::uint32_t block = blockOf(key);
  if (block == kOtherKeysBlock && !otherKeys_.contains(key)) otherKeys_.emplace(key);
  return block;
}

void BlockIndex::forEachKey(std::uint32_t block, const std::function<void(std::string_view)>& visit) const {
  if (block == kOtherKeysBlock) {
    for (const std::string& key : otherKeys_) visit(key);
    return;
  }
  // The last block ends at INT32_MAX, short of a whole block.
  const std::int64_t first = std::int64_t{block - 1} * kItemsPerBlock + 1;
  const std::int64_t last = std::min<std::int64_t>(first + kItemsPerBlock - 1, INT32_MAX);
  for (std::int64_t n = first; n <= last; ++n) {
    visit(keys::itemKey(static_cast<std::int32_t>(n), buffer_));
    visit(keys::itemValueKey(static_cast<std::int32_t>(n), buffer_));
  }
}

namespace {

// Records grouped by block in one pass, in the order they come.
class BlockGrouper {
 public:
  void add(std::string_view key, const PrefValue& value) {
    encoded_ = blocks_[blockOf(key)].putRecord(key, value) && encoded_;
  }
  bool encoded() const { return encoded_; }

  // The blocks as one frame that replaces everything.
  std::vector<std::uint8_t> frame() const {
    RecordWriter frame;
    frame.putFlags(kDeleteAllFlag);
    frame.putCount(static_cast<std::uint32_t>(blocks_.size()));
    for (const auto& [id, block] : blocks_) {
      frame.beginBlock(id);
      frame.putBytes(block.bytes());
      frame.endBlock();
    }
    return frame.bytes();
  }

 private:
  std::map<std::uint32_t, RecordWriter> blocks_;
  bool encoded_ = true;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> blocksOf(std::span<const std::uint8_t> records) {
  BlockGrouper grouper;
  RecordReader reader(records);
  while (const std::optional<Record> record = reader.next()) grouper.add(record->key, record->value);
  if (reader.failed()) return std::nullopt;
  return grouper.frame();
}

std::vector<std::uint8_t> blocksOf(const PreferenceStore& store) {
  BlockGrouper grouper;
  store.forEach([&](std::string_view key, const PrefValue& value) { grouper.add(key, value); });
  if (!grouper.encoded()) return {};
  return grouper.frame();
}

}  // namespace casesim::web
