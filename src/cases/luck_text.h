#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cases/luck.h"
#include "cases/opening_history.h"
#include "content/content.h"
#include "platform/color.h"
#include "platform/number_format.h"

namespace casesim {

class PreferenceStore;

// Everything the Luck page and `casesim history` show, worked out and worded in one place so the
// two say the same.
namespace luck {

struct HistoryRow {
  std::int32_t tier = 0;
  std::string tierSymbol;  // sprite id; empty for a tier outside 1..5
  std::string tierName;
  std::string skinName;
  std::string value;
  std::string caseName;
  std::string payment;  // "540 KP" or "ad"
};

struct TierRow {
  std::string name;
  std::string text;          // what was won against what was expected
  float observedBar = 0.0f;  // bar lengths in [0, 1], against the largest count of any tier
  float expectedBar = 0.0f;
  Color color;
};

struct BestDropView {
  std::string sprite;  // empty when there is no drop yet
  std::string name;    // "No drop yet" when there is none
  std::string value;   // empty when there is none
  // Name and value on one line, as the report prints them.
  std::string text() const { return value.empty() ? name : name + ", " + value; }
};

struct LuckView {
  history::Totals totals;
  std::vector<history::Entry> entries;  // newest first
  LuckReport report;
  std::string openings;
  std::array<TierRow, kTierCount> tiers;
  std::string verdict;
  std::string rareDetail;
  std::string value;
  std::string kp;
  BestDropView best;
  std::vector<HistoryRow> history;  // newest first
};

LuckView luckView(const Content& content, history::Totals totals, std::vector<history::Entry> latest,
                  const NumberCulture& culture);
// The view of what `store` holds.
LuckView luckView(const Content& content, const PreferenceStore& store, const NumberCulture& culture);

// The view as lines of text, and as one JSON document (figures unrounded, texts as shown).
std::string luckText(const LuckView& view);
std::string luckJson(const LuckView& view);

}  // namespace luck
}  // namespace casesim
