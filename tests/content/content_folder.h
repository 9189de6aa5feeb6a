/*
 * Gives a test its own copy of the shipped content folder to damage and load. The constructor
 * copies the files, text and read fetch one, write and edit change one, and the destructor deletes
 * the copy.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace casesim {

inline const std::filesystem::path kShippedDir = std::filesystem::path(CASESIM_SOURCE_DIR) / "content";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives empty text.
inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A scratch copy of the shipped content folder, removed when the test ends.
class ContentFolder {
 public:
  ContentFolder() {
    namespace fs = std::filesystem;
    // Null outside a running test, so a ContentFolder must be created within one.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();
    for (char& c : name) {
      // Parameterised test names contain a slash, which would otherwise split the name into nested
      // directories.
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() /
           ("casesim_content_" + name + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    // Clears what an interrupted run may have left under the same name, since copy_file fails on a
    // file that already exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(kShippedDir)) {
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
  }
  ~ContentFolder() { std::filesystem::remove_all(dir_); }
  // A copy would share the directory, and whichever object died first would delete it for both.
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string text(const std::string& file) const { return readText(dir_ / file); }
  nlohmann::json read(const std::string& file) const { return nlohmann::json::parse(text(file)); }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file, std::ios::binary) << text;
  }
  // Rewrites the whole file from the parsed document, so its original spacing is not kept.
  void edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) const {
    nlohmann::json doc = read(file);
    change(doc);
    write(file, doc.dump(1));
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace casesim
