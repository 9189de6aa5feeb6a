/*
 * Builds one JSON object from constants compiled into the module and returns it as text. Small
 * helpers each make one section, and the public function nests them under fixed keys. They share
 * no changing state, so their order does not matter.
 */
#include "wire.h"

#include <nlohmann/json.hpp>

#include "content/pattern_dice.h"
#include "draw_encoding.h"
#include "record_codec.h"
#include "save_blocks.h"
#include "scenes/sound_clips.h"

namespace casesim::web {

namespace {

// Seeds as the art descriptors hold them, negative and large ones included.
constexpr std::int32_t kDiceSeeds[] = {0, 1, 7, 12345, -1, 2147483647};
constexpr int kDiceDraws = 16;

nlohmann::json drawWords() {
  nlohmann::json words = nlohmann::json::object();
  // A word's value is its index in kNames, so reordering that table renumbers the output.
  for (std::uint32_t i = 0; i < draw_word::count; ++i) words[draw_word::kNames[i]] = i;
  words["count"] = draw_word::count;
  return words;
}

nlohmann::json drawKinds() {
  // Renumbering Kind changes these values while the keys stay the same.
  auto code = [](DrawItem::Kind kind) { return static_cast<int>(kind); };
  return {{"image", code(DrawItem::Kind::Image)},
          {"text", code(DrawItem::Kind::Text)},
          {"slider", code(DrawItem::Kind::Slider)},
          {"mesh", code(DrawItem::Kind::Mesh)},
          {"focus", code(DrawItem::Kind::Focus)}};
}

nlohmann::json drawChanges() {
  using Change = DrawEncoder::Change;
  auto code = [](Change change) { return static_cast<int>(change); };
  return {{"none", code(Change::None)}, {"changed", code(Change::Changed)}, {"scrolled", code(Change::Scrolled)}};
}

nlohmann::json patternDice() {
  nlohmann::json samples = nlohmann::json::array();
  for (std::int32_t seed : kDiceSeeds) {
    // A fresh generator per seed keeps each sample independent of the seeds before it.
    PatternDice dice(seed);
    nlohmann::json values = nlohmann::json::array();
    for (int i = 0; i < kDiceDraws; ++i) values.push_back(dice.next());
    // Each inner pair starts with a string, so the braces become an object, not a nested array.
    samples.push_back({{"seed", seed}, {"values", values}});
  }
  return samples;
}

}  // namespace

std::string wireJson() {
  nlohmann::json wire = {
      {"drawWords", drawWords()},
      {"drawKinds", drawKinds()},
      {"drawChanges", drawChanges()},
      {"clips", clips::kAll},
      {"recordCodec",
       {{"intType", kIntType},
        {"floatType", kFloatType},
        {"deleteAllFlag", kDeleteAllFlag},
        {"maxKeyLength", kMaxKeyLength},
        {"itemBlockTag", kItemBlockTag},
        {"itemsPerBlock", kItemsPerBlock}}},
      {"patternDice", patternDice()},
  };
  // Without an indent argument, dump() writes everything on one line, with keys sorted.
  return wire.dump();
}

}  // namespace casesim::web
