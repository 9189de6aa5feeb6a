/*
 * Breaks one shipped content file at a time and checks the full list of errors the loader gives
 * for it. Each CheckerCase holds a file name, a function from the old text to the broken text, and
 * the expected messages; the test applies the function inside a ContentFolder copy, so the shipped
 * files stay untouched. Changes are made either on the raw text or on the parsed JSON, depending
 * on whether the mistake can survive parsing. The cases quote the shipped content, so editing that
 * content can require editing them.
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

// Builds the run of /0 steps in an error path. In skin_art.json the palette array is already level
// 4, after the root, skins and the skin, so level 65 is the 62nd array and its path has 61 steps.
std::string repeated(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// The text with its first `from` replaced; a fixture whose anchor went missing fails loudly.
std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "anchor not found: " << from;
  // The EXPECT above does not stop the function, and replace() throws when given npos, so the text
  // is returned unchanged if the anchor is missing.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Returns the change instead of making it, because the cases are built before a test has any file
// text to work on. It edits raw text, which is the only way here to write the same key twice.
std::function<std::string(const std::string&)> replacing(std::string from, std::string to) {
  return [from, to](const std::string& text) { return replaceOnce(text, from, to); };
}

// Suits structural changes, where no anchor text is needed. The parsed document keeps one value
// per key and is written out with new spacing, so repeated keys cannot be produced this way.
std::function<std::string(const std::string&)> editing(std::function<void(json&)> change) {
  return [change](const std::string& text) {
    json doc = json::parse(text);
    change(doc);
    return doc.dump(1);
  };
}

// Serves as a search anchor, so it has to match the shipped skin_art.json character for character,
// spaces included.
const std::string kAshfallPalette = R"("palette": ["#738c79", "#47625f", "#ab98a6"])";

// One content file changed and every error the checker must give for it, no more.
struct CheckerCase {
  // Also becomes the test's name, so it must stay unique after everything but letters and digits
  // has turned into underscores.
  const char* what;
  const char* file;
  std::function<std::string(const std::string&)> change;
  // In the order the loader reports them, as the comparison is ordered.
  std::vector<std::string> errors;
};

// Lets GoogleTest print a case by its description; without it the parameter would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const CheckerCase& c) { return out << c.what; }

class ContentChecker : public ::testing::TestWithParam<CheckerCase> {};

TEST_P(ContentChecker, NamesTheFileAndPathOfEachMistake) {
  const CheckerCase& c = GetParam();
  ContentFolder folder;
  // The old text is read before write() opens the file and truncates it.
  folder.write(c.file, c.change(folder.text(c.file)));
  EXPECT_THAT(loadContentDir(folder.dir()).errors, ::testing::ElementsAreArray(c.errors));
}

// Nesting counts the root object as level 1. In economy.json 63 arrays reach level 64 and are
// read, then refused for not being a number, with the value cut to 60 characters; 64 arrays reach
// level 65, whose path has 63 steps. Repeated keys are reported in the order their repeats occur
// in the text, so names precedes caseCosts although caseCosts was inserted first. A slash inside a
// key appears as ~1, the JSON Pointer escape.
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
                    replacing(R"("names": [)", R"("caseCosts": [], "names": [], "names": [)"),
                    {"cases.json: /names: expected a key used once in its object, got it again",
                     "cases.json: /caseCosts: expected a key used once in its object, got it again"}},
        CheckerCase{"a skin finish written twice",
                    "skin_art.json",
                    replacing(R"("skin.tarn.brine_step": {)", R"("skin.tarn.ashfall": {)"),
                    {"skin_art.json: /skins/skin.tarn.ashfall: expected a key used once in its object, got it again"}},
        CheckerCase{"a repeated key with a slash in it",
                    "tuning.json",
                    replacing(R"("uiSprites": {)", R"("uiSprites": {"a/b": "coin", "a/b": "coin",)"),
                    {"tuning.json: /uiSprites/a~1b: expected a key used once in its object, got it again"}},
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
                      // The JSON library reads a braced list of pairs that start with strings as
                      // an object, so this replaces the whole fill, including any keys it had.
                      // Four colours is one above the limit for a pattern.
                      d["sprites"]["ad.house"][0]["fill"] = {{"pattern", "stripes"},
                                                             {"colors", {"#000000", "#000000", "#000000", "#000000"}}};
                    }),
                    {"art.json: /sprites/ad.house/0/fill/colors: expected 2 or 3 colours for a pattern, got 4"}},
        CheckerCase{"an emptied kind",
                    "catalogue.json",
                    editing([](json& d) { d["kinds"][3]["skins"] = json::array(); }),
                    {"catalogue.json: /kinds/3/skins: expected at least one skin, got none"}}),
    [](const ::testing::TestParamInfo<CheckerCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        // GoogleTest accepts only letters, digits and underscores in these names: "a finish of
        // scale 0" becomes a_finish_of_scale_0. The cast matters because isalnum is undefined for
        // negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace casesim
