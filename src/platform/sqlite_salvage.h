#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casesim {

// One entry of the preference table as it lies on disk, not yet checked for meaning.
struct SalvagedRow {
  std::string key;
  std::int64_t kind = 0;
  std::int64_t value = 0;
  // The page it was read from, and whether every entry of that page read as one of ours, in key
  // order: where one did not, the page is damaged and the others on it may be too.
  std::uint32_t page = 0;
  bool pageIntact = true;
};

// Reads a damaged store file page by page, without SQLite, and returns every entry of a
// (key TEXT, kind INTEGER, value INTEGER) table found on a page of the table that still parses;
// pages that do not are skipped, so one bad page costs only its own entries. The page size and
// layout come from the header where it is sound and from the pages themselves where it is not.
// The table is walked from its root, so pages the file had freed (which still hold old entries)
// are left out; only below a damaged page are pages that belong nowhere else taken in. Pages in
// the file's write-ahead log replace the file's own, commit by commit, wherever the log's own
// checksums vouch for them. A file whose header is intact but names another schema version gives
// nothing: its entries might not mean what ours do.
std::vector<SalvagedRow> salvageRows(const std::filesystem::path& file, std::uint32_t schemaVersion);

// Every entry of the (key TEXT, kind INTEGER, value INTEGER) table whose root is page `root` of the
// store file open as `fd`, in key order, read from the file's pages without SQLite, which spends
// far longer on each row; `take` returns false to stop. Only for a store whose log is empty and
// that nobody changes meanwhile. False, at once, wherever the file is not as SQLite writes a sound
// store of ours (not UTF-8, an entry of another shape or spilling into overflow pages, keys out of
// order, a page that does not hold together): what was taken is then to be thrown away, and SQLite
// to read the file.
bool readTable(int fd, std::uint32_t root,
               const std::function<bool(std::string_view key, std::int64_t kind, std::int64_t value)>& take);

// What the write-ahead log beside a store holds, as SQLite will replay it and beyond.
struct LogCheck {
  std::uint32_t pageSize = 0;
  // Frames SQLite replays: those up to the last commit before the first frame that fails its
  // checksum or belongs to an older generation of the log.
  std::size_t replayed = 0;
  // Commits after that point whose frames are sound: saved frames SQLite would silently drop.
  std::size_t droppedCommits = 0;
};
// Empty when there is no log, or nothing in it.
std::optional<LogCheck> checkLog(const std::filesystem::path& log);

// The store file as SQLite would read it with its log replayed (at most its first `frames`
// frames), as a plain file without a log: for reading a store that must not be touched, and for
// copying it. Empty when the file cannot be read.
std::optional<std::string> imageWithLog(const std::filesystem::path& file,
                                        std::size_t frames = static_cast<std::size_t>(-1));
// The same for a store a connection of ours holds, read through `fd`, a descriptor open on it that
// stays open: closing any descriptor on the file lets go of every lock the process holds on it,
// SQLite's included.
std::optional<std::string> imageWithLog(int fd, const std::filesystem::path& file, std::size_t frames);

}  // namespace casesim
