#include "platform/sqlite_salvage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace casesim {
namespace {

namespace fs = std::filesystem;

using Bytes = std::string_view;

constexpr std::size_t kFileHeaderSize = 100;
constexpr std::size_t kDefaultPageSize = 4096;
constexpr std::size_t kWalHeaderSize = 32;
constexpr std::size_t kWalFrameHeaderSize = 24;
constexpr unsigned char kIndexInteriorPage = 0x02;
constexpr unsigned char kTableInteriorPage = 0x05;
constexpr unsigned char kIndexLeafPage = 0x0a;
constexpr unsigned char kTableLeafPage = 0x0d;
// Our stores make the preference table first, so its root is page 2 when page 1 cannot say.
constexpr std::uint32_t kFirstTableRoot = 2;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t bigEndian(Bytes bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::uint32_t littleEndian(Bytes bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// SQLite's variable-length integer: seven bits a byte, high bit set while more follow; a ninth
// byte carries eight bits. Empty when it runs past the end.
std::optional<std::uint64_t> readVarint(Bytes bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= bytes.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) return value;
  }
  return value;
}

bool validPageSize(std::size_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// --- The write-ahead log ---------------------------------------------------------------------

struct LogFrame {
  std::uint32_t page = 0;
  std::uint32_t sizeAfterCommit = 0;  // non-zero on the frame that ends a commit
  Bytes data;
  bool current = false;  // carries the header's salt: written since the log last started over
  bool sound = false;    // current, and its checksum holds against the frame before it
};

struct Log {
  std::uint32_t pageSize = 0;
  std::vector<LogFrame> frames;
  std::size_t replayed = 0;  // frames SQLite replays
};

// The log's checksum: pairs of 32-bit words in the byte order the log's magic names.
void addChecksum(Bytes data, bool bigEndianWords, std::uint32_t& s0, std::uint32_t& s1) {
  for (std::size_t at = 0; at + 8 <= data.size(); at += 8) {
    s0 += (bigEndianWords ? bigEndian(data, at, 4) : littleEndian(data, at)) + s1;
    s1 += (bigEndianWords ? bigEndian(data, at + 4, 4) : littleEndian(data, at + 4)) + s0;
  }
}

std::optional<Log> parseLog(Bytes log) {
  if (log.size() < kWalHeaderSize) return std::nullopt;
  const std::uint32_t magic = bigEndian(log, 0, 4);
  const std::uint32_t pageSize = bigEndian(log, 8, 4);
  if ((magic & ~1u) != 0x377f0682u || !validPageSize(pageSize)) return std::nullopt;
  const bool bigEndianWords = (magic & 1u) != 0;
  std::uint32_t s0 = 0, s1 = 0;
  addChecksum(log.substr(0, 24), bigEndianWords, s0, s1);
  if (s0 != bigEndian(log, 24, 4) || s1 != bigEndian(log, 28, 4)) return std::nullopt;
  Log parsed;
  parsed.pageSize = pageSize;
  const Bytes salt = log.substr(16, 8);
  // The chain as SQLite follows it, and the stored sums a frame is checked against by itself.
  std::uint32_t chain0 = s0, chain1 = s1, stored0 = s0, stored1 = s1;
  bool chainHolds = true;
  for (std::size_t at = kWalHeaderSize; at + kWalFrameHeaderSize + pageSize <= log.size();
       at += kWalFrameHeaderSize + pageSize) {
    LogFrame frame;
    frame.page = bigEndian(log, at, 4);
    frame.sizeAfterCommit = bigEndian(log, at + 4, 4);
    frame.data = log.substr(at + kWalFrameHeaderSize, pageSize);
    frame.current = log.substr(at + 8, 8) == salt;
    const std::uint32_t want0 = bigEndian(log, at + 16, 4), want1 = bigEndian(log, at + 20, 4);
    std::uint32_t own0 = stored0, own1 = stored1;
    addChecksum(log.substr(at, 8), bigEndianWords, own0, own1);
    addChecksum(frame.data, bigEndianWords, own0, own1);
    frame.sound = frame.current && frame.page != 0 && own0 == want0 && own1 == want1;
    if (chainHolds) {
      addChecksum(log.substr(at, 8), bigEndianWords, chain0, chain1);
      addChecksum(frame.data, bigEndianWords, chain0, chain1);
      chainHolds = frame.current && frame.page != 0 && chain0 == want0 && chain1 == want1;
      if (chainHolds && frame.sizeAfterCommit != 0) parsed.replayed = parsed.frames.size() + 1;
    }
    stored0 = want0;
    stored1 = want1;
    parsed.frames.push_back(frame);
  }
  return parsed;
}

// Page number (from 1) to its latest committed contents.
using Pages = std::map<std::uint32_t, Bytes>;

Pages pagesOfFile(Bytes file, std::size_t pageSize) {
  Pages pages;
  for (std::size_t at = 0; at + pageSize <= file.size(); at += pageSize) {
    pages[static_cast<std::uint32_t>(at / pageSize + 1)] = file.substr(at, pageSize);
  }
  return pages;
}

// Applies the frames that `take` accepts, a commit at a time: a commit ends at a frame that
// records the database size.
template <class Take>
void applyLog(const Log& log, Pages& pages, Take&& take) {
  Pages pending;
  for (std::size_t i = 0; i < log.frames.size(); ++i) {
    const LogFrame& frame = log.frames[i];
    if (!take(i, frame)) continue;
    pending[frame.page] = frame.data;
    if (frame.sizeAfterCommit != 0) {
      for (auto& [number, page] : pending) pages[number] = page;
      pending.clear();
      pages.erase(pages.upper_bound(frame.sizeAfterCommit), pages.end());
    }
  }
}

// --- Pages and records -------------------------------------------------------------------------

// Whether a page's b-tree header and cell pointers hold together; `headerAt` is 100 on page 1.
bool looksLikeBtreePage(Bytes page, std::size_t headerAt, std::size_t usable) {
  if (page.size() < headerAt + 12 || usable > page.size()) return false;
  const auto type = static_cast<unsigned char>(page[headerAt]);
  if (type != kIndexInteriorPage && type != kIndexLeafPage && type != kTableInteriorPage && type != kTableLeafPage)
    return false;
  const bool leaf = type == kIndexLeafPage || type == kTableLeafPage;
  const std::size_t cells = bigEndian(page, headerAt + 3, 2);
  std::size_t contentStart = bigEndian(page, headerAt + 5, 2);
  if (contentStart == 0) contentStart = 65536;
  const std::size_t pointers = headerAt + (leaf ? 8 : 12);
  if (pointers + 2 * cells > contentStart || contentStart > usable) return false;
  if (static_cast<unsigned char>(page[headerAt + 7]) > 60) return false;
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const std::size_t at = bigEndian(page, pointers + 2 * cell, 2);
    if (at < contentStart || at >= usable) return false;
  }
  return true;
}

bool isIndexPage(Bytes page, std::size_t headerAt) {
  const auto type = static_cast<unsigned char>(page[headerAt]);
  return type == kIndexInteriorPage || type == kIndexLeafPage;
}

// Body length of a record column of the given serial type; empty for floats and blobs.
std::optional<std::size_t> columnWidth(std::uint64_t type) {
  static constexpr std::size_t widths[] = {0, 1, 2, 3, 4, 6, 8};
  if (type <= 6) return widths[type];
  if (type == 8 || type == 9) return 0;
  if (type >= 13 && type % 2 == 1) return static_cast<std::size_t>((type - 13) / 2);
  return std::nullopt;
}

std::int64_t readInteger(Bytes bytes, std::size_t at, std::uint64_t type) {
  if (type == 8 || type == 9) return static_cast<std::int64_t>(type - 8);
  const std::size_t width = *columnWidth(type);
  std::uint64_t value = width > 0 && static_cast<unsigned char>(bytes[at]) >= 0x80 ? ~std::uint64_t{0} : 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return static_cast<std::int64_t>(value);
}

struct Column {
  std::uint64_t type = 0;
  Bytes body;
};

// A record's columns, filling the payload to the byte; empty if it does not parse.
std::optional<std::vector<Column>> parseColumns(Bytes payload) {
  std::size_t at = 0;
  const auto headerSize = readVarint(payload, at);
  if (!headerSize || *headerSize > payload.size() || *headerSize < at) return std::nullopt;
  std::vector<std::uint64_t> types;
  while (at < *headerSize) {
    const auto type = readVarint(payload, at);
    if (!type || at > *headerSize || !columnWidth(*type)) return std::nullopt;
    types.push_back(*type);
  }
  std::vector<Column> columns;
  std::size_t body = *headerSize;
  for (const std::uint64_t type : types) {
    const std::size_t width = *columnWidth(type);
    if (body + width > payload.size()) return std::nullopt;
    columns.push_back({type, payload.substr(body, width)});
    body += width;
  }
  if (body != payload.size()) return std::nullopt;
  return columns;
}

bool isText(const Column& c) { return c.type >= 13 && c.type % 2 == 1; }
bool isInteger(const Column& c) { return c.type <= 6 || c.type == 8 || c.type == 9; }

// A record of exactly (text, integer, integer).
std::optional<SalvagedRow> parseRecord(Bytes payload) {
  const auto columns = parseColumns(payload);
  if (!columns || columns->size() != 3 || !isText((*columns)[0]) || !isInteger((*columns)[1]) ||
      !isInteger((*columns)[2]) || (*columns)[1].type == 0 || (*columns)[2].type == 0)
    return std::nullopt;
  SalvagedRow row;
  row.key = std::string((*columns)[0].body);
  row.kind = readInteger((*columns)[1].body, 0, (*columns)[1].type);
  row.value = readInteger((*columns)[2].body, 0, (*columns)[2].type);
  return row;
}

// Every entry held on one page of an index tree (which is how a table without rowids is kept),
// and the pages below it. An entry too large for its page spills into overflow pages; ours never
// do, so those are skipped.
void salvagePage(std::uint32_t number, Bytes page, std::size_t headerAt, std::size_t usable,
                 std::vector<SalvagedRow>& rows, std::vector<std::uint32_t>& children) {
  const auto type = static_cast<unsigned char>(page[headerAt]);
  const bool interior = type == kIndexInteriorPage;
  const std::size_t cells = bigEndian(page, headerAt + 3, 2);
  const std::size_t pointers = headerAt + (interior ? 12 : 8);
  const std::size_t maxLocal = (usable - 12) * 64 / 255 - 23;
  const Bytes content = page.substr(0, usable);
  if (interior) children.push_back(bigEndian(page, headerAt + 8, 4));
  const std::size_t first = rows.size();
  bool intact = true;
  for (std::size_t cell = 0; cell < cells; ++cell) {
    std::size_t at = bigEndian(page, pointers + 2 * cell, 2);
    if (interior) {
      if (at + 4 > usable) {
        intact = false;
        continue;
      }
      children.push_back(bigEndian(page, at, 4));
      at += 4;
    }
    const auto payloadSize = readVarint(content, at);
    auto row = payloadSize && *payloadSize <= maxLocal && at + *payloadSize <= usable
                   ? parseRecord(content.substr(at, *payloadSize))
                   : std::nullopt;
    if (!row) {
      intact = false;
      continue;
    }
    // Keys are kept in ascending order of their bytes.
    if (rows.size() > first && !(rows.back().key < row->key)) intact = false;
    row->page = number;
    rows.push_back(std::move(*row));
  }
  for (std::size_t i = first; i < rows.size(); ++i) rows[i].pageIntact = intact;
}

// --- Layout --------------------------------------------------------------------------------------

struct Layout {
  std::size_t pageSize = kDefaultPageSize;
  std::size_t usable = kDefaultPageSize;
  bool headerSound = false;
  bool foreign = false;
};

bool hasMagic(Bytes file) {
  return file.size() >= kFileHeaderSize && file.substr(0, 16) == Bytes("SQLite format 3\0", 16);
}

// How much of the file reads as b-tree pages of the given size.
std::size_t coverage(Bytes file, std::size_t size) {
  std::size_t bytes = 0;
  for (std::size_t at = size; at + size <= file.size(); at += size) {
    bytes += looksLikeBtreePage(file.substr(at, size), 0, size) ? size : 0;
  }
  return bytes;
}

// The page size under which most of the file reads as b-tree pages.
std::size_t pageSizeFromPages(Bytes file) {
  std::size_t best = kDefaultPageSize, bestBytes = 0;
  for (std::size_t size = 512; size <= 65536; size *= 2) {
    if (const std::size_t bytes = coverage(file, size); bytes > bestBytes) {
      best = size;
      bestBytes = bytes;
    }
  }
  return best;
}

// From the file header where it is sound (its fixed bytes as SQLite writes them, and a page size
// the pages agree with); else from the log's header, whose checksum vouches for it; else from the
// pages. Reserved space is only read from a sound header: our stores never reserve any.
Layout layoutOf(Bytes file, const std::optional<Log>& log, std::uint32_t schemaVersion) {
  Layout layout;
  const bool magic = hasMagic(file);
  const std::uint32_t stored = magic ? bigEndian(file, 16, 2) : 0;
  const std::size_t pageSize = stored == 1 ? 65536 : stored;
  const std::size_t reserved = magic ? static_cast<unsigned char>(file[20]) : 0;
  const std::size_t found = log ? log->pageSize : pageSizeFromPages(file);
  layout.headerSound = magic && validPageSize(pageSize) && reserved < pageSize / 2 &&
                       Bytes(file.substr(21, 3)) == Bytes("\x40\x20\x20", 3) &&
                       (pageSize == found || coverage(file, pageSize) >= coverage(file, found));
  if (layout.headerSound) {
    layout.pageSize = pageSize;
    layout.usable = pageSize - reserved;
  } else {
    layout.pageSize = found;
    layout.usable = found;
  }
  layout.foreign = magic && bigEndian(file, 60, 4) != schemaVersion;
  return layout;
}

// The pages a sound header lists as free: trunk pages and the leaves they name.
std::set<std::uint32_t> freePages(const Pages& pages, Bytes header) {
  std::set<std::uint32_t> free;
  std::uint32_t trunk = bigEndian(header, 32, 4);
  while (trunk != 0 && !free.contains(trunk)) {
    const auto it = pages.find(trunk);
    if (it == pages.end()) break;
    free.insert(trunk);
    const Bytes page = it->second;
    const std::size_t leaves = bigEndian(page, 4, 4);
    for (std::size_t i = 0; i < leaves && 8 + 4 * i + 4 <= page.size(); ++i) free.insert(bigEndian(page, 8 + 4 * i, 4));
    trunk = bigEndian(page, 0, 4);
  }
  return free;
}

// The root page of the preference table, from the schema on page 1.
std::optional<std::uint32_t> tableRoot(const Pages& pages, std::size_t usable) {
  const auto first = pages.find(1);
  if (first == pages.end() || !looksLikeBtreePage(first->second, kFileHeaderSize, usable) ||
      static_cast<unsigned char>(first->second[kFileHeaderSize]) != kTableLeafPage)
    return std::nullopt;
  const Bytes page = first->second.substr(0, usable);
  const std::size_t cells = bigEndian(page, kFileHeaderSize + 3, 2);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    std::size_t at = bigEndian(page, kFileHeaderSize + 8 + 2 * cell, 2);
    const auto payloadSize = readVarint(page, at);
    if (!payloadSize || !readVarint(page, at) || at + *payloadSize > usable) continue;
    const auto columns = parseColumns(page.substr(at, *payloadSize));
    if (!columns || columns->size() != 5 || !isText((*columns)[1]) || !isInteger((*columns)[3])) continue;
    if ((*columns)[1].body == "prefs")
      return static_cast<std::uint32_t>(readInteger((*columns)[3].body, 0, (*columns)[3].type));
  }
  return std::nullopt;
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

}  // namespace

std::vector<SalvagedRow> salvageRows(const fs::path& file, std::uint32_t schemaVersion) {
  const std::string fileBytes = readFile(file);
  const std::string logBytes = readFile(withSuffix(file, "-wal"));
  std::optional<Log> log = parseLog(logBytes);
  const Layout layout = layoutOf(fileBytes, log, schemaVersion);
  if (layout.foreign) return {};
  Pages pages = pagesOfFile(fileBytes, layout.pageSize);
  if (log && log->pageSize == layout.pageSize) {
    applyLog(*log, pages, [](std::size_t, const LogFrame& frame) { return frame.sound; });
  }
  const auto headerOf = [](std::uint32_t number) { return number == 1 ? kFileHeaderSize : 0; };

  // The table, from its root down; a page that does not hold together ends its branch.
  std::set<std::uint32_t> visited;
  std::vector<SalvagedRow> rows;
  bool branchLost = false;
  std::vector<std::uint32_t> next{tableRoot(pages, layout.usable).value_or(kFirstTableRoot)};
  while (!next.empty()) {
    const std::uint32_t number = next.back();
    next.pop_back();
    if (!visited.insert(number).second) continue;
    const auto it = pages.find(number);
    if (it == pages.end() || !looksLikeBtreePage(it->second, headerOf(number), layout.usable) ||
        !isIndexPage(it->second, headerOf(number))) {
      branchLost = true;
      continue;
    }
    salvagePage(number, it->second, headerOf(number), layout.usable, rows, next);
  }
  if (!branchLost) return rows;

  // Below a lost page: the index pages that belong nowhere else, unless the file had freed them.
  // Their keys are taken only where the tree has none and no two of them disagree.
  const std::set<std::uint32_t> free = layout.headerSound ? freePages(pages, fileBytes) : std::set<std::uint32_t>{};
  std::set<std::string> held;
  for (const SalvagedRow& row : rows) held.insert(row.key);
  std::map<std::string, std::optional<SalvagedRow>> stray;
  for (const auto& [number, page] : pages) {
    if (number == 1 || visited.contains(number) || free.contains(number) ||
        !looksLikeBtreePage(page, 0, layout.usable) || !isIndexPage(page, 0))
      continue;
    std::vector<SalvagedRow> found;
    std::vector<std::uint32_t> ignored;
    salvagePage(number, page, 0, layout.usable, found, ignored);
    for (SalvagedRow& row : found) {
      if (held.contains(row.key)) continue;
      auto [at, added] = stray.try_emplace(row.key, row);
      if (!added && at->second && (at->second->kind != row.kind || at->second->value != row.value)) at->second.reset();
    }
  }
  for (auto& [key, row] : stray)
    if (row) rows.push_back(std::move(*row));
  return rows;
}

namespace {

// SQLite never builds a tree deeper than this.
constexpr std::size_t kMostLevels = 20;

// A sound store file read page by page, in the order of its table's keys.
class TableReader {
 public:
  using Take = std::function<bool(std::string_view, std::int64_t, std::int64_t)>;

  TableReader(int fd, const Take& take) : fd_(fd), take_(take) {}

  bool read(std::uint32_t root) {
    std::array<unsigned char, kFileHeaderSize> header{};
    if (::pread(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) return false;
    const Bytes head(reinterpret_cast<const char*>(header.data()), header.size());
    if (!hasMagic(head)) return false;
    const std::size_t stored = bigEndian(head, 16, 2);
    pageSize_ = stored == 1 ? 65536 : stored;
    const std::size_t reserved = header[20];
    constexpr std::uint32_t kUtf8 = 1;
    if (!validPageSize(pageSize_) || reserved >= pageSize_ / 2 || bigEndian(head, 56, 4) != kUtf8) return false;
    usable_ = pageSize_ - reserved;
    maxLocal_ = (usable_ - 12) * 64 / 255 - 23;
    struct stat file {};
    if (::fstat(fd_, &file) != 0) return false;
    // As SQLite counts them: the header's count while the header vouches for it, else the file's.
    // A header that claims more than the file holds is not a sound store's.
    const std::uintmax_t inFile = static_cast<std::uintmax_t>(file.st_size) / pageSize_;
    const std::uint32_t counted = bigEndian(head, 28, 4);
    const bool vouched = counted != 0 && bigEndian(head, 24, 4) == bigEndian(head, 92, 4);
    if ((vouched && counted > inFile) || inFile > std::numeric_limits<std::uint32_t>::max()) return false;
    pages_ = vouched ? counted : static_cast<std::uint32_t>(inFile);
    seen_.assign(std::size_t{pages_} + 1, false);
    levels_.assign(kMostLevels, std::vector<char>(pageSize_));
    return walk(root, 0) && !stopped_;
  }

 private:
  // The entries of page `number` and of the pages below it, in key order.
  bool walk(std::uint32_t number, std::size_t level) {
    if (number < 2 || number > pages_ || seen_[number] || level >= kMostLevels) return false;
    seen_[number] = true;
    char* bytes = levels_[level].data();
    const auto offset = static_cast<off_t>(number - 1) * static_cast<off_t>(pageSize_);
    if (::pread(fd_, bytes, pageSize_, offset) != static_cast<ssize_t>(pageSize_)) return false;
    const Bytes page(bytes, usable_);
    if (!looksLikeBtreePage(page, 0, usable_)) return false;
    const auto type = static_cast<unsigned char>(page[0]);
    const bool interior = type == kIndexInteriorPage;
    if (!interior && type != kIndexLeafPage) return false;
    // Every leaf of a tree is as deep as every other.
    if (!interior && leafLevel_ != level && leafLevel_ != kMostLevels) return false;
    if (!interior) leafLevel_ = level;
    const std::size_t cells = bigEndian(page, 3, 2);
    const std::size_t pointers = interior ? 12 : 8;
    for (std::size_t cell = 0; cell < cells; ++cell) {
      std::size_t at = bigEndian(page, pointers + 2 * cell, 2);
      if (interior) {
        if (at + 4 > usable_ || !walk(bigEndian(page, at, 4), level + 1) || stopped_) return false;
        at += 4;
      }
      if (!entry(page, at)) return false;
    }
    return !interior || walk(bigEndian(page, 8, 4), level + 1);
  }

  // The entry whose cell starts at `at`: a record of exactly (text, integer, integer), local to
  // its page, whose key comes after the one before.
  bool entry(Bytes page, std::size_t at) {
    const auto payloadSize = readVarint(page, at);
    if (!payloadSize || *payloadSize > maxLocal_ || at + *payloadSize > page.size()) return false;
    const Bytes payload = page.substr(at, *payloadSize);
    std::size_t header = 0;
    const auto headerSize = readVarint(payload, header);
    const auto keyType = readVarint(payload, header);
    const auto kindType = readVarint(payload, header);
    const auto valueType = readVarint(payload, header);
    if (!headerSize || !keyType || !kindType || !valueType || header != *headerSize || *keyType < 13 ||
        *keyType % 2 == 0 || !isIntegerType(*kindType) || !isIntegerType(*valueType))
      return false;
    const std::size_t keyLength = static_cast<std::size_t>((*keyType - 13) / 2);
    const std::size_t kindAt = header + keyLength;
    const std::size_t valueAt = kindAt + *columnWidth(*kindType);
    if (valueAt + *columnWidth(*valueType) != payload.size()) return false;
    const Bytes key = payload.substr(header, keyLength);
    if (!first_ && key <= Bytes(last_)) return false;
    first_ = false;
    last_.assign(key);
    if (!take_(key, readInteger(payload, kindAt, *kindType), readInteger(payload, valueAt, *valueType))) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  // The integer serial types; NULL (0) is refused, as the table's columns are NOT NULL.
  static bool isIntegerType(std::uint64_t type) { return (type >= 1 && type <= 6) || type == 8 || type == 9; }

  int fd_;
  const Take& take_;
  std::size_t pageSize_ = 0;
  std::size_t usable_ = 0;
  std::size_t maxLocal_ = 0;
  std::uint32_t pages_ = 0;
  std::vector<bool> seen_;
  std::vector<std::vector<char>> levels_;
  std::size_t leafLevel_ = kMostLevels;
  std::string last_;
  bool first_ = true;
  bool stopped_ = false;
};

}  // namespace

bool readTable(int fd, std::uint32_t root, const TableReader::Take& take) { return TableReader(fd, take).read(root); }

std::optional<LogCheck> checkLog(const fs::path& file) {
  const std::string bytes = readFile(file);
  const std::optional<Log> log = parseLog(bytes);
  if (!log || log->frames.empty()) return std::nullopt;
  LogCheck check{log->pageSize, log->replayed, 0};
  for (std::size_t i = log->replayed; i < log->frames.size(); ++i) {
    const LogFrame& frame = log->frames[i];
    check.droppedCommits += frame.sound && frame.sizeAfterCommit != 0 ? 1 : 0;
  }
  return check;
}

namespace {

// The whole file behind a descriptor, left open.
std::optional<std::string> readAll(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(file.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// The file's bytes with the log beside it replayed into them.
std::string withLogReplayed(std::string fileBytes, const fs::path& file, std::size_t frames) {
  if (!hasMagic(fileBytes)) return fileBytes;
  const std::string logBytes = readFile(withSuffix(file, "-wal"));
  const std::optional<Log> log = parseLog(logBytes);
  const std::size_t stored = bigEndian(fileBytes, 16, 2);
  const std::size_t pageSize = stored == 1 ? 65536 : stored;
  const std::size_t replayed = log ? std::min(log->replayed, frames) : 0;
  if (log && log->pageSize == pageSize && replayed > 0) {
    Pages pages = pagesOfFile(fileBytes, pageSize);
    applyLog(*log, pages, [&](std::size_t i, const LogFrame&) { return i < replayed; });
    std::string image;
    for (const auto& [number, page] : pages) {
      image.resize(static_cast<std::size_t>(number) * pageSize);
      image.replace((number - 1) * pageSize, pageSize, page);
    }
    fileBytes = std::move(image);
  }
  // As a plain file: the log is already in it.
  fileBytes[18] = 1;
  fileBytes[19] = 1;
  return fileBytes;
}

}  // namespace

std::optional<std::string> imageWithLog(const fs::path& file, std::size_t frames) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return withLogReplayed({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, file, frames);
}

std::optional<std::string> imageWithLog(int fd, const fs::path& file, std::size_t frames) {
  std::optional<std::string> fileBytes = readAll(fd);
  if (!fileBytes) return std::nullopt;
  return withLogReplayed(std::move(*fileBytes), file, frames);
}

}  // namespace casesim
