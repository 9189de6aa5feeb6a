/*
 * Loads the shipped content from the binary and from the source folder, checks that both agree,
 * and pins chosen values and the balance rules the data must keep. A table of fixtures then
 * damages one JSON file each and looks for one exact error among those reported. Further tests
 * damage a Content already in memory and pass it to validateContent, which reaches mistakes the
 * loader's own records cannot produce. The rest cover unreadable files, the order of errors and
 * the conversion of offered names to indices.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "content/content.h"
#include "content/content_folder.h"
#include "content/embedded.h"
#include "content/validate.h"

namespace casesim {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(ContentLoader, ShippedContentLoadsWithoutErrors) {
  LoadResult embedded = loadContent();
  EXPECT_THAT(embedded.errors, ::testing::IsEmpty());
  LoadResult folder = loadContentDir(kShippedDir);
  EXPECT_THAT(folder.errors, ::testing::IsEmpty());
  // The binary carries exactly the files of the source tree.
  EXPECT_EQ(contentSummary(embedded.content), contentSummary(folder.content));
  // MatchesRegex must match the whole summary. The counts written as numbers are fixed, while
  // skins, sprites and shapes may grow without a change here.
  EXPECT_THAT(
      contentSummary(embedded.content),
      ::testing::MatchesRegex("18 kinds, [0-9]+ skins \\(10 knives\\), 9 cases, 25 ranks, 4 packs, [0-9]+ sprites, "
                              "[0-9]+ shapes"));
}

TEST(ContentLoader, EmbeddedFilesMatchTheSourceTreeByteForByte) {
  // Large files are embedded in pieces; joining them must give back every byte.
  std::size_t largest = 0;
  for (const EmbeddedFile& file : embeddedContent()) {
    // Binary mode keeps the bytes as they are; text mode would turn line ends around on Windows
    // and make equal files look different.
    std::ifstream in(std::filesystem::path(CASESIM_SOURCE_DIR) / "content" / std::string(file.name), std::ios::binary);
    // A file that cannot be opened would read as empty, so the test stops here with its name and
    // does not report a misleading difference in content.
    ASSERT_TRUE(in) << file.name;
    const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.text, onDisk) << file.name;
    largest = std::max(largest, file.text.size());
  }
  // Without one long file the comparison above would pass without trying the joining of pieces.
  EXPECT_GT(largest, 30000u) << "some file should be long enough to be split into pieces";
}

TEST(ContentLoader, ReadsTheValuesAsWritten) {
  LoadResult result = loadContent();
  ASSERT_TRUE(result.ok());
  const Content& c = result.content;
  const CatalogueKind& corvel = c.catalogue.kinds[11];
  EXPECT_EQ(corvel.stem, "corvel");
  EXPECT_EQ(corvel.names[5], "Corvel | Feather Static");
  EXPECT_EQ(corvel.sprites[5], "skin.corvel.feather_static");
  // The literal is a float on purpose: 0.01 as a double is a different value and would not compare
  // equal.
  EXPECT_EQ(c.economy.moneyDefInc, 0.01f);
  // Case 6 has two names, KingdomOmegaElite here and Kingdom2Elite in the desktop list below, so
  // reading one list into the other would show.
  EXPECT_EQ(c.cases.names[6], "KingdomOmegaElite");
  EXPECT_EQ(c.cases.desktop.names[5], "Kingdom2");
  EXPECT_EQ(c.cases.desktop.names[6], "Kingdom2Elite");
  EXPECT_EQ(c.cases.materialSets[1], MaterialSet::Elite);
  EXPECT_EQ(c.cases.materialSets[3], MaterialSet::Standard);
  EXPECT_EQ(c.cases.desktop.materialSets[8], MaterialSet::Elite);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(c.cases.streaming.tierWeights[8], (TierWeights{1, 2, 3, 3}));
  EXPECT_EQ(c.cases.streaming.materialSet, MaterialSet::Standard);
  // The file lists offered cases by name; in memory they are indices into the case list.
  EXPECT_THAT(c.cases.streaming.offer, ::testing::ElementsAre(0, 1, 2, 3, 4));
  EXPECT_EQ(c.tuning.ads.androidAdUnitId, "Interstitial_Android");
  EXPECT_EQ(c.tuning.ads.iOsAdUnitId, "Interstitial_iOS");
  EXPECT_TRUE(c.tuning.ads.testMode);
  EXPECT_EQ(c.tuning.tierColors[4], Color::fromBytes(214, 175, 27));
  // A skin finish expands to the kind's silhouette in its pattern, then the kind's detail.
  const Sprite& skin = c.art.sprites.at("skin.corvel.feather_static");
  // Both layers are indexed below, so a wrong count must end the test here. The order matters too,
  // with the silhouette first and the detail second.
  ASSERT_EQ(skin.layers.size(), 2u);
  EXPECT_EQ(skin.layers[0].shape, "kind.corvel");
  EXPECT_EQ(skin.layers[1].shape, "kind.corvel.detail");
  EXPECT_GE(skin.layers[0].fill.colors.size(), 1u);
  EXPECT_EQ(c.art.shapes.at("box").commands.front().op, 'M');
}

TEST(ContentLoader, ShippedCatalogueAndCaseLadderAreConsistent) {
  LoadResult result = loadContent();
  ASSERT_TRUE(result.ok());
  const Content& c = result.content;
  // One set for the whole catalogue, so a skin name must be unique across kinds, which is stricter
  // than the checker's error about two skins of one kind.
  std::set<std::string> names;
  for (std::size_t k = 0; k < c.catalogue.kinds.size(); ++k) {
    const CatalogueKind& kind = c.catalogue.kinds[k];
    // The knives are one kind with rules of their own: at least 8 skins where the others need 6,
    // the fixed prefix "Knife | " in place of the kind's label, and a separate price band.
    bool knives = k == static_cast<std::size_t>(kKnivesKind);
    EXPECT_GE(kind.count(), knives ? 8u : 6u) << kind.stem;
    EXPECT_LE(kind.count(), 14u) << kind.stem;
    for (std::size_t s = 0; s < kind.count(); ++s) {
      SCOPED_TRACE(kind.names[s]);
      EXPECT_TRUE(names.insert(kind.names[s]).second) << "duplicate name";
      // rfind with start 0 can match only at the very beginning, so a result of 0 means the name
      // starts with the prefix.
      EXPECT_EQ(kind.names[s].rfind(knives ? "Knife | " : kind.label + " | ", 0), 0u);
      float p = kind.prices[s];
      if (knives) {
        EXPECT_TRUE(p >= 80.0f && p <= 1500.0f) << p;
        // Knife prices do not follow the tier ceilings, so the checks below are skipped for them.
        continue;
      }
      // Entry t - 1 belongs to tier t, so a tier 2 skin must cost less than 2.0. Tier 5 has no
      // ceiling but a floor of 50, and the two highest bands overlap: 55 is allowed in tier 4 as
      // well as in tier 5.
      constexpr float kTierCeiling[] = {0.5f, 2.0f, 10.0f, 60.0f};
      int t = kind.tiers[s];
      if (t < 5) {
        // The loader accepts tiers 1 to 5 only, so within this branch the index stays between 0
        // and 3.
        EXPECT_LT(p, kTierCeiling[t - 1]);
      } else {
        EXPECT_GT(p, 50.0f);
      }
    }
  }
  EXPECT_GE(c.economy.packs.size(), 4u);
  // The first case must be open from the lowest rank, or a new player could open none.
  EXPECT_EQ(c.cases.caseRankRequires[0], 0);
  // Starts at 1 because each case is compared with the one before. The shipped ladder must rise
  // strictly, although the checker itself also accepts an equal rank.
  for (std::size_t i = 1; i < c.cases.caseRankRequires.size(); ++i) {
    EXPECT_GT(c.cases.caseRankRequires[i], c.cases.caseRankRequires[i - 1]) << "case " << i;
  }
  for (std::size_t i = 0; i < c.cases.caseRankInfoTexts.size(); ++i) {
    int rank = c.cases.caseRankRequires[i];
    // The text repeats both the rank's number and its name, so changing a requirement or renaming
    // a rank means changing this text as well.
    EXPECT_EQ(c.cases.caseRankInfoTexts[i],
              "Requires rank " + std::to_string(rank) + ": " + c.ranks[static_cast<std::size_t>(rank)].name);
  }
  // Both ends are excluded: a rate of 0 or of 1 fails.
  EXPECT_GT(c.tuning.rollRate, 0.0f);
  EXPECT_LT(c.tuning.rollRate, 1.0f);
}

// A broken copy of the shipped content and the error it must produce.
struct BrokenFixture {
  const char* what;
  const char* file;
  // Edits the parsed file in place; the folder writes the result back.
  std::function<void(json&)> change;
  // The full message, not a part of it, so a change of wording in the checker has to be made here
  // too.
  const char* error;
};

std::ostream& operator<<(std::ostream& out, const BrokenFixture& f) { return out << f.what; }

class BrokenContent : public ::testing::TestWithParam<BrokenFixture> {};

TEST_P(BrokenContent, IsRejectedWithFilePathAndReason) {
  const BrokenFixture& fixture = GetParam();
  ContentFolder folder;
  folder.edit(fixture.file, fixture.change);
  LoadResult result = loadContentDir(folder.dir());
  EXPECT_FALSE(result.ok());
  // Contains lets other errors stand beside the expected one, since a single removal can break
  // several rules at once. Tests that need the exact list use ElementsAre.
  EXPECT_THAT(result.errors, ::testing::Contains(std::string(fixture.error)));
}

// Returns a reference into the document, so assigning to the result or erasing from it changes the
// document itself.
json& skin(json& catalogue, int kind, int index) { return catalogue["kinds"][kind]["skins"][index]; }

// The fixtures mostly sit just past a limit: 17 kinds for 18, tiers 0 and 6 around 1 to 5, rank 25
// above 24. Indices count from 0, so erasing kind 17 or rank 24 takes the last entry and leaves
// the others in place. Removing a sprite or shape is reported where it is used: without
// skin.tarn.ashfall the error names the catalogue, not skin_art.json.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenContent,
    ::testing::Values(
        BrokenFixture{"17 kinds", "catalogue.json", [](json& d) { d["kinds"].erase(17); },
                      "catalogue.json: /kinds: expected 18 weapon kinds, got 17"},
        BrokenFixture{"kinds out of order", "catalogue.json", [](json& d) { std::swap(d["kinds"][3], d["kinds"][4]); },
                      "catalogue.json: /kinds/3/stem: expected \"wren\", got \"drake\""},
        BrokenFixture{"tier 0", "catalogue.json", [](json& d) { skin(d, 3, 2)["tier"] = 0; },
                      "catalogue.json: /kinds/3/skins/2/tier: expected an integer 1..5, got 0"},
        BrokenFixture{"tier 6", "catalogue.json", [](json& d) { skin(d, 3, 2)["tier"] = 6; },
                      "catalogue.json: /kinds/3/skins/2/tier: expected an integer 1..5, got 6"},
        BrokenFixture{"tier of the wrong type", "catalogue.json", [](json& d) { skin(d, 3, 2)["tier"] = "three"; },
                      "catalogue.json: /kinds/3/skins/2/tier: expected a 32-bit integer, got \"three\""},
        BrokenFixture{"missing price", "catalogue.json", [](json& d) { skin(d, 0, 0).erase("price"); },
                      "catalogue.json: /kinds/0/skins/0/price: expected a number, got nothing"},
        BrokenFixture{"1001 skins", "catalogue.json",
                      [](json& d) {
                        // Copies of the first skin fill the list up to 1001, one above the limit.
                        // The copies share a name as well, but the fixture looks for the error
                        // about the count.
                        json& skins = d["kinds"][0]["skins"];
                        while (skins.size() < 1001) skins.push_back(skins[0]);
                      },
                      "catalogue.json: /kinds/0/skins: expected at most 1000 skins, got 1001"},
        BrokenFixture{"no knife", "catalogue.json", [](json& d) { d["kinds"][17]["skins"] = json::array(); },
                      "catalogue.json: /kinds/17/skins: expected at least one knife, got none"},
        BrokenFixture{
            "table with a gap", "cases.json",
            [](json& d) {
              // The first row now ends at 24, and no other row covers 25, so that rate would
              // select no kind.
              d["cases"][0]["kindTable"][0]["rates"] = {1, 24};
            },
            "cases.json: /cases/0/kindTable: expected every rate 1..100 in exactly one row, got rate 25 in no "
            "row"},
        BrokenFixture{"table with an overlap", "cases.json",
                      [](json& d) {
                        // Row 3 now starts at 60, which row 2 already covers, so that rate would
                        // have two answers. The message names both rows by index.
                        d["cases"][1]["kindTable"][3]["rates"] = {60, 64};
                      },
                      "cases.json: /cases/1/kindTable: expected every rate 1..100 in exactly one row, got rate 60 in "
                      "rows 2 "
                      "and 3"},
        BrokenFixture{"kind 18", "cases.json",
                      [](json& d) {
                        // The kinds are numbered 0 to 17, so 18 is one past the last.
                        d["cases"][2]["kindTable"][0]["kinds"] = {0, 18};
                      },
                      "cases.json: /cases/2/kindTable/0/kinds: expected kinds within 0..17 with from <= to, got [0, "
                      "18]"},
        BrokenFixture{"rate 101", "cases.json",
                      [](json& d) {
                        // Rates are counted from 1 to 100 inclusive, so 101 is the first value
                        // outside.
                        d["cases"][0]["kindTable"][7]["rates"] = {100, 101};
                      },
                      "cases.json: /cases/0/kindTable/7/rates: expected rates within 1..100 with from <= to, got [100, "
                      "101]"},
        BrokenFixture{"negative tier weight", "cases.json", [](json& d) { d["cases"][3]["tierWeights"][1] = -1; },
                      "cases.json: /cases/3/tierWeights/1: expected a weight of 0 to 1000, got -1"},
        BrokenFixture{"five tier weights", "cases.json", [](json& d) { d["cases"][3]["tierWeights"].push_back(1); },
                      "cases.json: /cases/3/tierWeights: expected 4 weights (tiers 1..4), got 5"},
        BrokenFixture{
            "no drawable skin on the phone", "cases.json",
            [](json& d) {
              // A weight of 0 is allowed by itself, but with all four at 0 no tier from 1 to 4 can
              // be drawn, and this rule is the one that catches it.
              d["cases"][5]["tierWeights"] = {0, 0, 0, 0};
            },
            "cases.json: /cases/5/tierWeights: expected a drawable skin of every kind 0..16, got none of kind "
            "1 "
            "(plume)"},
        BrokenFixture{
            "no drawable skin on the desktop", "cases.json",
            [](json& d) {
              // The desktop has weights of its own, so the phone's can be in order while these are
              // not; the path in the error tells the two apart.
              d["cases"][2]["desktop"]["tierWeights"] = {0, 0, 0, 0};
            },
            "cases.json: /cases/2/desktop/tierWeights: expected a drawable skin of every kind 0..16, got none "
            "of "
            "kind 1 (plume)"},
        BrokenFixture{"no drawable skin when streaming", "cases.json",
                      [](json& d) {
                        // Case 8 is not among the five offered when streaming, yet its streaming
                        // weights are checked all the same.
                        d["cases"][8]["streaming"]["tierWeights"] = {0, 0, 0, 0};
                      },
                      "cases.json: /cases/8/streaming/tierWeights: expected a drawable skin of every kind 0..16, got "
                      "none "
                      "of kind 1 (plume)"},
        BrokenFixture{"a case without a cost", "cases.json", [](json& d) { d["cases"][8].erase("cost"); },
                      "cases.json: /cases/8/cost: expected a 32-bit integer, got nothing"},
        BrokenFixture{"no case", "cases.json",
                      [](json& d) {
                        d["cases"] = json::array();
                        // The offer names cases, so it is emptied too; otherwise its entries would
                        // point at cases that no longer exist.
                        d["streaming"]["offer"] = json::array();
                      },
                      "cases.json: /cases: expected at least one case, got none"},
        BrokenFixture{"a case without its desktop entry", "cases.json", [](json& d) { d["cases"][4].erase("desktop"); },
                      "cases.json: /cases/4/desktop: expected the case in the desktop scene, got nothing"},
        BrokenFixture{"two cases of one name", "cases.json", [](json& d) { d["cases"][6]["name"] = "Elit"; },
                      "cases.json: /cases/6/name: expected a name no other case has, got \"Elit\", the name of "
                      "/cases/1"},
        BrokenFixture{"a desktop name with a space", "cases.json",
                      [](json& d) { d["cases"][6]["desktop"]["name"] = "Kingdom 2"; },
                      "cases.json: /cases/6/desktop/name: expected a name of letters and digits, starting with a "
                      "letter, got \"Kingdom 2\""},
        BrokenFixture{"an offer of an unknown case", "cases.json",
                      [](json& d) { d["streaming"]["offer"][1] = "Nowhere"; },
                      "cases.json: /streaming/offer/1: expected the name of a case, got \"Nowhere\""},
        BrokenFixture{"a case offered twice", "cases.json", [](json& d) { d["streaming"]["offer"][2] = "Kingdom"; },
                      "cases.json: /streaming/offer/2: expected a case offered once, got \"Kingdom\""},
        BrokenFixture{"an empty offer", "cases.json", [](json& d) { d["streaming"]["offer"] = json::array(); },
                      "cases.json: /streaming/offer: expected at least one offered case, got none"},
        BrokenFixture{"falling rank requirement", "cases.json", [](json& d) { d["cases"][4]["rankRequired"] = 1; },
                      "cases.json: /cases/4/rankRequired: expected at least 5 (the rank of case 3), got 1"},
        BrokenFixture{"rank requirement 25", "cases.json", [](json& d) { d["cases"][8]["rankRequired"] = 25; },
                      "cases.json: /cases/8/rankRequired: expected a rank 0..24, got 25"},
        BrokenFixture{"unknown material set", "cases.json", [](json& d) { d["cases"][2]["materialSet"] = "gold"; },
                      "cases.json: /cases/2/materialSet: expected \"standard\" or \"elite\", got \"gold\""},
        BrokenFixture{"missing skin art", "skin_art.json", [](json& d) { d["skins"].erase("skin.tarn.ashfall"); },
                      "catalogue.json: /kinds/0/skins/0/sprite: expected a sprite id of art.json, got "
                      "\"skin.tarn.ashfall\""},
        BrokenFixture{"missing badge art", "art.json", [](json& d) { d["sprites"].erase("rank.05"); },
                      "ranks.json: /ranks/5/badge: expected a sprite id of art.json, got \"rank.05\""},
        BrokenFixture{"missing advertisement art", "art.json", [](json& d) { d["sprites"].erase("ad.house"); },
                      "art.json: /sprites/ad.house: expected the house advertisement's picture, got nothing"},
        BrokenFixture{"missing shape", "art.json", [](json& d) { d["shapes"].erase("crown"); },
                      "art.json: /sprites/tier.5/1/shape: expected a shape id of /shapes, got \"crown\""},
        BrokenFixture{"bad path", "art.json", [](json& d) { d["shapes"]["box"] = "M0 0 L2 0 L1 1 Z"; },
                      "art.json: /shapes/box: expected a path of M/L/Q/C/Z commands (coordinates lie within 0..1), "
                      "got \"M0 0 L2 0 L1 1 Z\""},
        BrokenFixture{"24 ranks", "ranks.json", [](json& d) { d["ranks"].erase(24); },
                      "ranks.json: /ranks: expected 25 ranks, got 24"},
        BrokenFixture{"pack price of 4.5", "economy.json", [](json& d) { d["packs"][1]["kpCost"] = 4.5; },
                      "economy.json: /packs/1/kpCost: expected a whole number 1 to 1000000, got 4.5"},
        BrokenFixture{"pack of no KP", "economy.json", [](json& d) { d["packs"][0]["kpValue"] = 0; },
                      "economy.json: /packs/0/kpValue: expected a whole number 1 to 1000000, got 0"},
        BrokenFixture{"four tier colours", "tuning.json", [](json& d) { d["tierColors"].erase(4); },
                      "tuning.json: /tierColors: expected 5 colours, one per tier, got 4"},
        BrokenFixture{"colour channel above 1", "tuning.json", [](json& d) { d["tierColors"][0][1] = 2; },
                      "tuning.json: /tierColors/0: expected a colour [r, g, b, a] with channels 0..1 or \"#rrggbb\", "
                      "got [0.21960784,2,0.6784314,1.0]"}),
    [](const ::testing::TestParamInfo<BrokenFixture>& info) {
      // Turns the description into a name gtest accepts: "pack price of 4.5" becomes
      // pack_price_of_4_5. Two descriptions that differ only in punctuation would clash.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(ContentLoader, ParallelArraysOfDifferentLengthsAreRejected) {
  // Loaded skins always come as whole records; content built in code can still go wrong.
  LoadResult result = loadContent();
  ASSERT_TRUE(result.ok());
  Content content = result.content;
  // Kind 5 has 8 skins, so dropping one name leaves 7 names against 8 tiers, 8 prices and 8
  // sprites, as the message lists in that order.
  content.catalogue.kinds[5].names.pop_back();
  EXPECT_THAT(validateContent(content),
              ::testing::Contains(std::string(
                  "catalogue.json: /kinds/5/skins: expected names, tiers and prices as long as the sprites (8), "
                  "got 7, 8 and 8")));
}

TEST(ContentLoader, CaseListsOfDifferentLengthsAreRejected) {
  // Loaded cases always come as whole entries; content built in code can still go wrong.
  LoadResult result = loadContent();
  ASSERT_TRUE(result.ok());
  Content content = result.content;
  // Nine names now face eight costs. The match below is exact, so uneven lists must give this
  // single error and no others from rules that go through the cases one by one.
  content.cases.caseCosts.pop_back();
  EXPECT_THAT(validateContent(content),
              ::testing::ElementsAre("cases.json: /cases: expected every case entry whole (9 names), got a list of 8"));
}

TEST(ContentLoader, ACaseThatIsNotAnObjectIsReportedOnce) {
  ContentFolder folder;
  folder.edit("cases.json", [](json& d) { d["cases"][6] = 5; });
  // One error for the entry as a whole; the fields a number cannot have are not reported as
  // missing one after another.
  EXPECT_THAT(loadContentDir(folder.dir()).errors,
              ::testing::ElementsAre("cases.json: /cases/6: expected a case entry (an object), got 5"));
}

TEST(ContentLoader, OfferedCasesAreKeptAsCaseIndices) {
  ContentFolder folder;
  // Two plain strings in braces become a JSON array. They are given against the order of the case
  // list, so the result 8, 0 shows that the offer keeps its own order and is not sorted.
  folder.edit("cases.json", [](json& d) { d["streaming"]["offer"] = {"Protocol", "Kingdom"}; });
  LoadResult result = loadContentDir(folder.dir());
  ASSERT_TRUE(result.ok()) << result.errors.front();
  EXPECT_THAT(result.content.cases.streaming.offer, ::testing::ElementsAre(8, 0));
}

TEST(ContentLoader, UnreadableFilesAreNamed) {
  ContentFolder folder;
  // The text is 11 bytes long and stops inside an open array, so the parser fails at byte 12, just
  // past the end.
  folder.write("cases.json", "{\"names\": [");
  // A file that is absent altogether gets its own message, without any parser position.
  fs::remove(folder.dir() / "tuning.json");
  LoadResult result = loadContentDir(folder.dir());
  // Exactly two errors: files that refer to the lost ones must not add complaints of their own.
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_THAT(result.errors[0],
              ::testing::StartsWith("cases.json: /: expected a JSON document, got invalid JSON at byte 12"));
  EXPECT_EQ(result.errors[1], "tuning.json: /: expected the file, got nothing");
}

TEST(ContentLoader, ReportsEveryMistakeOfAFileInOnePass) {
  ContentFolder folder;
  folder.edit("catalogue.json", [](json& d) {
    // 2.5 is a JSON number but not an integer, so it must be refused and not rounded to a valid
    // tier.
    skin(d, 0, 1)["tier"] = 2.5;
    skin(d, 4, 0).erase("name");
  });
  LoadResult result = loadContentDir(folder.dir());
  // The exact match shows that the first mistake does not stop the reading and that errors follow
  // the order of the file.
  EXPECT_THAT(result.errors,
              ::testing::ElementsAre("catalogue.json: /kinds/0/skins/1/tier: expected a 32-bit integer, got 2.5",
                                     "catalogue.json: /kinds/4/skins/0/name: expected a string, got nothing"));
}

TEST(ContentLoader, ValidateContentDirReturnsTheErrors) {
  ContentFolder folder;
  // The untouched folder must pass first, so that the error found later can only come from the
  // edit.
  EXPECT_THAT(validateContentDir(folder.dir()), ::testing::IsEmpty());
  // Erasing the first rank moves the others down by one, which may upset further rules, so the
  // check below asks only that the count's error is among those returned.
  folder.edit("ranks.json", [](json& d) { d["ranks"].erase(0); });
  EXPECT_THAT(validateContentDir(folder.dir()),
              ::testing::Contains(std::string("ranks.json: /ranks: expected 25 ranks, got 24")));
}

}  // namespace
}  // namespace casesim
