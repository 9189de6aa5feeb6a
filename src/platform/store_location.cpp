#include "platform/store_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace casesim {
namespace {

std::filesystem::path fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

// The home folder the system's user database gives this user, or an empty path.
std::filesystem::path homeOfUser() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return {};
  return found->pw_dir;
}

}  // namespace

std::filesystem::path defaultStorePath() {
  // Relative paths are ignored at every step, or the store would follow the working folder.
  std::filesystem::path dataHome = fromEnvironment("XDG_DATA_HOME");
  if (!dataHome.is_absolute()) {
    std::filesystem::path home = fromEnvironment("HOME");
    if (!home.is_absolute()) home = homeOfUser();
    if (!home.is_absolute())
      throw std::runtime_error("no home folder to keep the save in: set HOME or XDG_DATA_HOME, or pass --store PATH");
    dataHome = home / ".local" / "share";
  }
  return dataHome / "casesim" / "prefs.sqlite3";
}

}  // namespace casesim
