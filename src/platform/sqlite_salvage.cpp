#include "platform/sqlite_salvage.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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
constexpr unsigned char kIndexLeafPage = 0x0a;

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

struct Layout {
  std::size_t pageSize = kDefaultPageSize;
  std::size_t usable = kDefaultPageSize;
  bool foreign = false;
};

// From the file header when it is still there; a header overwritten with garbage leaves the
// defaults, which are what our stores are made with.
Layout layoutOf(Bytes file, std::uint32_t schemaVersion) {
  Layout layout;
  if (file.size() < kFileHeaderSize || file.substr(0, 16) != Bytes("SQLite format 3\0", 16)) {
    return layout;
  }
  const std::uint32_t stored = bigEndian(file, 16, 2);
  const std::size_t pageSize = stored == 1 ? 65536 : stored;
  const std::size_t reserved = static_cast<unsigned char>(file[20]);
  if (validPageSize(pageSize) && reserved < pageSize / 2) {
    layout.pageSize = pageSize;
    layout.usable = pageSize - reserved;
  }
  layout.foreign = bigEndian(file, 60, 4) != schemaVersion;
  return layout;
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

// Applies the log's frames of complete commits: a frame belongs to the log's current generation
// when it carries the header's salt, and a commit ends at a frame that records the database size.
void applyLog(Bytes log, std::size_t pageSize, Pages& pages) {
  if (log.size() < kWalHeaderSize || (bigEndian(log, 0, 4) & ~1u) != 0x377f0682u || bigEndian(log, 8, 4) != pageSize) {
    return;
  }
  const Bytes salt = log.substr(16, 8);
  Pages pending;
  for (std::size_t at = kWalHeaderSize; at + kWalFrameHeaderSize + pageSize <= log.size();
       at += kWalFrameHeaderSize + pageSize) {
    if (log.substr(at + 8, 8) != salt) break;
    pending[bigEndian(log, at, 4)] = log.substr(at + kWalFrameHeaderSize, pageSize);
    const std::uint32_t sizeAfterCommit = bigEndian(log, at + 4, 4);
    if (sizeAfterCommit != 0) {
      for (auto& [number, page] : pending) pages[number] = page;
      pending.clear();
      pages.erase(pages.upper_bound(sizeAfterCommit), pages.end());
    }
  }
}

// Body length of a record column of the given serial type; empty for types we never write.
std::optional<std::size_t> integerWidth(std::uint64_t type) {
  static constexpr std::size_t widths[] = {0, 1, 2, 3, 4, 6, 8};
  if (type >= 1 && type <= 6) return widths[type];
  if (type == 8 || type == 9) return 0;
  return std::nullopt;
}

std::int64_t readInteger(Bytes bytes, std::size_t at, std::uint64_t type) {
  if (type == 8 || type == 9) return static_cast<std::int64_t>(type - 8);
  const std::size_t width = *integerWidth(type);
  std::uint64_t value = static_cast<unsigned char>(bytes[at]) >= 0x80 ? ~std::uint64_t{0} : 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return static_cast<std::int64_t>(value);
}

// A record of exactly (text, integer, integer), filling the payload to the byte.
std::optional<SalvagedRow> parseRecord(Bytes payload) {
  std::size_t at = 0;
  const auto headerSize = readVarint(payload, at);
  if (!headerSize || *headerSize > payload.size()) return std::nullopt;
  std::uint64_t types[3] = {};
  for (std::uint64_t& type : types) {
    const auto read = readVarint(payload, at);
    if (!read || at > *headerSize) return std::nullopt;
    type = *read;
  }
  const auto kindWidth = integerWidth(types[1]);
  const auto valueWidth = integerWidth(types[2]);
  if (at != *headerSize || types[0] < 13 || types[0] % 2 == 0 || !kindWidth || !valueWidth) return std::nullopt;
  const std::size_t keySize = static_cast<std::size_t>((types[0] - 13) / 2);
  if (at + keySize + *kindWidth + *valueWidth != payload.size()) return std::nullopt;
  SalvagedRow row;
  row.key = std::string(payload.substr(at, keySize));
  row.kind = readInteger(payload, at + keySize, types[1]);
  row.value = readInteger(payload, at + keySize + *kindWidth, types[2]);
  return row;
}

// Every entry held on one page of an index tree (which is how a table without rowids is kept).
// An entry too large for its page spills into overflow pages; ours never do, so those are skipped.
void salvagePage(Bytes page, std::size_t headerAt, std::size_t usable, std::vector<SalvagedRow>& rows) {
  const auto type = static_cast<unsigned char>(page[headerAt]);
  if (type != kIndexLeafPage && type != kIndexInteriorPage) return;
  const std::size_t headerSize = type == kIndexLeafPage ? 8 : 12;
  const std::size_t cells = bigEndian(page, headerAt + 3, 2);
  const std::size_t pointers = headerAt + headerSize;
  if (pointers + 2 * cells > usable) return;
  const std::size_t maxLocal = (usable - 12) * 64 / 255 - 23;
  const Bytes content = page.substr(0, usable);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    std::size_t at = bigEndian(page, pointers + 2 * cell, 2) + (type == kIndexLeafPage ? 0 : 4);
    if (at < pointers + 2 * cells || at >= usable) continue;
    const auto payloadSize = readVarint(content, at);
    if (!payloadSize || *payloadSize > maxLocal || at + *payloadSize > usable) continue;
    if (auto row = parseRecord(content.substr(at, *payloadSize))) rows.push_back(std::move(*row));
  }
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

}  // namespace

std::vector<SalvagedRow> salvageRows(const fs::path& file, std::uint32_t schemaVersion) {
  const std::string fileBytes = readFile(file);
  const Layout layout = layoutOf(fileBytes, schemaVersion);
  if (layout.foreign) return {};
  Pages pages = pagesOfFile(fileBytes, layout.pageSize);
  const std::string logBytes = readFile(withSuffix(file, "-wal"));
  applyLog(logBytes, layout.pageSize, pages);
  std::vector<SalvagedRow> rows;
  for (const auto& [number, page] : pages) {
    salvagePage(page, number == 1 ? kFileHeaderSize : 0, layout.usable, rows);
  }
  return rows;
}

}  // namespace casesim
