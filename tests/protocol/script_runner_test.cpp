/*
 * Runs whole scripts against a small in-process scene and compares the printed text, the engine's
 * frame count and the stored preferences with what each command should leave behind. A
 * ScriptHarness parses the text, runs it and returns either the output or a single "error at line
 * N" string. Input commands such as call, tap, touch and key wait for a frame to take them, so
 * these scripts put a frame between an input and the show that checks it. A harness keeps its
 * engine, store and generator between runs, so a second script carries on where the first stopped,
 * and tests that need a fresh start build another harness.
 */
#include "protocol/script_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "protocol/script_test_scene.h"

namespace casesim::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The value is the text after " = " exactly as printed, so a quote inside a printed string is
// escaped once for the protocol and again for C++.
struct ShowCase {
  std::string line;
  std::string value;
};

TEST(ScriptRunner, ShowPrintsEveryKindOfValue) {
  // Colours print as RGBA bytes: the tint 1, 0.5, 0.25, 0.25 gives FF, 80 (127.5 rounded up), 40
  // and 40. The third prints with nine digits, enough to tell one float from its neighbours. In an
  // array of labels each element becomes a quoted string, which is why its inner quotes are
  // escaped again.
  const std::vector<ShowCase> cases = {
      {"show Counter.presses", "0"},
      {"show Counter.ratio", "0.25"},
      {"show Counter.third", "0.333333343"},
      {"show Counter.flag", "true"},
      {"show Counter.word", "\"tier \\\"5\\\"\\nknife \xC3\xA9\""},
      {"show Counter.numbers", "[3,1,4]"},
      {"show Counter.numbers[2]", "4"},
      {"show Counter.tint", "#FF804040"},
      {"show Counter.label", "\"Presses: 0\" color=#FF804040"},
      {"show Counter.labels", "[\"\\\"Presses: 0\\\" color=#FF804040\",\"\\\"Caption\\\" color=#FFFFFFFF\"]"},
      {"show Counter.labels[1]", "\"Caption\" color=#FFFFFFFF"},
      {"show Counter.icon", "sprite=coin color=#00FF00FF enabled=true"},
      {"show Counter.button", "active=true interactable=true enabled=true"},
      {"show Counter.lockedButton", "active=true interactable=false enabled=true"},
      {"show Counter.disabledButton", "active=true interactable=true enabled=false"},
      {"show Counter.inactiveButton", "active=false interactable=true enabled=true"},
      {"show Counter.slider", "min=0 max=100 value=37.5"},
      {"show Counter.screen", "enabled=true material=lcd offset=0.25,0"},
      {"show Counter.material", "texture=lcd offset=0.25,0"},
      {"show Counter.animator", "IsOpened=true Glow=false"},
      {"show Counter.sound", "clip=click pitch=1.5 plays=0"},
      {"show Counter.other", "null"},
      {"show Counter.self", "active=true enabled=true"},
      {"show Counter.plain", "active=false"},
      // An object says first whether it is active, then what it carries.
      {"show Counter.iconObject", "active=true sprite=coin color=#00FF00FF enabled=true"},
      {"show Counter.hiddenLabel", "active=false \"Caption\" color=#FFFFFFFF"},
      {"show Slider.value", "37.5"},
  };
  // The frame is needed before the first show, because Counter::update() is what writes "Presses:
  // 0" into the label.
  std::string script = "load 0\nframe\n";
  std::string expected;
  for (const ShowCase& c : cases) {
    // The indent and the trailing comment must not reach the output, which repeats just the
    // command text.
    script += "  " + c.line + "   # what the player would see\n";
    expected += c.line + " = " + c.value + "\n";
  }
  ScriptHarness h;
  EXPECT_EQ(h.output(script), expected);
}

TEST(ScriptRunner, CallRunsInTheInputPhaseOfTheNextFrame) {
  ScriptHarness h;
  EXPECT_EQ(
      h.output(
          "load 0\nframe\ncall Counter.Press\nshow Counter.presses\nframe\nshow Counter.presses\nshow Counter.label\n"),
      "show Counter.presses = 0\n"
      "show Counter.presses = 1\n"
      // update() of the same frame already saw the press.
      "show Counter.label = \"Presses: 1\" color=#FF804040\n");
}

// Second does not exist when its call is read from the script; the lookup succeeds because GoNext
// has brought in scene 1 by the frame that takes the call. The later "load 0" is followed by a
// call with no frame between, and the press lands on a newly built Counter, so the count is 1.
TEST(ScriptRunner, InputIsLookedUpInTheSceneOfTheFrameThatTakesIt) {
  ScriptHarness h;
  EXPECT_EQ(h.output("load 0\nframe\ncall Counter.GoNext\nframe\ncall Second.Touch\nframe\nshow Second.touched\n"
                     "load 0\ncall Counter.Press\nframe\nshow Counter.presses\n"),
            "show Second.touched = 1\nshow Counter.presses = 1\n");
}

TEST(ScriptRunner, TapPressesAButtonOrTheButtonOfAnObject) {
  ScriptHarness h;
  // The first tap goes through; the second names a Text whose object has no button. The error
  // carries the line of the tap, 5, and not that of the frame which took it.
  EXPECT_EQ(h.output("load 0\nframe\ntap Counter.button\nframe\ntap Counter.labels[0]\nframe\n"),
            "error at line 5: Counter.labels[0] holds no button");
  ScriptHarness again;
  // Taps queue up and do not replace one another: two before a single frame raise the count from 0
  // to 2.
  EXPECT_EQ(again.output("load 0\nframe\ntap Counter.button\ntap Counter.button\nframe\nshow Counter.presses\n"),
            "show Counter.presses = 2\n");
}

// The curtain flag says whether the overlay reports itself visible, and the reason is the text
// expected in the brackets after "ignored".
struct RefusedTap {
  std::string field;
  bool curtain;
  std::string reason;
};

TEST(ScriptRunner, TapIsIgnoredWhereAFingerWouldBeRefused) {
  // The fields mix Button and GameObject pointers, so both ways of naming a button are refused
  // alike. HiddenButton is itself active; it counts as inactive because its parent ClosedPanel is
  // switched off.
  const std::vector<RefusedTap> cases = {
      {"lockedButton", false, "not interactable"},
      {"disabledButton", false, "disabled"},
      {"inactiveButton", false, "inactive"},
      {"hiddenButton", false, "inactive"},
      {"button", true, "an advertisement covers the scene"},
  };
  for (const RefusedTap& c : cases) {
    SCOPED_TRACE(c.field);
    ScriptHarness h;
    h.curtain.shown = c.curtain;
    // A refused tap is a printed result and not an error, so the script goes on. Its line stands
    // between the two shows because it is printed by the frame that takes the tap, not when the
    // tap is read.
    EXPECT_EQ(
        h.output("load 0\nframe\ntap Counter." + c.field + "\nshow Counter.presses\nframe\nshow Counter.presses\n"),
        "show Counter.presses = 0\ntap Counter." + c.field + " = ignored (" + c.reason +
            ")\nshow Counter.presses = 0\n");
  }
}

TEST(ScriptRunner, TouchPressesWhatAFingerWouldHitThere) {
  struct TouchCase {
    std::string at;
    int presses;
  };
  // The disc button spans 400..500 both ways; its corners are off the disc.
  const std::vector<TouchCase> cases = {
      {"450 450", 1}, {"498 450", 1}, {"405 405", 0}, {"495 495", 0}, {"520 450", 0}, {"450 399", 0},
  };
  for (const TouchCase& c : cases) {
    ScriptHarness h;
    EXPECT_EQ(h.output("load 0\nframe\ntouch " + c.at + "\nframe\nshow Counter.presses\n"),
              "show Counter.presses = " + std::to_string(c.presses) + "\n")
        << c.at;
  }
}

// The same point presses the button when nothing covers it. Unlike a refused tap, a touch that
// reaches nothing prints no line.
TEST(ScriptRunner, TouchReachesNothingUnderAnAdvertisement) {
  ScriptHarness h;
  h.curtain.shown = true;
  EXPECT_EQ(h.output("load 0\nframe\ntouch 450 450\nframe\nshow Counter.presses\n"), "show Counter.presses = 0\n");
}

TEST(ScriptRunner, DragScrollsTheViewUnderTheFingerOverItsFrames) {
  ScriptHarness h;
  // The default 0.2 s is ten frames of 0.02; the finger lifts in the last one.
  EXPECT_EQ(h.output("load 0\nframe\ndrag 300 650 100 650\nshow Counter.strip\n"),
            "show Counter.strip = active=true sprite=row color=#FFFFFFFF enabled=true\n");
  // One frame from the script and ten from the drag make 11. The finger moves from x 300 to 100,
  // so the row moves by -200.
  EXPECT_EQ(h.engine->frameCount(), 11);
  EXPECT_FLOAT_EQ(h.counter().strip->position.x, -200.0f);
  // Past the end the row stops with its right edge at the view's.
  h.output("drag 300 650 0 650 0.1\ndrag 300 650 0 650 0.1\n");
  // This script needs no load, since the scene and the scrolled row are still there from the first
  // run. Each drag of 0.1 s is five frames, which takes the count from 11 to 21.
  EXPECT_EQ(h.engine->frameCount(), 21);
  // Two more drags of -300 would bring the row to -800, but a row 1000 wide in a view of 400 can
  // go no further than 400 - 1000 = -600.
  EXPECT_FLOAT_EQ(h.counter().strip->position.x, -600.0f);
}

// The first sounds prints nothing because no clip was started in that frame. Chime's delayed play
// is listed with its delay in the frame that asked for it, and the last sounds, one frame later,
// is empty again.
TEST(ScriptRunner, SoundsListTheAudioEventsOfTheLastFrameOnly) {
  ScriptHarness h;
  EXPECT_EQ(h.output("load 0\nframe\nsounds\ncall Counter.Chime\nframe\nsounds\nframe\nsounds\n"),
            "sounds[0] = click pitch=1.5 delay=0\n"
            "sounds[1] = click pitch=1.5 delay=0.5\n");
}

TEST(ScriptRunner, KeyAndPointerGoDownForOneFrame) {
  ScriptHarness h;
  // Three frames run after the presses, so a key or pointer button reported as newly down in each
  // of them would give 3 instead of 1.
  EXPECT_EQ(h.output("load 0\nkey H\npointer 1\nframes 3\nshow Counter.keyPresses\nshow Counter.secondaryPresses\n"),
            "show Counter.keyPresses = 1\nshow Counter.secondaryPresses = 1\n");
}

TEST(ScriptRunner, ChildrenListsTheLabelsOfEachChildDepthFirst) {
  ScriptHarness h;
  // The first child's own label comes before the two on its Price child, in the order they were
  // added. A child without labels still gets its line, ending in a space after the equals sign, so
  // the indexes keep matching the children. The third child's label sits two levels down.
  EXPECT_EQ(h.output("load 0\nframe\nchildren Counter.list\n"),
            "children Counter.list[0] = \"Tarn | Ashfall\" \"$1.00\" \"tier 2\"\n"
            "children Counter.list[1] = \n"
            "children Counter.list[2] = \"Rook\\nFade\"\n");
}

TEST(ScriptRunner, PrefsReadAbsentForMissingKeysAndTheOtherType) {
  ScriptHarness h;
  // A key holds one type at a time: money was set as a float, so reading it as an int gives
  // absent, while has ignores the type. None of these commands needs a scene or a frame.
  EXPECT_EQ(
      h.output("pref int nothing\nsetpref float money 1.5\nsetpref int level -3\npref int money\npref float money\n"
               "pref float level\npref int level\nhas money\nhas nothing\nsetpref float money nan\npref float money\n"),
      "pref int nothing = absent\npref int money = absent\npref float money = 1.5\npref float level = absent\n"
      "pref int level = -3\nhas money = true\nhas nothing = false\npref float money = nan\n");
}

// No frame runs here, so the values can become durable only through the commit at the end of the
// script.
TEST(ScriptRunner, StoreIsFlushedAtTheEndOfASuccessfulScript) {
  ScriptHarness h;
  ASSERT_EQ(h.output("setpref int a 1\nsetpref float b 0.5\n"), "");
  EXPECT_EQ(h.store.durable,
            (std::map<std::string, PrefValue>{{"a", PrefValue::ofInt(1)}, {"b", PrefValue::ofFloat(0.5f)}}));
}

TEST(ScriptRunner, SeedMakesTheGeneratorRepeat) {
  ScriptHarness h;
  ASSERT_EQ(h.output("seed 42\n"), "");
  // The harness generator starts from seed 7, so a match with 42 shows that the command reseeded
  // it. Both generators must be drawn from in the same order, as each draw moves the sequence on.
  SeededRandom reference(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h.random.range(0, 1 << 30), reference.range(0, 1 << 30));
  EXPECT_EQ(h.random.range(0.0f, 1.0f), reference.range(0.0f, 1.0f));
}

// The expected seconds are those on the engine's clock, which can be more than a wait asked for.
struct FrameCase {
  std::string line;
  long frames;
  double seconds;
};

TEST(ScriptRunner, FramesRunForTheirCountOrUntilTheTimeHasPassed) {
  // A wait runs whole frames until the time is reached: 0.05 s needs three frames of 0.02, since
  // two give just 0.04, and 1 s in frames of 0.3 needs four and ends at 1.2. No scene is loaded,
  // so frames must also run without one.
  const std::vector<FrameCase> cases = {
      {"frame", 1, 0.02},   {"frame 0.25", 1, 0.25},  {"frames 3", 3, 0.06},  {"frames 4 0.3", 4, 1.2},
      {"frames 0", 0, 0.0}, {"wait 1", 50, 1.0},      {"wait 0.05", 3, 0.06}, {"wait 1 0.3", 4, 1.2},
      {"wait 0", 0, 0.0},   {"wait 2.5 0.5", 5, 2.5},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptHarness h;
    ASSERT_EQ(h.output(c.line + "\n"), "");
    EXPECT_EQ(h.engine->frameCount(), c.frames);
    // Steps such as 0.02 have no exact binary form, so the clock is compared with a small
    // tolerance.
    EXPECT_NEAR(h.engine->time(), c.seconds, 1e-5);
  }
}

TEST(ScriptRunner, DumpPrintsTheSceneAsOneLineOfJson) {
  ScriptHarness h;
  const std::string out = h.output("load 0\nframe\ndump\n");
  ASSERT_THAT(out, StartsWith("dump = {"));
  // The first line break must be the last character, which proves that the line breaks inside
  // string values were escaped.
  ASSERT_EQ(out.find('\n'), out.size() - 1);
  // Skips the seven characters of "dump = " so that the rest parses as JSON.
  const auto json = nlohmann::json::parse(out.substr(7));
  EXPECT_EQ(json["scene"], 0);
  const auto& root = json["root"];
  EXPECT_EQ(root["name"], "Canvas");
  EXPECT_EQ(root["rect"], nlohmann::json::parse("[0,0,1080,1920]"));
  // Host comes first because buildCounterScene creates it before the other objects.
  const auto& host = root["children"][0];
  EXPECT_EQ(host["name"], "Host");
  const auto& fields = host["components"][0]["fields"];
  EXPECT_EQ(host["components"][0]["type"], "Counter");
  EXPECT_EQ(fields["numbers"], nlohmann::json::parse("[3,1,4]"));
  EXPECT_EQ(fields["word"], "tier \"5\"\nknife \xC3\xA9");
  // A component is written as its type and path and is not expanded, whereas the material below is
  // written out as an object.
  EXPECT_EQ(fields["label"], "Text@Canvas/Label");
  EXPECT_EQ(fields["material"]["texture"], "lcd");
  EXPECT_EQ(fields["other"], nullptr);
  // Without this flag the checks in the loop would pass unnoticed if the panel were absent from
  // the dump.
  bool sawHiddenPanel = false;
  for (const auto& child : root["children"])
    if (child["name"] == "ClosedPanel") {
      sawHiddenPanel = true;
      EXPECT_EQ(child["active"], false);
      EXPECT_EQ(child["children"][0]["components"][1]["type"], "Button");
    }
  EXPECT_TRUE(sawHiddenPanel);
}

TEST(ScriptRunner, SnapshotWritesTheDrawListAsSvg) {
  // The process id keeps test processes that run at the same time from writing to one file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("casesim-snapshot-" + std::to_string(getpid()) + ".svg");
  ScriptHarness h;
  EXPECT_EQ(h.output("load 0\nframe\nsnapshot " + file.string() + "\n"), "snapshot " + file.string() + " = written\n");
  std::ifstream in(file);
  const std::string svg((std::istreambuf_iterator<char>(in)), {});
  // Removed before the checks, so a failed expectation leaves no file behind.
  std::filesystem::remove(file);
  EXPECT_THAT(svg, HasSubstr("<svg"));
  EXPECT_THAT(svg, HasSubstr("Presses: 0"));
  EXPECT_EQ(h.output("load 0\nframe\nsnapshot /nonexistent-folder/x.svg\n"),
            "error at line 3: cannot write /nonexistent-folder/x.svg");
}

TEST(ScriptRunner, LogPrintsEveryDebugLineSoFar) {
  ScriptHarness h;
  EXPECT_EQ(h.output("load 0\ncall Counter.Explode\nframe\nlog\n"),
            "log[0] = \"boom\"\nlog[1] = \"second \\\"line\\\"\"\n");
}

// The line counts from 1 and is where the failing command was written, even if a later frame found
// the fault.
struct FailingLine {
  std::string script;
  int line;
  std::string message;
};

TEST(ScriptRunner, NamesThatDoNotFitTheSceneStopTheScriptAtTheirLine) {
  const std::vector<FailingLine> cases = {
      {"show Counter.presses\n", 1, "no scene is loaded"},
      {"call Counter.Press\nframe\n", 1, "no scene is loaded to take call Counter.Press"},
      {"load 0\nframe\nshow Missing.x\n", 3, "no live Missing in scene 0"},
      {"load 0\nframe\nshow Counter.nope\n", 3, "Counter has no field nope"},
      {"load 0\nframe\nshow Counter.numbers[3]\n", 3, "Counter.numbers[3] is out of range (it has 3 elements)"},
      {"load 0\nframe\nshow Counter.presses[0]\n", 3, "Counter.presses is not an array"},
      {"load 0\nframe\nchildren Counter.presses\n", 3, "Counter.presses is not a scene object"},
      {"load 0\nframe\nchildren Counter.other\n", 3, "Counter.other is null"},
      {"load 0\nframe\nchildren Counter.labels\n", 3,
       "Counter.labels is an array: name one element, Counter.labels[i]"},
      {"load 0\ncall Counter.Nope\nframes 3\n", 2, "Counter has no operation Nope"},
      {"load 0\ntap Counter.icon\nframe\n", 2, "Counter.icon holds no button"},
      {"load 0\nframe\ncall Counter.GoNext\nframe\ncall Counter.Press\nframe\n", 5, "no live Counter in scene 1"},
  };
  for (const FailingLine& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptHarness h;
    const std::optional<ScriptError> error = h.run(c.script);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(ScriptRunner, AFailingLineLeavesOnlyTheCompletedFramesCommitted) {
  ScriptHarness h;
  const auto error =
      h.run("setpref int a 1\nload 0\nframe\ncall Counter.Press\nframe\nsetpref int b 2\nshow Counter.nope\nframe\n");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->line, 7);
  EXPECT_EQ(h.store.durable,
            (std::map<std::string, PrefValue>{{"a", PrefValue::ofInt(1)}, {"presses", PrefValue::ofInt(1)}}));
  EXPECT_EQ(h.engine->frameCount(), 2);
}

TEST(ScriptRunner, AFailedInputStillLetsItsFrameComplete) {
  ScriptHarness h;
  // Both calls wait for the same frame. Press has run by the time Nope fails, and that frame still
  // finishes and commits; the script then stops before its second frame.
  const auto error = h.run("load 0\ncall Counter.Press\ncall Counter.Nope\nframe\nframe\n");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->line, 3);
  EXPECT_EQ(h.engine->frameCount(), 1);
  EXPECT_EQ(h.store.durable.at("presses"), PrefValue::ofInt(1));
}

}  // namespace
}  // namespace casesim::testing
