/*
 * Gives tests a scratch folder, raw byte access to the files in it, and a sorted snapshot of a
 * preference store. A test puts a file under the path of a TempDir, writes or reads its bytes, and
 * compares the store's entries as a map whose order doesn't depend on how the store walks them. A
 * printer for PrefValue makes failed comparisons readable.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/preference_store.h"

namespace casesim {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PrefValue.
inline void PrintTo(const PrefValue& value, std::ostream* os) {
  if (value.type == PrefValue::Type::Int) {
    *os << "int " << value.i;
  } else {
    *os << "float " << value.f;
  }
}

}  // namespace casesim

namespace casesim::testing {

// A folder of its own for each test's store files, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "casesim-store-XXXXXX").string();
    // mkdtemp writes the generated name over the trailing Xs, so it needs a mutable buffer, and
    // the path is taken from that buffer afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, perhaps while the first owner still uses
  // it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so the names are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

using Contents = std::map<std::string, PrefValue, std::less<>>;

inline Contents contents(const PreferenceStore& store) {
  Contents result;
  store.forEach([&](std::string_view key, const PrefValue& value) { result.emplace(key, value); });
  return result;
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readBytes(const std::filesystem::path& path) {
  // A file that can't be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace casesim::testing
