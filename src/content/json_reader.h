#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

namespace casesim::content_detail {

using Json = nlohmann::json;

// JSON pointer of a member or element below `path` ("" is the document root).
std::string childPath(const std::string& path, std::string_view key);
std::string childPath(const std::string& path, std::size_t index);

// Where a value lies in its file: a JSON pointer as written, or a key or index below another
// place. It is spelt out only when an error names it, so reading a value builds no string. A
// place below another refers to it and to its key: both must outlive it.
class JsonPath {
 public:
  JsonPath(const char* written) : written_(written) {}         // NOLINT(google-explicit-constructor)
  JsonPath(std::string_view written) : written_(written) {}    // NOLINT(google-explicit-constructor)
  JsonPath(const std::string& written) : written_(written) {}  // NOLINT(google-explicit-constructor)
  JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), key_(key) {}
  JsonPath(const JsonPath& parent, std::size_t index) : parent_(&parent), index_(index), isIndex_(true) {}

  std::string str() const;

 private:
  const JsonPath* parent_ = nullptr;
  std::string_view written_;
  std::string_view key_;
  std::size_t index_ = 0;
  bool isIndex_ = false;
};

// Short text of a JSON value for an error message; "nothing" for a missing one.
std::string describe(const Json* value);

// Reads typed values out of one parsed file and records what was wrong, so that a single
// pass reports every mistake of the file with its path.
class JsonReader {
 public:
  JsonReader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  const std::string& file() const { return file_; }
  void fail(const JsonPath& path, std::string_view expected, const Json* got);

  // The member `key` of `object`, or nullptr (reported) when it is missing.
  const Json* member(const Json& object, const JsonPath& path, std::string_view key, std::string_view expected);
  // The member `key` when it is an array, or nullptr (reported).
  const Json* arrayMember(const Json& object, const JsonPath& path, std::string_view key, std::string_view expected);

  bool readString(const Json& value, const JsonPath& path, std::string& out);
  bool readInt(const Json& value, const JsonPath& path, std::int32_t& out);
  bool readFloat(const Json& value, const JsonPath& path, float& out);
  bool readBool(const Json& value, const JsonPath& path, bool& out);
  // A colour is [r, g, b, a] with channels 0..1, or "#rrggbb" / "#rrggbbaa".
  bool readColor(const Json& value, const JsonPath& path, Color& out);

  // Reads every element of an array with `readOne(element, path, out)`; false if any failed.
  template <class T, class ReadOne>
  bool readArray(const Json& value, const JsonPath& path, std::vector<T>& out, ReadOne readOne) {
    if (!value.is_array()) {
      fail(path, "an array", &value);
      return false;
    }
    out.clear();
    out.reserve(value.size());
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
      T item{};
      if (readOne(value[i], JsonPath(path, i), item)) {
        out.push_back(std::move(item));
      } else {
        ok = false;
      }
    }
    return ok;
  }

  // Shorthands for the common member reads: missing or mistyped members are reported.
  bool stringMember(const Json& object, const JsonPath& path, std::string_view key, std::string& out);
  bool intMember(const Json& object, const JsonPath& path, std::string_view key, std::int32_t& out);
  bool floatMember(const Json& object, const JsonPath& path, std::string_view key, float& out);
  bool stringArrayMember(const Json& object, const JsonPath& path, std::string_view key, std::vector<std::string>& out);
  bool intArrayMember(const Json& object, const JsonPath& path, std::string_view key, std::vector<std::int32_t>& out);

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

}  // namespace casesim::content_detail
