#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"

namespace casesim {

// Every rule the game relies on, checked on content however it was made (loaded or built in
// code). Each error names the file and JSON path the value comes from.
std::vector<std::string> validateContent(const Content& content);

// Loads a content folder and returns its errors; empty means the folder is playable.
std::vector<std::string> validateContentDir(const std::filesystem::path& dir);

}  // namespace casesim
