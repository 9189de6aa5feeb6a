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
// Plain records, one after the other, are how the page hands a save to the module at the start and
// how a backup is kept. A frame's changes go the other way in blocks (save_blocks.h): one u8 of
// flags (1: delete everything first), a u32 block count, then for each changed block its u32 id,
// the u32 byte length of its records, and the records it holds now, all of them.
inline constexpr std::uint8_t kIntType = 0;
inline constexpr std::uint8_t kFloatType = 1;
inline constexpr std::uint8_t kDeleteAllFlag = 1;
inline constexpr std::size_t kMaxKeyLength = 0xFFFF;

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
