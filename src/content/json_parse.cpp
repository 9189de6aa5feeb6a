#include "content/json_parse.h"

#include <set>

#include "platform/quoted_text.h"

namespace casesim::content_detail {

namespace {

// Walks a document as the parser reads it, keeping the JSON path of the current value. The
// walk needs no recursion, so it can refuse a hostile depth before anything recurses on it.
// Keys name members and sprites: a line of a message at most.
constexpr std::size_t kMaxKeyBytes = 64;
constexpr std::size_t kKeyShown = 40;

// The parser's message quotes what it last read, which may be a whole line of the file: it is cut
// and escaped.
constexpr std::size_t kMaxParseMessage = 200;

class DocumentCheck {
 public:
  DocumentCheck(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

  bool failed() const { return failed_; }

  // NOLINTBEGIN(readability-identifier-naming): the names nlohmann's SAX parser calls.
  bool null() { return leaf(); }
  bool boolean(bool) { return leaf(); }
  bool number_integer(Json::number_integer_t) { return leaf(); }
  bool number_unsigned(Json::number_unsigned_t) { return leaf(); }
  bool number_float(Json::number_float_t, const std::string&) { return leaf(); }
  bool string(std::string&) { return leaf(); }
  bool binary(Json::binary_t&) { return leaf(); }
  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    Level& level = levels_.back();
    if (name.size() > kMaxKeyBytes) {
      // Named by its start alone: a message holding the whole key could be megabytes long.
      const std::string start = name.substr(0, kKeyShown) + "...";
      report(childPath(level.path, start), "a key of at most " + std::to_string(kMaxKeyBytes) + " bytes",
             std::to_string(name.size()) + " bytes");
      name = start;
    }
    key_ = name;
    if (!level.keys.insert(name).second) {
      // Later copies would silently win; every repeated key is named, and the walk goes on.
      report(childPath(level.path, name), "a key used once in its object", "it again");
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
  struct Level {
    bool object = false;
    std::size_t next = 0;  // index of the next array element
    std::set<std::string> keys;
    std::string path;
  };

  std::string valuePath() const {
    if (levels_.empty()) {
      return "";
    }
    const Level& level = levels_.back();
    return level.object ? childPath(level.path, key_) : childPath(level.path, level.next);
  }

  bool open(bool object) {
    std::string path = valuePath();
    if (levels_.size() >= kMaxJsonDepth) {
      report(path, "at most " + std::to_string(kMaxJsonDepth) + " levels of nested arrays and objects", "more");
      return false;
    }
    levels_.push_back({object, 0, {}, std::move(path)});
    return true;
  }

  bool close() {
    levels_.pop_back();
    return leaf();
  }

  bool leaf() {
    if (!levels_.empty() && !levels_.back().object) {
      ++levels_.back().next;
    }
    return true;
  }

  void report(const std::string& path, const std::string& expected, const std::string& got) {
    errors_.push_back(file_ + ": " + (path.empty() ? "/" : path) + ": expected " + expected + ", got " + got);
    failed_ = true;
  }

  const std::string& file_;
  std::vector<std::string>& errors_;
  std::vector<Level> levels_;
  std::string key_;
  bool failed_ = false;
};

}  // namespace

bool parseDocument(const std::string& file, const std::string& text, Json& out, std::vector<std::string>& errors) {
  DocumentCheck check(file, errors);
  Json::sax_parse(text, &check);
  if (check.failed()) {
    return false;
  }
  out = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  return !out.is_discarded();
}

}  // namespace casesim::content_detail
