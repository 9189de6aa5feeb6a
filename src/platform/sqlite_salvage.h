#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace casesim {

// One entry of the preference table as it lies on disk, not yet checked for meaning.
struct SalvagedRow {
  std::string key;
  std::int64_t kind = 0;
  std::int64_t value = 0;
};

// Reads a damaged store file page by page, without SQLite, and returns every entry of a
// (key TEXT, kind INTEGER, value INTEGER) table found on a page that still parses; pages that do
// not are skipped, so one bad page costs only its own entries. Pages in the file's write-ahead
// log, up to its last complete commit, replace the file's own. A file whose header is intact but
// names another schema version gives nothing: its entries might not mean what ours do.
std::vector<SalvagedRow> salvageRows(const std::filesystem::path& file, std::uint32_t schemaVersion);

}  // namespace casesim
