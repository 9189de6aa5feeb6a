/*
 * Checks which path defaultStorePath() gives for different values of HOME and XDG_DATA_HOME. Both
 * tests set the two variables through a scoped guard, so one case does not leak into the next.
 * Where HOME is no use, the expected folder comes from the user database entry that the test looks
 * up itself.
 */
#include "platform/store_location.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace casesim {
namespace {

// Sets or unsets a variable for the length of a test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // Copied before apply() runs, since the text getenv() points to may change once the variable
      // is set.
      old_ = old;
    }
    apply(value);
  }
  ~ScopedEnv() { apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void apply(const std::optional<std::string>& value) { value ? setenv(name_, value->c_str(), 1) : unsetenv(name_); }
  const char* name_;
  // Empty when the variable was not set before, so that the destructor unsets it again.
  std::optional<std::string> old_;
};

struct LocationCase {
  std::optional<std::string> dataHome;
  std::string expected;
};

TEST(StoreLocation, FollowsXdgDataHomeElseHome) {
  // Only the absolute data home is followed; unset, empty and relative ones all fall back to HOME.
  const std::vector<LocationCase> cases = {
      {"/data/player", "/data/player/casesim/prefs.sqlite3"},
      {std::nullopt, "/home/player/.local/share/casesim/prefs.sqlite3"},
      {"", "/home/player/.local/share/casesim/prefs.sqlite3"},
      {"relative/data", "/home/player/.local/share/casesim/prefs.sqlite3"},
  };
  const ScopedEnv home("HOME", "/home/player");
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.dataHome.value_or("(unset)"));
    const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(defaultStorePath(), c.expected);
  }
}

// Without a usable HOME the user database gives the home folder: the save never follows the
// working folder.
TEST(StoreLocation, WithoutAnAbsoluteHomeTheUsersHomeFolderIsUsed) {
  const ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
  for (const std::optional<std::string>& home :
       {std::optional<std::string>{}, std::optional<std::string>{"relative"}}) {
    SCOPED_TRACE(home.value_or("(unset)"));
    const ScopedEnv scopedHome("HOME", home);
    const passwd* user = getpwuid(getuid());
    // An account without an absolute home folder is possible, and then a throw is the right
    // result.
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') {
      EXPECT_THROW(defaultStorePath(), std::runtime_error) << "no home anywhere: a clear error";
      continue;
    }
    EXPECT_EQ(defaultStorePath(), std::filesystem::path(user->pw_dir) / ".local/share/casesim/prefs.sqlite3");
  }
}

}  // namespace
}  // namespace casesim
