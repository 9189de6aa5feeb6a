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
  blocks_.insert(block);
  if (block == kOtherKeysBlock && !otherKeys_.contains(key)) otherKeys_.emplace(key);
  return block;
}

void BlockIndex::clear() {
  blocks_.clear();
  otherKeys_.clear();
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

std::optional<std::vector<std::uint8_t>> blocksOf(std::span<const std::uint8_t> records) {
  std::map<std::uint32_t, RecordWriter> blocks;
  RecordReader reader(records);
  while (const std::optional<Record> record = reader.next()) blocks[blockOf(record->key)].putRecord(record->key, record->value);
  if (reader.failed()) return std::nullopt;
  RecordWriter frame;
  frame.putFlags(kDeleteAllFlag);
  frame.putCount(static_cast<std::uint32_t>(blocks.size()));
  for (const auto& [id, block] : blocks) {
    frame.beginBlock(id);
    frame.putBytes(block.bytes());
    frame.endBlock();
  }
  return frame.bytes();
}

}  // namespace casesim::web
