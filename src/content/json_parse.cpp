#include "content/json_parse.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/quoted_text.h"

namespace casesim::content_detail {

namespace {

// Keys name members and sprites: a line of a message at most.
constexpr std::size_t kMaxKeyBytes = 64;
constexpr std::size_t kKeyShown = 40;

// The parser's message quotes what it last read, which may be a whole line of the file: it is cut
// and escaped.
constexpr std::size_t kMaxParseMessage = 200;

// Builds the tree as the parser reads the document, and checks it on the way: one read of the
// text does both. The walk needs no recursion, so it can refuse a hostile depth before anything
// recurses on it. Each object's own map finds a repeated key, so no set of keys is kept beside it,
// and the JSON path of a value is only spelt out when an error names it.
class DocumentBuilder {
 public:
  DocumentBuilder(const std::string& file, Json& root, std::vector<std::string>& errors)
      : file_(file), root_(root), errors_(errors) {}

  bool failed() const { return failed_; }

  // NOLINTBEGIN(readability-identifier-naming): the names nlohmann's SAX parser calls.
  bool null() { return leaf(nullptr); }
  bool boolean(bool value) { return leaf(value); }
  bool number_integer(Json::number_integer_t value) { return leaf(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return leaf(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return leaf(value); }
  // Copied, not moved: the lexer keeps its buffer's room for the next string.
  bool string(std::string& value) { return leaf(value); }
  bool binary(Json::binary_t& value) { return leaf(std::move(value)); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    Level& level = levels_.back();
    if (name.size() > kMaxKeyBytes) {
      // Named by its start alone: a message holding the whole key could be megabytes long.
      std::string start = name.substr(0, kKeyShown) + "...";
      report(childPath(pathThrough(levels_.size() - 1), start),
             "a key of at most " + std::to_string(kMaxKeyBytes) + " bytes", std::to_string(name.size()) + " bytes");
      name = std::move(start);
    }
    const auto [member, added] = level.value->get_ref<Json::object_t&>().try_emplace(name);
    level.key = &member->first;
    level.member = &member->second;
    if (!added) {
      // Later copies would silently win; every repeated key is named, and the walk goes on.
      report(pathThrough(levels_.size()), "a key used once in its object", "it again");
    }
    return true;
  }

  bool parse_error(std::size_t at, const std::string&, const auto& error) {
    report("", "a JSON document",
           "invalid JSON at byte " + std::to_string(at) + " (" + escapedExcerpt(error.what(), kMaxParseMessage) + ")");
    return false;
  }
  // NOLINTEND(readability-identifier-naming)

 private:
  // An open array or object: where its next value goes, and how a path names that value.
  struct Level {
    Json* value = nullptr;
    std::size_t next = 0;              // an array's index of the next element
    const std::string* key = nullptr;  // an object's key of the current member
    Json* member = nullptr;
  };

  // The JSON path of the value that the first `depth` open levels lead to.
  std::string pathThrough(std::size_t depth) const {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) {
      const Level& level = levels_[i];
      out = level.value->is_object() ? childPath(out, *level.key) : childPath(out, level.next);
    }
    return out;
  }

  // Places a value where the parser stands and returns it; a repeated key's later value replaces
  // the earlier one, as it would in any tree (the document is refused all the same).
  template <class Value>
  Json& place(Value&& value) {
    if (levels_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return root_;
    }
    Level& level = levels_.back();
    if (level.value->is_object()) {
      *level.member = Json(std::forward<Value>(value));
      return *level.member;
    }
    Json::array_t& array = level.value->get_ref<Json::array_t&>();
    array.emplace_back(std::forward<Value>(value));
    return array.back();
  }

  template <class Value>
  bool leaf(Value&& value) {
    place(std::forward<Value>(value));
    return next();
  }

  bool open(Json::value_t type) {
    if (levels_.size() >= kMaxJsonDepth) {
      report(pathThrough(levels_.size()),
             "at most " + std::to_string(kMaxJsonDepth) + " levels of nested arrays and objects", "more");
      return false;
    }
    // The array or object stays where it was placed: its parent grows only after it is closed.
    levels_.push_back({&place(type)});
    return true;
  }

  bool close() {
    levels_.pop_back();
    return next();
  }

  bool next() {
    if (!levels_.empty() && !levels_.back().value->is_object()) {
      ++levels_.back().next;
    }
    return true;
  }

  void report(const std::string& path, const std::string& expected, const std::string& got) {
    errors_.push_back(file_ + ": " + (path.empty() ? "/" : path) + ": expected " + expected + ", got " + got);
    failed_ = true;
  }

  const std::string& file_;
  Json& root_;
  std::vector<std::string>& errors_;
  std::vector<Level> levels_;
  bool failed_ = false;
};

// Reads a plain document straight into the tree, several times faster than the general parser:
// nothing but ASCII, no escapes, numbers an exact integer or strtod's reading. It gives up on
// anything else (and on every mistake), leaving the document to the general parser, which builds
// the same tree and words the errors. Its nesting is bounded by kMaxJsonDepth, so its recursion is.
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool read(Json& out) {
    if (!value(out, 0)) {
      return false;
    }
    skipSpace();
    return at_ == end_;
  }

 private:
  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
      ++at_;
    }
  }

  // Skips space and then `c`, if it comes next.
  bool take(char c) {
    skipSpace();
    if (at_ == end_ || *at_ != c) {
      return false;
    }
    ++at_;
    return true;
  }

  // `depth` is the number of arrays and objects the value lies in.
  bool value(Json& out, std::size_t depth) {
    skipSpace();
    if (at_ == end_) {
      return false;
    }
    switch (*at_) {
      case '{':
        return depth < kMaxJsonDepth && object(out, depth + 1);
      case '[':
        return depth < kMaxJsonDepth && array(out, depth + 1);
      case '"': {
        std::string_view text;
        if (!string(text)) {
          return false;
        }
        out = std::string(text);
        return true;
      }
      case 't':
        return word("true", true, out);
      case 'f':
        return word("false", false, out);
      case 'n':
        return word("null", nullptr, out);
      default:
        return number(out);
    }
  }

  bool object(Json& out, std::size_t depth) {
    ++at_;
    out = Json::object();
    Json::object_t& members = out.get_ref<Json::object_t&>();
    if (take('}')) {
      return true;
    }
    do {
      std::string_view key;
      skipSpace();
      if (!string(key) || key.size() > kMaxKeyBytes || !take(':')) {
        return false;
      }
      const auto [member, added] = members.try_emplace(std::string(key));
      if (!added || !value(member->second, depth)) {
        return false;
      }
    } while (take(','));
    return take('}');
  }

  bool array(Json& out, std::size_t depth) {
    ++at_;
    out = Json::array();
    Json::array_t& elements = out.get_ref<Json::array_t&>();
    if (take(']')) {
      return true;
    }
    do {
      if (!value(elements.emplace_back(), depth)) {
        return false;
      }
    } while (take(','));
    return take(']');
  }

  bool string(std::string_view& out) {
    if (at_ == end_ || *at_ != '"') {
      return false;
    }
    const char* from = ++at_;
    for (; at_ != end_; ++at_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out = std::string_view(from, static_cast<std::size_t>(at_ - from));
        ++at_;
        return true;
      }
      if (c < 0x20 || c == '\\' || c >= 0x80) {
        return false;
      }
    }
    return false;
  }

  template <class Value>
  bool word(std::string_view literal, Value meaning, Json& out) {
    if (static_cast<std::size_t>(end_ - at_) < literal.size() || std::string_view(at_, literal.size()) != literal) {
      return false;
    }
    at_ += literal.size();
    out = meaning;
    return true;
  }

  bool digits() {
    const char* from = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
      ++at_;
    }
    return at_ != from;
  }

  bool number(Json& out) {
    const char* from = at_;
    const bool negative = *at_ == '-';
    if (negative) {
      ++at_;
    }
    if (at_ != end_ && *at_ == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    bool whole = true;
    if (at_ != end_ && *at_ == '.') {
      ++at_;
      whole = false;
      if (!digits()) {
        return false;
      }
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      whole = false;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) {
        ++at_;
      }
      if (!digits()) {
        return false;
      }
    }
    const std::string_view token(from, static_cast<std::size_t>(at_ - from));
    return whole ? integer(token.substr(negative ? 1 : 0), negative, out) : fraction(token, out);
  }

  // As the general parser keeps them: a negative integer signed, any other unsigned. One beyond
  // 64 bits it would keep as a float: that is left to it.
  static bool integer(std::string_view figures, bool negative, Json& out) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t magnitude = 0;
    for (char c : figures) {
      const auto digit = static_cast<std::uint64_t>(c - '0');
      if (magnitude > (kMost - digit) / 10) {
        return false;
      }
      magnitude = magnitude * 10 + digit;
    }
    if (!negative) {
      out = magnitude;
      return true;
    }
    constexpr std::uint64_t kLeast = std::uint64_t{1} << 63;  // the magnitude of the lowest int64
    if (magnitude > kLeast) {
      return false;
    }
    out = magnitude == kLeast ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return true;
  }

  // The float strtod reads, as the general parser reads one. Most are a short decimal: its digits
  // make an integer a double holds exactly and its power of ten is one too, so one multiplication
  // or division, rounded once, gives the nearest double, which is strtod's answer.
  static bool fraction(std::string_view token, Json& out) {
    if (const std::optional<double> exact = shortDecimal(token)) {
      out = *exact;
      return true;
    }
    char text[64];
    if (token.size() >= sizeof text) {
      return false;
    }
    token.copy(text, token.size());
    text[token.size()] = '\0';
    // A process whose locale writes another decimal mark stops strtod at the point: the document
    // then goes to the general parser, which handles that.
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end != text + token.size() || !std::isfinite(value)) {
      return false;
    }
    out = value;
    return true;
  }

  // A well-formed number token whose digits make at most 2^53 and whose power of ten lies within
  // 10^-22..10^22, as a double; nothing for any other.
  static std::optional<double> shortDecimal(std::string_view token) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactDigits = std::uint64_t{1} << 53;
    constexpr int kMostPower = 22;
    const bool negative = token.front() == '-';
    std::size_t i = negative ? 1 : 0;
    std::uint64_t digits = 0;
    int power = 0;
    bool afterPoint = false;
    for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
      if (token[i] == '.') {
        afterPoint = true;
        continue;
      }
      digits = digits * 10 + static_cast<std::uint64_t>(token[i] - '0');
      if (digits > kExactDigits) {
        return std::nullopt;
      }
      power -= afterPoint ? 1 : 0;
    }
    if (i < token.size()) {
      const std::string_view exponent = token.substr(i + 1);
      const bool below = exponent.front() == '-';
      const std::string_view figures = exponent.substr(exponent.front() == '-' || exponent.front() == '+' ? 1 : 0);
      if (figures.size() > 3) {
        return std::nullopt;
      }
      int written = 0;
      for (char c : figures) written = written * 10 + (c - '0');
      power += below ? -written : written;
    }
    if (power < -kMostPower || power > kMostPower) {
      return std::nullopt;
    }
    const double magnitude = static_cast<double>(digits);
    const double value = power < 0 ? magnitude / kPowers[-power] : magnitude * kPowers[power];
    return negative ? -value : value;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

bool readPlainDocument(std::string_view text, Json& out) { return PlainReader(text).read(out); }

bool parseDocument(const std::string& file, std::string_view text, Json& out, std::vector<std::string>& errors) {
  if (readPlainDocument(text, out)) {
    return true;
  }
  DocumentBuilder builder(file, out, errors);
  return Json::sax_parse(text, &builder) && !builder.failed();
}

}  // namespace casesim::content_detail
