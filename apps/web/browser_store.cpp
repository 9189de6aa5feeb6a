/*
 * Loads a save into memory and, at each commit, packs the changed keys into whole blocks for the
 * page. Both loaders check all their input first, then append the entries and call finishLoading
 * once at the end. index_ is filled by loading and by persist, because writeFrame learns from it
 * which non-item keys to look up. persist turns written keys into block numbers, and writeFrame
 * builds those blocks in writer_ from the store's current values.
 */
#include "browser_store.h"

#include <optional>
#include <set>

#include "economy/keys.h"

namespace casesim::web {
namespace {

// Damaged bytes load nothing, so the whole save is read through once before any of it is loaded.
bool readsWhole(std::span<const std::uint8_t> records) {
  RecordReader reader(records);
  while (reader.next()) continue;
  return !reader.failed();
}

}  // namespace

bool BrowserStore::loadSaved(std::span<const std::uint8_t> records) {
  if (!readsWhole(records)) return false;
  RecordReader reader(records);
  while (const std::optional<Record> record = reader.next()) {
    index_.add(record->key);
    append(record->key, record->value);
  }
  finishLoading();
  return true;
}

// Item records go in by number, without making their keys' text.
bool BrowserStore::loadBlocks(std::span<const std::uint8_t> frame) {
  // A pass that only looks for damage: entries are visited before a later block proves bad, so
  // loading at once could leave half a save in the store.
  if (!forEachFrameEntry(
          frame, [](const ItemRecord&) {}, [](const Record&) {}))
    return false;
  forEachFrameEntry(
      frame,
      [&](const ItemRecord& item) {
        appendNumbered(keys::kItemPrefix, static_cast<std::uint32_t>(item.number),
                       item.isValue ? keys::kItemValueSuffix : std::string_view(), item.value);
      },
      [&](const Record& record) {
        // A plain record with an item key means its block was kept as a run of records. add()
        // stands first so that it still runs once outdated_ is true.
        outdated_ = index_.add(record.key) != kOtherKeysBlock || outdated_;
        append(record.key, record.value);
      });
  finishLoading();
  return true;
}

void BrowserStore::writeItemBlock(std::uint32_t block) {
  items_.reset(block);
  const auto first = static_cast<std::int32_t>(items_.first());
  // Taken from the bounds because the last possible block holds 2,047 numbers, not 2,048.
  const auto count = static_cast<std::size_t>(items_.last() - items_.first() + 1);
  numbers_.resize(count);
  values_.resize(count);
  findNumbered(keys::kItemPrefix, first, {}, numbers_);
  findNumbered(keys::kItemPrefix, first, keys::kItemValueSuffix, values_);
  for (std::size_t k = 0; k < count; ++k) {
    const auto number = static_cast<std::int32_t>(first + static_cast<std::int32_t>(k));
    if (numbers_[k]) items_.set(number, false, *numbers_[k]);
    if (values_[k]) items_.set(number, true, *values_[k]);
  }
  items_.writeTo(writer_);
}

bool BrowserStore::writeFrame(bool deletedAll, const std::set<std::uint32_t>& blocks) {
  writer_.clear();
  writer_.putFlags(deletedAll ? kDeleteAllFlag : 0);
  writer_.putCount(static_cast<std::uint32_t>(blocks.size()));
  bool encoded = true;
  for (const std::uint32_t block : blocks) {
    writer_.beginBlock(block);
    if (block == kOtherKeysBlock) {
      index_.forEachOtherKey([&](std::string_view key) {
        // A remembered key without a value is skipped, so it drops out of the rewritten block.
        if (const std::optional<PrefValue> value = find(key)) encoded = writer_.putRecord(key, *value) && encoded;
      });
    } else {
      writeItemBlock(block);
    }
    writer_.endBlock();
  }
  return encoded;
}

bool BrowserStore::persist(const FrameChanges& changes) {
  if (readOnly_) return false;
  // After a delete-all only what was written since is held; a failed commit offers it again.
  if (changes.deletedAll) index_.clear();
  std::set<std::uint32_t> changed;
  for (const WrittenKey& written : changes.written) changed.insert(index_.add(written.key));
  // A key that cannot be encoded makes this false before the sink is called.
  return writeFrame(changes.deletedAll, changed) && sink_(writer_.bytes());
}

}  // namespace casesim::web
