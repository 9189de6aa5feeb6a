#include "platform/store_location.h"

#include <cstdlib>

namespace casesim {
namespace {

std::filesystem::path fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

}  // namespace

std::filesystem::path defaultStorePath() {
  // Relative XDG paths are invalid and must be ignored, or the store would follow the working folder.
  std::filesystem::path dataHome = fromEnvironment("XDG_DATA_HOME");
  if (!dataHome.is_absolute()) {
    // FIXME: with HOME unset too, the path is relative to the working folder after all.
    dataHome = fromEnvironment("HOME") / ".local" / "share";
  }
  return dataHome / "casesim" / "prefs.sqlite3";
}

}  // namespace casesim
