#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "browser_store.h"
#include "content/content.h"
#include "draw_encoding.h"
#include "platform/engine.h"
#include "platform/simulated_ads.h"
#include "protocol/accessibility.h"
#include "protocol/script_random.h"
#include "protocol/script_runner.h"
#include "scenes/builds.h"

namespace casesim::web {

struct WebOptions {
  BuildKind build = BuildKind::Phone;
  std::string languageTag;  // the browser's language, for the decimal separator
  RuntimePlatform platform = RuntimePlatform::Other;
  // Tests only: a seeded generator. Players always get one seeded by the system.
  std::optional<std::uint64_t> seed;
  bool readOnly = false;
  // The save comes as a frame of blocks (save_blocks.h), as the page reads it; else plain records.
  bool savedInBlocks = false;
};

// One game in a page: the content built into the module, the browser store, the simulated ads
// service with its house advertisement, and the engine playing the chosen build. The page's
// shell drives it frame by frame and paints what it encodes.
class WebGame {
 public:
  struct Started {
    std::unique_ptr<WebGame> game;  // empty when the game cannot run at all
    // For the player: why the game cannot run, or why it runs without saving.
    std::string notice;
  };
  // `saved` holds the records the page read from its storage (record_codec.h). Records that
  // cannot be read start the game read-only on an empty store, so the save is left as it was.
  static Started start(const WebOptions& options, std::span<const std::uint8_t> saved, BrowserStore::Sink sink);

  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  void tick(float dt);
  Engine& engine() { return engine_; }
  BrowserStore& store() { return store_; }

  // Encodes the current frame's draw list and tells what the page has to do with it: paint it
  // (Changed) when it differs from the list last handed to the page, or the frame made a sound.
  // The list handed over (lastDrawList) changes only when the answer is not None, so a still
  // game costs its tick and one comparison.
  DrawEncoder::Change encodeChangedDrawList();
  // A page that scrolls the steadily scrolling screens itself, in layers of their own, is told of
  // them only when something else changes or their offsets stray from the steady scroll
  // (Scrolled): their scroll alone changes nothing it must paint.
  // Off at first, and while the page paints such a screen on its canvas.
  void scrollScreensInPage(bool on) { screensInPage_ = on; }
  // A page used as a stream overlay leaves the scene's backdrop out, in every scene loaded
  // from then on, so the picture behind the page shows through.
  void paintBackdrop(bool painted) { backdropPainted_ = painted; }
  const DrawEncoder& lastDrawList() const { return encoder_; }
  // The sounds of the last frame, once, as a JSON array of {clip, pitch, delay}; empty when
  // there were none or they were taken.
  const std::string& takeAudioJson();
  std::string artJson() const;

  // The accessible nodes of the frame last encoded (accessibility.h), or null when they are the
  // same as at the last call: the page then has nothing to change.
  const std::string* accessibleTree();
  // A screen reader's activation of the node `id`: the button is pressed in the next frame as
  // Enter would press it.
  void pressAccessible(std::uint32_t id);
  // Where the inventory's search box is drawn for a finger to reach (nothing covers it), on the
  // canvas; w == 0 when it is not: the page lays its own text field there.
  Rect searchBoxRect();
  // The open dialog's rectangle on the canvas; w == 0 when none shows.
  Rect dialogRect();
  // The canvas takes the page's shape; what was drawn before is walked anew when next asked.
  void fitCanvas(float aspect);
  // What happened that a sighted player would notice, a line each, since the last call.
  const std::string& takeAnnouncements();

  // The test hook's questions: any command of `casesim script` but tap and call, plus rect (of
  // the object a field holds, "x y w h" on the canvas), object (the rect of the object of that
  // name and whether it is active) and scene. The answer is the values the command prints, one a
  // line. Throws QueryError when the line or a name does not fit.
  std::string answer(std::string_view verb, std::string_view argument, std::string_view value = {});
  // `tap` and `call` act in the input phase of the next frame; their outcome is fetched by ticket
  // after it: empty when done, "ignored (why)" for a refused tap, "!message" on a bad name.
  int queue(std::string_view verb, std::string_view argument);
  std::optional<std::string> takeResult(int ticket);
  // A whole script, run as `casesim script` runs it (its frames run at once): a JSON object with
  // "output" (its `QUERY = VALUE` lines) and "error" (null, or {"line", "message"}).
  std::string runScript(std::string_view text);
  const Content& content() const { return content_; }

 private:
  WebGame(Content content, const WebOptions& options, BrowserStore::Sink sink);

  Content content_;
  BrowserStore store_;
  ScriptRandom random_;
  SimulatedAdsService ads_;
  Engine engine_;
  // What the runner prints for the call being answered.
  std::vector<std::pair<std::string, std::string>> printed_;
  ScriptRunner runner_;
  DrawEncoder encoder_;
  DrawEncoder next_;  // this frame's list while it is compared with encoder_; reused, never freed
  std::string audioJson_;
  bool soundsTaken_ = true;
  bool backdropPainted_ = true;
  bool screensInPage_ = false;
  double sinceHandedOver_ = 0.0;  // game seconds since the list last handed over was encoded
  const DrawList* painted_ = nullptr;
  // The list the page last read, which its questions after a paint are about: walked again only
  // when nothing was read since the canvas last changed.
  const DrawList& shownDrawList();
  std::string accessible_, lastAccessible_;
  std::uint64_t accessibleSignature_ = 0;
  Announcer announcer_;
  std::string announced_;
};

}  // namespace casesim::web
