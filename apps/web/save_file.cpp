/*
 * Turns the store's preferences into JSON text and such text back into records. Export gathers and
 * sorts the entries, then builds the text by hand, so floats keep their shortest digits. Import
 * parses the text, checks the outer object field by field, and passes each record through
 * readEntry, which tests form, type letter, key and value in that order. Neither direction changes
 * a store: parseSave hands its caller either all the records or an error with none.
 */
#include "save_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "economy/keys.h"
#include "platform/float_text.h"

namespace casesim::web {

namespace {

using Json = nlohmann::json;
using Type = PrefValue::Type;

std::string_view typeName(Type type) { return type == Type::Int ? "a whole number" : "a decimal number"; }

// Digits and a point where the number is of everyday size, else an exponent, as JSON allows.
std::string floatText(float value) {
  // The sign is taken off here and put back through signbit, so the cases below deal with bare
  // digits. pointPosition says how many digits stand before the point: "125" with 2 gives 12.5.
  const float_text::DecimalDigits digits = float_text::shortestDigits(std::fabs(value));
  const std::string_view d = digits.view();
  const auto n = static_cast<std::ptrdiff_t>(d.size());
  const std::ptrdiff_t point = digits.pointPosition;
  std::string out = std::signbit(value) ? "-" : "";
  // One digit goes before the point, so the exponent is one less than the position: "15" with
  // point 23 gives 1.5e22. A single digit gets no point, as in 1e22.
  if (point > 21 || point < -6) {
    out += d.substr(0, 1);
    if (n > 1) out += "." + std::string(d.substr(1));
    return out + "e" + std::to_string(point - 1);
  }
  // Zeros fill the gap after the point: "5" with position -1 gives 0.05.
  if (point <= 0) return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + std::string(d);
  // Zeros fill up to the point: "12" with position 4 gives 1200.
  if (point >= n) return out + std::string(d) + std::string(static_cast<std::size_t>(point - n), '0');
  // Here 0 < point < n, so both parts hold at least one digit, as JSON asks on each side of a
  // point.
  const auto whole = static_cast<std::size_t>(point);
  return out + std::string(d.substr(0, whole)) + "." + std::string(d.substr(whole));
}

std::string floatJson(float value) {
  // JSON readers take "-0" for the integer 0; the point keeps the sign.
  if (value == 0.0f && std::signbit(value)) return "-0.0";
  // NaN and the infinities must be caught before floatText, which writes plain digits. The
  // spellings have to match those readFloat accepts.
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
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
  // Whole numbers pass too, so "v": 3 reads as 3.0.
  if (!v.is_number()) return std::nullopt;
  // Numbers that round to the largest float are floats too (the shortest form of that float
  // lies just above it); from halfway to the next power of two they would round to infinity.
  static const double kRoundsToInfinity = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  const double d = v.get<double>();
  // The limit is tested on the double, before the cast can turn it into infinity. The limit itself
  // is refused, since a tie there rounds up to infinity.
  if (!std::isfinite(d) || std::fabs(d) >= kRoundsToInfinity) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<std::int32_t> readInt(const Json& v) {
  // The parser keeps non-negative integers as unsigned. Read as int64 straight away,
  // 18446744073709551615 would become -1 and pass the range check below.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(u);
  }
  // A number written with a point or exponent is refused even when it is whole, such as 5.0.
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(i);
}

std::string inQuotes(std::string_view key) { return "'" + std::string(key) + "'"; }

// One entry {"t": ..., "v": ...}; on a fault says why in `error`.
std::optional<PrefValue> readEntry(const std::string& key, const Json& entry, std::string& error) {
  // Two members that include both names leave no room for a third. The contains tests must come
  // before entry["t"], because indexing a const object needs the name to exist.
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
  // On success this leaves `error` empty; a known key with the wrong type letter stops here,
  // before its value is read.
  if (error = keyProblem(key, type); !error.empty()) return std::nullopt;
  if (type == Type::Int) {
    // A value that cannot be read falls through to the shared message at the end: 2147483648 under
    // "i" is one past the largest int and ends there.
    if (const auto i = readInt(entry["v"])) return PrefValue::ofInt(*i);
  } else if (const auto f = readFloat(entry["v"])) {
    return PrefValue::ofFloat(*f);
  }
  error = "The entry " + inQuotes(key) + " does not hold " + std::string(typeName(type)) + ".";
  return std::nullopt;
}

ParsedSave refused(std::string why) { return {{}, std::move(why)}; }

}  // namespace

std::string keyProblem(std::string_view key, Type type) {
  const std::optional<Type> expected = keys::typeOf(key);
  if (!expected) return "The save holds an entry this game does not know: " + inQuotes(key) + ".";
  // Names the type the key expects, not the one it was given.
  if (*expected != type) return "The entry " + inQuotes(key) + " must hold " + std::string(typeName(*expected)) + ".";
  return {};
}

std::string exportSave(const PreferenceStore& store) {
  SaveRecords records;
  records.reserve(store.size());
  store.forEach([&](std::string_view key, const PrefValue& value) { records.emplace_back(std::string(key), value); });
  // Sorting makes the text independent of the order in which the store visits its keys.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out =
      "{\"game\":\"" + std::string(kSaveGame) + "\",\"version\":" + std::to_string(kSaveVersion) + ",\"records\":{";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [key, value] = records[i];
    if (i > 0) out += ',';
    // Dumping the key as a JSON value adds its quotes and escapes.
    out += "\n" + Json(key).dump() + ":{\"t\":";
    out += value.type == Type::Int ? "\"i\",\"v\":" + std::to_string(value.i) : "\"f\",\"v\":" + floatJson(value.f);
    out += '}';
  }
  return out + "\n}}\n";
}

ParsedSave parseSave(std::string_view text) {
  // The false turns exceptions off: malformed text yields a discarded value, which the next line
  // refuses.
  const Json file = Json::parse(text, nullptr, false);
  if (file.is_discarded() || !file.is_object()) return refused("This file is not a save of this game.");
  const auto game = file.find("game");
  if (game == file.end() || *game != kSaveGame) return refused("This file is not a save of this game.");
  const auto version = file.find("version");
  if (version == file.end() || !version->is_number_integer()) return refused("This save has no version.");
  // Newer saves get their own message. With kSaveVersion at 1, version 2 is refused here and
  // version 0 on the next line.
  if (version->get<std::int64_t>() > kSaveVersion) return refused("This save comes from a newer version of the game.");
  if (version->get<std::int64_t>() != kSaveVersion) return refused("This save has an unknown version.");
  const auto records = file.find("records");
  if (records == file.end() || !records->is_object()) return refused("This save holds no records.");

  ParsedSave parsed;
  parsed.records.reserve(records->size());
  for (const auto& [key, entry] : records->items()) {
    const std::optional<PrefValue> value = readEntry(key, entry, parsed.error);
    // Returning through refused drops the records gathered so far, so one bad entry refuses the
    // whole file.
    if (!value) return refused(std::move(parsed.error));
    parsed.records.emplace_back(key, *value);
  }
  return parsed;
}

}  // namespace casesim::web
