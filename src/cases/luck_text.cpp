/*
 * Turns opening totals and recent entries into the words and numbers that a reader sees.
 * `luckView` computes the report first, because the tier rows and the verdict are derived from it,
 * then adds the value, KP, best-drop and history texts. The finished view feeds two exports:
 * `luckText` joins its strings into plain lines, while `luckJson` puts raw numbers beside the same
 * strings. The view keeps its raw entries and their worded rows in the same order, which
 * `luckJson` relies on.
 */
#include "cases/luck_text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "economy/keys.h"
#include "items/item_number.h"

namespace casesim::luck {

namespace {

std::string money(double value, const NumberCulture& culture) {
  return "$" + formatNumber(static_cast<float>(value), "0.00", culture);
}

// Stored tiers may lie outside the known range; they get a placeholder rather than a misleading
// number.
std::string tierName(std::int32_t tier) {
  return tier >= 1 && tier <= kTierCount ? "Tier " + formatInt(tier) : "Tier ?";
}

// The catalogue's name of an item number; a number this catalogue lacks is said so.
const CatalogueKind* kindOf(const Content& content, ItemAddress a) {
  if (a.kind < 0 || a.kind >= static_cast<std::int32_t>(content.catalogue.kinds.size())) return nullptr;
  const CatalogueKind& kind = content.catalogue.kinds[static_cast<std::size_t>(a.kind)];
  // A non-null result also vouches for `a.index`, so callers index `names` and `sprites` without
  // another check. Both lists must therefore hold at least `count()` elements.
  return a.index >= 0 && static_cast<std::size_t>(a.index) < kind.count() ? &kind : nullptr;
}

std::string skinName(const Content& content, std::int32_t itemNumber) {
  const ItemAddress a = unpack(itemNumber);
  const CatalogueKind* kind = kindOf(content, a);
  // The raw number stays in the text, so an unknown item can still be identified.
  return kind ? kind->names[static_cast<std::size_t>(a.index)] : "Unknown skin " + formatInt(itemNumber);
}

// Returns an empty string for an unknown item, which the page takes as a sign to switch the
// picture off.
std::string skinSprite(const Content& content, std::int32_t itemNumber) {
  const ItemAddress a = unpack(itemNumber);
  const CatalogueKind* kind = kindOf(content, a);
  return kind ? kind->sprites[static_cast<std::size_t>(a.index)] : std::string();
}

// An index without a title falls back to the number itself, so index 12 reads "Case 12".
std::string caseName(const Content& content, std::int32_t c) {
  return c >= 0 && static_cast<std::size_t>(c) < content.cases.titles.size()
             ? content.cases.titles[static_cast<std::size_t>(c)]
             : "Case " + formatInt(c);
}

HistoryRow historyRow(const Content& content, const history::Entry& e, const NumberCulture& culture) {
  // Guards the symbol lookup below; an unknown tier leaves the symbol empty.
  const bool known = e.tier >= 1 && e.tier <= kTierCount;
  HistoryRow row;
  row.tier = e.tier;
  row.tierSymbol = known ? content.tuning.weaponTierSymbols[static_cast<std::size_t>(e.tier - 1)] : std::string();
  row.tierName = tierName(e.tier);
  row.skinName = skinName(content, e.itemNumber);
  row.value = money(e.value, culture);
  row.caseName = caseName(content, e.caseIndex);
  // An opening paid for by an ad shows no KP amount, whatever `e.kp` holds.
  row.payment = e.byAd() ? "ad" : formatNumber(e.kp, "0", culture) + " KP";
  return row;
}

// Only exactly 1 takes the singular: "1 opening", but "0 openings".
std::string count(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Scales both bars of all tiers by one shared maximum, so lengths can be compared between tiers as
// well as within one. If the largest number is 40 won, an expectation of 30 gives a bar of 0.75.
// The report must be filled in beforehand.
void fillTiers(LuckView& view, const Content& content, const NumberCulture& culture) {
  double largest = 0.0;
  for (const TierLuck& t : view.report.tiers)
    largest = std::max({largest, static_cast<double>(t.observed), t.expected});
  for (std::size_t i = 0; i < view.tiers.size(); ++i) {
    const TierLuck& t = view.report.tiers[i];
    TierRow& row = view.tiers[i];
    row.name = tierName(static_cast<std::int32_t>(i) + 1);
    row.text = std::to_string(t.observed) + " won, " + formatNumber(static_cast<float>(t.expected), "0.00", culture) +
               " expected";
    // When nothing was won or expected the maximum is 0, and the bars stay at 0 instead of
    // dividing by it.
    row.observedBar = largest > 0.0 ? static_cast<float>(static_cast<double>(t.observed) / largest) : 0.0f;
    row.expectedBar = largest > 0.0 ? static_cast<float>(t.expected / largest) : 0.0f;
    row.color = content.tuning.tierColors[i];
  }
}

// The share as a whole percentage, rounded down so that nobody reads "luckier than 100 %"
// unless no player at all could have done better.
std::string percent(double share) {
  // A share of 0.678 becomes "67 %" and 0.999 becomes "99 %". The clamp keeps the result within 0
  // to 100.
  return std::to_string(static_cast<int>(std::floor(std::clamp(share, 0.0, 1.0) * 100.0))) + " %";
}

// Handles three cases in order: no openings at all, openings without a rare drop, and at least one
// rare drop. The share is quoted only in the last, so 2 rare drops with a share of 0.678 read
// "Luckier than 67 % of players".
void fillVerdict(LuckView& view, const NumberCulture& culture) {
  const LuckReport& r = view.report;
  if (r.openings == 0) {
    view.verdict = "Open a case to see your luck";
    view.rareDetail = "Rare drops are tier 4 and tier 5";
    return;
  }
  // Nobody gets fewer than none, so without a rare drop the share says nothing worth reading.
  view.verdict = r.rare.observed == 0 ? "No rare drop yet"
                                      : "Luckier than " + percent(r.shareOfPlayersWithFewerRare) + " of players";
  view.rareDetail = count(r.rare.observed, "rare drop", "rare drops") + " (tier 4 or 5), " +
                    formatNumber(static_cast<float>(r.rare.expected), "0.00", culture) + " expected";
}

}  // namespace

// The statistics come from `totals` and the history rows from `latest`, so a shortened list of
// entries doesn't change the counts or the verdict.
LuckView luckView(const Content& content, history::Totals totals, std::vector<history::Entry> latest,
                  const NumberCulture& culture) {
  LuckView view;
  view.totals = totals;
  view.entries = std::move(latest);
  // Must come before `fillTiers` and `fillVerdict`, which read `view.report`.
  view.report = luckReport(content, view.totals.openings);
  const LuckReport& r = view.report;
  view.openings = count(r.openings, "opening", "openings");
  fillTiers(view, content, culture);
  fillVerdict(view, culture);
  view.value = "Won " + money(r.valueWon, culture) + ", " + money(r.valueExpected, culture) + " expected";
  // Converts the money won into KP so that it can be set against the KP spent: winnings of 10 at a
  // rate of 50 would count as 500 KP.
  const double kpPerMoney = content.economy.bestKpPerMoney();
  view.kp = formatNumber(static_cast<float>(r.kpSpent), "0", culture) + " KP spent, wins worth " +
            formatNumber(keys::amountInRange(static_cast<float>(r.valueWon * kpPerMoney)), "0", culture) + " KP";
  if (view.totals.best) {
    view.best.sprite = skinSprite(content, view.totals.best->itemNumber);
    view.best.name = skinName(content, view.totals.best->itemNumber);
    view.best.value = money(view.totals.best->value, culture);
  } else {
    // Only the name is set; the empty value and sprite make the page show a single line and no
    // picture.
    view.best.name = "No drop yet";
  }
  view.history.reserve(view.entries.size());
  // Adds exactly one row per entry, in order, so both lists can share an index.
  for (const history::Entry& e : view.entries) view.history.push_back(historyRow(content, e, culture));
  return view;
}

// Reads the totals and the latest entries from the store, then leaves the work to the other
// overload.
LuckView luckView(const Content& content, const PreferenceStore& store, const NumberCulture& culture) {
  return luckView(content, history::readTotals(store), history::readLatest(store), culture);
}

std::string luckText(const LuckView& view) {
  std::string out = "LUCK\n" + view.openings + "\n";
  for (const TierRow& t : view.tiers) out += t.name + ": " + t.text + "\n";
  out += view.verdict + "\n" + view.rareDetail + "\n" + view.value + "\n" + view.kp + "\n";
  out += "Best drop: " + view.best.text() + "\n";
  // Counts the rows listed below, not all openings ever made.
  out += "LAST OPENINGS (" + std::to_string(view.history.size()) + ")\n";
  for (const HistoryRow& h : view.history)
    out += h.tierName + "  " + h.skinName + "  " + h.value + "  " + h.caseName + "  " + h.payment + "\n";
  return out;
}

// The ordered JSON type keeps keys in the order written here, so the output has a stable layout.
// Numbers come unrounded from the report and the entries; the worded forms stand beside them.
std::string luckJson(const LuckView& view) {
  using Json = nlohmann::ordered_json;
  const LuckReport& r = view.report;
  Json tiers = Json::array();
  // The library reads a braced list of key and value pairs as an object. Tiers are numbered from
  // 1, hence `i + 1`.
  for (std::size_t i = 0; i < r.tiers.size(); ++i)
    tiers.push_back({{"tier", i + 1}, {"observed", r.tiers[i].observed}, {"expected", r.tiers[i].expected}});
  Json history = Json::array();
  for (std::size_t i = 0; i < view.entries.size(); ++i) {
    const history::Entry& e = view.entries[i];
    const HistoryRow& h = view.history[i];
    history.push_back({{"case", e.caseIndex},
                       {"caseName", h.caseName},
                       {"item", e.itemNumber},
                       {"skin", h.skinName},
                       {"tier", e.tier},
                       {"value", e.value},
                       {"kp", e.kp},
                       {"paid", e.byAd() ? "ad" : "kp"}});
  }
  // Stays null in the output when there is no best drop, so the key is present either way.
  Json best = nullptr;
  if (view.totals.best)
    best = {{"item", view.totals.best->itemNumber}, {"value", view.totals.best->value}, {"text", view.best.text()}};
  // `count` is the stored total, while `openings` is the report's sum over the cases found in the
  // content, so the two can differ.
  const Json doc = {
      {"count", view.totals.count},
      {"openings", r.openings},
      {"tiers", tiers},
      {"rare", {{"observed", r.rare.observed}, {"expected", r.rare.expected}}},
      {"shareOfPlayersWithFewerRare", r.shareOfPlayersWithFewerRare},
      {"valueWon", r.valueWon},
      {"valueExpected", r.valueExpected},
      {"kpSpent", r.kpSpent},
      {"best", best},
      {"texts",
       {{"openings", view.openings},
        {"verdict", view.verdict},
        {"rareDetail", view.rareDetail},
        {"value", view.value},
        {"kp", view.kp}}},
      {"history", history},
  };
  return doc.dump(2) + "\n";
}

}  // namespace casesim::luck
