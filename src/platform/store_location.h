#pragma once

#include <filesystem>

namespace casesim {

// Where the native game keeps its preferences: $XDG_DATA_HOME/casesim/prefs.sqlite3, or
// HOME/.local/share/casesim/prefs.sqlite3 when XDG_DATA_HOME is unset, empty or relative, where
// HOME is $HOME or, when that is unset or relative, the user's home in the system's user database.
// Throws std::runtime_error when none of them is an absolute path.
std::filesystem::path defaultStorePath();

}  // namespace casesim
