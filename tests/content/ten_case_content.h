#pragma once

#include <string>

#include "content/content.h"
#include "content/content_folder.h"

namespace casesim {

inline const std::string kTenthCase = "Meridian";

// A scratch copy of the shipped content with a tenth case appended, as a content author adds
// one: its entry at the end of cases.json and its model and screen pictures in art.json (both
// from tests/content/tenth_case.json). `offered` also names it in the streaming offer.
class TenCaseFolder : public ContentFolder {
 public:
  explicit TenCaseFolder(bool offered = false) {
    const nlohmann::json tenth =
        nlohmann::json::parse(readText(std::filesystem::path(CASESIM_SOURCE_DIR) / "tests/content/tenth_case.json"));
    edit("cases.json", [&](nlohmann::json& d) {
      d["cases"].push_back(tenth["case"]);
      if (offered) d["streaming"]["offer"].push_back(kTenthCase);
    });
    edit("art.json", [&](nlohmann::json& d) {
      for (const auto& [id, layers] : tenth["sprites"].items()) d["sprites"][id] = layers;
    });
  }

  // The folder's content, refused content failing the test that asked.
  Content load() const {
    LoadResult loaded = loadContentDir(dir());
    EXPECT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors.front());
    return std::move(loaded.content);
  }
};

}  // namespace casesim
