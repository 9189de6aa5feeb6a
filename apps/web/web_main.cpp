// The module's entry points for the page's shell. Everything crosses as numbers, C strings and
// byte ranges in the module's memory; strings handed back stay valid until the next call.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cases/case_opener.h"
#include "cases/save_rules.h"
#include "economy/keys.h"
#include "economy/save_file.h"
#include "platform/keyboard_focus.h"
#include "protocol/scene_query.h"
#include "save_blocks.h"
#include "variants/pc_case_opener.h"
#include "variants/twitch_case_opener.h"
#include "web_game.h"
#include "wire.h"

namespace {

using casesim::web::WebGame;

// The page takes a frame's changes to the store and writes them to IndexedDB.
EM_JS(int, pagePersist, (const std::uint8_t* data, int size),
      { return Module["onPersist"](HEAPU8.subarray(data, data + size)) ? 1 : 0; });

std::unique_ptr<WebGame> game;
std::string reply;
std::string exportNotice;
casesim::saves::SaveRecords importable;
casesim::web::RecordWriter packed;  // the records last encoded for the page
std::vector<std::uint8_t> blocks;   // the blocks last encoded for the page

const char* answerWith(std::string text) {
  reply = std::move(text);
  return reply.c_str();
}

casesim::RuntimePlatform platformOf(int code) {
  switch (code) {
    case 1:
      return casesim::RuntimePlatform::Android;
    case 2:
      return casesim::RuntimePlatform::IOS;
    default:
      return casesim::RuntimePlatform::Other;
  }
}

// From the tap that opens a case until the scene reloads for the next one, whatever the build.
bool caseOpening(const casesim::Engine& engine) {
  const auto* phone = engine.find<casesim::CaseOpener>();
  const auto* desktop = engine.find<casesim::PC_CaseOpener>();
  const auto* streaming = engine.find<casesim::Twitch_CaseOpener>();
  return (phone != nullptr && phone->isCaseOpened) || (desktop != nullptr && desktop->isCaseOpened) ||
         (streaming != nullptr && streaming->isCaseOpened);
}

}  // namespace

extern "C" {

// Starts the game on the saved records: plain ones, or with `inBlocks` a frame of blocks as the
// page reads its save. `seed` below 0 seeds from the system. Returns 0 when the game runs
// (casesim_notice() may still say it runs without saving), else 1.
EMSCRIPTEN_KEEPALIVE int casesim_start(const char* build, const char* languageTag, int platform,
                                       const std::uint8_t* saved, int savedSize, int inBlocks, int readOnly,
                                       double seed) {
  casesim::web::WebOptions options;
  options.build = casesim::parseBuildKind(build).value_or(casesim::BuildKind::Phone);
  options.languageTag = languageTag;
  options.platform = platformOf(platform);
  options.readOnly = readOnly != 0;
  options.savedInBlocks = inBlocks != 0;
  if (seed >= 0) options.seed = static_cast<std::uint64_t>(seed);
  WebGame::Started started =
      WebGame::start(options, {saved, static_cast<std::size_t>(savedSize)}, [](std::span<const std::uint8_t> bytes) {
        return pagePersist(bytes.data(), static_cast<int>(bytes.size())) != 0;
      });
  game = std::move(started.game);
  reply = std::move(started.notice);
  return game ? 0 : 1;
}

// The tables the shell shares with the module, as JSON (wire.h); needs no game started.
EMSCRIPTEN_KEEPALIVE const char* casesim_wire() { return answerWith(casesim::web::wireJson()); }

EMSCRIPTEN_KEEPALIVE const char* casesim_notice() { return reply.c_str(); }
EMSCRIPTEN_KEEPALIVE int casesim_read_only() { return game->store().readOnly() ? 1 : 0; }
// 1 when the save started on keeps item blocks in an older encoding: the page writes it anew.
EMSCRIPTEN_KEEPALIVE int casesim_save_outdated() { return game->store().outdated() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE float casesim_canvas_width() { return game->engine().canvas().x; }
EMSCRIPTEN_KEEPALIVE float casesim_canvas_height() { return game->engine().canvas().y; }
// The screen's height over its width: the phone's canvas takes its height from it.
EMSCRIPTEN_KEEPALIVE void casesim_fit_canvas(float aspect) { game->fitCanvas(aspect); }

EMSCRIPTEN_KEEPALIVE void casesim_tick(float dt) { game->tick(dt); }

// What the player chose in the page: the system's reduced motion and the menu's "Skip the roll".
EMSCRIPTEN_KEEPALIVE void casesim_player_options(int reducedMotion, int skipRoll) {
  game->engine().setPlayerOptions({.reducedMotion = reducedMotion != 0, .skipRoll = skipRoll != 0});
}

// Pointer phases: 0 down, 1 move, 2 up. Button 0 is the primary (a finger), 1 the secondary.
EMSCRIPTEN_KEEPALIVE void casesim_pointer(int phase, float x, float y, int button) {
  casesim::Engine& engine = game->engine();
  if (phase == 0) engine.pointerDown({x, y}, button);
  if (phase == 1) engine.pointerMove({x, y});
  if (phase == 2) engine.pointerUp({x, y}, button);
}
EMSCRIPTEN_KEEPALIVE void casesim_wheel(float x, float y, float dx, float dy) {
  game->engine().wheel({x, y}, {dx, dy});
}
EMSCRIPTEN_KEEPALIVE void casesim_key(const char* name) { game->engine().keyDown(name); }
// Whether Tab (1) or Shift+Tab (-1) would wrap round the game's buttons: the page's own menu
// button comes there instead, and the game's focus is let go (casesim_focus_release).
EMSCRIPTEN_KEEPALIVE int casesim_focus_at_end(int step) {
  casesim::Engine& engine = game->engine();
  return engine.focus().atEnd(engine.drawList(), step) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void casesim_focus_release() { game->engine().focus().release(); }
// The open dialog's rectangle on the canvas (x, y, w, h), w == 0 when none shows: the page's
// menu button dims with the game under it and never lies over it.
EMSCRIPTEN_KEEPALIVE const float* casesim_dialog_rect() {
  static casesim::Rect rect;
  rect = game->dialogRect();
  return &rect.x;
}

// Where the page lays its search field: the inventory's search box as drawn (x, y, w, h), w == 0
// when it is not drawn or a dialog covers it.
EMSCRIPTEN_KEEPALIVE const float* casesim_search_box() {
  static casesim::Rect rect;
  rect = game->searchBoxRect();
  return &rect.x;
}

// 0 leaves the scenes' backdrop out of the draw list, for a page used as a stream overlay.
EMSCRIPTEN_KEEPALIVE void casesim_paint_backdrop(int painted) { game->paintBackdrop(painted != 0); }
// Encodes the current draw list: 1 when the page has a new picture to paint (the list differs
// from the one it last read, or the frame made a sound), 0 when it has nothing to do, 2 when only
// the offsets of the screens the page scrolls itself differ from the list it read (they strayed
// from their steady scroll): it sets its scroll on them and paints nothing. The list last handed
// over is read from the count and the two pointers.
EMSCRIPTEN_KEEPALIVE int casesim_draw_changed() { return static_cast<int>(game->encodeChangedDrawList()); }
// 1 while the page scrolls the steadily scrolling screens in layers of its own (WebGame::scrollScreensInPage).
EMSCRIPTEN_KEEPALIVE void casesim_scroll_screens_in_page(int on) { game->scrollScreensInPage(on != 0); }
EMSCRIPTEN_KEEPALIVE int casesim_draw_count() { return static_cast<int>(game->lastDrawList().itemCount()); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* casesim_draw_words() { return game->lastDrawList().words().data(); }
EMSCRIPTEN_KEEPALIVE const char* casesim_draw_strings() { return game->lastDrawList().strings().data(); }

// The accessible nodes of the frame last drawn, a line each (protocol/accessibility.h); null when
// nothing changed since the last call.
EMSCRIPTEN_KEEPALIVE const char* casesim_accessible() {
  const std::string* tree = game->accessibleTree();
  return tree ? tree->c_str() : nullptr;
}
// A screen reader pressed the node `id` (a button's): it is pressed in the next frame.
EMSCRIPTEN_KEEPALIVE void casesim_accessible_press(double id) { game->pressAccessible(static_cast<std::uint32_t>(id)); }
// What to tell the player, a line each, since the last call.
EMSCRIPTEN_KEEPALIVE const char* casesim_announcements() { return game->takeAnnouncements().c_str(); }

EMSCRIPTEN_KEEPALIVE const char* casesim_audio() { return game->takeAudioJson().c_str(); }
EMSCRIPTEN_KEEPALIVE const char* casesim_art() { return answerWith(game->artJson()); }

// The test hook. A reply starting with "!" is an error message.
EMSCRIPTEN_KEEPALIVE const char* casesim_answer(const char* verb, const char* argument, const char* value) {
  try {
    return answerWith(game->answer(verb, argument, value));
  } catch (const std::exception& e) {
    return answerWith(std::string("!") + e.what());
  }
}
// A whole script of the protocol, run at once: {"output", "error"} as JSON.
EMSCRIPTEN_KEEPALIVE const char* casesim_script(const char* text) { return answerWith(game->runScript(text)); }
// Returns a ticket (> 0) for casesim_result, or 0 with the error in casesim_notice().
EMSCRIPTEN_KEEPALIVE int casesim_queue(const char* verb, const char* argument) {
  try {
    return game->queue(verb, argument);
  } catch (const std::exception& e) {
    reply = std::string("!") + e.what();
    return 0;
  }
}
// Null until the frame that took the action has run.
EMSCRIPTEN_KEEPALIVE const char* casesim_result(int ticket) {
  std::optional<std::string> result = game->takeResult(ticket);
  return result ? answerWith(std::move(*result)) : nullptr;
}

// The save's openings so far, read straight from the store: the page asks every frame.
EMSCRIPTEN_KEEPALIVE int casesim_case_openings() { return game->store().getInt(casesim::keys::totalCaseOpened); }

// 1 while a case opens: the page holds a reload for a new version back until it is over.
EMSCRIPTEN_KEEPALIVE int casesim_opening() { return game && caseOpening(game->engine()) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const char* casesim_export() {
  casesim::saves::ExportedSave exported = casesim::saves::exportSave(game->store());
  exportNotice = casesim::saves::leftOutNotice(exported.leftOut);
  return answerWith(std::move(exported.text));
}
// What the last export left out, for the player; empty when it left nothing out.
EMSCRIPTEN_KEEPALIVE const char* casesim_export_notice() { return exportNotice.c_str(); }

// The largest save file the page hands over; a larger one is refused before it reaches here.
EMSCRIPTEN_KEEPALIVE double casesim_max_import_bytes() { return static_cast<double>(casesim::saves::kMaxSaveBytes); }
EMSCRIPTEN_KEEPALIVE const char* casesim_too_large_notice() { return answerWith(casesim::saves::tooLargeMessage()); }

// Checks a save file of `size` bytes at `text` (in the module's memory: a save of a hundred
// thousand items is far too large for the stack). Returns 0 and holds its records for
// casesim_import_records when it is a good one, with casesim_notice() naming any values it
// repaired; else 1 with the reason in casesim_notice().
EMSCRIPTEN_KEEPALIVE int casesim_check_import(const char* text, int size) {
  casesim::saves::ParsedSave parsed = casesim::saves::parseSave({text, static_cast<std::size_t>(std::max(size, 0))},
                                                                casesim::saveRules(game->content()));
  const bool refused = !parsed.error.empty();
  reply = refused ? std::move(parsed.error) : std::move(parsed.notice);
  importable = refused ? casesim::saves::SaveRecords{} : std::move(parsed.records);
  return refused ? 1 : 0;
}
// The checked records, encoded as the page's saves are read (record_codec.h); size from
// casesim_packed_size().
EMSCRIPTEN_KEEPALIVE const std::uint8_t* casesim_import_records() {
  packed.clear();
  for (const auto& [key, value] : importable) packed.putRecord(key, value);
  return packed.bytes().data();
}
EMSCRIPTEN_KEEPALIVE int casesim_packed_size() { return static_cast<int>(packed.bytes().size()); }

// Every block of the game's store as one frame that replaces the whole save (save_blocks.h): a
// save kept one record a key moves into blocks, and a backup of the game as it is. Size from casesim_blocks_size(); 0
// when a key cannot be encoded.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* casesim_pack_blocks() {
  blocks = casesim::web::blocksOf(game->store());
  return blocks.data();
}
// Plain records (an import's, an older backup's), or with `inBlocks` a frame of blocks in any
// encoding (a backup's), as the same frame; null when they are damaged.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* casesim_blocks_of(const std::uint8_t* records, int size, int inBlocks) {
  const std::span<const std::uint8_t> bytes{records, static_cast<std::size_t>(std::max(size, 0))};
  std::optional<std::vector<std::uint8_t>> frame =
      inBlocks != 0 ? casesim::web::blocksOfFrame(bytes) : casesim::web::blocksOf(bytes);
  blocks = frame ? std::move(*frame) : std::vector<std::uint8_t>{};
  return frame ? blocks.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int casesim_blocks_size() { return static_cast<int>(blocks.size()); }

}  // extern "C"
