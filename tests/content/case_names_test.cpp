/*
 * Checks the rules that build operation, flag and field names from a case's name, by spelling out
 * the expected lists in full, so a changed rule or a renamed case shows as a plain difference. The
 * content is loaded once and shared by the tests that read it. Phone lists start from the cases'
 * own names, desktop and streaming lists from the desktop names, and the two differ at the sixth
 * and seventh case. The last test calls the rules directly with a name the content does not hold.
 */
#include "content/case_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

// The static result lives until the program ends, so the returned reference stays valid across
// tests. The check runs at each call, not just the first, so a failed load is reported in each
// test that asks for the cases.
const CaseContent& shippedCases() {
  static const LoadResult loaded = loadContent();
  EXPECT_TRUE(loaded.ok());
  return loaded.content.cases;
}

// The rule is handed the index as well as the name. Rules that need the name alone are wrapped in
// a lambda that drops the index.
template <class Rule>
std::vector<std::string> made(const std::vector<std::string>& names, Rule rule) {
  std::vector<std::string> out;
  for (std::size_t c = 0; c < names.size(); ++c) out.push_back(rule(names[c], c));
  return out;
}

TEST(CaseNames, TheShippedContentHoldsNineCasesAndOffersTheFirstFive) {
  EXPECT_EQ(shippedCases().names.size(), static_cast<std::size_t>(kShippedCases));
  EXPECT_EQ(shippedCases().streaming.offer.size(), static_cast<std::size_t>(kShippedOffer));
}

// The names scripts know are those the nine cases always had; each list comes from one rule.
TEST(CaseNames, ThePhoneChoiceOperationsComeFromTheCaseNames) {
  EXPECT_THAT(choiceOperationNames(shippedCases().names),
              ::testing::ElementsAre("ChangeToKingdomCase", "ChangeToElitCase", "ChangeToLotusCase",
                                     "ChangeToKingdomV2Case", "ChangeToAtlasCase", "ChangeToKingdomOmegaCase",
                                     "ChangeToKingdomOmegaEliteCase", "ChangeToLegionCase", "ChangeToProtocolCase"));
}

TEST(CaseNames, TheDesktopAndStreamingChoiceOperationsComeFromTheDesktopNames) {
  EXPECT_THAT(choiceOperationNames(shippedCases().desktop.names),
              ::testing::ElementsAre("ChangeToKingdomCase", "ChangeToElitCase", "ChangeToLotusCase",
                                     "ChangeToKingdomV2Case", "ChangeToAtlasCase", "ChangeToKingdom2Case",
                                     "ChangeToKingdom2EliteCase", "ChangeToLegionCase", "ChangeToProtocolCase"));
}

// Only the first letter is lowered: KingdomV2 gives kingdomV2Tiers, with its V kept.
TEST(CaseNames, ThePhoneTierFieldsComeFromTheCaseNames) {
  EXPECT_THAT(made(shippedCases().names, [](const std::string& n, std::size_t) { return tierFieldName(n); }),
              ::testing::ElementsAre("kingdomTiers", "elitTiers", "lotusTiers", "kingdomV2Tiers", "atlasTiers",
                                     "kingdomOmegaTiers", "kingdomOmegaEliteTiers", "legionTiers", "protocolTiers"));
}

TEST(CaseNames, TheVariantFlagsAndTierFieldsComeFromTheDesktopNames) {
  const std::vector<std::string>& names = shippedCases().desktop.names;
  EXPECT_THAT(made(names, [](const std::string& n, std::size_t) { return caseFlagName(n); }),
              ::testing::ElementsAre("isKingdomCase", "isElitCase", "isLotusCase", "isKingdomV2Case", "isAtlasCase",
                                     "isKingdom2Case", "isKingdom2EliteCase", "isLegionCase", "isProtocolCase"));
  EXPECT_THAT(made(names, [](const std::string& n, std::size_t) { return tierFieldName(n); }),
              ::testing::ElementsAre("kingdomTiers", "elitTiers", "lotusTiers", "kingdomV2Tiers", "atlasTiers",
                                     "kingdom2Tiers", "kingdom2EliteTiers", "legionTiers", "protocolTiers"));
}

// The index decides the form: case 0 gives plain gunScreen, while Elit at index 1 gives
// elitGunScreen.
TEST(CaseNames, TheDesktopGunScreenPairsComeFromTheDesktopNamesTheFirstUnprefixed) {
  EXPECT_THAT(
      made(shippedCases().desktop.names, gunScreenFieldStem),
      ::testing::ElementsAre("gunScreen", "elitGunScreen", "lotusGunScreen", "kingdomV2GunScreen", "atlasGunScreen",
                             "kingdom2GunScreen", "kingdom2EliteGunScreen", "legionGunScreen", "protocolGunScreen"));
}

TEST(CaseNames, ATenthCaseGetsItsNamesByTheSameRules) {
  EXPECT_EQ(choiceOperationName("Meridian"), "ChangeToMeridianCase");
  EXPECT_EQ(caseFlagName("Meridian"), "isMeridianCase");
  EXPECT_EQ(tierFieldName("Meridian"), "meridianTiers");
  // Index 9 is the tenth place, counted from 0; any index but 0 keeps the name in the stem.
  EXPECT_EQ(gunScreenFieldStem("Meridian", 9), "meridianGunScreen");
}

}  // namespace
}  // namespace casesim
