#include "content/json_parse.h"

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

}  // namespace

bool parseDocument(const std::string& file, std::string_view text, Json& out, std::vector<std::string>& errors) {
  DocumentBuilder builder(file, out, errors);
  return Json::sax_parse(text, &builder) && !builder.failed();
}

}  // namespace casesim::content_detail
