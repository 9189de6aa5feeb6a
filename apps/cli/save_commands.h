#pragma once

#include <filesystem>
#include <ostream>

#include "cli_commands.h"

namespace casesim {

// The Luck report of the store's opening history, as the statistics scene's Luck page shows it;
// with `json`, as one JSON document.
int historyCommand(const StoreChoice& choice, bool json, std::ostream& out, std::ostream& err);
// Writes the store as a save file in the browser's format (economy/save_file.h).
int storeExportCommand(const StoreChoice& choice, const std::filesystem::path& file, std::ostream& out,
                       std::ostream& err);
// Replaces the store with a save file, checked and repaired as the browser checks it; the store
// is backed up first, so backup 1 undoes the import.
int storeImportCommand(const StoreChoice& choice, const std::filesystem::path& file, std::ostream& out,
                       std::ostream& err);

}  // namespace casesim
