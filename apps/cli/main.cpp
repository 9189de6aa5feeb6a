/*
 * Turns the command line into one call of a command function and its exit code. main first
 * registers the subcommands and binds their options to local variables, then lets
 * reportUnknownCommand look for a mistyped word, and only then has CLI11 parse and fill those
 * variables. The subcommand that was parsed picks the function, which gets standard output and
 * standard error as its streams. Exit code 2 marks an unknown command, CLI11 supplies the codes
 * for its own parse errors, and an exception derived from std::exception ends in code 1.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "cli_commands.h"
#include "odds_command.h"
#include "platform/sqlite_backups.h"
#include "protocol/script.h"
#include "save_commands.h"

namespace {

using casesim::ScriptOptions;
using casesim::StoreChoice;

void addStoreOption(CLI::App& command, StoreChoice& choice) {
  // Left out, the option leaves choice.path empty, which storePath turns into the default. CLI11
  // keeps a reference to the path, so `choice` must outlive the parsing.
  command.add_option("--store", choice.path, "Store file (default: the game's own, under $XDG_DATA_HOME/casesim)");
}

// capture_default_str copies the current members of `o` into the help text, so defaults have to be
// set before this call.
CLI::App* addScript(CLI::App& app, ScriptOptions& o) {
  CLI::App* script = app.add_subcommand("script", "Play a script of commands against a build and print what it asks");
  script->footer(
      "Nothing is loaded until the script says `load N`. One command a line; # starts a comment.\n"
      "Every line is checked before the first one runs; a rejected script changes nothing.");
  script->add_option("--build", o.build, "Build to play")
      ->check(CLI::IsMember({"phone", "desktop", "streaming"}))
      ->capture_default_str();
  auto* store = script->add_option("--store", o.store.path, "Store file (default: the game's own)");
  // Giving both --memory and --store is a parse error, so openStore does not have to drop a path
  // the user typed.
  script->add_flag("--memory", o.store.memory, "Play on a throw-away store in memory")->excludes(store);
  script->add_option("--seed", o.seed, "Seed the random generator (default: seeded by the system)");
  script->add_option("--culture", o.culture,
                     "Number culture, such as de-DE (default: from LC_ALL, LC_NUMERIC or LANG)");
  script->add_option("--platform", o.platform, "Platform the game believes it runs on")
      ->check(CLI::IsMember({"android", "ios", "other"}))
      ->capture_default_str();
  script->add_option("--content", o.contentDir, "Content folder to play (default: the content built in)")
      ->check(CLI::ExistingDirectory);
  script->add_option("--ads", o.ads, "How the simulated ads service behaves")
      ->check(CLI::IsMember({"ok", "unsupported", "init-fails", "load-fails", "show-fails"}))
      ->capture_default_str();
  script
      ->add_option("--canvas", o.canvas,
                   "Canvas as WIDTHxHEIGHT, such as 1080x2340 for a 19.5:9 phone (default: the build's own, "
                   "1080x1920 or 1920x1080)")
      ->check([](const std::string& text) {
        // A CLI11 check returns an empty string to accept a value, or the error text to refuse it.
        return casesim::parseCanvasSize(text) ? std::string() : "expected WIDTHxHEIGHT, such as 1080x2340";
      });
  script->add_option("FILE", o.file, "Script file, or - for standard input")->required();
  return script;
}

// "1" to the number of backups, or "kept".
std::optional<int> backupNumber(const std::string& text) {
  if (text == "kept") return casesim::kKeptBackup;
  // Whole texts are compared instead of parsing a number, so "01", "+1" and "1x" are all refused.
  for (int number = 1; number <= casesim::kBackupCount; ++number)
    if (text == std::to_string(number)) return number;
  return std::nullopt;
}

// CLI11 reports a mistyped command as a missing one; say what was typed instead.
bool reportUnknownCommand(CLI::App& app, int argc, char** argv) {
  // Follows the typed words down the command tree. For `store dmup`, `store` is found and becomes
  // the level, then `dmup` matches none of its subcommands and those are listed.
  CLI::App* level = &app;
  // The first word that starts with a dash ends the walk, which leaves options and --help to
  // CLI11.
  for (int i = 1; i < argc && argv[i][0] != '-'; ++i) {
    // With an empty filter CLI11 returns the registered subcommands; called without an argument it
    // would return just those already parsed.
    const auto subcommands = level->get_subcommands({});
    // At a command without subcommands the remaining words are its own arguments, such as the FILE
    // of `script`.
    if (subcommands.empty()) return false;
    const auto named =
        std::find_if(subcommands.begin(), subcommands.end(), [&](CLI::App* s) { return s->get_name() == argv[i]; });
    if (named == subcommands.end()) {
      std::string known;
      for (CLI::App* s : subcommands) known += (known.empty() ? "" : ", ") + s->get_name();
      std::cerr << "casesim: unknown command '" << argv[i] << "' (expected one of: " << known << "; see --help)\n";
      return true;
    }
    level = *named;
  }
  return false;
}

}  // namespace

// Whatever escapes a command is reported, not left to terminate the process.
int main(int argc, char** argv) try {
  CLI::App app{"casesim: scripted play, content checks and save files for the case-opening game"};
  app.require_subcommand(1);

  // CLI11 writes into this and the other option variables while parsing, so they live in main
  // until the command has used them.
  ScriptOptions scriptOptions;
  CLI::App* script = addScript(app, scriptOptions);

  CLI::App* store = app.add_subcommand("store", "Look at, clear, or restore a store of preferences");
  store->require_subcommand(1);
  // Each subcommand has a choice of its own, so a --store belongs to the command it was typed
  // after.
  StoreChoice dumpChoice, resetChoice, backupsChoice, restoreChoice;
  CLI::App* dump = store->add_subcommand("dump", "Print every key with its type and value, sorted by key");
  addStoreOption(*dump, dumpChoice);
  CLI::App* reset = store->add_subcommand("reset", "Delete every key at once, without asking");
  addStoreOption(*reset, resetChoice);
  CLI::App* backups = store->add_subcommand(
      "backups", "List the store's last three good saves, newest first (number, time, size, keys)");
  addStoreOption(*backups, backupsChoice);
  // Held as text because "kept" is a valid answer; backupNumber converts it again after parsing.
  std::string restoreWhich;
  CLI::App* restore = store->add_subcommand(
      "restore", "Replace the store with one of its backups; the store is backed up first, so backup 1 undoes it");
  restore
      ->add_option("N", restoreWhich, "Backup number as store backups lists it, or kept (the save kept after damage)")
      ->required()
      ->check([](const std::string& text) {
        return backupNumber(text) ? std::string()
                                  : "expected 1 to " + std::to_string(casesim::kBackupCount) + " or kept";
      });
  addStoreOption(*restore, restoreChoice);
  StoreChoice exportChoice, importChoice;
  std::string exportFile, importFile;
  CLI::App* exportSave = store->add_subcommand("export", "Write the store as a save file the browser game imports");
  // The file to write need not exist yet, whereas import below checks that its file is there.
  exportSave->add_option("FILE", exportFile, "Save file to write")->required();
  addStoreOption(*exportSave, exportChoice);
  CLI::App* importSave = store->add_subcommand(
      "import", "Replace the store with a save file (as the browser exports); the store is backed up first");
  importSave->add_option("FILE", importFile, "Save file to read")->required()->check(CLI::ExistingFile);
  addStoreOption(*importSave, importChoice);

  std::string contentDir;
  CLI::App* validate = app.add_subcommand("validate", "Check a content folder (default: the content built in)");
  // DIR is optional: without it contentDir stays empty, which loadContentFor reads as the built-in
  // content.
  validate->add_option("DIR", contentDir, "Content folder");

  casesim::OddsOptions oddsOptions;
  CLI::App* odds = casesim::addOddsCommand(app, oddsOptions);

  casesim::ArtOptions artOptions;
  CLI::App* art = app.add_subcommand("art", "Write one sprite of the art as a standalone SVG to standard output");
  art->add_option("--sprite", artOptions.sprite, "Sprite id, such as button.tap")->required();
  art->add_option("--size", artOptions.size, "Width and height in pixels")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  art->add_option("--content", artOptions.contentDir, "Content folder (default: the content built in)")
      ->check(CLI::ExistingDirectory);

  StoreChoice historyChoice;
  bool historyJson = false;
  CLI::App* history =
      app.add_subcommand("history", "The Luck report of a store's openings: the last ones and luck against the odds");
  addStoreOption(*history, historyChoice);
  history->add_flag("--json", historyJson, "Print one JSON document");

  // This has to come after the registrations, since it searches them, and before the parsing,
  // whose message it replaces.
  if (reportUnknownCommand(app, argc, argv)) return 2;
  // The macro returns from main by itself when parsing throws, which covers --help as well as real
  // errors.
  CLI11_PARSE(app, argc, argv);

  // Parsing a nested command marks its parent `store` as parsed too, so the tests name the nested
  // commands and not `store`.
  if (script->parsed()) return casesim::runScriptCommand(scriptOptions, std::cout, std::cerr);
  if (dump->parsed()) return casesim::storeDumpCommand(dumpChoice, std::cout, std::cerr);
  if (reset->parsed()) return casesim::storeResetCommand(resetChoice, std::cout, std::cerr);
  if (backups->parsed()) return casesim::storeBackupsCommand(backupsChoice, std::cout, std::cerr);
  // The option is required and its check ran backupNumber on the same text, so the optional holds
  // a value here.
  if (restore->parsed())
    return casesim::storeRestoreCommand(restoreChoice, *backupNumber(restoreWhich), std::cout, std::cerr);
  if (exportSave->parsed()) return casesim::storeExportCommand(exportChoice, exportFile, std::cout, std::cerr);
  if (importSave->parsed()) return casesim::storeImportCommand(importChoice, importFile, std::cout, std::cerr);
  if (history->parsed()) return casesim::historyCommand(historyChoice, historyJson, std::cout, std::cerr);
  if (validate->parsed()) return casesim::validateCommand(contentDir, std::cout, std::cerr);
  if (odds->parsed()) return casesim::oddsCommand(oddsOptions, std::cout, std::cerr);
  if (art->parsed()) return casesim::artCommand(artOptions, std::cout, std::cerr);
  // Reached only if a subcommand is registered above without a branch here; a new command needs
  // both.
  return 1;
} catch (const std::exception& error) {
  // The function try block covers all of main, registration included. Its locals are already
  // destroyed when this handler runs.
  std::cerr << "casesim: " << error.what() << "\n";
  return 1;
}
