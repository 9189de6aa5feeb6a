#include "economy/save_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "economy/keys.h"
#include "platform/float_text.h"
#include "platform/quoted_text.h"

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

// A key as the player is shown it, so that a file cannot write line breaks or sentences of its own
// into the notice.
constexpr std::size_t kMaxKeyShown = 40;
std::string inQuotes(std::string_view key) { return quotedExcerpt(key, kMaxKeyShown); }

// The highest n of an "item" + n record present, 0 when there is none.
std::int32_t lastItemPresent(const SaveRecords& records) {
  // Gaps do not matter: records for items 1 and 4 alone give 4. An item's value record does not
  // count as the item.
  std::int32_t last = 0;
  for (const auto& [key, value] : records)
    if (const auto item = keys::parseItemKey(key); item && !item->isValue) last = std::max(last, item->number);
  return last;
}

PrefValue* find(SaveRecords& records, std::string_view key) {
  const auto at = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == key; });
  return at == records.end() ? nullptr : &at->second;
}

// Sets `value` to `fixed`, noting `key` among the repaired when that changes it.
void repair(PrefValue& value, const PrefValue& fixed, std::string_view key, std::vector<std::string>& repaired) {
  if (value == fixed) return;
  value = fixed;
  repaired.emplace_back(key);
}

// "itemCount" is the last record present, never below it: a lower count would let the next win
// overwrite a record, a higher one would make the inventory look for records that are not there.
void countItemsPresent(SaveRecords& records, std::vector<std::string>& repaired) {
  const std::int32_t last = lastItemPresent(records);
  if (PrefValue* count = find(records, keys::itemCount))
    return repair(*count, PrefValue::ofInt(last), keys::itemCount, repaired);
  if (last == 0) return;
  records.emplace_back(std::string(keys::itemCount), PrefValue::ofInt(last));
  repaired.emplace_back(keys::itemCount);
}

// Every value brought into its key's range; returns the keys it changed.
std::vector<std::string> bringIntoRange(SaveRecords& records) {
  std::vector<std::string> repaired;
  for (auto& [key, value] : records) repair(value, keys::inRange(key, value), key, repaired);
  return repaired;
}

// A pending opening the content cannot play is dropped or made playable, and its price is never
// more than its openings of the case cost, so the refund of an abandoned one cannot mint KP.
void checkPending(SaveRecords& records, const SaveRules& rules, std::vector<std::string>& repaired) {
  PrefValue* caseIndex = find(records, keys::pendingCase);
  if (!caseIndex || caseIndex->i == -1) return;
  PrefValue* price = find(records, keys::pendingPrice);
  PrefValue* kind = find(records, keys::pendingKind);
  const auto cases = static_cast<std::int32_t>(rules.casePrices.size());
  if (caseIndex->i < 0 || caseIndex->i >= cases) {
    repair(*caseIndex, PrefValue::ofInt(-1), keys::pendingCase, repaired);
    if (price) repair(*price, PrefValue::ofFloat(0.0f), keys::pendingPrice, repaired);
    if (kind) repair(*kind, PrefValue::ofInt(-1), keys::pendingKind, repaired);
    return;
  }
  // As the game reads the count: at least one opening, never more than one press buys.
  const PrefValue* count = find(records, keys::pendingCount);
  const std::int32_t openings = std::clamp(count ? count->i : 1, 1, std::max(rules.mostAtOnce, 1));
  const float most = rules.casePrices[static_cast<std::size_t>(caseIndex->i)] * static_cast<float>(openings);
  if (price && price->f > most) repair(*price, PrefValue::ofFloat(most), keys::pendingPrice, repaired);
  // An unknown won kind is forgotten: the opening rolls again rather than being refunded.
  if (kind && kind->i != -1 && (kind->i < 0 || kind->i >= rules.kindCount))
    repair(*kind, PrefValue::ofInt(-1), keys::pendingKind, repaired);
}

// The records of skins the catalogue does not have, left out with their values; returns them as
// the player is shown them.
std::vector<std::string> dropUnknownItems(SaveRecords& records, const SaveRules& rules) {
  std::unordered_set<std::int32_t> unknown;
  std::vector<std::string> dropped;
  for (const auto& [key, value] : records) {
    const auto item = keys::parseItemKey(key);
    if (!item || item->isValue || (rules.knowsItem && rules.knowsItem(value.i))) continue;
    unknown.insert(item->number);
    dropped.push_back(inQuotes(key) + " (" + std::to_string(value.i) + ")");
  }
  if (unknown.empty()) return dropped;
  std::erase_if(records, [&](const auto& r) {
    const auto item = keys::parseItemKey(r.first);
    return item && unknown.count(item->number) != 0;
  });
  return dropped;
}

constexpr std::size_t kNamed = 3;
std::string someOf(const std::vector<std::string>& shown) {
  std::string names;
  for (std::size_t i = 0; i < shown.size() && i < kNamed; ++i) names += (i > 0 ? ", " : "") + shown[i];
  if (shown.size() > kNamed) names += " and " + std::to_string(shown.size() - kNamed) + " more";
  return names;
}

std::string importNotice(std::vector<std::string> repaired, const std::vector<std::string>& dropped) {
  if (repaired.empty() && dropped.empty()) return {};
  std::string notice = "The save was imported.";
  if (!repaired.empty()) {
    std::sort(repaired.begin(), repaired.end());
    repaired.erase(std::unique(repaired.begin(), repaired.end()), repaired.end());
    for (std::string& key : repaired) key = inQuotes(key);
    notice += " " + std::to_string(repaired.size()) +
              (repaired.size() == 1 ? " value it held was" : " values it held were") +
              " out of range and set to what the game can use: " + someOf(repaired) + ".";
  }
  if (!dropped.empty())
    notice += " " + std::to_string(dropped.size()) + (dropped.size() == 1 ? " item was" : " items were") +
              " of a skin this game does not have and left out: " + someOf(dropped) + ".";
  return notice;
}

// One entry {"t": ..., "v": ...}; on a fault says why in `error`.
std::optional<PrefValue> readEntry(const std::string& key, const Json& entry, std::string& error) {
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
  if (error = keyProblem(key, type); !error.empty()) return std::nullopt;
  if (type == Type::Int) {
    if (const auto i = readInt(entry["v"])) return PrefValue::ofInt(*i);
  } else if (const auto f = readFloat(entry["v"])) {
    return PrefValue::ofFloat(*f);
  } else if (entry["v"].is_number()) {
    error = "The entry " + inQuotes(key) + " holds a number beyond the largest decimal number a save can hold (" +
            floatText(std::numeric_limits<float>::max()) + ").";
    return std::nullopt;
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

std::string leftOutNotice(std::size_t leftOut) {
  if (leftOut == 0) return {};
  return std::to_string(leftOut) + (leftOut == 1 ? " key" : " keys") + " of the store this game does not know " +
         (leftOut == 1 ? "was" : "were") + " left out of the export.";
}

ExportedSave exportSave(const PreferenceStore& store) {
  SaveRecords records;
  records.reserve(store.size());
  ExportedSave exported;
  store.forEach([&](std::string_view key, const PrefValue& value) {
    if (const std::optional<PrefValue> typed = keys::asSchema(key, value))
      records.emplace_back(std::string(key), *typed);
    else
      ++exported.leftOut;
  });
  std::vector<std::string> repaired;
  countItemsPresent(records, repaired);
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string& out = exported.text;
  out = "{\"game\":\"" + std::string(kSaveGame) + "\",\"version\":" + std::to_string(kSaveVersion) + ",\"records\":{";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& [key, value] = records[i];
    if (i > 0) out += ',';
    // Known keys are plain ASCII letters and digits: nothing to escape.
    out += "\n\"" + key + "\":{\"t\":";
    out += value.type == Type::Int ? "\"i\",\"v\":" + std::to_string(value.i) : "\"f\",\"v\":" + floatJson(value.f);
    out += '}';
  }
  out += "\n}}\n";
  exported.keys = records.size();
  return exported;
}

// A first pass over the file, before any tree is built: whether some object holds a key twice (the
// tree would silently keep the last copy) or the nesting runs deeper than a save's three levels
// ever need. Each object's keys are sorted once it closes; a tree of the same file takes several
// times their room, and is built only after they are freed.
class FileCheck {
 public:
  static constexpr std::size_t kMaxDepth = 16;
  bool repeated = false;
  bool tooDeep = false;

  // NOLINTBEGIN(readability-identifier-naming): the names nlohmann's SAX parser calls.
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() {
    std::vector<std::string>& keys = levels_.back();
    std::sort(keys.begin(), keys.end());
    repeated = std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    levels_.pop_back();
    return !repeated;
  }
  bool end_array() {
    levels_.pop_back();
    return true;
  }
  bool key(std::string& name) {
    levels_.back().push_back(std::move(name));
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
  // NOLINTEND(readability-identifier-naming)

 private:
  bool open(bool) {
    tooDeep = levels_.size() >= kMaxDepth;
    if (!tooDeep) levels_.emplace_back();
    return !tooDeep;
  }
  std::vector<std::vector<std::string>> levels_;  // the keys of each open object; none for an array
};

ParsedSave parseSave(std::string_view text, const SaveRules& rules) {
  if (text.size() > kMaxSaveBytes) return refused(tooLargeMessage());
  FileCheck check;
  if (!Json::sax_parse(text, &check)) {
    if (check.repeated) return refused("The file holds an entry twice, which no save of this game does.");
    return refused("This file is not a save of this game.");
  }
  const Json file = Json::parse(text, nullptr, false);
  if (file.is_discarded() || !file.is_object()) return refused("This file is not a save of this game.");
  const auto game = file.find("game");
  if (game == file.end() || *game != kSaveGame) return refused("This file is not a save of this game.");
  const auto version = file.find("version");
  if (version == file.end() || !version->is_number_integer()) return refused("This save has no version.");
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
  std::vector<std::string> repaired = bringIntoRange(parsed.records);
  const std::vector<std::string> dropped = dropUnknownItems(parsed.records, rules);
  checkPending(parsed.records, rules, repaired);
  countItemsPresent(parsed.records, repaired);
  parsed.notice = importNotice(std::move(repaired), dropped);
  return parsed;
}

}  // namespace casesim::saves
