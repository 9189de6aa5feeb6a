/*
 * Checks how script text becomes commands, and what is said when it cannot. parseScript reads a
 * whole script, given the number of scenes in the build, and yields either its commands or an
 * error with a line number. parseCommand reads a single line in the Script or Hook dialect and
 * throws QueryError instead. Because parsing ends before anything runs, a script with a bad last
 * line has no effect at all, which the final test shows on a store and an engine.
 */
#include "protocol/script.h"

#include <gtest/gtest.h>

#include "protocol/script_test_scene.h"

namespace casesim::testing {
namespace {

// The expected error leaves out the leading "casesim: ", which the comparison adds.
struct RejectedLine {
  std::string script;
  std::string error;
};

TEST(ParseScript, RejectsABadLineWithItsFileAndLineNumber) {
  const std::vector<RejectedLine> cases = {
      {"load 0\nfly 3\nframe\n", "t.casesim:2: unknown command 'fly'"},
      {"frames x\n", "t.casesim:1: bad number 'x' (expected a frame count)"},
      {"frames -2\n", "t.casesim:1: bad number '-2' (expected a frame count)"},
      {"frame -0.5\n", "t.casesim:1: bad number '-0.5' (expected seconds, 0 or more)"},
      {"frame 1s\n", "t.casesim:1: bad number '1s' (expected a number of seconds)"},
      {"frame inf\n", "t.casesim:1: bad number 'inf' (expected seconds, 0 or more)"},
      {"wait 1 0\n", "t.casesim:1: bad number '0' (expected seconds, more than 0)"},
      {"wait 1e9 0.0001\n", "t.casesim:1: too many frames to wait (more than 1000000)"},
      {"frames 2147483647 0\n", "t.casesim:1: too many frames (more than 1000000)"},
      {"frame 1e39\n", "t.casesim:1: bad number '1e39' (expected seconds, at most 3.4e38)"},
      {"key NOPE\nframe\n",
       "t.casesim:1: unknown key 'NOPE' (expected a letter or digit in capitals, Tab, Shift+Tab, Enter, Space, "
       "Escape, Backspace, Delete, Home, End, PageUp, PageDown, ArrowUp, ArrowDown, ArrowLeft or ArrowRight)"},
      {"key h\nframe\n",
       "t.casesim:1: unknown key 'h' (expected a letter or digit in capitals, Tab, Shift+Tab, "
       "Enter, Space, Escape, Backspace, Delete, Home, End, PageUp, PageDown, ArrowUp, ArrowDown, "
       "ArrowLeft or ArrowRight)"},
      // Bad input is quoted escaped and cut: no NUL, no invalid UTF-8, no megabyte in a message.
      {std::string("fl\0y 3\n", 7), "t.casesim:1: unknown command 'fl\\x00y'"},
      {"\xff\xfe\x01 3\n", "t.casesim:1: unknown command '\\xff\\xfe\\x01'"},
      {std::string(1 << 20, 'x') + "\n", "t.casesim:1: unknown command '" + std::string(60, 'x') + "…'"},
      {"frames " + std::string(1 << 20, '9') + "\n",
       "t.casesim:1: bad number '" + std::string(60, '9') + "…' (expected a frame count)"},
      {"load 2\nframe\n", "t.casesim:1: no scene 2 in this build (its scenes are 0 to 1)"},
      {"load one\nframe\n", "t.casesim:1: bad number 'one' (expected a scene index)"},
      {"show Counter\n", "t.casesim:1: bad name 'Counter' (expected Type.field or Type.field[i])"},
      {"show Counter.numbers[x]\n", "t.casesim:1: bad number 'x' (expected an index, 0 or more)"},
      {"show Counter.numbers[1\n", "t.casesim:1: bad name 'Counter.numbers[1' (expected Type.field or Type.field[i])"},
      {"call Counter.Press[0]\nframe\n", "t.casesim:1: bad name 'Counter.Press[0]' (expected Type.Operation)"},
      {"show 9Lives.x\n", "t.casesim:1: bad name '9Lives.x' (expected Type.field or Type.field[i])"},
      {"pref money\n", "t.casesim:1: 'pref money' needs a type: int or float"},
      {"pref\n", "t.casesim:1: 'pref' needs a type: int or float"},
      {"setpref int level 1.5\n", "t.casesim:1: bad number '1.5' (expected a whole number)"},
      {"setpref int level 3000000000\n", "t.casesim:1: bad number '3000000000' (expected a whole number)"},
      {"setpref float money\n", "t.casesim:1: wrong number of arguments (usage: setpref float KEY V)"},
      {"seed -1\n", "t.casesim:1: bad number '-1' (expected a whole number, 0 or more)"},
      {"pointer left\nframe\n", "t.casesim:1: bad number 'left' (expected a pointer button, 0 or more)"},
      {"frame\n# a comment\n\n   \ndump all\n", "t.casesim:5: wrong number of arguments (usage: dump)"},
      {"show\n", "t.casesim:1: wrong number of arguments (usage: show Type.field)"},
      {"frames 1 2 3\n", "t.casesim:1: wrong number of arguments (usage: frames K [DT])"},
      {"load 0\nframe\ncall Counter.Press\n",
       "t.casesim:3: 'call Counter.Press' would never take effect: no frame runs after it"},
      {"key H\nframes 0\nshow Counter.presses\n",
       "t.casesim:1: 'key H' would never take effect: no frame runs after it"},
      {"touch 10\nframe\n", "t.casesim:1: wrong number of arguments (usage: touch X Y)"},
      {"touch 10 y\nframe\n", "t.casesim:1: bad number 'y' (expected a canvas coordinate)"},
      {"touch nan 5\nframe\n", "t.casesim:1: bad number 'nan' (expected a canvas coordinate)"},
      {"load 0\nframe\ntouch 10 20\n", "t.casesim:3: 'touch 10 20' would never take effect: no frame runs after it"},
      {"drag 1 2 3\n", "t.casesim:1: wrong number of arguments (usage: drag X1 Y1 X2 Y2 [S])"},
      {"drag 1 2 3 4 -1\n", "t.casesim:1: bad number '-1' (expected seconds, 0 or more)"},
      {"sounds all\n", "t.casesim:1: wrong number of arguments (usage: sounds)"},
      // Where things lie on the page is the browser hook's question, not a script's.
      {"rect Counter.button\n", "t.casesim:1: unknown command 'rect'"},
      {"scene\n", "t.casesim:1: unknown command 'scene'"},
  };
  for (const RejectedLine& c : cases) {
    SCOPED_TRACE(c.script);
    // The 2 is the number of scenes, so "load 2" is the first index out of range and the message
    // offers 0 to 1.
    const ParsedScript parsed = parseScript(c.script, 2);
    ASSERT_TRUE(parsed.error.has_value());
    EXPECT_EQ(describeError(*parsed.error, "t.casesim"), "casesim: " + c.error);
  }
}

TEST(ParseScript, KeepsTheCommandAsWrittenForItsOutput) {
  const ParsedScript parsed =
      parseScript("#!casesim --seed 3\n\n  show   Counter.numbers[2]  # third\nsetpref float k -1e3\n", 1);
  ASSERT_FALSE(parsed.error.has_value());
  // The first line starts with # and is skipped like a comment, which leaves the show and setpref
  // commands.
  ASSERT_EQ(parsed.script.commands.size(), 2u);
  const ScriptCommand& show = parsed.script.commands[0];
  // Counted from 1 over all lines, including the skipped first one and the blank one.
  EXPECT_EQ(show.line, 3);
  // Spacing inside the command is kept, while the indent and the trailing comment with the blanks
  // before it are cut off.
  EXPECT_EQ(show.text, "show   Counter.numbers[2]");
  EXPECT_EQ(show.path.type, "Counter");
  EXPECT_EQ(show.path.field, "numbers");
  EXPECT_EQ(show.path.index, 2);
  EXPECT_EQ(parsed.script.commands[1].floatValue, -1000.0f);
}

TEST(ParseScript, ADragRunsItsFramesItselfSoNoFrameNeedFollow) {
  // The script ends in drags and is still accepted, where a final touch would be rejected for
  // having no frame after it.
  const ParsedScript parsed = parseScript("load 0\nframe\ndrag 1 2 3.5 4\ndrag 0 0 9 9 0.5\ndrag 0 0 9 9 0\n", 1);
  ASSERT_FALSE(parsed.error.has_value());
  // Entries 0 and 1 are the load and the frame, so the drags start at 2.
  const std::vector<ScriptCommand>& c = parsed.script.commands;
  EXPECT_EQ(c[2].at.x, 1.0f);
  EXPECT_EQ(c[2].to.x, 3.5f);
  EXPECT_EQ(c[2].to.y, 4.0f);
  EXPECT_EQ(c[2].number, 10);  // 0.2 s of frames of 0.02
  // 0.5 s in frames of 0.02 s.
  EXPECT_EQ(c[3].number, 25);
  EXPECT_EQ(c[4].number, 1);  // down, move and up in one frame
}

TEST(ParseCommand, TheHookAsksWhereThingsLieAndIsToldWhatIsWrong) {
  EXPECT_EQ(parseCommand("rect Counter.button", 1, Dialect::Hook).kind, CommandKind::Rect);
  // Blanks around the command are dropped and do not end up in the word.
  EXPECT_EQ(parseCommand(" object Plain ", 1, Dialect::Hook).word, "Plain");
  EXPECT_EQ(parseCommand("scene", 1, Dialect::Hook).kind, CommandKind::Scene);
  // Asking where things lie belongs to the hook alone, so the same word that was accepted above is
  // refused in a script.
  EXPECT_THROW(parseCommand("scene", 1, Dialect::Script), QueryError);
  // Caught by hand because the message is checked too. It carries no file or line, unlike the
  // errors of a whole script.
  try {
    parseCommand("load 3", 2, Dialect::Hook);
    FAIL() << "a scene outside the build was taken";
  } catch (const QueryError& e) {
    EXPECT_STREQ(e.what(), "no scene 3 in this build (its scenes are 0 to 1)");
  }
}

struct WaitCase {
  double seconds;
  double frameTime;
  std::int64_t frames;
};

TEST(ParseScript, WaitCountsTheFramesTheDecimalsAskFor) {
  // A part of a frame counts as a whole one: 0.05 / 0.02 is 2.5 and gives 3, and 1 / 0.3 gives 4.
  // Exact multiples must not be thrown off by binary rounding: 0.3 / 0.1 comes out just under 3 in
  // double and still has to give 3.
  const std::vector<WaitCase> cases = {
      {1, 0.02, 50}, {1000, 0.02, 50000}, {0.05, 0.02, 3}, {0, 0.02, 0}, {0.3, 0.1, 3}, {0.01, 0.02, 1}, {1, 0.3, 4},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " in frames of " << c.frameTime);
    EXPECT_EQ(framesToWait(c.seconds, c.frameTime), c.frames);
  }
}

TEST(ParseScript, ARejectedScriptChangesNothingInTheStore) {
  ScriptHarness h;
  h.store.setInt("kept", 5);
  // Committed so that the durable copy also holds 5 and can be compared at the end.
  h.store.commit();
  const auto error = h.run("setpref int kept 6\nload 0\nframe\nsetpref float money 2x\n");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->line, 4);
  EXPECT_EQ(h.engine->frameCount(), 0);
  EXPECT_EQ(h.store.findInt("kept"), 5);
  // Comparing the whole map also rules out a new key, such as money, having been written.
  EXPECT_EQ(h.store.durable, (std::map<std::string, PrefValue>{{"kept", PrefValue::ofInt(5)}}));
}

}  // namespace
}  // namespace casesim::testing
