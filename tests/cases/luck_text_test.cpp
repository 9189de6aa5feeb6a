/*
 * Checks the texts, bars and pictures that luckView makes from opening totals and history entries.
 * The tests fill a Totals by hand, pass it through viewOf and compare the finished strings,
 * building the expected ones from caseOdds, the shipped content and the same number formatter.
 * Wording, rounding and the number culture are therefore all part of what is fixed here.
 */
#include "cases/luck_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cases/odds.h"
#include "items/item_number.h"
#include "platform/number_format.h"
#include "scenes/phone_scene_support.h"

namespace casesim::luck {
namespace {

using testing::gameContent;

// Narrows to float before formatting, as formatNumber takes one; comparing strings needs the same
// rounding on both sides.
std::string twoDecimals(double v) { return formatNumber(static_cast<float>(v), "0.00", {}); }

// The defaults give an empty history and the default culture, so a test names just what it is
// about.
LuckView viewOf(const history::Totals& totals, std::vector<history::Entry> entries = {}, NumberCulture culture = {}) {
  return luckView(gameContent(), totals, std::move(entries), culture);
}

TEST(LuckText, ARareDropFromOneOpeningIsLuckierThanEveryoneWithout) {
  constexpr int kAtlas = 4;
  history::Totals totals;
  totals.count = 1;
  totals.openings.openingsByCase[kAtlas] = 1;
  totals.openings.tiersWon[4] = 1;
  const CaseOdds atlas = caseOdds(gameContent(), kAtlas);
  const double rare = atlas.tiers[3] + atlas.tiers[4];
  const LuckView view = viewOf(totals);
  // The share is rounded down, so the text does not claim more than was reached: a rare chance of
  // 0.064 gives 93.6 and reads "93 %".
  EXPECT_EQ(view.verdict,
            "Luckier than " + std::to_string(static_cast<int>(std::floor((1.0 - rare) * 100))) + " % of players");
  EXPECT_EQ(view.rareDetail, "1 rare drop (tier 4 or 5), " + twoDecimals(rare) + " expected");
  EXPECT_EQ(view.openings, "1 opening");
}

TEST(LuckText, WithoutOpeningsOrRareDropsTheVerdictSaysSo) {
  EXPECT_EQ(viewOf({}).verdict, "Open a case to see your luck");
  EXPECT_EQ(viewOf({}).best.text(), "No drop yet");
  // With nothing won and nothing expected there is no scale to divide by; the bar must be plain 0,
  // and a NaN would fail this comparison.
  EXPECT_EQ(viewOf({}).tiers[0].observedBar, 0.0f);
  history::Totals totals;
  // Three openings and three wins in tiers 1 and 2: the verdict must tell this apart from having
  // opened nothing.
  totals.openings.openingsByCase[0] = 3;
  totals.openings.tiersWon = {2, 1, 0, 0, 0};
  EXPECT_EQ(viewOf(totals).verdict, "No rare drop yet");
}

TEST(LuckText, EveryTierIsCountedAgainstTheSumOfItsChancesAndTheBarsShareOneScale) {
  constexpr int kProtocol = 8, kKingdom = 0;
  history::Totals totals;
  totals.openings.openingsByCase[kProtocol] = 5;
  totals.openings.openingsByCase[kKingdom] = 2;
  totals.openings.tiersWon = {1, 2, 1, 2, 1};
  const CaseOdds protocol = caseOdds(gameContent(), kProtocol);
  const CaseOdds kingdom = caseOdds(gameContent(), kKingdom);
  const LuckView view = viewOf(totals);
  // Starts at the highest number won in any tier, 2, and grows if an expected count is larger.
  // Both kinds of bar are divided by it, so the longest is exactly 1 and a single win against a
  // largest of 2 fills half. Changing tiersWon above means changing this start value.
  double largest = 2.0;
  for (std::size_t t = 0; t < 5; ++t) largest = std::max(largest, 5 * protocol.tiers[t] + 2 * kingdom.tiers[t]);
  for (std::size_t t = 0; t < 5; ++t) {
    const double expected = 5 * protocol.tiers[t] + 2 * kingdom.tiers[t];
    EXPECT_EQ(view.tiers[t].text,
              std::to_string(totals.openings.tiersWon[t]) + " won, " + twoDecimals(expected) + " expected");
    EXPECT_FLOAT_EQ(view.tiers[t].observedBar, static_cast<float>(totals.openings.tiersWon[t] / largest));
    EXPECT_FLOAT_EQ(view.tiers[t].expectedBar, static_cast<float>(expected / largest));
    EXPECT_EQ(view.tiers[t].color, gameContent().tuning.tierColors[t]);
  }
}

TEST(LuckText, HistoryRowsNameSkinCaseAndPaymentInThePlayersCulture) {
  // The fields are case, packed item number, tier, value and KP paid. The second entry has a
  // number that matches no skin, a tier outside 1 to 5 and a payment of 0, which is listed as an
  // ad.
  const std::vector<history::Entry> entries = {{0, pack(3, 1), 2, 1.25f, 115.0f}, {7, 99999, 9, 2.5f, 0.0f}};
  const LuckView view = viewOf({}, entries, NumberCulture::fromTag("de-DE"));
  ASSERT_EQ(view.history.size(), 2u);
  const HistoryRow& paid = view.history[0];
  EXPECT_EQ(paid.skinName, gameContent().catalogue.kinds[3].names[1]);
  EXPECT_EQ(paid.tierName, "Tier 2");
  // Tiers count from 1 and the symbols from 0, so tier 2 takes index 1.
  EXPECT_EQ(paid.tierSymbol, gameContent().tuning.weaponTierSymbols[1]);
  // The German culture changes the decimal separator to a comma, while the dollar sign stays in
  // front.
  EXPECT_EQ(paid.value, "$1,25");
  EXPECT_EQ(paid.caseName, gameContent().cases.titles[0]);
  EXPECT_EQ(paid.payment, "115 KP");
  // A tampered entry still lists, as what it is.
  const HistoryRow& odd = view.history[1];
  EXPECT_EQ(odd.skinName, "Unknown skin 99999");
  EXPECT_EQ(odd.tierName, "Tier ?");
  EXPECT_EQ(odd.tierSymbol, "");
  EXPECT_EQ(odd.payment, "ad");
}

TEST(LuckText, TheBestDropShowsItsPictureAndTheKpLineUsesTheBestPacksRate) {
  history::Totals totals;
  totals.openings.openingsByCase[0] = 1;
  totals.openings.valueWon = 10.0;
  totals.openings.kpSpent = 115.0;
  // 17002 stands for kind 17, skin 2, the indices used in the checks below.
  totals.best = history::BestDrop{17002, 310.5f};
  const LuckView view = viewOf(totals);
  EXPECT_EQ(view.best.sprite, gameContent().catalogue.kinds[17].sprites[2]);
  EXPECT_EQ(view.best.text(), gameContent().catalogue.kinds[17].names[2] + ", $310.50");
  // At a rate of 13 KP per unit of money, for example, winnings of 10 would be shown as 130 KP,
  // without decimals.
  const double kp = 10.0 * gameContent().economy.bestKpPerMoney();
  EXPECT_EQ(view.kp, "115 KP spent, wins worth " + formatNumber(static_cast<float>(kp), "0", {}) + " KP");
}

}  // namespace
}  // namespace casesim::luck
