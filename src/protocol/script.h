#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "protocol/scene_query.h"

namespace casesim {

enum class CommandKind : std::uint8_t {
  Load,
  Frame,
  Frames,
  Wait,
  Call,
  Tap,
  Key,
  Pointer,
  Show,
  Children,
  PrefInt,
  PrefFloat,
  Has,
  SetPrefInt,
  SetPrefFloat,
  Seed,
  Dump,
  Snapshot,
  Log,
  Touch,
  Drag,
  Sounds,
  Search,
  // Questions only the browser's test hook asks, about where things lie on the page.
  Rect,
  Object,
  Scene,
  Buttons
};

// Who reads the lines: a script file, or the browser's test hook, which also asks where things
// lie on the page.
enum class Dialect : std::uint8_t { Script, Hook };

struct ScriptCommand {
  CommandKind kind = CommandKind::Frame;
  int line = 0;
  // The command as written, trimmed and without its comment: the QUERY part of its output.
  std::string text;
  FieldPath path;
  // Key name, pref key, snapshot file or search text.
  std::string word;
  // Scene index, frame count, pointer button or int pref value.
  std::int64_t number = 0;
  float seconds = 0.02f;  // frame time
  float floatValue = 0.0f;
  std::uint64_t seed = 0;
  // touch: the point; drag: from `at` to `to`.
  Vec2 at;
  Vec2 to;
};

struct Script {
  std::vector<ScriptCommand> commands;
};

struct ScriptError {
  int line = 0;  // 0: the script as a whole
  std::string message;
};

struct ParsedScript {
  Script script;
  std::optional<ScriptError> error;
};

inline constexpr float kDefaultFrameTime = 0.02f;
inline constexpr double kDefaultDragSeconds = 0.2;

// Reads and checks every line before anything runs, so a rejected script touches nothing.
// Scene indexes are checked against `sceneCount`; names of types and fields depend on the
// scene and are checked when their line runs.
ParsedScript parseScript(std::string_view text, int sceneCount);
// One line as the test hook sends it (no comment); throws QueryError saying what is wrong.
ScriptCommand parseCommand(std::string_view line, int sceneCount, Dialect dialect);

// Whether the command runs frames itself (frame, frames, wait, drag).
bool runsFrames(const ScriptCommand& c);
// Whether the command acts in the next frame (load, call, tap, touch, key, pointer).
bool waitsForFrame(const ScriptCommand& c);

// How many frames of `frameTime` seconds it takes until `seconds` have passed. Both come as the
// decimals the script wrote, so "wait 1" in frames of 0.02 is 50 frames, not 51 for the float's
// rounding.
std::int64_t framesToWait(double seconds, double frameTime);

// A canvas size written "WIDTHxHEIGHT" (such as 1080x2340), each a whole number of units from
// 1 to kMaxCanvasSide; nothing for anything else.
inline constexpr int kMaxCanvasSide = 8192;
std::optional<Vec2> parseCanvasSize(std::string_view text);

// "casesim: FILE:LINE: message", or "casesim: FILE: message" for the script as a whole.
std::string describeError(const ScriptError& error, std::string_view fileName);

}  // namespace casesim
