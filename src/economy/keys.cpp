/*
 * Builds the names of numbered preference keys, reads such names back, and checks stored values
 * against the type and range of their key. The lookup tries the fixed table, then the item
 * records, then the numbered families, and the functions that judge or repair a value by its key
 * start from it. Converting a value to its key's type comes before limiting it to the key's range.
 * Nothing is kept between calls: composed names live in the caller's buffer.
 */
#include "economy/keys.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace casesim::keys {

namespace {

std::string_view compose(std::int32_t n, std::string_view suffix, std::string& buffer) {
  return familyKey(kItemPrefix, n, suffix, buffer);
}

// A number as the game writes it: plain decimal, no sign, no leading zero but for 0 itself.
std::optional<std::int32_t> parsePlainNumber(std::string_view digits) {
  // A second spelling such as "007" must not pass as the key numbered 7.
  if (digits.empty() || (digits.front() == '0' && digits.size() > 1) || digits.front() == '-' || digits.front() == '+')
    return std::nullopt;
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Both checks are needed: a number too big for int32 sets ec, while "12x" parses as 12 and shows
  // only by stopping early.
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// The member of a numbered family that `key` names, if any. The longest prefix is tried first
// so that "historyTier3" is a counter and not a slot of "history".
std::optional<KeySchema> familySchemaOf(std::string_view key) {
  // Only the longest match is followed up. "historyOpened9" picks "historyOpened", fails its 0..8
  // limit and is unknown; "history" is not tried again.
  const KeyFamily* best = nullptr;
  for (const KeyFamily& family : kFamilies)
    if (key.starts_with(family.prefix) && (!best || family.prefix.size() > best->prefix.size())) best = &family;
  if (!best) return std::nullopt;
  const std::string_view rest = key.substr(best->prefix.size());
  for (const FamilyMember& member : best->members) {
    // "history12Case" leaves "12Case" here, and cutting "Case" gives 12. Counter families have an
    // empty suffix, which matches everything, so their whole rest must be the number.
    if (!rest.ends_with(member.suffix)) continue;
    const std::optional<std::int32_t> n = parsePlainNumber(rest.substr(0, rest.size() - member.suffix.size()));
    if (n && *n >= best->first && *n <= best->last) return KeySchema{key, member.type, member.range};
  }
  return std::nullopt;
}

}  // namespace

std::string_view familyKey(std::string_view prefix, std::int32_t n, std::string_view suffix, std::string& buffer) {
  // The longest int32, "-2147483648", takes 11 characters, so the conversion cannot run out of
  // room.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  buffer.assign(prefix);
  buffer.append(digits, end);
  buffer.append(suffix);
  // The view points into the buffer and goes stale once the buffer is changed or destroyed.
  return buffer;
}

std::string itemKey(std::int32_t n) {
  std::string b;
  compose(n, {}, b);
  return b;
}

std::string itemValueKey(std::int32_t n) {
  std::string b;
  compose(n, kItemValueSuffix, b);
  return b;
}

std::string_view itemKey(std::int32_t n, std::string& buffer) { return compose(n, {}, buffer); }
std::string_view itemValueKey(std::int32_t n, std::string& buffer) { return compose(n, kItemValueSuffix, buffer); }

std::optional<ItemRecordKey> parseItemKey(std::string_view key) {
  if (!key.starts_with(kItemPrefix)) return std::nullopt;
  std::string_view digits = key.substr(kItemPrefix.size());
  ItemRecordKey parsed;
  if (digits.ends_with(kItemValueSuffix)) {
    digits.remove_suffix(kItemValueSuffix.size());
    parsed.isValue = true;
  }
  // Numbers start at 1, so a leading zero rules out "item0" as well as "item07". "itemValue" has
  // nothing left after its suffix is cut and is refused as empty.
  if (digits.empty() || digits.front() == '0' || digits.front() == '-' || digits.front() == '+') return std::nullopt;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.number);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return parsed;
}

// For a numbered key the result's key field views the argument, so it must not outlive that text.
std::optional<KeySchema> schemaOf(std::string_view key) {
  const auto fixed =
      std::find_if(kFixedKeys.begin(), kFixedKeys.end(), [&](const KeySchema& k) { return k.key == key; });
  if (fixed != kFixedKeys.end()) return *fixed;
  const std::optional<ItemRecordKey> item = parseItemKey(key);
  if (!item) return familySchemaOf(key);
  if (item->isValue) return KeySchema{key, PrefValue::Type::Float, Range::Amount};
  return KeySchema{key, PrefValue::Type::Int};
}

std::optional<PrefValue::Type> typeOf(std::string_view key) {
  const std::optional<KeySchema> schema = schemaOf(key);
  if (!schema) return std::nullopt;
  return schema->type;
}

// -0 reads as 0 too, so that no label shows "-0.00".
float amountInRange(float value) { return std::isfinite(value) && value > 0.0f ? std::min(value, kMaxAmount) : 0.0f; }

PrefValue inRange(std::string_view key, const PrefValue& value) {
  const std::optional<KeySchema> schema = schemaOf(key);
  const Range range = schema ? schema->range : Range::Any;
  // The branch follows the value's own type, not the schema's, so a mistyped value keeps its type
  // here.
  if (value.type == PrefValue::Type::Float) {
    if (range == Range::Amount) return PrefValue::ofFloat(amountInRange(value.f));
    if (!std::isfinite(value.f) || (range == Range::NotNegative && value.f < 0.0f)) return PrefValue::ofFloat(0.0f);
    return value;
  }
  if (range != Range::Any && value.i < 0) return PrefValue::ofInt(0);
  return value;
}

bool holds(std::string_view key, const PrefValue& value) {
  const std::optional<KeySchema> schema = schemaOf(key);
  if (!schema || schema->type != value.type) return false;
  const PrefValue repaired = inRange(key, value);
  // Comparing bits tells -0 from 0: an amount of -0 is repaired to 0 and so does not count as
  // held.
  return repaired.i == value.i && std::bit_cast<std::uint32_t>(repaired.f) == std::bit_cast<std::uint32_t>(value.f);
}

std::optional<PrefValue> asSchema(std::string_view key, const PrefValue& value) {
  const std::optional<KeySchema> schema = schemaOf(key);
  if (!schema) return std::nullopt;
  PrefValue typed = value;
  if (schema->type == PrefValue::Type::Int && value.type == PrefValue::Type::Float) {
    // Double holds both int32 limits exactly; as a float the upper one would round up to
    // 2147483648, which no longer fits the cast.
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    // NaN is caught first because clamp would pass it through to the cast. 3e9 becomes 2147483647
    // and -2.7 becomes -2.
    const double whole =
        std::isnan(value.f) ? 0.0 : std::clamp(std::trunc(static_cast<double>(value.f)), kLowest, kHighest);
    typed = PrefValue::ofInt(static_cast<std::int32_t>(whole));
  } else if (schema->type == PrefValue::Type::Float && value.type == PrefValue::Type::Int) {
    typed = PrefValue::ofFloat(static_cast<float>(value.i));
  }
  // Limiting comes last so that it sees the final type: -2.7 under totalClick is cut to -2, then
  // raised to 0.
  return inRange(key, typed);
}

}  // namespace casesim::keys
