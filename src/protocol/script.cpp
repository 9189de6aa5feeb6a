/*
 * Turns script text into checked commands, so that a malformed script is refused before any of it
 * runs. A line loses its comment and outer blanks, is split into words, matched against a table
 * that gives its kind and argument counts, and has its arguments read into the fields that kind
 * uses. Helpers throw at the first fault; parseScript turns that into an error with a line number,
 * parseCommand into a QueryError. A script that parses gets a last pass from its end, which
 * refuses input that no later frame would act on.
 */
#include "protocol/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <version>

#include "platform/keyboard_focus.h"
#include "platform/quoted_text.h"

namespace casesim {

namespace {

// A rejected line: the parser stops at the first one.
class LineRejected : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The argument counts leave out the command's name, and for the two-word names the type as well.
// The usage text appears in the message when the count is wrong.
struct CommandForm {
  std::string_view name;
  CommandKind kind;
  std::size_t minArgs;
  std::size_t maxArgs;
  std::string_view usage;
  Dialect dialect = Dialect::Script;  // Hook: only the test hook asks it
};

// A new entry also needs its case in readArguments if it takes arguments, and a place in
// runsFrames or waitsForFrame if it runs frames or needs one; otherwise its fields keep their
// defaults and the check at the end of a script overlooks it.
constexpr std::array kCommands = {
    CommandForm{"load", CommandKind::Load, 1, 1, "load N"},
    CommandForm{"frame", CommandKind::Frame, 0, 1, "frame [DT]"},
    CommandForm{"frames", CommandKind::Frames, 1, 2, "frames K [DT]"},
    CommandForm{"wait", CommandKind::Wait, 1, 2, "wait S [DT]"},
    CommandForm{"call", CommandKind::Call, 1, 1, "call Type.Operation"},
    CommandForm{"tap", CommandKind::Tap, 1, 1, "tap Type.field"},
    CommandForm{"key", CommandKind::Key, 1, 1, "key NAME"},
    CommandForm{"pointer", CommandKind::Pointer, 1, 1, "pointer N"},
    CommandForm{"show", CommandKind::Show, 1, 1, "show Type.field"},
    CommandForm{"children", CommandKind::Children, 1, 1, "children Type.field"},
    CommandForm{"pref int", CommandKind::PrefInt, 1, 1, "pref int KEY"},
    CommandForm{"pref float", CommandKind::PrefFloat, 1, 1, "pref float KEY"},
    CommandForm{"has", CommandKind::Has, 1, 1, "has KEY"},
    CommandForm{"setpref int", CommandKind::SetPrefInt, 2, 2, "setpref int KEY V"},
    CommandForm{"setpref float", CommandKind::SetPrefFloat, 2, 2, "setpref float KEY V"},
    CommandForm{"seed", CommandKind::Seed, 1, 1, "seed N"},
    CommandForm{"dump", CommandKind::Dump, 0, 0, "dump"},
    CommandForm{"snapshot", CommandKind::Snapshot, 1, 1, "snapshot FILE.svg"},
    CommandForm{"log", CommandKind::Log, 0, 0, "log"},
    CommandForm{"touch", CommandKind::Touch, 2, 2, "touch X Y"},
    CommandForm{"drag", CommandKind::Drag, 4, 5, "drag X1 Y1 X2 Y2 [S]"},
    CommandForm{"sounds", CommandKind::Sounds, 0, 0, "sounds"},
    CommandForm{"search", CommandKind::Search, 0, std::numeric_limits<std::size_t>::max(), "search [TEXT]"},
    CommandForm{"rect", CommandKind::Rect, 1, 1, "rect Type.field", Dialect::Hook},
    CommandForm{"object", CommandKind::Object, 1, 1, "object NAME", Dialect::Hook},
    CommandForm{"scene", CommandKind::Scene, 0, 0, "scene", Dialect::Hook},
    CommandForm{"buttons", CommandKind::Buttons, 0, 0, "buttons", Dialect::Hook},
};

// One line runs its frames in minutes at most: nobody scripts more than this (over five hours of
// game time at the default frame time).
constexpr std::int64_t kMaxFrames = 1'000'000;

// The carriage return counts as a blank, so lines that end in CR LF lose it when trimmed.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The words are views into the given text, which must outlive them.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isSpace(s[i])) ++i;
    // Trailing blanks bring both indices to the end, and this test keeps an empty word out.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Script lines come from outside: a message quotes them escaped and cut.
constexpr std::size_t kQuotedLimit = 60;
std::string quoted(std::string_view s) { return quotedExcerpt(s, kQuotedLimit); }

[[noreturn]] void rejectNumber(std::string_view text, std::string_view what) {
  throw LineRejected("bad number " + quoted(text) + " (expected " + std::string(what) + ")");
}

// The number must fill the whole text: "12x", an empty word and a value outside the type's range
// are refused, and an unsigned type takes no minus sign.
template <class T>
bool readNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

#if !defined(__cpp_lib_to_chars)
// The browser build's standard library reads no floating point with from_chars; the module runs
// in the C locale, so strtod reads the same numbers.
template <std::floating_point T>
bool readNumber(std::string_view text, T& value) {
  // strtof and strtod need a terminated string, which a view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  // strtof for a float: through a double it could round twice.
  if constexpr (std::same_as<T, float>)
    value = std::strtof(copy.c_str(), &end);
  else
    value = std::strtod(copy.c_str(), &end);
  // strtod skips leading blanks where from_chars would refuse them, hence the test of the first
  // character. The end pointer shows whether anything was left over.
  return !copy.empty() && !std::isspace(static_cast<unsigned char>(copy[0])) && end == copy.c_str() + copy.size();
}
#endif

// "Whole" refers to the text, all of which must be read: T may be a floating-point type too.
template <class T>
T parseWhole(std::string_view text, std::string_view what) {
  T value{};
  if (!readNumber(text, value)) rejectNumber(text, what);
  return value;
}

// Reads 32 bits though it returns 64, so a count above 2147483647 is refused as a bad number.
std::int64_t parseCount(std::string_view text, std::string_view what) {
  const auto value = parseWhole<std::int32_t>(text, what);
  if (value < 0) throw LineRejected("bad number " + quoted(text) + " (expected " + std::string(what) + ")");
  return value;
}

// Frame times and waits: finite, and a frame time of zero only where it cannot loop forever.
double parseSeconds(std::string_view text, bool allowZero) {
  const auto value = parseWhole<double>(text, "a number of seconds");
  // The test for finite values is needed because NaN is neither below nor equal to 0 and would
  // pass the other two.
  if (!std::isfinite(value) || value < 0 || (!allowZero && value == 0))
    throw LineRejected("bad number " + quoted(text) +
                       (allowZero ? " (expected seconds, 0 or more)" : " (expected seconds, more than 0)"));
  // A frame's time is a float; a length beyond every float has no frame to run.
  if (value > std::numeric_limits<float>::max())
    throw LineRejected("bad number " + quoted(text) + " (expected seconds, at most 3.4e38)");
  return value;
}

// Names are read as the inspector reads them, so its messages become the line's.
FieldPath parsePath(std::string_view text, bool allowIndex) {
  try {
    return parseFieldPath(text, allowIndex);
  } catch (const QueryError& e) {
    throw LineRejected(e.what());
  }
}

// Negative coordinates are accepted; NaN and infinity can be read as numbers, so they are refused
// separately.
float parseCoordinate(std::string_view text) {
  const auto value = parseWhole<float>(text, "a canvas coordinate");
  if (!std::isfinite(value)) rejectNumber(text, "a canvas coordinate");
  return value;
}

// The words of the search as typed, blanks between them closed up to one.
std::string searchText(const std::vector<std::string_view>& args) {
  std::string text;
  for (std::string_view word : args) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// Takes the command's name off the front of args, which must not be empty, and leaves just the
// arguments. For "setpref int KEY 5" the name becomes "setpref int" and KEY and 5 remain.
const CommandForm& findForm(std::vector<std::string_view>& args, Dialect dialect) {
  std::string name(args.front());
  args.erase(args.begin());
  if ((name == "pref" || name == "setpref") && !args.empty()) {
    name += " " + std::string(args.front());
    args.erase(args.begin());
  }
  // A hook command in a script matches no form and is reported as unknown.
  for (const CommandForm& form : kCommands)
    if (form.name == name && (form.dialect == Dialect::Script || dialect == Dialect::Hook)) return form;
  // The valid pairs have returned by now, so what is left is a missing or wrong type.
  if (name == "pref" || name == "setpref" || name.starts_with("pref ") || name.starts_with("setpref "))
    throw LineRejected(quoted(name) + " needs a type: int or float");
  throw LineRejected("unknown command " + quoted(name));
}

// parseLine has already checked the counts, so arguments up to the minimum are read without a
// test; optional ones need a look at the size first.
void readArguments(ScriptCommand& c, const std::vector<std::string_view>& args, int sceneCount) {
  auto frameTime = [&](std::size_t at, bool allowZero) {
    return args.size() > at ? static_cast<float>(parseSeconds(args[at], allowZero)) : kDefaultFrameTime;
  };
  switch (c.kind) {
    case CommandKind::Load:
      c.number = parseCount(args[0], "a scene index");
      if (c.number >= sceneCount)
        throw LineRejected(
            "no scene " + std::to_string(c.number) + " in this build" +
            (sceneCount == 0 ? " (it has none)" : " (its scenes are 0 to " + std::to_string(sceneCount - 1) + ")"));
      return;
    case CommandKind::Frame:
      c.number = 1;
      c.seconds = frameTime(0, true);
      return;
    case CommandKind::Frames:
      c.number = parseCount(args[0], "a frame count");
      if (c.number > kMaxFrames) throw LineRejected("too many frames (more than " + std::to_string(kMaxFrames) + ")");
      c.seconds = frameTime(1, true);
      return;
    case CommandKind::Wait: {
      const double total = parseSeconds(args[0], true);
      // The step divides the total in framesToWait, so zero is refused here, while a total of zero
      // is fine and gives no frames.
      const double step = args.size() > 1 ? parseSeconds(args[1], false) : kDefaultFrameTime;
      // The result stops just above the limit, which is all the next check needs to see.
      c.number = framesToWait(total, step);
      if (c.number > kMaxFrames)
        throw LineRejected("too many frames to wait (more than " + std::to_string(kMaxFrames) + ")");
      c.seconds = static_cast<float>(step);
      return;
    }
    case CommandKind::Call:
      c.path = parsePath(args[0], false);
      return;
    case CommandKind::Tap:
    case CommandKind::Show:
    case CommandKind::Children:
      c.path = parsePath(args[0], true);
      return;
    case CommandKind::Pointer:
      c.number = parseCount(args[0], "a pointer button, 0 or more");
      return;
    case CommandKind::SetPrefInt:
      // Unlike a count this may be negative, but it must fit in 32 bits.
      c.number = parseWhole<std::int32_t>(args[1], "a whole number");
      c.word = std::string(args[0]);
      return;
    case CommandKind::SetPrefFloat:
      // NaN and infinities are accepted on purpose: scripts use them to play a damaged store.
      c.floatValue = parseWhole<float>(args[1], "a number");
      c.word = std::string(args[0]);
      return;
    case CommandKind::Seed:
      c.seed = parseWhole<std::uint64_t>(args[0], "a whole number, 0 or more");
      return;
    case CommandKind::Key:
      // Checked while parsing, so a misspelled key stops the script before it starts.
      if (!isKeyName(args[0]))
        throw LineRejected("unknown key " + quoted(args[0]) + " (expected " + std::string(kKeyNamesExpected) + ")");
      c.word = std::string(args[0]);
      return;
    case CommandKind::PrefInt:
    case CommandKind::PrefFloat:
    case CommandKind::Has:
    case CommandKind::Snapshot:
      c.word = std::string(args[0]);
      return;
    case CommandKind::Touch:
      c.at = {parseCoordinate(args[0]), parseCoordinate(args[1])};
      return;
    case CommandKind::Drag:
      c.at = {parseCoordinate(args[0]), parseCoordinate(args[1])};
      c.to = {parseCoordinate(args[2]), parseCoordinate(args[3])};
      // Even a drag of 0 seconds gets one frame, so a drag brings its own frames and needs none
      // after it. The length is counted at the default frame time.
      c.number = std::max<std::int64_t>(
          1, framesToWait(args.size() > 4 ? parseSeconds(args[4], true) : kDefaultDragSeconds, kDefaultFrameTime));
      if (c.number > kMaxFrames)
        throw LineRejected("too long a drag (more than " + std::to_string(kMaxFrames) + " frames)");
      return;
    case CommandKind::Rect:
      c.path = parsePath(args[0], true);
      return;
    case CommandKind::Object:
      c.word = std::string(args[0]);
      return;
    case CommandKind::Search:
      c.word = searchText(args);
      return;
    case CommandKind::Dump:
    case CommandKind::Log:
    case CommandKind::Sounds:
    case CommandKind::Scene:
    case CommandKind::Buttons:
      return;
  }
}

// The count is checked before readArguments, which relies on it. The command keeps its own copy of
// the text, since the words point into the caller's. parseScript skips blank lines, so the empty
// case comes from parseCommand.
ScriptCommand parseLine(std::string_view text, int line, int sceneCount, Dialect dialect) {
  std::vector<std::string_view> args = words(text);
  if (args.empty()) throw LineRejected("empty command");
  const CommandForm& form = findForm(args, dialect);
  if (args.size() < form.minArgs || args.size() > form.maxArgs)
    throw LineRejected("wrong number of arguments (usage: " + std::string(form.usage) + ")");
  ScriptCommand c;
  c.kind = form.kind;
  c.line = line;
  c.text = std::string(text);
  readArguments(c, args, sceneCount);
  return c;
}

// Input and loads act in the next frame; one that no frame follows would silently do nothing.
std::optional<ScriptError> findInputWithoutFrame(const Script& script) {
  // Walks back from the end: the first command that runs frames serves everything before it, so
  // the search can stop. If several inputs trail, the last one is reported.
  for (auto it = script.commands.rbegin(); it != script.commands.rend(); ++it) {
    if (runsFrames(*it)) return std::nullopt;
    if (waitsForFrame(*it))
      return ScriptError{it->line, quoted(it->text) + " would never take effect: no frame runs after it"};
  }
  return std::nullopt;
}

}  // namespace

// The count decides, not the kind alone: "frames 0" and "wait 0" run nothing and cannot serve an
// earlier tap.
bool runsFrames(const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::Frame:
    case CommandKind::Frames:
    case CommandKind::Wait:
    case CommandKind::Drag:
      return c.number > 0;
    default:
      return false;
  }
}

// A drag is absent because it runs frames of its own.
bool waitsForFrame(const ScriptCommand& c) {
  switch (c.kind) {
    case CommandKind::Load:
    case CommandKind::Call:
    case CommandKind::Search:
    case CommandKind::Tap:
    case CommandKind::Touch:
    case CommandKind::Key:
    case CommandKind::Pointer:
      return true;
    default:
      return false;
  }
}

ScriptCommand parseCommand(std::string_view line, int sceneCount, Dialect dialect) {
  try {
    // A lone command has no place in a file, so its line is 0.
    return parseLine(trim(line), 0, sceneCount, dialect);
  } catch (const LineRejected& e) {
    throw QueryError(e.what());
  }
}

// Splits at the first x, so "800x600" gives 800 and 600, while in "800x600x2" the second side is
// "600x2" and is refused. Each side must be a whole number from 1 to kMaxCanvasSide.
std::optional<Vec2> parseCanvasSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto side = [](std::string_view s) -> std::optional<int> {
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size() || value < 1 || value > kMaxCanvasSide) return std::nullopt;
    return value;
  };
  const std::optional<int> w = side(text.substr(0, x));
  const std::optional<int> h = side(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return Vec2{static_cast<float>(*w), static_cast<float>(*h)};
}

std::int64_t framesToWait(double seconds, double frameTime) {
  // A ten-thousandth of a frame is rounding of the decimals, never a frame the author meant.
  constexpr double kSlack = 1e-4;
  // Rounds up so the wait is not cut short: 1 s at 0.3 s a frame is 3.3333 frames and becomes 4.
  // The slack keeps a quotient such as 3.00001 at 3, and turns a wait of zero into no frames.
  const double frames = std::ceil(seconds / frameTime - kSlack);
  if (frames <= 0) return 0;
  // Compared as a double before the cast, since a huge quotient would not fit the integer. One
  // above the limit stands for any larger number, and callers refuse it.
  return frames > static_cast<double>(kMaxFrames) ? kMaxFrames + 1 : static_cast<std::int64_t>(frames);
}

ParsedScript parseScript(std::string_view text, int sceneCount) {
  ParsedScript out;
  int line = 0;
  // An empty text still passes through once and is skipped as a blank line.
  while (!text.empty() || line == 0) {
    ++line;
    const std::size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // The hash starts a comment wherever it stands, so a search text or a key cannot contain one.
    if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
    raw = trim(raw);
    // Blank and comment lines are skipped after being counted, so reported numbers match the file.
    if (raw.empty()) continue;
    try {
      out.script.commands.push_back(parseLine(raw, line, sceneCount, Dialect::Script));
    } catch (const LineRejected& e) {
      // The commands read so far stay in the result beside the error, so a caller must look at the
      // error before running them.
      out.error = ScriptError{line, e.what()};
      return out;
    }
  }
  out.error = findInputWithoutFrame(out.script);
  return out;
}

std::string describeError(const ScriptError& error, std::string_view fileName) {
  std::string out = "casesim: " + std::string(fileName);
  if (error.line > 0) out += ":" + std::to_string(error.line);
  return out + ": " + error.message;
}

}  // namespace casesim
