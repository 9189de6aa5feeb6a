/*
 * Turns the preference store into save text and save text back into checked records. Export copies
 * the store, repairs the copy, sorts it and writes the JSON by hand. Parsing checks the outer
 * object first, then each entry, and repairs values only once every entry has passed. Both
 * directions share bringIntoRange, so they apply the same limits. Faults come back as text for the
 * player, and parseSave leaves the store alone: writing the records is up to its caller.
 */
#include "economy/save_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "economy/keys.h"
#include "platform/float_text.h"

namespace casesim::saves {

namespace {

using Json = nlohmann::json;
using Type = PrefValue::Type;

std::string_view typeName(Type type) { return type == Type::Int ? "a whole number" : "a decimal number"; }

// Digits and a point where the number is of everyday size, else an exponent, as JSON allows.
std::string floatText(float value) {
  // The digits carry no point; pointPosition says how many of them stand before it. Digits "125"
  // with position 2 give "12.5", "5" with -1 gives "0.05", and "15" with 4 gives "1500".
  const float_text::DecimalDigits digits = float_text::shortestDigits(std::fabs(value));
  const std::string_view d = digits.view();
  const auto n = static_cast<std::ptrdiff_t>(d.size());
  const std::ptrdiff_t point = digits.pointPosition;
  std::string out = std::signbit(value) ? "-" : "";
  // The exponent is one less than the position because one digit stays before the point: "15" with
  // position 23 becomes "1.5e22".
  if (point > 21 || point < -6) {
    out += d.substr(0, 1);
    if (n > 1) out += "." + std::string(d.substr(1));
    return out + "e" + std::to_string(point - 1);
  }
  if (point <= 0) return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + std::string(d);
  if (point >= n) return out + std::string(d) + std::string(static_cast<std::size_t>(point - n), '0');
  const auto whole = static_cast<std::size_t>(point);
  return out + std::string(d.substr(0, whole)) + "." + std::string(d.substr(whole));
}

// Exports hold finite floats only (bringIntoRange runs first).
std::string floatJson(float value) {
  // JSON readers take "-0" for the integer 0; the point keeps the sign.
  if (value == 0.0f && std::signbit(value)) return "-0.0";
  return floatText(value);
}

std::optional<float> readFloat(const Json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (!v.is_number()) return std::nullopt;
  // Numbers that round to the largest float are floats too (the shortest form of that float
  // lies just above it); from halfway to the next power of two they would round to infinity.
  static const double kRoundsToInfinity = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  const double d = v.get<double>();
  // This test must come before the cast, since converting a double far beyond the float range is
  // undefined behaviour.
  if (!std::isfinite(d) || std::fabs(d) >= kRoundsToInfinity) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<std::int32_t> readInt(const Json& v) {
  // The JSON library keeps non-negative integers as unsigned, so they are tested first: read as
  // signed, a value above the 64-bit signed maximum could wrap to a negative one and pass. A
  // number written with a point or exponent, such as 5.0, is no integer here and is refused.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(u);
  }
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(i);
}

// A line feed, byte 0x0A, becomes the four characters \x0a.
std::string hexEscape(unsigned char c) {
  constexpr std::string_view kHex = "0123456789abcdef";
  return {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
}

// A key as the player is shown it: at most kMaxKeyShown characters, everything but printable ASCII
// escaped, so that a file cannot write line breaks or sentences of its own into the notice.
constexpr std::size_t kMaxKeyShown = 40;
std::string inQuotes(std::string_view key) {
  std::string shown;
  for (const char ch : key) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = c >= 0x20 && c < 0x7F && c != '\'' && c != '\\';
    const std::string piece = plain ? std::string(1, ch) : hexEscape(c);
    // The limit is tested against the whole piece, so an escape is never cut in the middle. Bytes
    // are handled singly: a two-byte UTF-8 letter takes two escapes, eight of the 40 characters.
    if (shown.size() + piece.size() > kMaxKeyShown) return "'" + shown + "…'";
    shown += piece;
  }
  return "'" + shown + "'";
}

// The highest n of an "item" + n record present, 0 when there is none.
std::int32_t lastItemPresent(const SaveRecords& records) {
  // Gaps do not matter: records for items 1 and 4 alone give 4. An item's value record does not
  // count as the item.
  std::int32_t last = 0;
  for (const auto& [key, value] : records)
    if (const auto item = keys::parseItemKey(key); item && !item->isValue) last = std::max(last, item->number);
  return last;
}

// Sets every value the game cannot use to one it can (keys::inRange, and "itemCount" no higher than
// the last record present); returns the keys it changed.
std::vector<std::string> bringIntoRange(SaveRecords& records) {
  // Taken once before the loop, which is sound because the loop changes values and never keys.
  const std::int32_t lastItem = lastItemPresent(records);
  std::vector<std::string> changed;
  for (auto& [key, value] : records) {
    PrefValue fixed = keys::inRange(key, value);
    // A count of 10 with item 7 as the highest record becomes 7; with no item records it becomes
    // 0.
    if (key == keys::itemCount && fixed.type == Type::Int) fixed.i = std::min(fixed.i, lastItem);
    if (fixed == value) continue;
    value = fixed;
    changed.push_back(key);
  }
  return changed;
}

constexpr std::size_t kRepairsNamed = 3;
// Five repaired keys give three names and "and 2 more".
std::string repairNotice(const std::vector<std::string>& repaired) {
  if (repaired.empty()) return {};
  std::string names;
  for (std::size_t i = 0; i < repaired.size() && i < kRepairsNamed; ++i)
    names += (i > 0 ? ", " : "") + inQuotes(repaired[i]);
  if (repaired.size() > kRepairsNamed) names += " and " + std::to_string(repaired.size() - kRepairsNamed) + " more";
  return "The save was imported. " + std::to_string(repaired.size()) +
         (repaired.size() == 1 ? " value it held was" : " values it held were") +
         " out of range and set to what the game can use (0, or the number of items present): " + names + ".";
}

// One entry {"t": ..., "v": ...}; on a fault says why in `error`.
std::optional<PrefValue> readEntry(const std::string& key, const Json& entry, std::string& error) {
  // With exactly two members and both names present, nothing extra can hide in an entry. The order
  // matters: indexing a const JSON object by a missing key is undefined, so contains() must run
  // before entry["t"].
  if (!entry.is_object() || entry.size() != 2 || !entry.contains("t") || !entry.contains("v") ||
      !entry["t"].is_string()) {
    error = "The entry " + inQuotes(key) + " is not in the form of a save.";
    return std::nullopt;
  }
  const std::string& t = entry["t"].get_ref<const std::string&>();
  if (t != "i" && t != "f") {
    error = "The entry " + inQuotes(key) + " has an unknown type.";
    return std::nullopt;
  }
  const Type type = t == "i" ? Type::Int : Type::Float;
  // The key's own type is settled before the value is read, so an "i" entry under a float key is
  // refused even when its number would fit. The assignment also leaves `error` empty for an entry
  // that passes.
  if (error = keyProblem(key, type); !error.empty()) return std::nullopt;
  if (type == Type::Int) {
    if (const auto i = readInt(entry["v"])) return PrefValue::ofInt(*i);
  } else if (const auto f = readFloat(entry["v"])) {
    return PrefValue::ofFloat(*f);
  }
  error = "The entry " + inQuotes(key) + " does not hold " + std::string(typeName(type)) + ".";
  return std::nullopt;
}

// The records stay empty, so a refused file hands over none of the entries already read.
ParsedSave refused(std::string why) { return {{}, std::move(why), {}}; }

}  // namespace

std::string tooLargeMessage() {
  return "The file is larger than " + std::to_string(kMaxSaveBytes >> 20) + " MB, far more than any save of this game.";
}

std::string keyProblem(std::string_view key, Type type) {
  const std::optional<Type> expected = keys::typeOf(key);
  if (!expected) return "The save holds an entry this game does not know: " + inQuotes(key) + ".";
  if (*expected != type) return "The entry " + inQuotes(key) + " must hold " + std::string(typeName(*expected)) + ".";
  return {};
}

std::string exportSave(const PreferenceStore& store) {
  SaveRecords records;
  records.reserve(store.size());
  store.forEach([&](std::string_view key, const PrefValue& value) { records.emplace_back(std::string(key), value); });
  // Works on the copied records, so exporting repairs the file and not the store. It must precede
  // the writing below, because floatText has no form for NaN or infinity.
  bringIntoRange(records);
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out =
      "{\"game\":\"" + std::string(kSaveGame) + "\",\"version\":" + std::to_string(kSaveVersion) + ",\"records\":{";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [key, value] = records[i];
    if (i > 0) out += ',';
    out += "\n" + Json(key).dump() + ":{\"t\":";
    // Floats are written by floatJson because the JSON library would widen them to double: 0.1f
    // would come out as 0.10000000149011612 instead of 0.1.
    out += value.type == Type::Int ? "\"i\",\"v\":" + std::to_string(value.i) : "\"f\",\"v\":" + floatJson(value.f);
    out += '}';
  }
  return out + "\n}}\n";
}

ParsedSave parseSave(std::string_view text) {
  // Tested before parsing, so an oversized text never costs the memory of a parsed tree.
  if (text.size() > kMaxSaveBytes) return refused(tooLargeMessage());
  // The last argument turns exceptions off; malformed text yields a discarded value, caught on the
  // next line.
  const Json file = Json::parse(text, nullptr, false);
  if (file.is_discarded() || !file.is_object()) return refused("This file is not a save of this game.");
  const auto game = file.find("game");
  if (game == file.end() || *game != kSaveGame) return refused("This file is not a save of this game.");
  const auto version = file.find("version");
  if (version == file.end() || !version->is_number_integer()) return refused("This save has no version.");
  // The newer case is tested first to get its own message: 2 is called newer, while 0 falls
  // through to the unknown version.
  if (version->get<std::int64_t>() > kSaveVersion) return refused("This save comes from a newer version of the game.");
  if (version->get<std::int64_t>() != kSaveVersion) return refused("This save has an unknown version.");
  const auto records = file.find("records");
  if (records == file.end() || !records->is_object()) return refused("This save holds no records.");

  ParsedSave parsed;
  parsed.records.reserve(records->size());
  for (const auto& [key, entry] : records->items()) {
    const std::optional<PrefValue> value = readEntry(key, entry, parsed.error);
    if (!value) return refused(std::move(parsed.error));
    parsed.records.emplace_back(key, *value);
  }
  // Runs after the loop because the limit on the item count depends on the highest item in the
  // whole file.
  parsed.notice = repairNotice(bringIntoRange(parsed.records));
  return parsed;
}

}  // namespace casesim::saves
