/*
 * Carries out three commands on the game's store: reporting its opening history, writing it to a
 * save file and replacing it from one. Each works through a chain of checks and returns 1 as soon
 * as one fails, with results going to `out` and complaints to `err`. History and export go through
 * openExistingStore, while import opens the store itself, and only once the file has been read and
 * parsed. History and import also load the content first, because the report and the save rules
 * are built from it.
 */
#include "save_commands.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "cases/luck_text.h"
#include "cases/save_rules.h"
#include "economy/save_file.h"
#include "platform/number_format.h"
#include "platform/sqlite_store.h"

namespace casesim {

namespace {

std::string keyCount(std::size_t keys) { return std::to_string(keys) + (keys == 1 ? " key" : " keys"); }

// The whole file, unless it is larger than any save: empty then, with `tooLarge` set.
std::optional<std::string> readSaveFile(const std::filesystem::path& file, bool& tooLarge) {
  // The size is asked for before anything is read, so an oversized file never reaches memory. When
  // the size itself cannot be had, `tooLarge` keeps the caller's value, which is why the caller
  // starts it at false.
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  tooLarge = size > saves::kMaxSaveBytes;
  if (tooLarge) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written beside the target and renamed over it, so a failed write leaves no half a save.
bool writeWhole(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path partial = file.string() + ".partial";
  {
    // The inner block closes the stream before the rename, which Windows can refuse while the file
    // is open. Truncating drops whatever an earlier attempt left under the same name.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) std::filesystem::remove(partial, ec);
  return !ec;
}

}  // namespace

int historyCommand(const StoreChoice& choice, bool json, std::ostream& out, std::ostream& err) {
  const LoadResult content = loadContentFor({});
  if (reportContentErrors(content, err)) return 1;
  OpenedStore store = openExistingStore(choice);
  // A notice can come with a usable store as well as without one, so it is printed first and the
  // pointer alone decides whether to go on.
  if (!store.notice.empty()) err << "casesim: " << store.notice << '\n';
  if (!store.store) return 1;
  const luck::LuckView view = luck::luckView(content.content, *store.store, NumberCulture::fromEnvironment());
  out << (json ? luck::luckJson(view) : luck::luckText(view));
  return 0;
}

int storeExportCommand(const StoreChoice& choice, const std::filesystem::path& file, std::ostream& out,
                       std::ostream& err) {
  OpenedStore store = openExistingStore(choice);
  if (!store.notice.empty()) err << "casesim: " << store.notice << '\n';
  if (!store.store) return 1;
  const saves::ExportedSave exported = saves::exportSave(*store.store);
  if (!writeWhole(file, exported.text)) {
    err << "casesim: " << file.string() << " could not be written\n";
    return 1;
  }
  if (exported.leftOut > 0) out << saves::leftOutNotice(exported.leftOut) << '\n';
  out << "exported " << keyCount(exported.keys) << " from " << storePath(choice).string() << " to " << file.string()
      << '\n';
  return 0;
}

int storeImportCommand(const StoreChoice& choice, const std::filesystem::path& file, std::ostream& out,
                       std::ostream& err) {
  bool tooLarge = false;
  const std::optional<std::string> text = readSaveFile(file, tooLarge);
  if (!text) {
    err << "casesim: " << (tooLarge ? saves::tooLargeMessage() : file.string() + " cannot be read.")
        << " Nothing was imported.\n";
    return 1;
  }
  // The rules that parseSave checks against come from the content, so content with errors ends the
  // import before the save is judged.
  const LoadResult content = loadContentFor({});
  if (reportContentErrors(content, err)) return 1;
  // The whole file is checked before the store is even opened, so a refused one changes nothing.
  const saves::ParsedSave parsed = saves::parseSave(*text, saveRules(content.content));
  if (!parsed.error.empty()) {
    err << "casesim: " << parsed.error << " Nothing was imported.\n";
    return 1;
  }
  const std::filesystem::path path = storePath(choice);
  SqliteStore::OpenResult opened = SqliteStore::open(path, SqliteStore::Backups::Leave);
  // Tested ahead of the general notice so that a store held by a running game gets its own advice.
  if (opened.inUse) {
    err << "casesim: the store at " << path.string()
        << " is in use by a running game; close it and try again. Nothing was imported.\n";
    return 1;
  }
  if (!opened.notice.empty()) err << "casesim: " << opened.notice << '\n';
  if (!opened.store) return 1;
  SqliteStore& store = *opened.store;
  // backUp() answers with the reason it failed, and an empty string means success. It has to run
  // before deleteAll(), since the closing message promises the old store as backup 1.
  if (const std::string failed = store.backUp(); !failed.empty()) {
    err << "casesim: the store could not be backed up first (" << failed << "). Nothing was imported.\n";
    return 1;
  }
  // One commit: the old save goes and the new one arrives together, or neither does.
  store.deleteAll();
  // Each record keeps its type: an Int goes in through setInt, and whatever is not an Int is
  // stored from its float member.
  for (const auto& [key, value] : parsed.records)
    value.type == PrefValue::Type::Int ? store.setInt(key, value.i) : store.setFloat(key, value.f);
  if (!store.commit()) {
    err << "casesim: the imported save could not be written (" << store.lastError() << "); the store is as it was.\n";
    return 1;
  }
  // The parser's notice waits until the commit has succeeded, so a failed import prints nothing to
  // `out`.
  if (!parsed.notice.empty()) out << parsed.notice << '\n';
  out << "imported " << keyCount(parsed.records.size()) << " into " << path.string()
      << "; the store as it was is now backup 1\n";
  return 0;
}

}  // namespace casesim
