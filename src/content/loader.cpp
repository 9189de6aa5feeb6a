/*
 * Builds the game's content from seven JSON files, taken from the binary or from a folder. Both
 * entry points list the files in the order of kFileNames and hand them to loadSources, which
 * parses each one and calls the reader at the same index. Readers carry on after a mistake and add
 * to one shared error list, so the content counts only when that list is empty. Skin finishes
 * build on the shapes and sprites that art.json put into the same ArtBook, which fixes the order
 * of those two. Rules that span several values are checked last, on content that was read without
 * errors.
 */
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

#include "content/art_path.h"
#include "content/content.h"
#include "content/embedded.h"
#include "content/json_parse.h"
#include "content/json_reader.h"
#include "content/validate.h"

namespace casesim {

using content_detail::Json;
using content_detail::JsonPath;
using content_detail::JsonReader;

namespace {

// Shapes come before the skin finishes that paint them.
constexpr std::string_view kFileNames[] = {"catalogue.json", "ranks.json", "economy.json", "cases.json",
                                           "tuning.json",    "art.json",   "skin_art.json"};

// The text of each content file, or what kept it from being read. The text is the binary's own
// (embedded) or a folder's file held by the caller.
struct SourceFile {
  std::string name;
  std::string_view text;
  // Tells a missing file from an empty one: both have empty text, but an empty file still goes to
  // the parser.
  bool found = false;
};

// The message for a missing file has the same form as those of JsonReader::fail, with "/" for the
// document root. On false, `out` must not be read.
bool parseFile(const SourceFile& file, Json& out, std::vector<std::string>& errors) {
  if (!file.found) {
    errors.push_back(file.name + ": /: expected the file, got nothing");
    return false;
  }
  return content_detail::parseDocument(file.name, file.text, out, errors);
}

// ---- catalogue.json ----

void readCatalogue(const Json& doc, JsonReader& in, Catalogue& out) {
  const Json* kinds = in.arrayMember(doc, "", "kinds", "an array of weapon kinds");
  if (kinds == nullptr) {
    return;
  }
  // Written out in full, this place has no parent. A place built from "" and a key would point to
  // a temporary that is gone by the next statement.
  const JsonPath kindsPath("/kinds");
  for (std::size_t k = 0; k < kinds->size(); ++k) {
    const Json& kindJson = (*kinds)[k];
    // Kept in a named variable because the paths of the members below point to it.
    const JsonPath path(kindsPath, k);
    CatalogueKind kind;
    in.stringMember(kindJson, path, "stem", kind.stem);
    in.stringMember(kindJson, path, "label", kind.label);
    if (const Json* skins = in.arrayMember(kindJson, path, "skins", "an array of skins")) {
      const JsonPath skinsPath(path, "skins");
      for (std::size_t s = 0; s < skins->size(); ++s) {
        const Json& skin = (*skins)[s];
        const JsonPath skinPath(skinsPath, s);
        std::string sprite;
        std::string name;
        std::int32_t tier = 0;
        float price = 0.0f;
        in.stringMember(skin, skinPath, "sprite", sprite);
        in.stringMember(skin, skinPath, "name", name);
        in.intMember(skin, skinPath, "tier", tier);
        in.floatMember(skin, skinPath, "price", price);
        // The four lists run in parallel: index `s` in each belongs to the same skin. All four
        // grow even when a read failed, so a bad price cannot shift the prices of later skins.
        kind.sprites.push_back(std::move(sprite));
        kind.names.push_back(std::move(name));
        kind.tiers.push_back(tier);
        kind.prices.push_back(price);
      }
    }
    out.kinds.push_back(std::move(kind));
  }
}

// ---- ranks.json ----

void readRanks(const Json& doc, JsonReader& in, std::vector<RankDef>& out) {
  const Json* ranks = in.arrayMember(doc, "", "ranks", "an array of ranks");
  if (ranks == nullptr) {
    return;
  }
  const JsonPath ranksPath("/ranks");
  for (std::size_t r = 0; r < ranks->size(); ++r) {
    const JsonPath path(ranksPath, r);
    RankDef rank;
    in.stringMember((*ranks)[r], path, "name", rank.name);
    in.stringMember((*ranks)[r], path, "badge", rank.badge);
    // Added even when a member failed, so the ranks after it keep the index they have in the file.
    out.push_back(std::move(rank));
  }
}

// ---- economy.json ----

void readEconomy(const Json& doc, JsonReader& in, Economy& out) {
  // Read before the packs, so a missing pack list does not hide a mistake in this number.
  in.floatMember(doc, "", "moneyDefInc", out.moneyDefInc);
  const Json* packs = in.arrayMember(doc, "", "packs", "an array of store packs");
  if (packs == nullptr) {
    return;
  }
  const JsonPath packsPath("/packs");
  for (std::size_t p = 0; p < packs->size(); ++p) {
    const JsonPath path(packsPath, p);
    StorePack pack;
    in.stringMember((*packs)[p], path, "label", pack.label);
    in.floatMember((*packs)[p], path, "kpCost", pack.kpCost);
    in.floatMember((*packs)[p], path, "kpValue", pack.kpValue);
    out.packs.push_back(std::move(pack));
  }
}

// ---- cases.json ----

bool readMaterialSet(JsonReader& in, const Json& value, const JsonPath& path, MaterialSet& out) {
  if (value == "standard") {
    out = MaterialSet::Standard;
    return true;
  }
  if (value == "elite") {
    out = MaterialSet::Elite;
    return true;
  }
  in.fail(path, "\"standard\" or \"elite\"", &value);
  return false;
}

// A pair [from, to] of integers.
bool readRange(JsonReader& in, const Json& object, const JsonPath& path, std::string_view key, std::int32_t& from,
               std::int32_t& to) {
  const Json* v = in.member(object, path, key, "a pair [from, to] of integers");
  if (v == nullptr) {
    return false;
  }
  const JsonPath rangePath(path, key);
  // The size is settled before the elements are indexed, so [1], [1, 2, 3] and a bare number all
  // get the one message about a pair.
  if (!v->is_array() || v->size() != 2) {
    in.fail(rangePath, "a pair [from, to] of integers", v);
    return false;
  }
  // With "rates": [1, 40], `from` becomes 1 and `to` becomes 40.
  return in.readInt((*v)[0], JsonPath(rangePath, 0), from) && in.readInt((*v)[1], JsonPath(rangePath, 1), to);
}

bool readKindTable(JsonReader& in, const Json& value, const JsonPath& path, KindTable& out) {
  return in.readArray(value, path, out, [&in](const Json& row, const JsonPath& rowPath, KindRow& r) {
    // Both ranges are read before the results are combined, so a row wrong in both reports both. A
    // row that returns false is left out of the table by readArray.
    bool rates = readRange(in, row, rowPath, "rates", r.rateFrom, r.rateTo);
    bool kinds = readRange(in, row, rowPath, "kinds", r.kindFrom, r.kindTo);
    return rates && kinds;
  });
}

void readMaterialSetMember(JsonReader& in, const Json& object, const JsonPath& path, MaterialSet& out) {
  // Without the member, `out` keeps the default its owner gave it, and `member` has recorded the
  // error.
  if (const Json* set = in.member(object, path, "materialSet", "\"standard\" or \"elite\"")) {
    readMaterialSet(in, *set, JsonPath(path, "materialSet"), out);
  }
}

void readTierWeightsMember(JsonReader& in, const Json& object, const JsonPath& path, TierWeights& out) {
  in.intArrayMember(object, path, "tierWeights", out);
}

// Every list of CaseContent gets one element per entry, read or not, so that the lists stay in
// step; an entry with a mistake has reported it and the content is refused.
void readCaseEntry(JsonReader& in, const Json& entry, const JsonPath& path, CaseContent& out) {
  // `emplace_back()` runs while the arguments are evaluated and returns the new element, so the
  // list has grown by one before the read can fail. A list added to CaseContent needs the same
  // treatment here.
  in.stringMember(entry, path, "name", out.names.emplace_back());
  in.stringMember(entry, path, "title", out.titles.emplace_back());
  in.stringMember(entry, path, "infoText", out.caseInfoTexts.emplace_back());
  in.intMember(entry, path, "cost", out.caseCosts.emplace_back());
  in.intMember(entry, path, "rankRequired", out.caseRankRequires.emplace_back());
  in.stringMember(entry, path, "rankInfoText", out.caseRankInfoTexts.emplace_back());
  in.intMember(entry, path, "rankPoints", out.caseRankPoints.emplace_back());
  readMaterialSetMember(in, entry, path, out.materialSets.emplace_back());
  in.stringMember(entry, path, "model", out.caseModels.emplace_back());
  in.stringMember(entry, path, "screen", out.caseScreens.emplace_back());
  if (const Json* table = in.member(entry, path, "kindTable", "a kind table")) {
    readKindTable(in, *table, JsonPath(path, "kindTable"), out.kindTables.emplace_back());
  } else {
    // The table's element is otherwise added only inside the branch above; without this one, a
    // missing table would move the tables of later cases one place forward.
    out.kindTables.emplace_back();
  }
  readTierWeightsMember(in, entry, path, out.tierWeights.emplace_back());

  const JsonPath desktopPath(path, "desktop");
  // The elements are added before "desktop" is looked up, so they exist even when it is missing.
  // The references stay valid because nothing more is appended to these three lists in this call.
  std::string& desktopName = out.desktop.names.emplace_back();
  TierWeights& desktopWeights = out.desktop.tierWeights.emplace_back();
  MaterialSet& desktopSet = out.desktop.materialSets.emplace_back();
  if (const Json* desktop = in.member(entry, path, "desktop", "the case in the desktop scene")) {
    in.stringMember(*desktop, desktopPath, "name", desktopName);
    readTierWeightsMember(in, *desktop, desktopPath, desktopWeights);
    readMaterialSetMember(in, *desktop, desktopPath, desktopSet);
  }

  const JsonPath streamingPath(path, "streaming");
  // Same pattern as for the desktop, but without a material set per case: the streaming scene has
  // a single one, which readCases reads.
  std::string& streamingName = out.streaming.names.emplace_back();
  TierWeights& streamingWeights = out.streaming.tierWeights.emplace_back();
  if (const Json* streaming = in.member(entry, path, "streaming", "the case in the streaming scene")) {
    in.stringMember(*streaming, streamingPath, "name", streamingName);
    readTierWeightsMember(in, *streaming, streamingPath, streamingWeights);
  }
}

// The streaming scene's offer names cases by their name; it keeps their indices.
void readOffer(JsonReader& in, const Json& streaming, const std::vector<std::string>& names,
               std::vector<std::int32_t>& out) {
  const Json* offer = in.arrayMember(streaming, "/streaming", "offer", "an array of case names");
  if (offer == nullptr) {
    return;
  }
  const JsonPath offerPath("/streaming/offer");
  for (std::size_t i = 0; i < offer->size(); ++i) {
    const JsonPath path(offerPath, i);
    std::string name;
    if (!in.readString((*offer)[i], path, name)) {
      continue;
    }
    // `names` must be filled already, which is why readCases reads the cases first. The position
    // found becomes the index: with the names A, B, C, an offer of "C" stores 2. If a name occurs
    // twice, the first one is taken.
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
      in.fail(path, "the name of a case", &(*offer)[i]);
      continue;
    }
    out.push_back(static_cast<std::int32_t>(found - names.begin()));
  }
}

void readCases(const Json& doc, JsonReader& in, CaseContent& out) {
  // Has to run before the streaming block, which looks up offer names in `out.names`.
  if (const Json* cases = in.arrayMember(doc, "", "cases", "an array of cases")) {
    const JsonPath casesPath("/cases");
    for (std::size_t c = 0; c < cases->size(); ++c) {
      const Json& entry = (*cases)[c];
      const JsonPath path(casesPath, c);
      // Reported once, not once per member; the content is refused all the same.
      if (!entry.is_object()) {
        in.fail(path, "a case entry (an object)", &entry);
        continue;
      }
      readCaseEntry(in, entry, path, out);
    }
  }
  if (const Json* streaming = in.member(doc, "", "streaming", "the streaming scene's settings")) {
    readOffer(in, *streaming, out.names, out.streaming.offer);
    readMaterialSetMember(in, *streaming, "/streaming", out.streaming.materialSet);
  }
}

// ---- tuning.json ----

bool readColorArray(JsonReader& in, const Json& object, const JsonPath& path, std::string_view key,
                    std::vector<Color>& out) {
  // A null result has been reported, and `out` then keeps what it held; otherwise readArray clears
  // it first and leaves out the colours it could not read.
  const Json* v = in.member(object, path, key, "an array of colours");
  return v != nullptr && in.readArray(*v, JsonPath(path, key), out, [&in](const Json& e, const JsonPath& p, Color& c) {
    return in.readColor(e, p, c);
  });
}

// Only the object is passed in, so "/ads" is spelt out here and has to match the key under which
// readTuning found it.
void readAds(const Json& ads, JsonReader& in, AdsSettings& out) {
  in.stringMember(ads, "/ads", "androidGameId", out.androidGameId);
  in.stringMember(ads, "/ads", "iOSGameId", out.iOSGameId);
  // Done in two steps, as JsonReader has no shorthand for booleans: `member` reports a missing
  // key, readBool a value of another type.
  if (const Json* test = in.member(ads, "/ads", "testMode", "true or false")) {
    in.readBool(*test, "/ads/testMode", out.testMode);
  }
  in.stringMember(ads, "/ads", "androidAdUnitId", out.androidAdUnitId);
  in.stringMember(ads, "/ads", "iOsAdUnitId", out.iOsAdUnitId);
}

void readTuning(const Json& doc, JsonReader& in, Tuning& out) {
  readColorArray(in, doc, "", "tierColors", out.tierColors);
  in.stringArrayMember(doc, "", "weaponTierSymbols", out.weaponTierSymbols);
  in.floatMember(doc, "", "rollRate", out.rollRate);
  in.intMember(doc, "", "maxRoll", out.maxRoll);
  in.stringMember(doc, "", "lockedMaterial", out.lockedMaterial);
  in.stringMember(doc, "", "unlockedMaterial", out.unlockedMaterial);
  // Missing settings are reported once, at "/ads", and not again for each member inside.
  if (const Json* ads = in.member(doc, "", "ads", "the ads settings")) {
    readAds(*ads, in, out.ads);
  }
  if (const Json* market = in.member(doc, "", "market", "the market settings")) {
    readColorArray(in, *market, "/market", "tierColors", out.market.tierColors);
    in.intArrayMember(*market, "/market", "tierPrices", out.market.tierPrices);
  }
  if (const Json* ui = in.member(doc, "", "uiSprites", "an object of sprite ids by role")) {
    // `items()` also walks arrays, with the index as key, so without this test a list of sprite
    // ids would be taken as roles "0", "1" and so on.
    if (!ui->is_object()) {
      in.fail("/uiSprites", "an object of sprite ids by role", ui);
    } else {
      const JsonPath uiPath("/uiSprites");
      for (const auto& [role, id] : ui->items()) {
        // The lookup by `role` creates the entry before the read, so a value that is not a string
        // leaves its role behind with an empty id, along with the error.
        in.readString(id, JsonPath(uiPath, role), out.uiSprites[role]);
      }
    }
  }
}

// ---- art.json ----

bool readPattern(JsonReader& in, const Json& value, const JsonPath& path, Pattern& out) {
  // The JSON spelling of each pattern. The error message below repeats these names by hand, so a
  // new pattern has to be added in both places.
  static constexpr std::pair<std::string_view, Pattern> kPatterns[] = {
      {"solid", Pattern::Solid}, {"gradient", Pattern::Gradient}, {"stripes", Pattern::Stripes},
      {"camo", Pattern::Camo},   {"hex", Pattern::Hex},           {"dots", Pattern::Dots},
      {"waves", Pattern::Waves}, {"marble", Pattern::Marble}};
  if (value.is_string()) {
    for (const auto& [name, pattern] : kPatterns) {
      if (value.get<std::string>() == name) {
        out = pattern;
        return true;
      }
    }
  }
  in.fail(path, "one of solid, gradient, stripes, camo, hex, dots, waves, marble", &value);
  return false;
}

// The member `key` of `object`, or nullptr where the content leaves it out.
const Json* optionalMember(const Json& object, std::string_view key) {
  // On a value that is not an object, `find` gives `end()`, so the answer is nullptr and nothing
  // is reported. Callers also read a required member of the same value, and that read reports the
  // wrong type. A member set to null is present and goes on to its type check.
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The optional pattern parameters shared by fills and skins.
void readPatternParameters(JsonReader& in, const Json& object, const JsonPath& path, Fill& out) {
  // Each parameter left out keeps the value `out` came with. There is no result to check: a
  // mistyped parameter shows up only in the error list.
  if (const Json* angle = optionalMember(object, "angle")) {
    in.readFloat(*angle, JsonPath(path, "angle"), out.angle);
  }
  if (const Json* scale = optionalMember(object, "scale")) {
    in.readFloat(*scale, JsonPath(path, "scale"), out.scale);
  }
  if (const Json* seed = optionalMember(object, "seed")) {
    in.readInt(*seed, JsonPath(path, "seed"), out.seed);
  }
}

// A fill is a colour string, or {"pattern", "colors", "angle", "scale", "seed"}.
bool readFill(JsonReader& in, const Json& value, const JsonPath& path, Fill& out) {
  // Only the string form of a colour works as a fill; an array [r, g, b, a] ends in the error
  // below. The list is set to exactly one colour so that readColor has an element to write to.
  if (value.is_string()) {
    out.pattern = Pattern::Solid;
    out.colors.resize(1);
    return in.readColor(value, path, out.colors[0]);
  }
  if (!value.is_object()) {
    in.fail(path, "a colour or a pattern fill", &value);
    return false;
  }
  bool ok = true;
  if (const Json* pattern = in.member(value, path, "pattern", "a pattern name")) {
    ok = readPattern(in, *pattern, JsonPath(path, "pattern"), out.pattern) && ok;
  } else {
    ok = false;
  }
  // The read stands to the left of `&& ok` so that it runs even after an earlier failure; the
  // other way round, the first mistake would hide the later ones. readLayer and readSkins rely on
  // the same order.
  ok = readColorArray(in, value, path, "colors", out.colors) && ok;
  readPatternParameters(in, value, path, out);
  return ok;
}

bool readLayer(JsonReader& in, const Json& value, const JsonPath& path, ArtLayer& out) {
  bool ok = in.stringMember(value, path, "shape", out.shape);
  if (const Json* fill = in.member(value, path, "fill", "a colour or a pattern fill")) {
    ok = readFill(in, *fill, JsonPath(path, "fill"), out.fill) && ok;
  }
  // A stroke brings a default width, which "strokeWidth" may then replace, so this block has to
  // come first. A stroke alone gets 0.02; with "strokeWidth": 0.05 it gets 0.05.
  if (const Json* stroke = optionalMember(value, "stroke")) {
    ok = in.readColor(*stroke, JsonPath(path, "stroke"), out.stroke) && ok;
    out.strokeWidth = 0.02f;
  }
  if (const Json* strokeWidth = optionalMember(value, "strokeWidth")) {
    ok = in.readFloat(*strokeWidth, JsonPath(path, "strokeWidth"), out.strokeWidth) && ok;
  }
  if (const Json* placed = optionalMember(value, "at")) {
    // [x, y, scale]: where the shape's unit box lands inside the sprite.
    const Json& at = *placed;
    const JsonPath atPath(path, "at");
    if (!at.is_array() || at.size() != 3) {
      in.fail(atPath, "[x, y, scale]", &at);
      ok = false;
    } else {
      // [0.5, 0.25, 2] sets x to 0.5, y to 0.25 and scale to 2. The chain stops at the first
      // element that is not a number, and `ok` comes last so that earlier mistakes do not skip the
      // reads.
      ok = in.readFloat(at[0], JsonPath(atPath, 0), out.x) && in.readFloat(at[1], JsonPath(atPath, 1), out.y) &&
           in.readFloat(at[2], JsonPath(atPath, 2), out.scale) && ok;
    }
  }
  if (const Json* opacity = optionalMember(value, "opacity")) {
    ok = in.readFloat(*opacity, JsonPath(path, "opacity"), out.opacity) && ok;
  }
  return ok;
}

// Fills `out.shapes`, which readSkins later searches for the body and detail of each kind. Both
// the path text and the commands parsed from it are kept.
void readShapes(const Json& doc, JsonReader& in, ArtBook& out) {
  const Json* shapes = in.member(doc, "", "shapes", "an object of paths by id");
  if (shapes == nullptr) {
    return;
  }
  if (!shapes->is_object()) {
    in.fail("/shapes", "an object of paths by id", shapes);
    return;
  }
  const JsonPath shapesPath("/shapes");
  for (const auto& [id, d] : shapes->items()) {
    const JsonPath path(shapesPath, id);
    Shape shape;
    if (!in.readString(d, path, shape.d)) {
      continue;
    }
    std::string why;
    // `why` carries the parser's reason into the message, next to the path text itself.
    if (!parseArtPath(shape.d, shape.commands, why)) {
      in.fail(path, "a path of M/L/Q/C/Z commands (" + why + ")", &d);
      continue;
    }
    // Reached only by shapes whose path could be parsed. The ids are distinct, as the parser
    // refuses an object that repeats a key, so `emplace` has no earlier shape to collide with.
    out.shapes.emplace(id, std::move(shape));
  }
}

void readLayeredSprites(const Json& doc, JsonReader& in, ArtBook& out) {
  const Json* sprites = in.member(doc, "", "sprites", "an object of layer lists by sprite id");
  if (sprites == nullptr) {
    return;
  }
  if (!sprites->is_object()) {
    in.fail("/sprites", "an object of layer lists by sprite id", sprites);
    return;
  }
  const JsonPath spritesPath("/sprites");
  for (const auto& [id, layers] : sprites->items()) {
    Sprite sprite;
    // Layers keep the order of the file, less those that could not be read. The result is not
    // needed, since each failure is already on the error list.
    in.readArray(layers, JsonPath(spritesPath, id), sprite.layers,
                 [&in](const Json& e, const JsonPath& p, ArtLayer& l) { return readLayer(in, e, p, l); });
    // Stored even after a mistake in a layer; the recorded error then makes loadSources skip the
    // finishes, which look at these ids.
    out.sprites.emplace(id, std::move(sprite));
  }
}

// A skin is the kind's silhouette painted with the skin's palette and pattern, then the
// kind's detail shape (grips, guards, sights) in a dark tone on top.
void readSkins(const Json& doc, JsonReader& in, ArtBook& out) {
  const Json* skins = in.member(doc, "", "skins", "an object of skin finishes by sprite id");
  if (skins == nullptr) {
    return;
  }
  if (!skins->is_object()) {
    in.fail("/skins", "an object of skin finishes by sprite id", skins);
    return;
  }
  // Shared by all skins, whatever their palette. The detail colour has alpha 230 of 255, so a
  // little of the finish shows through.
  static const Color kOutline = Color::fromBytes(18, 20, 24);
  static const Color kDetail = Color::fromBytes(28, 31, 36, 230);
  const JsonPath skinsPath("/skins");
  for (const auto& [id, skin] : skins->items()) {
    const JsonPath path(skinsPath, id);
    std::string kind;
    Fill fill;
    bool ok = in.stringMember(skin, path, "kind", kind);
    // The palette becomes the colour list of the body's fill; pattern and parameters are added to
    // the same Fill below.
    ok = readColorArray(in, skin, path, "palette", fill.colors) && ok;
    if (const Json* pattern = in.member(skin, path, "pattern", "a pattern name")) {
      ok = readPattern(in, *pattern, JsonPath(path, "pattern"), fill.pattern) && ok;
    }
    readPatternParameters(in, skin, path, fill);
    // For the kind "x" the shapes are "kind.x" and "kind.x.detail"; art.json has to define both.
    std::string bodyShape = "kind." + kind;
    std::string detailShape = bodyShape + ".detail";
    // Looked up only while `ok` holds, since a kind that could not be read would draw a second,
    // misleading error. It also guarantees that the key exists, which `skin["kind"]` on a const
    // value requires.
    if (ok && (out.shapes.count(bodyShape) == 0 || out.shapes.count(detailShape) == 0)) {
      in.fail(JsonPath(path, "kind"), "a kind with the shapes kind.KIND and kind.KIND.detail in art.json",
              &skin["kind"]);
      ok = false;
    }
    // `emplace` keeps an existing entry, so without this test a finish with a used id would be
    // dropped silently while its id still went into `finishIds`.
    if (ok && out.sprites.count(id) != 0) {
      // `fail` shows a JSON value, so the id is wrapped in one to appear in the message.
      const Json taken = id;
      in.fail(path, "a sprite id that art.json does not already use", &taken);
      ok = false;
    }
    if (!ok) {
      continue;
    }
    Sprite sprite;
    // Room for both layers at once: adding the second moves nothing, and the reference `body`
    // stays valid.
    sprite.layers.reserve(2);
    ArtLayer& body = sprite.layers.emplace_back();
    body.shape = std::move(bodyShape);
    // The fill is moved out here, so nothing after this line may read `fill`.
    body.fill = std::move(fill);
    body.stroke = kOutline;
    body.strokeWidth = 0.012f;
    ArtLayer& detail = sprite.layers.emplace_back();
    detail.shape = std::move(detailShape);
    // Only the colour is set; everything else in the detail's fill keeps its default.
    detail.fill.colors = {kDetail};
    out.sprites.emplace(id, std::move(sprite));
    // Marks the sprite as a finish, which tells it apart in `out.sprites` from the layered sprites
    // of art.json.
    out.finishIds.insert(id);
  }
}

// Must run before readSkins on the same ArtBook, as that one searches the shapes and sprites
// filled here.
void readArt(const Json& doc, JsonReader& in, ArtBook& out) {
  readShapes(doc, in, out);
  readLayeredSprites(doc, in, out);
  if (const Json* screens = in.member(doc, "", "gunScreens", "the standard and elite gun-screen pictures")) {
    in.stringArrayMember(*screens, "/gunScreens", "standard", out.standardGunScreens);
    in.stringArrayMember(*screens, "/gunScreens", "elite", out.eliteGunScreens);
  }
}

LoadResult loadSources(const std::vector<SourceFile>& files) {
  LoadResult result;
  using Reader = void (*)(const Json&, JsonReader&, Content&);
  // The entry at index i reads the file at index i of kFileNames, so both lists have to change
  // together. The last two write into the same ArtBook. Lambdas without captures convert to plain
  // function pointers, which lets the table be constexpr.
  static constexpr Reader kReaders[] = {
      [](const Json& d, JsonReader& in, Content& c) { readCatalogue(d, in, c.catalogue); },
      [](const Json& d, JsonReader& in, Content& c) { readRanks(d, in, c.ranks); },
      [](const Json& d, JsonReader& in, Content& c) { readEconomy(d, in, c.economy); },
      [](const Json& d, JsonReader& in, Content& c) { readCases(d, in, c.cases); },
      [](const Json& d, JsonReader& in, Content& c) { readTuning(d, in, c.tuning); },
      [](const Json& d, JsonReader& in, Content& c) { readArt(d, in, c.art); },
      [](const Json& d, JsonReader& in, Content& c) { readSkins(d, in, c.art); },
  };
  // Skin finishes paint art.json's shapes: when art.json could not be read, every finish would be
  // blamed for a shape that is only missing with it, so the finishes are checked as JSON alone.
  const std::size_t skinArt = files.size() - 1;
  // Stays true until art.json has been handled. With seven files `skinArt` is 6, and art.json is
  // the file just before it, at index 5.
  bool artRead = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The error list is shared by all files, so only its growth during this round tells whether
    // this file had a mistake.
    const std::size_t before = result.errors.size();
    Json doc;
    // Parsing comes first in the condition, so skin_art.json is still checked as JSON when its
    // reader is skipped.
    if (parseFile(files[i], doc, result.errors) && (i != skinArt || artRead)) {
      JsonReader in(files[i].name, result.errors);
      kReaders[i](doc, in, result.content);
    }
    // One mistake anywhere in art.json is enough to skip the finishes, because the shape they need
    // could be the one that was left out.
    if (i + 1 == skinArt) artRead = result.errors.size() == before;
  }
  // Rules across values only make sense once every value could be read.
  if (result.errors.empty()) {
    result.errors = validateContent(result.content);
  }
  return result;
}

}  // namespace

// Adds one entry per name, found or not, so that positions match the table of readers; parseFile
// reports those without a match. The text stays a view of the embedded data and is not copied.
LoadResult loadContent() {
  std::vector<SourceFile> files;
  for (std::string_view name : kFileNames) {
    SourceFile file{std::string(name), {}, false};
    for (const EmbeddedFile& embedded : embeddedContent()) {
      if (embedded.name == name) {
        file.text = embedded.text;
        file.found = true;
      }
    }
    files.push_back(std::move(file));
  }
  return loadSources(files);
}

LoadResult loadContentDir(const std::filesystem::path& dir) {
  // Created at full size because the views in `files` point into these strings. If the vector grew
  // later, the strings would move, and a short one holds its characters inside itself. It also has
  // to outlive the call to loadSources.
  std::vector<std::string> texts(std::size(kFileNames));
  std::vector<SourceFile> files;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SourceFile file{std::string(kFileNames[i]), {}, false};
    // Binary mode hands the parser the bytes as they are, without translating line ends. A file
    // that cannot be opened keeps `found` false and is reported by parseFile.
    std::ifstream stream(dir / kFileNames[i], std::ios::binary);
    if (stream) {
      std::ostringstream text;
      text << stream.rdbuf();
      texts[i] = text.str();
      file.text = texts[i];
      file.found = true;
    }
    files.push_back(std::move(file));
  }
  return loadSources(files);
}

// The best rate among the packs: 10 for a cost of 2 is 5 and 30 for a cost of 5 is 6, so the
// result is 6. Packs that cost zero or less are passed over, which also avoids dividing by zero.
// With no pack left the result is 0, so a caller that divides by it has to check.
double Economy::bestKpPerMoney() const {
  double best = 0.0;
  for (const StorePack& pack : packs) {
    if (pack.kpCost > 0.0f) {
      best = std::max(best, static_cast<double>(pack.kpValue) / pack.kpCost);
    }
  }
  return best;
}

}  // namespace casesim
