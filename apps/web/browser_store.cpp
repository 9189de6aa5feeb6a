#include "browser_store.h"

#include <string>
#include <utility>
#include <vector>

namespace casesim::web {

bool BrowserStore::loadSaved(std::span<const std::uint8_t> records) {
  std::vector<std::pair<std::string, PrefValue>> read;
  RecordReader reader(records);
  while (const std::optional<Record> record = reader.next()) read.emplace_back(std::string(record->key), record->value);
  if (reader.failed()) return false;
  reserve(read.size());
  for (auto& [key, value] : read) load(std::move(key), value);
  return true;
}

bool BrowserStore::persist(const FrameChanges& changes) {
  if (readOnly_) return false;
  writer_.clear();
  writer_.putFlags(changes.deletedAll ? kDeleteAllFlag : 0);
  writer_.putCount(static_cast<std::uint32_t>(changes.written.size()));
  for (const Entry* entry : changes.written)
    if (!writer_.putRecord(entry->first, entry->second.value)) return false;
  return sink_(writer_.bytes());
}

}  // namespace casesim::web
