#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/preference_store.h"

namespace casesim::web {

// Records cross between the module and the page as bytes, not one call per key: a save of an
// inventory of 100,000 items holds 200,001 keys. One record is, little-endian:
//   u16 key length, the key's bytes, u8 type (0 int, 1 float), 4 bytes of value (int32 or the
//   float's bits).
// Plain records, one after the other, are how an import reaches the page and how older backups
// were kept. A save goes both ways in blocks (save_blocks.h), as a frame: one u8 of flags (1:
// delete everything first), a u32 block count, then for each block its u32 id, the u32 byte
// length of its bytes, and the bytes (a run of records, or a block of items), all of them.
inline constexpr std::uint8_t kIntType = 0;
inline constexpr std::uint8_t kFloatType = 1;
inline constexpr std::uint8_t kDeleteAllFlag = 1;
inline constexpr std::size_t kMaxKeyLength = 0xFFFF;

// Little-endian u32s and a value's 4 bytes, as every encoding of the save writes them.
std::uint32_t readU32(const std::uint8_t* p);
void writeU32(std::uint8_t* p, std::uint32_t v);
std::uint32_t bitsOf(const PrefValue& value);
// `type` kIntType or kFloatType.
PrefValue valueOf(std::uint8_t type, std::uint32_t bits);

class RecordWriter {
 public:
  void clear() { bytes_.clear(); }
  void putFlags(std::uint8_t flags) { bytes_.push_back(flags); }
  void putCount(std::uint32_t count);
  // Keys longer than kMaxKeyLength cannot be written; the game makes none.
  bool putRecord(std::string_view key, const PrefValue& value);
  // A block of records: beginBlock, its records, endBlock, which writes down their length.
  void beginBlock(std::uint32_t id);
  void putBytes(std::span<const std::uint8_t> records);
  // `size` more bytes at the end, to be filled by the caller before the next put.
  std::uint8_t* grow(std::size_t size);
  void endBlock();
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void putU32(std::uint32_t v);
  std::vector<std::uint8_t> bytes_;
  std::size_t blockAt_ = 0;  // where the open block's length goes
};

struct Record {
  std::string_view key;  // views the bytes read
  PrefValue value;
};

// Reads records one after the other. A truncated or unknown record ends the reading for good and
// marks it failed, so a damaged save is never taken for a shorter one.
class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Empty at the end or on damage; failed() tells which.
  std::optional<Record> next();
  bool failed() const { return failed_; }

 private:
  std::optional<Record> fail();

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace casesim::web
