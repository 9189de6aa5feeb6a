/*
 * Checks loaded game content for mistakes and returns them as messages; an empty list means no
 * check objected. validateContent hands one Errors collector through the catalogue, rank, economy,
 * case, tuning and art checks in turn, so the messages come out in that order. The checks only
 * read the content and keep going after a mistake where they can, so one run reports many of them.
 * Where one list is indexed by another's length, the sizes are compared first, and the indexing is
 * guarded or skipped when they differ. Sprite names throughout are looked up in the same ArtBook.
 */
#include "content/validate.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "content/json_reader.h"
#include "platform/simulated_ads.h"

namespace casesim {

namespace {

using content_detail::JsonPath;

// Seven significant digits show a float as it was written.
std::string num(double value) {
  // A float 0.1 widened to double is about 0.1000000015, and seven digits print it as 0.1 again.
  // The limit 1e6 still prints as 1000000, since %g turns to an exponent only from 1e7 at this
  // precision. The longest result, with sign, point and a three-digit exponent, fits well within
  // 32 bytes.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", value);
  std::string text = buffer;
  // The C library writes the process locale's decimal mark; messages always use a point.
  std::string_view mark = std::localeconv()->decimal_point;
  // In a locale with a comma, "0,5" becomes "0.5". The mark may be longer than one byte, so its
  // own size is replaced. Whole numbers hold no mark and pass unchanged.
  if (std::size_t at = text.find(mark); mark != "." && at != std::string::npos) {
    text.replace(at, mark.size(), ".");
  }
  return text;
}

// A text of the content as a message shows it: as JSON writes it (control characters escaped), cut
// after 60 characters.
std::string quoted(const std::string& text) {
  const content_detail::Json value = text;
  return content_detail::describe(&value);
}

std::string pair(std::int32_t from, std::int32_t to) {
  return "[" + std::to_string(from) + ", " + std::to_string(to) + "]";
}

// Builds one step of a JSON path: at("/kinds", 3) gives "/kinds/3". Indexes count from 0, as the
// arrays do.
std::string at(const std::string& base, std::size_t index) { return base + "/" + std::to_string(index); }

// Collects errors in the house format "FILE: PATH: expected WHAT, got WHAT".
class Errors {
 public:
  // With path /ranks/3/name and an empty text this gives "ranks.json: /ranks/3/name: expected a
  // rank name, got """. The caller words both halves so that they read on from "expected" and
  // "got".
  void add(const std::string& file, const JsonPath& path, const std::string& expected, const std::string& got) {
    list_.push_back(file + ": " + path.str() + ": expected " + expected + ", got " + got);
  }
  bool any() const { return !list_.empty(); }
  // Lets a caller compare the count before and after another check, to learn whether that check
  // added anything; checkCaseName does so.
  std::size_t size() const { return list_.size(); }
  // Moves the list out, so this is the last call on a collector.
  std::vector<std::string> take() { return std::move(list_); }

 private:
  std::vector<std::string> list_;
};

// These names only label messages. The content has been read by the time it gets here, so an error
// must be given the name of the file its value was written in.
constexpr const char* kCatalogue = "catalogue.json";
constexpr const char* kRanksFile = "ranks.json";
constexpr const char* kEconomyFile = "economy.json";
constexpr const char* kCasesFile = "cases.json";
constexpr const char* kTuningFile = "tuning.json";
constexpr const char* kArtFile = "art.json";
constexpr const char* kSkinArtFile = "skin_art.json";

// The largest numbers the game multiplies or allocates by. A tier weight is a count of copies of
// each skin in the list a reveal draws from (up to 1000 skins a kind), and every price, cost and
// pay is an amount of money or KP that sums and labels must hold.
constexpr std::int32_t kMaxTierWeight = 1000;
// Held as a double so that both int32 amounts and float prices compare against it exactly. Whole
// floats are exact up to 16777216, so every whole amount up to this limit survives being stored as
// a float.
constexpr double kMaxPrice = 1e6;
constexpr std::int32_t kMaxRollSteps = 1000;
constexpr float kMaxRollRate = 10.0f;
constexpr float kMaxPayPerTap = 1000.0f;

// Names are short lines of printable text; longer texts (a case's info) may break lines.
constexpr std::size_t kMaxNameBytes = 64;
// Both limits count bytes, not characters: a letter outside ASCII takes two or more bytes in
// UTF-8, so such a name reaches the limit sooner.
constexpr std::size_t kMaxTextBytes = 500;
enum class TextKind { Name, Text };

// Adds at most one error per text: empty is tried first, then too long, then control characters.
// The what argument is the start of the expected half, so "a title" becomes "a title of at most 64
// bytes".
void checkText(Errors& errors, const char* file, const JsonPath& path, const std::string& text, TextKind kind,
               const char* what) {
  const std::size_t most = kind == TextKind::Name ? kMaxNameBytes : kMaxTextBytes;
  if (text.empty()) {
    errors.add(file, path, what, "\"\"");
  } else if (text.size() > most) {
    errors.add(file, path, std::string(what) + " of at most " + std::to_string(most) + " bytes",
               std::to_string(text.size()) + " bytes");
  } else if (std::any_of(text.begin(), text.end(), [kind](char ch) {
               // Where char is signed, bytes from 0x80 up are negative and would count as below
               // 0x20, so without this cast all text outside ASCII would be refused.
               const auto c = static_cast<unsigned char>(ch);
               // The line feed is the single control character let through, and only in a Text;
               // tabs and carriage returns are refused in both kinds.
               return (c < 0x20 && !(kind == TextKind::Text && c == '\n')) || c == 0x7F;
             })) {
    errors.add(file, path,
               std::string(what) + (kind == TextKind::Name ? " without control characters or line breaks"
                                                           : " without control characters"),
               quoted(text));
  }
}

void checkSpriteRef(Errors& errors, const ArtBook& art, const char* file, const JsonPath& path, const std::string& id) {
  if (!art.has(id)) {
    errors.add(file, path, "a sprite id of art.json", quoted(id));
  }
}

// ---- catalogue ----

void checkKindArrays(Errors& errors, const CatalogueKind& kind, const std::string& path) {
  // The sprite list sets the length and the other three are measured against it. With 10 sprites,
  // 10 names, 9 tiers and 10 prices, the message expects 10 and shows "10, 9 and 10".
  std::size_t n = kind.sprites.size();
  if (kind.names.size() != n || kind.tiers.size() != n || kind.prices.size() != n) {
    errors.add(kCatalogue, path + "/skins",
               "names, tiers and prices as long as the sprites (" + std::to_string(n) + ")",
               std::to_string(kind.names.size()) + ", " + std::to_string(kind.tiers.size()) + " and " +
                   std::to_string(kind.prices.size()));
  }
  if (n > static_cast<std::size_t>(kMaxSkinsPerKind)) {
    errors.add(kCatalogue, path + "/skins", "at most " + std::to_string(kMaxSkinsPerKind) + " skins",
               std::to_string(n));
  }
}

// Saved items find their skin by name, so a second skin of the same name would take over
// the first one's items.
void checkUniqueNames(Errors& errors, const CatalogueKind& kind, const JsonPath& skins) {
  // The keys are views into kind.names, so no name is copied; the names must stay unchanged while
  // the map lives, which the const reference keeps to here.
  std::map<std::string_view, std::size_t> firstOf;
  for (std::size_t s = 0; s < kind.names.size(); ++s) {
    // emplace leaves an existing entry alone, so the map keeps the first index. If skins 2, 5 and
    // 7 share a name, 5 and 7 are each reported as having the name of skin 2. Empty names are
    // passed over here because checkText reports them as missing.
    auto [first, fresh] = firstOf.emplace(kind.names[s], s);
    if (!fresh && !kind.names[s].empty()) {
      errors.add(kCatalogue, JsonPath(JsonPath(skins, s), "name"), "a name no other skin of the kind has",
                 quoted(kind.names[s]) + ", the name of " + JsonPath(skins, first->second).str());
    }
  }
}

void checkSkins(Errors& errors, const CatalogueKind& kind, const JsonPath& path, const ArtBook& art) {
  const JsonPath skins(path, "skins");
  checkUniqueNames(errors, kind, skins);
  // Walks the sprites, the list the others are measured against. A length mismatch does not stop
  // the checks, so each read of names, tiers and prices below first tests that its list reaches s.
  for (std::size_t s = 0; s < kind.sprites.size(); ++s) {
    const JsonPath skin(skins, s);
    checkSpriteRef(errors, art, kCatalogue, JsonPath(skin, "sprite"), kind.sprites[s]);
    if (s < kind.names.size()) {
      checkText(errors, kCatalogue, JsonPath(skin, "name"), kind.names[s], TextKind::Name, "a display name");
    }
    if (s < kind.tiers.size() && (kind.tiers[s] < 1 || kind.tiers[s] > kTierCount)) {
      errors.add(kCatalogue, JsonPath(skin, "tier"), "an integer 1..5", std::to_string(kind.tiers[s]));
    }
    // Written as the negation of the accepted range, with infinity and NaN ruled out first. A
    // price of 0 is accepted, and so is the limit itself.
    if (s < kind.prices.size() &&
        !(std::isfinite(kind.prices[s]) && kind.prices[s] >= 0.0f && kind.prices[s] <= kMaxPrice)) {
      errors.add(kCatalogue, JsonPath(skin, "price"), "a price of 0 to " + num(kMaxPrice), num(kind.prices[s]));
    }
  }
}

void checkCatalogue(Errors& errors, const Catalogue& catalogue, const ArtBook& art) {
  if (catalogue.kinds.size() != static_cast<std::size_t>(kKindCount)) {
    errors.add(kCatalogue, "/kinds", std::to_string(kKindCount) + " weapon kinds",
               std::to_string(catalogue.kinds.size()));
  }
  // Keeps the loop inside both the loaded kinds and kKindStems. With too few kinds those present
  // are still checked; with too many, the surplus gets no message beyond the wrong count.
  std::size_t n = std::min(catalogue.kinds.size(), static_cast<std::size_t>(kKindCount));
  for (std::size_t k = 0; k < n; ++k) {
    const CatalogueKind& kind = catalogue.kinds[k];
    std::string path = at("/kinds", k);
    // A kind is known by its position: the case tables name kinds by index, so two kinds swapped
    // in the file would quietly change what every case holds. Comparing the stem at each index
    // catches that.
    if (kind.stem != kKindStems[k]) {
      errors.add(kCatalogue, path + "/stem", quoted(kKindStems[k]), quoted(kind.stem));
    }
    checkText(errors, kCatalogue, path + "/label", kind.label, TextKind::Name, "a label");
    checkKindArrays(errors, kind, path);
    checkSkins(errors, kind, path, art);
    if (kind.sprites.empty()) {
      errors.add(kCatalogue, path + "/skins",
                 static_cast<int>(k) == kKnivesKind ? "at least one knife" : "at least one skin", "none");
    }
  }
}

// ---- ranks and economy ----

void checkRanks(Errors& errors, const std::vector<RankDef>& ranks, const ArtBook& art) {
  // A wrong count does not end the check; the ranks that are there still have their names and
  // badges looked at.
  if (ranks.size() != static_cast<std::size_t>(kRankCount)) {
    errors.add(kRanksFile, "/ranks", std::to_string(kRankCount) + " ranks", std::to_string(ranks.size()));
  }
  for (std::size_t r = 0; r < ranks.size(); ++r) {
    checkText(errors, kRanksFile, at("/ranks", r) + "/name", ranks[r].name, TextKind::Name, "a rank name");
    checkSpriteRef(errors, art, kRanksFile, at("/ranks", r) + "/badge", ranks[r].badge);
  }
}

// A float passes when it has no fraction and lies in 1 to 1000000: 250 passes, 2.5 fails because
// its floor is 2, and 0, NaN and infinity fail before the floor is taken.
bool positiveWhole(float v) { return std::isfinite(v) && v >= 1.0f && v <= kMaxPrice && std::floor(v) == v; }

void checkEconomy(Errors& errors, const Economy& economy) {
  // Unlike the pack amounts below, the pay per tap may have a fraction, so 0.05 passes. Zero is
  // refused.
  if (!(std::isfinite(economy.moneyDefInc) && economy.moneyDefInc > 0.0f && economy.moneyDefInc <= kMaxPayPerTap)) {
    errors.add(kEconomyFile, "/moneyDefInc", "a pay per tap above 0, at most " + num(kMaxPayPerTap),
               num(economy.moneyDefInc));
  }
  if (economy.packs.empty()) {
    errors.add(kEconomyFile, "/packs", "at least one store pack", "none");
  }
  for (std::size_t p = 0; p < economy.packs.size(); ++p) {
    const StorePack& pack = economy.packs[p];
    std::string path = at("/packs", p);
    checkText(errors, kEconomyFile, path + "/label", pack.label, TextKind::Name, "a label");
    const std::string whole = "a whole number 1 to " + num(kMaxPrice);
    if (!positiveWhole(pack.kpCost)) {
      errors.add(kEconomyFile, path + "/kpCost", whole, num(pack.kpCost));
    }
    if (!positiveWhole(pack.kpValue)) {
      errors.add(kEconomyFile, path + "/kpValue", whole, num(pack.kpValue));
    }
  }
}

// ---- cases ----

void checkKindTable(Errors& errors, const KindTable& table, const std::string& path) {
  // owner[rate] is the first row holding that rate, -1 for none.
  std::vector<int> owner(101, -1);
  // owner has 101 slots so that a rate from 1 to 100 is its own index; slot 0 stays unused.
  // rowsValid remembers whether some row had to be left out of owner.
  bool rowsValid = true;
  for (std::size_t r = 0; r < table.size(); ++r) {
    const KindRow& row = table[r];
    std::string rowPath = at(path, r);
    // This has to come before owner is filled, because the rates are used as indexes into it. A
    // row that fails is skipped whole, its kinds included.
    if (row.rateFrom < 1 || row.rateTo > 100 || row.rateFrom > row.rateTo) {
      errors.add(kCasesFile, rowPath + "/rates", "rates within 1..100 with from <= to", pair(row.rateFrom, row.rateTo));
      rowsValid = false;
      continue;
    }
    // A row with bad kinds still claims its rates below, so it does not also cause a message about
    // rates in no row.
    if (row.kindFrom < 0 || row.kindTo >= kKindCount || row.kindFrom > row.kindTo) {
      errors.add(kCasesFile, rowPath + "/kinds", "kinds within 0..17 with from <= to", pair(row.kindFrom, row.kindTo));
    }
    for (std::int32_t rate = row.rateFrom; rate <= row.rateTo; ++rate) {
      // Rows 1..40 and 40..100 both claim 40: row 0 has put 0 in owner[40], so row 1 reports "rate
      // 40 in rows 0 and 1".
      if (owner[static_cast<std::size_t>(rate)] >= 0) {
        errors.add(kCasesFile, path, "every rate 1..100 in exactly one row",
                   "rate " + std::to_string(rate) + " in rows " +
                       std::to_string(owner[static_cast<std::size_t>(rate)]) + " and " + std::to_string(r));
        // Stops at the first clash, since two rows overlapping over a wide range would otherwise
        // give one message for each shared rate.
        return;
      }
      owner[static_cast<std::size_t>(rate)] = static_cast<int>(r);
    }
  }
  // The rates of a skipped row are absent from owner, so looking for gaps now would blame the
  // table for rates whose real mistake has been reported.
  if (!rowsValid) {
    return;
  }
  // Only the lowest uncovered rate is reported. Rows 1..50 and 61..100 give "rate 51 in no row",
  // and nothing for 52 to 60.
  for (std::size_t rate = 1; rate <= 100; ++rate) {
    if (owner[rate] < 0) {
      errors.add(kCasesFile, path, "every rate 1..100 in exactly one row",
                 "rate " + std::to_string(rate) + " in no row");
      return;
    }
  }
}

// Returns true when there is one weight for each weighted tier and each is in range;
// hasDrawableSkin indexes the weights and depends on that count. Several weights out of range are
// each reported. Zero is a valid weight and keeps the tier's skins out of the list.
bool checkTierWeights(Errors& errors, const TierWeights& weights, const std::string& path) {
  if (weights.size() != static_cast<std::size_t>(kWeightedTierCount)) {
    errors.add(kCasesFile, path, "4 weights (tiers 1..4)", std::to_string(weights.size()));
    return false;
  }
  bool ok = true;
  for (std::size_t t = 0; t < weights.size(); ++t) {
    if (weights[t] < 0 || weights[t] > kMaxTierWeight) {
      errors.add(kCasesFile, at(path, t), "a weight of 0 to " + std::to_string(kMaxTierWeight),
                 std::to_string(weights[t]));
      ok = false;
    }
  }
  return ok;
}

// A kind can be won in a case when one of its skins enters the candidate list.
bool hasDrawableSkin(const CatalogueKind& kind, const TierWeights& weights) {
  // A skin of the top tier has no weight and always counts; tiers 1 to 4 count when their weight,
  // stored at tier - 1, is above 0. With weights 0, 10, 5, 1 a kind of tiers {1, 1} has nothing to
  // draw, while {1, 5} does. A tier outside 1..5 is never used as an index and counts as not
  // drawable.
  for (std::int32_t tier : kind.tiers) {
    if (tier == kTierCount ||
        (tier >= 1 && tier <= kWeightedTierCount && weights[static_cast<std::size_t>(tier - 1)] > 0)) {
      return true;
    }
  }
  return false;
}

void checkCaseWeights(Errors& errors, const TierWeights& weights, const std::string& path, const Catalogue& catalogue) {
  // The order matters: the weights are checked and reported first, and the search for drawable
  // skins runs only with sound weights and a full set of kinds, because the loop below indexes
  // kinds up to kKnivesKind. A wrong number of kinds is reported by checkCatalogue.
  if (!checkTierWeights(errors, weights, path) || catalogue.kinds.size() != static_cast<std::size_t>(kKindCount)) {
    return;
  }
  // Stops short of the knives, so a case whose weights leave no knife to draw is accepted.
  for (int k = 0; k < kKnivesKind; ++k) {
    const CatalogueKind& kind = catalogue.kinds[static_cast<std::size_t>(k)];
    // A kind without skins is the catalogue's mistake, reported there.
    if (kind.count() != 0 && !hasDrawableSkin(kind, weights)) {
      errors.add(kCasesFile, path, "a drawable skin of every kind 0..16",
                 "none of kind " + std::to_string(k) + " (" + kind.stem + ")");
    }
  }
}

// Takes the whole list because each rank is also compared with the one before it. Equal ranks are
// allowed: in 0, 2, 2, 1 only the last is reported, as expected to be at least 2. A rank out of
// range gets the range message alone.
void checkRankRequired(Errors& errors, const std::vector<std::int32_t>& rankRequires, std::size_t c) {
  const std::string path = at("/cases", c) + "/rankRequired";
  if (rankRequires[c] < 0 || rankRequires[c] >= kRankCount) {
    errors.add(kCasesFile, path, "a rank 0..24", std::to_string(rankRequires[c]));
  } else if (c > 0 && rankRequires[c] < rankRequires[c - 1]) {
    errors.add(kCasesFile, path,
               "at least " + std::to_string(rankRequires[c - 1]) + " (the rank of case " + std::to_string(c - 1) + ")",
               std::to_string(rankRequires[c]));
  }
}

void checkAmount(Errors& errors, const char* file, const std::string& path, std::int32_t value,
                 const std::string& what) {
  // Zero is accepted, so a case may cost nothing. Every int32 is exact as a double, so the
  // comparison with kMaxPrice loses nothing.
  if (value < 0 || value > kMaxPrice) {
    errors.add(file, path, what + " of 0 to " + num(kMaxPrice), std::to_string(value));
  }
}

void checkAmounts(Errors& errors, const char* file, const std::string& path, const std::vector<std::int32_t>& values,
                  const std::string& what) {
  for (std::size_t i = 0; i < values.size(); ++i) checkAmount(errors, file, at(path, i), values[i], what);
}

void checkSpriteList(Errors& errors, const ArtBook& art, const char* file, const JsonPath& path,
                     const std::vector<std::string>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    checkSpriteRef(errors, art, file, JsonPath(path, i), ids[i]);
  }
}

// The names scripts know a case's fields and operations by are made from these two names, so
// each is a word of letters and digits that no other case uses.
void checkCaseName(Errors& errors, const std::vector<std::string>& names, std::size_t c, const std::string& path) {
  const std::string& name = names[c];
  // If checkText objects to the name, the check ends here, so an empty or overlong name gets one
  // message and not a second about letters and digits.
  const std::size_t before = errors.size();
  checkText(errors, kCasesFile, path, name, TextKind::Name, "a name");
  if (errors.size() != before) {
    return;
  }
  const bool word =
      std::isalpha(static_cast<unsigned char>(name[0])) && std::all_of(name.begin(), name.end(), [](char ch) {
        // isalnum follows the locale and may accept bytes above 0x7F as letters; the test against
        // 0x80 limits names to ASCII on every machine. It covers the first character too. The cast
        // is needed because a negative char is not a valid argument.
        const auto u = static_cast<unsigned char>(ch);
        return u < 0x80 && std::isalnum(u);
      });
  if (!word) {
    errors.add(kCasesFile, path, "a name of letters and digits, starting with a letter", quoted(name));
    return;
  }
  // find returns the earliest case with this name. For the first holder that is c itself and
  // nothing is reported; each later holder is reported with the path of the first. Upper and lower
  // case count as different.
  const auto first = std::find(names.begin(), names.end(), name);
  if (static_cast<std::size_t>(first - names.begin()) != c) {
    errors.add(kCasesFile, path, "a name no other case has",
               quoted(name) + ", the name of " + at("/cases", static_cast<std::size_t>(first - names.begin())));
  }
}

// The loader gives every array one element per entry; content put together in code may not.
bool checkWhole(Errors& errors, const CaseContent& cases) {
  // The names set the number of cases, and every other list is measured against them.
  const std::size_t n = cases.names.size();
  if (n == 0) {
    errors.add(kCasesFile, "/cases", "at least one case", "none");
    return false;
  }
  if (n > static_cast<std::size_t>(kMaxCaseCount)) {
    errors.add(kCasesFile, "/cases", "at most " + std::to_string(kMaxCaseCount) + " cases", std::to_string(n));
    return false;
  }
  // checkCase reads these lists at the case's index without testing their length, so a new list
  // with one element per case belongs here as well. The streaming offer is left out: it holds case
  // indexes and has a length of its own.
  const std::size_t sizes[] = {cases.titles.size(),
                               cases.caseInfoTexts.size(),
                               cases.caseCosts.size(),
                               cases.caseRankRequires.size(),
                               cases.caseRankInfoTexts.size(),
                               cases.caseRankPoints.size(),
                               cases.materialSets.size(),
                               cases.caseModels.size(),
                               cases.caseScreens.size(),
                               cases.kindTables.size(),
                               cases.tierWeights.size(),
                               cases.desktop.names.size(),
                               cases.desktop.tierWeights.size(),
                               cases.desktop.materialSets.size(),
                               cases.streaming.names.size(),
                               cases.streaming.tierWeights.size()};
  for (std::size_t size : sizes) {
    if (size != n) {
      errors.add(kCasesFile, "/cases", "every case entry whole (" + std::to_string(n) + " names)",
                 "a list of " + std::to_string(size));
      // One odd list is enough to refuse the whole set, so only the first is reported.
      return false;
    }
  }
  return true;
}

// Call only after checkWhole has returned true, since c must be valid in every list read here. A
// case carries three sets of weights, its own, the desktop's and the streaming one, and each must
// leave a skin to draw of every kind but the knives.
void checkCase(Errors& errors, const CaseContent& cases, std::size_t c, const Catalogue& catalogue,
               const ArtBook& art) {
  const std::string path = at("/cases", c);
  checkCaseName(errors, cases.names, c, path + "/name");
  checkText(errors, kCasesFile, path + "/title", cases.titles[c], TextKind::Name, "a title");
  checkText(errors, kCasesFile, path + "/infoText", cases.caseInfoTexts[c], TextKind::Text, "a text");
  checkAmount(errors, kCasesFile, path + "/cost", cases.caseCosts[c], "a price");
  checkRankRequired(errors, cases.caseRankRequires, c);
  checkText(errors, kCasesFile, path + "/rankInfoText", cases.caseRankInfoTexts[c], TextKind::Text, "a text");
  checkAmount(errors, kCasesFile, path + "/rankPoints", cases.caseRankPoints[c], "a number of points");
  checkSpriteRef(errors, art, kCasesFile, path + "/model", cases.caseModels[c]);
  checkSpriteRef(errors, art, kCasesFile, path + "/screen", cases.caseScreens[c]);
  checkKindTable(errors, cases.kindTables[c], path + "/kindTable");
  checkCaseWeights(errors, cases.tierWeights[c], path + "/tierWeights", catalogue);
  checkCaseName(errors, cases.desktop.names, c, path + "/desktop/name");
  checkCaseWeights(errors, cases.desktop.tierWeights[c], path + "/desktop/tierWeights", catalogue);
  // The streaming name is held only to the rules of a display name, so unlike the two names above
  // it may contain spaces or repeat.
  checkText(errors, kCasesFile, path + "/streaming/name", cases.streaming.names[c], TextKind::Name, "a name");
  checkCaseWeights(errors, cases.streaming.tierWeights[c], path + "/streaming/tierWeights", catalogue);
}

void checkOffer(Errors& errors, const CaseContent& cases) {
  const std::vector<std::int32_t>& offer = cases.streaming.offer;
  if (offer.empty()) {
    errors.add(kCasesFile, "/streaming/offer", "at least one offered case", "none");
  }
  for (std::size_t i = 0; i < offer.size(); ++i) {
    const std::string path = at("/streaming/offer", i);
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    // The subtraction in the message cannot wrap, because checkCases comes here only with at least
    // one case.
    if (offer[i] < 0 || static_cast<std::size_t>(offer[i]) >= cases.names.size()) {
      errors.add(kCasesFile, path, "a case index 0.." + std::to_string(cases.names.size() - 1),
                 std::to_string(offer[i]));
    } else if (std::find(offer.begin(), offer.begin() + static_cast<std::ptrdiff_t>(i), offer[i]) !=
               offer.begin() + static_cast<std::ptrdiff_t>(i)) {
      errors.add(kCasesFile, path, "a case offered once", quoted(cases.names[static_cast<std::size_t>(offer[i])]));
    }
  }
}

void checkCases(Errors& errors, const CaseContent& cases, const Catalogue& catalogue, const ArtBook& art) {
  // Lists of unequal length end the case checks here, the offer included, so further mistakes in
  // the cases show up only once the lists agree.
  if (!checkWhole(errors, cases)) {
    return;
  }
  for (std::size_t c = 0; c < cases.names.size(); ++c) checkCase(errors, cases, c, catalogue, art);
  checkOffer(errors, cases);
}

// ---- tuning ----

template <class T>
void checkPerTier(Errors& errors, const std::string& path, const std::vector<T>& values, const std::string& what) {
  // Checks the count only; what the elements hold is left to the caller, which is why the sprite
  // lists and prices get a second call.
  if (values.size() != static_cast<std::size_t>(kTierCount)) {
    errors.add(kTuningFile, path, std::to_string(kTierCount) + " " + what + ", one per tier",
               std::to_string(values.size()));
  }
}

void checkTuning(Errors& errors, const Tuning& tuning, const ArtBook& art) {
  checkPerTier(errors, "/tierColors", tuning.tierColors, "colours");
  checkPerTier(errors, "/weaponTierSymbols", tuning.weaponTierSymbols, "sprite ids");
  checkSpriteList(errors, art, kTuningFile, "/weaponTierSymbols", tuning.weaponTierSymbols);
  // The roll rate is in seconds and may have a fraction; zero, NaN and infinity are refused.
  if (!(std::isfinite(tuning.rollRate) && tuning.rollRate > 0.0f && tuning.rollRate <= kMaxRollRate)) {
    errors.add(kTuningFile, "/rollRate", "seconds above 0, at most " + num(kMaxRollRate), num(tuning.rollRate));
  }
  if (tuning.maxRoll < 1 || tuning.maxRoll > kMaxRollSteps) {
    errors.add(kTuningFile, "/maxRoll", "1 to " + std::to_string(kMaxRollSteps) + " roll steps",
               std::to_string(tuning.maxRoll));
  }
  checkSpriteRef(errors, art, kTuningFile, "/lockedMaterial", tuning.lockedMaterial);
  checkSpriteRef(errors, art, kTuningFile, "/unlockedMaterial", tuning.unlockedMaterial);
  // Pointers, so that the ids are read in place and not copied. An id has only to be present; its
  // form is not looked at.
  const std::pair<const char*, const std::string*> ids[] = {{"/ads/androidGameId", &tuning.ads.androidGameId},
                                                            {"/ads/iOSGameId", &tuning.ads.iOSGameId},
                                                            {"/ads/androidAdUnitId", &tuning.ads.androidAdUnitId},
                                                            {"/ads/iOsAdUnitId", &tuning.ads.iOsAdUnitId}};
  for (const auto& [path, id] : ids) {
    if (id->empty()) {
      errors.add(kTuningFile, path, "an id", "\"\"");
    }
  }
  checkPerTier(errors, "/market/tierColors", tuning.market.tierColors, "colours");
  checkPerTier(errors, "/market/tierPrices", tuning.market.tierPrices, "prices");
  checkAmounts(errors, kTuningFile, "/market/tierPrices", tuning.market.tierPrices, "a price");
  // A role the scenes paint with and the content leaves out would be a blank icon.
  for (std::string_view role : kUiSpriteRoles) {
    // The first loop finds roles that have no entry, the second checks the sprite of each entry
    // that exists, so a missing role is reported once. Entries for roles outside kUiSpriteRoles
    // must name a real sprite too.
    if (tuning.uiSprites.count(std::string(role)) == 0) {
      errors.add(kTuningFile, content_detail::childPath("/uiSprites", role), "a sprite id", "nothing");
    }
  }
  for (const auto& [role, id] : tuning.uiSprites) {
    checkSpriteRef(errors, art, kTuningFile, content_detail::childPath("/uiSprites", role), id);
  }
}

// ---- art ----

// A fill's file and the paths its colours and its scale were written at.
void checkFill(Errors& errors, const Fill& fill, const char* file, const JsonPath& colors, const JsonPath& scale) {
  // A solid fill needs one colour and any other pattern at least two; three is the most for both.
  std::size_t needed = fill.pattern == Pattern::Solid ? 1 : 2;
  if (fill.colors.size() < needed || fill.colors.size() > 3) {
    errors.add(file, colors, needed == 1 ? "1 to 3 colours" : "2 or 3 colours for a pattern",
               std::to_string(fill.colors.size()));
  }
  // Negated so that NaN, for which every comparison is false, is refused together with zero and
  // negative scales.
  if (!(fill.scale > 0.0f)) {
    errors.add(file, scale, "a pattern scale above 0", num(fill.scale));
  }
}

void checkLayeredSprite(Errors& errors, const ArtBook& art, const std::string& id, const Sprite& sprite) {
  const JsonPath sprites("/sprites");
  const JsonPath path(sprites, id);
  if (sprite.layers.empty()) {
    errors.add(kArtFile, path, "at least one layer", "none");
  }
  for (std::size_t l = 0; l < sprite.layers.size(); ++l) {
    const ArtLayer& layer = sprite.layers[l];
    const JsonPath layerPath(path, l);
    if (art.shapes.count(layer.shape) == 0) {
      errors.add(kArtFile, JsonPath(layerPath, "shape"), "a shape id of /shapes", quoted(layer.shape));
    }
    const JsonPath fillPath(layerPath, "fill");
    checkFill(errors, layer.fill, kArtFile, JsonPath(fillPath, "colors"), JsonPath(fillPath, "scale"));
    // Scale and opacity share one message that shows both numbers: a scale of 1 with an opacity of
    // 1.5 reads "got 1 and 1.5". An opacity of 0 is allowed.
    if (!(layer.scale > 0.0f) || !(layer.opacity >= 0.0f && layer.opacity <= 1.0f)) {
      errors.add(kArtFile, layerPath, "a scale above 0 and an opacity 0..1",
                 num(layer.scale) + " and " + num(layer.opacity));
    }
  }
}

// A finish expands to the kind's silhouette in the skin's palette, then the kind's detail.
void checkFinish(Errors& errors, const ArtBook& art, const std::string& id, const Sprite& sprite) {
  // The layers were built from an entry in skin_art.json, so mistakes are reported at that entry,
  // under /skins, where they can be mended, and not under /sprites.
  const JsonPath skins("/skins");
  const JsonPath path(skins, id);
  for (const ArtLayer& layer : sprite.layers) {
    if (art.shapes.count(layer.shape) == 0) {
      errors.add(kSkinArtFile, JsonPath(path, "kind"),
                 "a kind with the shapes kind.KIND and kind.KIND.detail in art.json", quoted(layer.shape));
    }
  }
  // Only the first layer carries the skin's own palette and scale, so only its fill is checked
  // against them. front() must not be called on an empty list, hence the test.
  if (!sprite.layers.empty()) {
    checkFill(errors, sprite.layers.front().fill, kSkinArtFile, JsonPath(path, "palette"), JsonPath(path, "scale"));
  }
}

void checkArt(Errors& errors, const ArtBook& art) {
  for (const auto& [id, sprite] : art.sprites) {
    // Finishes and drawn sprites share one map; finishIds tells them apart and so decides which
    // file and path the messages name.
    if (art.finishIds.count(id) != 0) {
      checkFinish(errors, art, id, sprite);
    } else {
      checkLayeredSprite(errors, art, id, sprite);
    }
  }
  for (const auto& [set, ids] : {std::pair{"/gunScreens/standard", &art.standardGunScreens},
                                 std::pair{"/gunScreens/elite", &art.eliteGunScreens}}) {
    // A list of the wrong length is reported and its pictures are still looked up one by one.
    if (ids->size() != static_cast<std::size_t>(kKindCount)) {
      errors.add(kArtFile, set, "18 pictures, one per weapon kind", std::to_string(ids->size()));
    }
    checkSpriteList(errors, art, kArtFile, set, *ids);
  }
  // The stand-in ads service draws this one itself, so nothing else in the content names it.
  const std::string house(SimulatedAdsService::kHouseSprite);
  if (!art.has(house)) {
    errors.add(kArtFile, content_detail::childPath("/sprites", house), "the house advertisement's picture", "nothing");
  }
}

}  // namespace

// The single entry point for content in memory, whether loaded or put together in code. Each check
// copes with mistakes an earlier one has reported, so none has to pass before the next may run.
std::vector<std::string> validateContent(const Content& content) {
  Errors errors;
  checkCatalogue(errors, content.catalogue, content.art);
  checkRanks(errors, content.ranks, content.art);
  checkEconomy(errors, content.economy);
  checkCases(errors, content.cases, content.catalogue, content.art);
  checkTuning(errors, content.tuning, content.art);
  checkArt(errors, content.art);
  return errors.take();
}

// Keeps the loader's errors and drops the content it read.
std::vector<std::string> validateContentDir(const std::filesystem::path& dir) { return loadContentDir(dir).errors; }

std::string contentSummary(const Content& content) {
  std::size_t skins = 0;
  for (const CatalogueKind& kind : content.catalogue.kinds) {
    skins += kind.count();
  }
  // Content with fewer kinds than expected can be summed up too, so the index is tested first and
  // the knives then count as 0. They are also part of the skin total: 500 skins of which 40 are
  // knives read "500 skins (40 knives)".
  std::size_t knives = content.catalogue.kinds.size() > static_cast<std::size_t>(kKnivesKind)
                           ? content.catalogue.kinds[kKnivesKind].count()
                           : 0;
  return std::to_string(content.catalogue.kinds.size()) + " kinds, " + std::to_string(skins) + " skins (" +
         std::to_string(knives) + " knives), " + std::to_string(content.cases.names.size()) + " cases, " +
         std::to_string(content.ranks.size()) + " ranks, " + std::to_string(content.economy.packs.size()) + " packs, " +
         std::to_string(content.art.sprites.size()) + " sprites, " + std::to_string(content.art.shapes.size()) +
         " shapes";
}

}  // namespace casesim
