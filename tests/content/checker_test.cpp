/*
 * Breaks one content file at a time and compares the whole error list of the load with the
 * expected one. Each case carries a function from a file's old text to its new text; the test
 * applies it inside a ContentFolder, loads that folder and compares the errors. Changes are made
 * either on the raw text or on the parsed document, depending on whether a parsed document could
 * hold the mistake at all. Two separate tests cover files that are no longer valid JSON and check
 * that the damage is not blamed on other files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/content_folder.h"

namespace casesim {
namespace {

using nlohmann::json;

// `count` arrays, each holding the next.
std::string nestedArrays(std::size_t count) { return std::string(count, '[') + std::string(count, ']'); }

// Builds the long runs of "/0" in the expected paths, one for each step into the first element of
// a nested array.
std::string repeated(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// The text with its first `from` replaced; a fixture whose anchor went missing fails loudly.
std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
  // A missing anchor fails the test but leaves the text as it was, because calling replace with
  // npos would throw and hide which anchor was lost.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "anchor not found: " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Changes the raw text. Repeated keys need this way, since a parsed object keeps one value per key
// and would drop the repeat before it reached the file. Both strings are captured by value because
// the returned function runs long after this call has ended.
std::function<std::string(const std::string&)> replacing(std::string from, std::string to) {
  return [from, to](const std::string& text) { return replaceOnce(text, from, to); };
}

// Changes the parsed document and writes it out again, which suits wrong values and missing
// entries. The anchors used by replacing would not be dependable after this, since dump lays the
// text out anew.
std::function<std::string(const std::string&)> editing(std::function<void(json&)> change) {
  return [change](const std::string& text) {
    json doc = json::parse(text);
    change(doc);
    return doc.dump(1);
  };
}

// This must match the spelling in skin_art.json to the character, spaces included, because it is
// searched for as text. Two cases below replace it.
const std::string kAshfallPalette = R"("palette": ["#738c79", "#47625f", "#ab98a6"])";

// One content file changed and every error the checker must give for it, no more.
struct CheckerCase {
  // Serves as the printed description and as the source of the test's name, so it must stay
  // distinct from the others even after punctuation and spaces have become underscores.
  const char* what;
  const char* file;
  // Takes the full text of the file and returns the full text to write in its place.
  std::function<std::string(const std::string&)> change;
  // The complete list in the order the loader reports it; one extra, missing or swapped error
  // fails the case.
  std::vector<std::string> errors;
};

// Found by gtest when it prints a parameter, so a failure shows the description and not the bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const CheckerCase& c) { return out << c.what; }

class ContentChecker : public ::testing::TestWithParam<CheckerCase> {};

TEST_P(ContentChecker, NamesTheFileAndPathOfEachMistake) {
  const CheckerCase& c = GetParam();
  ContentFolder folder;
  // The old text is read from the same folder that is written, so the change applies to this
  // test's copy and the other files stay as they were.
  folder.write(c.file, c.change(folder.text(c.file)));
  // ElementsAreArray compares count, order and text, which is what proves that one mistake brings
  // no follow-up errors.
  EXPECT_THAT(loadContentDir(folder.dir()).errors, ::testing::ElementsAreArray(c.errors));
}

// The depth limit counts the file's outer object as level 1. The array at /moneyDefInc is level 2
// and each "/0" goes one deeper, so 63 of them reach level 65, the first refused; a palette
// already sits at level 4, so 61 are enough. With 63 arrays the innermost is at level 64 and the
// nesting is accepted, leaving just the wrong type to report. That message shows 60 characters of
// the value and then three dots.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentChecker,
    ::testing::Values(
        // Describing a value this deep used to overflow the stack.
        CheckerCase{"a hundred thousand nested arrays",
                    "skin_art.json",
                    replacing(kAshfallPalette, "\"palette\": " + nestedArrays(100000)),
                    {"skin_art.json: /skins/skin.tarn.ashfall/palette" + repeated("/0", 61) +
                     ": expected at most 64 levels of nested arrays and objects, got more"}},
        CheckerCase{"one level too deep",
                    "economy.json",
                    replacing("0.01", nestedArrays(64)),
                    {"economy.json: /moneyDefInc" + repeated("/0", 63) +
                     ": expected at most 64 levels of nested arrays and objects, got more"}},
        CheckerCase{"the deepest nesting allowed is read",
                    "economy.json",
                    replacing("0.01", nestedArrays(63)),
                    {"economy.json: /moneyDefInc: expected a number, got " + nestedArrays(63).substr(0, 60) + "..."}},
        CheckerCase{"a repeated key inside a kind",
                    "catalogue.json",
                    replacing(R"("stem": "tarn",)", R"("stem": "tarn", "stem": "plume",)"),
                    {"catalogue.json: /kinds/0/stem: expected a key used once in its object, got it again"}},
        CheckerCase{"every repeated key of a file in one pass",
                    "cases.json",
                    replacing(R"("name": "Kingdom",)", R"("cost": 1, "name": "Kingdom", "name": "Kingdom",)"),
                    {"cases.json: /cases/0/name: expected a key used once in its object, got it again",
                     "cases.json: /cases/0/cost: expected a key used once in its object, got it again"}},
        CheckerCase{"a skin finish written twice",
                    "skin_art.json",
                    replacing(R"("skin.tarn.brine_step": {)", R"("skin.tarn.ashfall": {)"),
                    {"skin_art.json: /skins/skin.tarn.ashfall: expected a key used once in its object, got it again"}},
        CheckerCase{"a repeated key with a slash in it",
                    "tuning.json",
                    replacing(R"("uiSprites": {)", R"("uiSprites": {"a/b": "coin", "a/b": "coin",)"),
                    {"tuning.json: /uiSprites/a~1b: expected a key used once in its object, got it again"}},
        CheckerCase{"the same key twice at the top of a file",
                    "economy.json",
                    replacing(R"("moneyDefInc": 0.01,)", R"("moneyDefInc": 0.01, "moneyDefInc": 0.02,)"),
                    {"economy.json: /moneyDefInc: expected a key used once in its object, got it again"}},
        CheckerCase{"a repeated key in a later object of an array",
                    "economy.json",
                    replacing(R"({"label": "Strongbox",)", R"({"label": "Strongbox", "label": "Chest",)"),
                    {"economy.json: /packs/2/label: expected a key used once in its object, got it again"}},
        CheckerCase{"a repeated key deep in arrays and objects",
                    "art.json",
                    replacing(R"(["#6b3fd1", "#1a0f3a"], "angle": 90})",
                              R"(["#6b3fd1", "#1a0f3a"], "angle": 90, "angle": 45})"),
                    {"art.json: /sprites/ad.house/5/fill/angle: expected a key used once in its object, got it again"}},
        CheckerCase{"a key written three times is named at each repeat",
                    "tuning.json",
                    replacing(R"("maxRoll": 30,)", R"("maxRoll": 30, "maxRoll": 31, "maxRoll": 32,)"),
                    {"tuning.json: /maxRoll: expected a key used once in its object, got it again",
                     "tuning.json: /maxRoll: expected a key used once in its object, got it again"}},
        // The second object under a repeated key is a new object: the first one's keys are no
        // repeats in it.
        CheckerCase{"a repeated object is named once, not each of its keys",
                    "tuning.json",
                    replacing(R"("ads": {)", R"("ads": {"testMode": false, "iOSGameId": "x"}, "ads": {)"),
                    {"tuning.json: /ads: expected a key used once in its object, got it again"}},
        CheckerCase{"a repeat inside the value of a repeated key",
                    "tuning.json",
                    replacing(R"("market": {)", R"("market": 1, "market": {"tierPrices": [], )"),
                    {"tuning.json: /market: expected a key used once in its object, got it again",
                     "tuning.json: /market/tierPrices: expected a key used once in its object, got it again"}},
        CheckerCase{"two skins of one kind with one name",
                    "catalogue.json",
                    replacing(R"("Tarn | Brine Step")", R"("Tarn | Ashfall")"),
                    {"catalogue.json: /kinds/0/skins/1/name: expected a name no other skin of the kind has, got "
                     "\"Tarn | Ashfall\", the name of /kinds/0/skins/0"}},
        CheckerCase{"a finish with four colours",
                    "skin_art.json",
                    replacing(kAshfallPalette, R"("palette": ["#738c79", "#47625f", "#ab98a6", "#000000"])"),
                    {"skin_art.json: /skins/skin.tarn.ashfall/palette: expected 2 or 3 colours for a pattern, got 4"}},
        CheckerCase{"a finish of scale 0",
                    "skin_art.json",
                    replacing(R"("scale": 0.095)", R"("scale": 0)"),
                    {"skin_art.json: /skins/skin.tarn.ashfall/scale: expected a pattern scale above 0, got 0"}},
        CheckerCase{"a finish named like a sprite of art.json",
                    "skin_art.json",
                    replacing(R"("skins": {)", R"("skins": {"rank.05": {"kind": "tarn", "palette": ["#000000"],)"
                                               R"( "pattern": "solid"},)"),
                    {"skin_art.json: /skins/rank.05: expected a sprite id that art.json does not already use, got "
                     "\"rank.05\""}},
        CheckerCase{"a layered sprite with four colours",
                    "art.json",
                    editing([](json& d) {
                      // The outer braces hold pairs that start with a string, so nlohmann builds
                      // an object from them; the four colour strings are not pairs and become an
                      // array. The colour count is thus the only thing wrong with this fill.
                      d["sprites"]["ad.house"][0]["fill"] = {{"pattern", "stripes"},
                                                             {"colors", {"#000000", "#000000", "#000000", "#000000"}}};
                    }),
                    {"art.json: /sprites/ad.house/0/fill/colors: expected 2 or 3 colours for a pattern, got 4"}},
        CheckerCase{"an emptied kind",
                    "catalogue.json",
                    editing([](json& d) { d["kinds"][3]["skins"] = json::array(); }),
                    {"catalogue.json: /kinds/3/skins: expected at least one skin, got none"}},
        // Numbers the game multiplies or allocates by: a weight near the largest int asked a reveal
        // for 8 GiB of candidates.
        CheckerCase{"tier weights near the largest int",
                    "cases.json",
                    editing([](json& d) {
                      // The two weights of 1 lie within 0 to 1000, so places 0 and 1 are named and
                      // nothing else is. Each error carries the index of its own weight.
                      d["cases"][2]["tierWeights"] = {2147483647, 2147483647, 1, 1};
                    }),
                    {"cases.json: /cases/2/tierWeights/0: expected a weight of 0 to 1000, got 2147483647",
                     "cases.json: /cases/2/tierWeights/1: expected a weight of 0 to 1000, got 2147483647"}},
        CheckerCase{"a streaming tier weight of 1001",
                    "cases.json",
                    editing([](json& d) { d["cases"][8]["streaming"]["tierWeights"][3] = 1001; }),
                    {"cases.json: /cases/8/streaming/tierWeights/3: expected a weight of 0 to 1000, got 1001"}},
        CheckerCase{"a skin price of 1.8e19",
                    "catalogue.json",
                    editing([](json& d) { d["kinds"][0]["skins"][0]["price"] = 1.8e19; }),
                    {"catalogue.json: /kinds/0/skins/0/price: expected a price of 0 to 1000000, got 1.8e+19"}},
        CheckerCase{"a pack of 2147483648 KP",
                    "economy.json",
                    editing([](json& d) { d["packs"][0]["kpValue"] = 2147483648LL; }),
                    {"economy.json: /packs/0/kpValue: expected a whole number 1 to 1000000, got 2.147484e+09"}},
        CheckerCase{"a case price near the largest int",
                    "cases.json",
                    editing([](json& d) { d["cases"][0]["cost"] = 2147483647; }),
                    {"cases.json: /cases/0/cost: expected a price of 0 to 1000000, got 2147483647"}},
        CheckerCase{"a billion roll steps",
                    "tuning.json",
                    editing([](json& d) { d["maxRoll"] = 1000000000; }),
                    {"tuning.json: /maxRoll: expected 1 to 1000 roll steps, got 1000000000"}},
        // Names: present, a line long, printable.
        CheckerCase{"an empty case title",
                    "cases.json",
                    editing([](json& d) { d["cases"][3]["title"] = ""; }),
                    {"cases.json: /cases/3/title: expected a title, got \"\""}},
        CheckerCase{"an empty pack label",
                    "economy.json",
                    editing([](json& d) { d["packs"][2]["label"] = ""; }),
                    {"economy.json: /packs/2/label: expected a label, got \"\""}},
        CheckerCase{"a skin name holding a NUL",
                    "catalogue.json",
                    editing([](json& d) { d["kinds"][1]["skins"][2]["name"] = std::string("Plume |\0 Dusk", 13); }),
                    {"catalogue.json: /kinds/1/skins/2/name: expected a display name without control characters "
                     "or line breaks, got \"Plume |\\u0000 Dusk\""}},
        CheckerCase{"a rank name of 200,000 characters",
                    "ranks.json",
                    editing([](json& d) { d["ranks"][0]["name"] = std::string(200000, 'W'); }),
                    {"ranks.json: /ranks/0/name: expected a rank name of at most 64 bytes, got 200000 bytes"}},
        CheckerCase{"a case text with a line break and a tab",
                    "cases.json",
                    editing([](json& d) { d["cases"][0]["infoText"] = "Two lines\nand a\ttab"; }),
                    {"cases.json: /cases/0/infoText: expected a text without control characters, got "
                     "\"Two lines\\nand a\\ttab\""}},
        CheckerCase{"a missing icon role",
                    "tuning.json",
                    editing([](json& d) { d["uiSprites"].erase("coin"); }),
                    {"tuning.json: /uiSprites/coin: expected a sprite id, got nothing"}},
        CheckerCase{"an empty icon role",
                    "tuning.json",
                    editing([](json& d) { d["uiSprites"]["kp"] = ""; }),
                    {"tuning.json: /uiSprites/kp: expected a sprite id of art.json, got \"\""}},
        CheckerCase{
            "an unknown key of a megabyte",
            "tuning.json",
            editing([](json& d) { d[std::string(1 << 20, 'k')] = 1; }),
            {"tuning.json: /" + std::string(40, 'k') + "...: expected a key of at most 64 bytes, got 1048576 bytes"}}),
    [](const ::testing::TestParamInfo<CheckerCase>& info) {
      // gtest accepts only letters, digits and underscores in a parameter's name, and the names in
      // a suite must differ. For example, "a skin price of 1.8e19" becomes a_skin_price_of_1_8e19.
      std::string name = info.param.what;
      for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A file that cannot be read is one error, never the consequences of its loss in the files that
// build on it: the skin finishes paint art.json's shapes.
TEST(ContentCheckerFiles, ABrokenArtFileIsOneErrorAndTheSkinFinishesAreNotBlamed) {
  ContentFolder folder;
  // The second opening brace stands where a key must come, so the document is broken at its very
  // start although the rest of the text is still there.
  folder.write("art.json", "{" + folder.text("art.json"));
  const std::vector<std::string> errors = loadContentDir(folder.dir()).errors;
  // This has to be an ASSERT, since the lines below index the first error and would read past the
  // end of an empty list.
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_THAT(errors[0], ::testing::StartsWith("art.json: /: expected a JSON document, got invalid JSON at byte"));
  // The bound keeps the message short: one that quoted the file at length would exceed it.
  EXPECT_LT(errors[0].size(), 320u);
}

// The walk goes on past a repeated key, so a file that also breaks off later names both.
TEST(ContentCheckerFiles, ARepeatedKeyAndBrokenJsonLaterAreBothNamed) {
  ContentFolder folder;
  // The repeat goes in first, while the text is still whole, and the end is cut off afterwards.
  std::string text = replaceOnce(folder.text("economy.json"), R"("moneyDefInc": 0.01,)",
                                 R"("moneyDefInc": 0.01, "moneyDefInc": 0.02,)");
  // Cuts off the last closing brace and whatever follows it, so the outer object is never closed.
  // The parser finds this out at the end of the text, after it has passed the repeated key.
  text.resize(text.rfind('}'));
  folder.write("economy.json", text);
  const std::vector<std::string> errors = loadContentDir(folder.dir()).errors;
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  // The errors come in the order the walk meets them, the repeat before the broken end.
  EXPECT_EQ(errors[0], "economy.json: /moneyDefInc: expected a key used once in its object, got it again");
  EXPECT_THAT(errors[1], ::testing::StartsWith("economy.json: /: expected a JSON document, got invalid JSON at byte"));
}

}  // namespace
}  // namespace casesim
