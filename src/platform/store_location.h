#pragma once

#include <filesystem>

namespace casesim {

// Where the native game keeps its preferences: $XDG_DATA_HOME/casesim/prefs.sqlite3, or
// $HOME/.local/share/casesim/prefs.sqlite3 when XDG_DATA_HOME is unset, empty or relative.
std::filesystem::path defaultStorePath();

}  // namespace casesim
