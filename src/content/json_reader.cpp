/*
 * Turns parsed JSON values into typed C++ values and every mismatch into a message on the error
 * list the reader was given. The member functions find a key and pass its value on to a read
 * function, which checks type and range before it writes `out`. A false or null result means the
 * error is already recorded, so callers only decide whether to go on. Paths travel along as
 * JsonPath links and become text in `fail`.
 */
#include "content/json_reader.h"

#include <cmath>
#include <limits>

namespace casesim::content_detail {

// Works character by character, so the `~` of an escape just written is not escaped again: key
// "a/b~c" below "/x" gives "/x/a~1b~0c".
std::string childPath(const std::string& path, std::string_view key) {
  std::string out = path;
  out += '/';
  for (char c : key) {
    // JSON pointer escapes, so that a path names exactly one member.
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

std::string childPath(const std::string& path, std::size_t index) { return path + '/' + std::to_string(index); }

// Climbs to the place without a parent, whose text is taken as written and unescaped, then adds
// one step per level on the way back: "/kinds", index 3, key "stem" gives "/kinds/3/stem".
std::string JsonPath::str() const {
  if (parent_ == nullptr) {
    return std::string(written_);
  }
  return isIndex_ ? childPath(parent_->str(), index_) : childPath(parent_->str(), key_);
}

std::string describe(const Json* value) {
  if (value == nullptr) {
    return "nothing";
  }
  std::string text = value->dump();
  // Counts bytes of the JSON text without the dots, so a shortened value comes to 63.
  constexpr std::size_t kMaxShown = 60;
  if (text.size() > kMaxShown) {
    text.resize(kMaxShown);
    text += "...";
  }
  return text;
}

// Only records; the caller has to return or carry on itself. A typical entry reads "ranks.json:
// /ranks/2/name: expected a string, got 7".
void JsonReader::fail(const JsonPath& path, std::string_view expected, const Json* got) {
  const std::string where = path.str();
  errors_.push_back(file_ + ": " + (where.empty() ? "/" : where) + ": expected " + std::string(expected) + ", got " +
                    describe(got));
}

// A parent of the wrong type is reported at its own path, a missing key at the path the member
// would have had. A member holding null counts as present and is left to the type check that
// follows. The pointer returned points into `object`.
const Json* JsonReader::member(const Json& object, const JsonPath& path, std::string_view key,
                               std::string_view expected) {
  if (!object.is_object()) {
    fail(path, "an object", &object);
    return nullptr;
  }
  auto it = object.find(key);
  if (it == object.end()) {
    fail(JsonPath(path, key), expected, nullptr);
    return nullptr;
  }
  return &*it;
}

const Json* JsonReader::arrayMember(const Json& object, const JsonPath& path, std::string_view key,
                                    std::string_view expected) {
  const Json* value = member(object, path, key, expected);
  // A null `value` was reported by `member`, so it passes through without a second error.
  if (value != nullptr && !value->is_array()) {
    fail(JsonPath(path, key), expected, value);
    return nullptr;
  }
  return value;
}

bool JsonReader::readString(const Json& value, const JsonPath& path, std::string& out) {
  if (!value.is_string()) {
    fail(path, "a string", &value);
    return false;
  }
  out = value.get<std::string>();
  return true;
}

bool JsonReader::readInt(const Json& value, const JsonPath& path, std::int32_t& out) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // Comparing as 64-bit unsigned keeps large values from wrapping: 3000000000 is above 2147483647
  // and ends in the error below.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax)) {
    out = static_cast<std::int32_t>(value.get<std::uint64_t>());
    return true;
  }
  // is_number_integer is also true for unsigned values, and one beyond the signed range would come
  // out negative here: 18446744073709551615 as -1. Numbers written with a fraction, such as 5.0,
  // match neither branch.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    auto v = value.get<std::int64_t>();
    if (v >= kMin && v <= kMax) {
      out = static_cast<std::int32_t>(v);
      return true;
    }
  }
  fail(path, "a 32-bit integer", &value);
  return false;
}

bool JsonReader::readFloat(const Json& value, const JsonPath& path, float& out) {
  if (!value.is_number()) {
    fail(path, "a number", &value);
    return false;
  }
  double v = value.get<double>();
  // Checked as a double, because narrowing a value outside float's range is undefined; 1e39 is
  // refused here. Integers are accepted as numbers too.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
    fail(path, "a number within the range of a float", &value);
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

bool JsonReader::readBool(const Json& value, const JsonPath& path, bool& out) {
  if (!value.is_boolean()) {
    fail(path, "true or false", &value);
    return false;
  }
  out = value.get<bool>();
  return true;
}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Seven characters are '#' and three pairs, nine add a pair for alpha, which otherwise stays 255:
// "#ff8000" gives 255, 128, 0, 255.
bool parseHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
    return false;
  }
  std::uint8_t channels[4] = {0, 0, 0, 255};
  // Both accepted lengths are odd, so `text[i + 1]` stays inside the text and `c` goes no further
  // than 3.
  for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
    int hi = hexDigit(text[i]);
    int lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) {
      return false;
    }
    channels[c] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  out = Color::fromBytes(channels[0], channels[1], channels[2], channels[3]);
  return true;
}

}  // namespace

bool JsonReader::readColor(const Json& value, const JsonPath& path, Color& out) {
  constexpr std::string_view kExpected = "a colour [r, g, b, a] with channels 0..1 or \"#rrggbb\"";
  if (value.is_string()) {
    if (parseHexColor(value.get<std::string>(), out)) {
      return true;
    }
    fail(path, kExpected, &value);
    return false;
  }
  // The array form needs all four channels; alpha may be left out only in the string form.
  if (!value.is_array() || value.size() != 4) {
    fail(path, kExpected, &value);
    return false;
  }
  float channels[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& c = value[i];
    if (!c.is_number() || c.get<double>() < 0.0 || c.get<double>() > 1.0) {
      fail(path, kExpected, &value);
      return false;
    }
    channels[i] = c.get<float>();
  }
  // Written only after the last channel has passed, so a refused array leaves `out` as it was.
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

bool JsonReader::stringMember(const Json& object, const JsonPath& path, std::string_view key, std::string& out) {
  // This wording serves a missing key; a value of the wrong type gets the wording of readString.
  const Json* v = member(object, path, key, "a string");
  return v != nullptr && readString(*v, JsonPath(path, key), out);
}

bool JsonReader::intMember(const Json& object, const JsonPath& path, std::string_view key, std::int32_t& out) {
  const Json* v = member(object, path, key, "a 32-bit integer");
  return v != nullptr && readInt(*v, JsonPath(path, key), out);
}

bool JsonReader::floatMember(const Json& object, const JsonPath& path, std::string_view key, float& out) {
  const Json* v = member(object, path, key, "a number");
  return v != nullptr && readFloat(*v, JsonPath(path, key), out);
}

bool JsonReader::stringArrayMember(const Json& object, const JsonPath& path, std::string_view key,
                                   std::vector<std::string>& out) {
  const Json* v = member(object, path, key, "an array of strings");
  // The temporary JsonPath lives until the whole expression ends, so the element paths that point
  // to it stay valid throughout readArray.
  return v != nullptr &&
         readArray(*v, JsonPath(path, key), out,
                   [this](const Json& e, const JsonPath& p, std::string& s) { return readString(e, p, s); });
}

bool JsonReader::intArrayMember(const Json& object, const JsonPath& path, std::string_view key,
                                std::vector<std::int32_t>& out) {
  const Json* v = member(object, path, key, "an array of integers");
  return v != nullptr &&
         readArray(*v, JsonPath(path, key), out,
                   [this](const Json& e, const JsonPath& p, std::int32_t& i) { return readInt(e, p, i); });
}

}  // namespace casesim::content_detail
