#include "record_codec.h"

#include <cstring>

namespace casesim::web {

namespace {

std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t floatBits(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float bitsFloat(std::uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

void RecordWriter::putU32(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void RecordWriter::putCount(std::uint32_t count) { putU32(count); }

void RecordWriter::beginBlock(std::uint32_t id) {
  putU32(id);
  blockAt_ = bytes_.size();
  putU32(0);
}

void RecordWriter::putBytes(std::span<const std::uint8_t> records) {
  bytes_.insert(bytes_.end(), records.begin(), records.end());
}

void RecordWriter::endBlock() {
  const auto length = static_cast<std::uint32_t>(bytes_.size() - blockAt_ - 4);
  for (int i = 0; i < 4; ++i) bytes_[blockAt_ + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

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
  const bool isInt = value.type == PrefValue::Type::Int;
  p[0] = isInt ? kIntType : kFloatType;
  const std::uint32_t bits = isInt ? static_cast<std::uint32_t>(value.i) : floatBits(value.f);
  for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return true;
}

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
  if (type != kIntType && type != kFloatType) return fail();
  at_ += 2 + keyLength + 1 + 4;
  const PrefValue value =
      type == kIntType ? PrefValue::ofInt(static_cast<std::int32_t>(bits)) : PrefValue::ofFloat(bitsFloat(bits));
  return Record{{key, keyLength}, value};
}

}  // namespace casesim::web
