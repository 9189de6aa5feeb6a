/*
 * Turns keys and values into little-endian bytes and back. RecordWriter appends to one growing
 * buffer, and a block's length is filled in once its content is known. RecordReader walks a span
 * without copying and moves on only after a record has passed its checks, so its position stays
 * within the bytes. Both sides share the helpers that map a value to 32 raw bits, which keeps
 * floats exact.
 */
#include "record_codec.h"

#include <cstring>

namespace casesim::web {

std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void writeU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t bitsOf(const PrefValue& value) {
  if (value.type == PrefValue::Type::Int) return static_cast<std::uint32_t>(value.i);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value.f, sizeof bits);
  return bits;
}

PrefValue valueOf(std::uint8_t type, std::uint32_t bits) {
  if (type == kIntType) return PrefValue::ofInt(static_cast<std::int32_t>(bits));
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return PrefValue::ofFloat(f);
}

void RecordWriter::putU32(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void RecordWriter::putCount(std::uint32_t count) { putU32(count); }

// Leaves a zero length for endBlock to overwrite. Only one position is remembered, so blocks
// cannot nest.
void RecordWriter::beginBlock(std::uint32_t id) {
  putU32(id);
  blockAt_ = bytes_.size();
  putU32(0);
}

void RecordWriter::putBytes(std::span<const std::uint8_t> records) {
  bytes_.insert(bytes_.end(), records.begin(), records.end());
}

// The pointer holds only until the buffer grows again.
std::uint8_t* RecordWriter::grow(std::size_t size) {
  bytes_.resize(bytes_.size() + size);
  return bytes_.data() + bytes_.size() - size;
}

// In a frame's first block the length sits at byte 9; with 25 bytes written the content is 25 - 9
// - 4 = 12.
void RecordWriter::endBlock() {
  writeU32(bytes_.data() + blockAt_, static_cast<std::uint32_t>(bytes_.size() - blockAt_ - 4));
}

// "item1" with the int 7 takes 2 + 5 + 1 + 4 = 12 bytes: 05 00, the key, 00, 07 00 00 00. A key
// that is too long leaves the buffer untouched.
bool RecordWriter::putRecord(std::string_view key, const PrefValue& value) {
  if (key.size() > kMaxKeyLength) return false;
  // One resize a record: a save packs millions of them.
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 2 + key.size() + 5);
  std::uint8_t* p = bytes_.data() + at;
  p[0] = static_cast<std::uint8_t>(key.size());
  p[1] = static_cast<std::uint8_t>(key.size() >> 8);
  std::memcpy(p + 2, key.data(), key.size());
  p += 2 + key.size();
  p[0] = value.type == PrefValue::Type::Int ? kIntType : kFloatType;
  writeU32(p + 1, bitsOf(value));
  return true;
}

// Moving to the end leaves nothing for a later call to read.
std::optional<Record> RecordReader::fail() {
  failed_ = true;
  at_ = bytes_.size();
  return std::nullopt;
}

std::optional<Record> RecordReader::next() {
  const std::size_t left = bytes_.size() - at_;
  if (failed_ || left == 0) return std::nullopt;
  if (left < 2) return fail();
  const std::size_t keyLength = bytes_[at_] | static_cast<std::size_t>(bytes_[at_ + 1]) << 8;
  if (left < 2 + keyLength + 1 + 4) return fail();
  const auto* key = reinterpret_cast<const char*>(bytes_.data() + at_ + 2);
  const std::uint8_t type = bytes_[at_ + 2 + keyLength];
  const std::uint32_t bits = readU32(bytes_.data() + at_ + 3 + keyLength);
  // valueOf takes whatever is not kIntType for a float, so unknown types must stop here.
  if (type != kIntType && type != kFloatType) return fail();
  at_ += 2 + keyLength + 1 + 4;
  return Record{{key, keyLength}, valueOf(type, bits)};
}

}  // namespace casesim::web
