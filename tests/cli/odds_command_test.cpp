/*
 * Checks the odds report, for the most part by calling oddsCommand in this process with string
 * streams in place of the console. A few tests start the real program instead, to cover its
 * argument parsing and thread option. Text reports are matched by pattern, while jsonOf parses the
 * JSON form so that chances and sums can be compared as numbers. Simulations run with fixed seeds,
 * so their counts repeat from run to run.
 */
#include "cli/odds_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>
#include <string>

#include "content/ten_case_content.h"

namespace casesim {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

struct OddsRun {
  int code = -1;
  std::string out;
  std::string err;
};

OddsRun odds(const OddsOptions& options) {
  std::ostringstream out, err;
  OddsRun run;
  // The two streams are kept apart because tests require that a refusal prints nothing to out and
  // that a report without progress prints nothing to err.
  run.code = oddsCommand(options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

OddsOptions kingdom() {
  OddsOptions options;
  options.caseName = "Kingdom";
  return options;
}

// options is a copy, so switching on json leaves the caller's untouched. The check is EXPECT
// because ASSERT cannot be used in a function that returns a value; if there was no valid output,
// parse throws and the test fails there.
nlohmann::json jsonOf(OddsOptions options) {
  options.json = true;
  const OddsRun run = odds(options);
  EXPECT_EQ(run.code, 0) << run.err;
  return nlohmann::json::parse(run.out);
}

TEST(OddsCommand, KingdomListsKnivesAtOnePercent) {
  const OddsRun run = odds(kingdom());
  ASSERT_EQ(run.code, 0) << run.err;
  // The pattern starts at a newline and allows any number of spaces between columns, so the column
  // widths may change but not the kind's number, name or chance.
  EXPECT_THAT(run.out, ContainsRegex("\n +17 +Knives +1\\.00 %\n"));
  EXPECT_THAT(run.out, ContainsRegex("\n +13 +Sable +15\\.00 %\n"));
  EXPECT_THAT(run.out, HasSubstr("Kingdom (case 0, phone build, 115 KP)"));
  // One case only.
  EXPECT_THAT(run.out, Not(HasSubstr("Elit")));
}

// The program's output with its error stream, and whether it exited with 0.
std::pair<bool, std::string> casesim(const std::string& args) {
  const std::string command = std::string(CASESIM_BINARY) + " " + args + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {false, "popen failed"};
  std::string out;
  // Reads blocks until the output ends; the last one may be short, so just the n bytes received
  // are appended.
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  // release() takes the pipe from the unique_ptr, whose deleter would otherwise close it a second
  // time. The explicit pclose is needed for the exit status; the deleter covers the case that
  // reading throws.
  const int status = pclose(pipe.release());
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, out};
}

TEST(OddsCommand, TheProgramPrintsTheSameOdds) {
  // The name is given in lower case and still finds Kingdom.
  const auto [ok, out] = casesim("odds --case kingdom");
  EXPECT_TRUE(ok) << out;
  EXPECT_THAT(out, ContainsRegex("\n +17 +Knives +1\\.00 %\n"));
}

TEST(OddsCommand, HelpNamesEveryOption) {
  const auto [ok, out] = casesim("odds --help");
  EXPECT_TRUE(ok) << out;
  for (const char* option : {"--case", "--json", "--simulate", "--seed", "--threads", "--build", "--content"})
    EXPECT_THAT(out, HasSubstr(option));
  EXPECT_THAT(out, HasSubstr("not simulated"));
}

TEST(OddsCommand, AnUnknownCaseNamesTheCasesThereAre) {
  OddsOptions options;
  options.caseName = "Treasure";
  const OddsRun run = odds(options);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  // The names come in index order, from Kingdom as case 0 to Protocol as case 8, so this text
  // changes with the built-in phone cases.
  EXPECT_EQ(run.err,
            "casesim odds: no case named 'Treasure' in the phone build (cases: Kingdom, Elit, Lotus, KingdomV2, Atlas, "
            "KingdomOmega, KingdomOmegaElite, Legion, Protocol)\n");
}

TEST(OddsCommand, ASimulationNeedsAtLeastOneOpening) {
  // A count of 0 is refused and does not mean "no simulation"; that is asked for by leaving
  // simulate unset, as kingdom() does.
  for (std::int64_t openings : {0, -5}) {
    OddsOptions options = kingdom();
    options.simulate = openings;
    const OddsRun run = odds(options);
    EXPECT_EQ(run.code, 1) << openings;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "casesim odds: --simulate needs a positive number of openings\n");
  }
  const auto [ok, out] = casesim("odds --simulate 0");
  EXPECT_FALSE(ok);
  EXPECT_THAT(out, HasSubstr("--simulate needs a positive number"));
}

TEST(OddsCommand, EachBuildNamesItsOwnCases) {
  OddsOptions options;
  options.caseName = "Kingdom2Elite";
  // The default phone build has no case of this name. Index 6 means Kingdom2Elite in the desktop
  // build but KingdomOmegaElite in the phone build, so an index says nothing without its build.
  EXPECT_EQ(odds(options).code, 1);
  options.build = "desktop";
  const OddsRun desktop = odds(options);
  EXPECT_EQ(desktop.code, 0) << desktop.err;
  EXPECT_THAT(desktop.out, HasSubstr("Kingdom2Elite (case 6, desktop build)"));
  EXPECT_THAT(desktop.out, HasSubstr("openings are free in the desktop build"));
}

TEST(OddsCommand, WithoutACaseEveryCaseIsListed) {
  // An empty case name selects all cases of the build. The loop checks that each one's index
  // equals its place in the array, which other tests rely on.
  const nlohmann::json all = jsonOf({});
  ASSERT_EQ(all["cases"].size(), 9u);
  EXPECT_EQ(all["build"], "phone");
  for (std::size_t c = 0; c < 9; ++c) EXPECT_EQ(all["cases"][c]["index"], c);
  EXPECT_EQ(all["cases"][8]["name"], "Protocol");
}

TEST(OddsCommand, JsonHoldsKindsTiersSkinsAndTheValue) {
  const nlohmann::json doc = jsonOf(kingdom());
  const nlohmann::json& c = doc["cases"][0];
  EXPECT_DOUBLE_EQ(c["kinds"][17]["chance"].get<double>(), 0.01);
  EXPECT_EQ(c["kinds"][17]["label"], "Knives");
  EXPECT_DOUBLE_EQ(c["price"].get<double>(), 115.0);
  // Tiers and skins are two ways of splitting the same opening, so the chances of each have to add
  // up to 1. The small tolerance allows for rounding in the sums.
  double tiers = 0.0, skins = 0.0;
  for (const auto& t : c["tiers"]) tiers += t["chance"].get<double>();
  for (const auto& s : c["skins"]) {
    skins += s["chance"].get<double>();
    EXPECT_LE(s["valueLow"].get<double>(), s["valueHigh"].get<double>());
  }
  EXPECT_NEAR(tiers, 1.0, 1e-12);
  EXPECT_NEAR(skins, 1.0, 1e-12);
  // Knives are drawn alike, the last one too.
  const nlohmann::json& lastKnife = c["skins"].back();
  EXPECT_EQ(lastKnife["kind"], 17);
  // The 1 % chance of a knife is shared evenly by ten knives: 0.01 / 10 = 0.001 each.
  EXPECT_NEAR(lastKnife["chance"].get<double>(), 0.01 / 10, 1e-15);
  EXPECT_LT(c["value"]["min"].get<double>(), c["value"]["max"].get<double>());
  const nlohmann::json& expected = c["expected"];
  EXPECT_EQ(expected["bestPack"], "Vault");
  // Expected KP is the expected money times 13, and the ratio divides that by the price of 115 KP,
  // so a ratio below 1 means an opening returns less on average than it costs.
  EXPECT_NEAR(expected["kp"].get<double>(), expected["money"].get<double>() * 13.0, 1e-9);
  EXPECT_NEAR(expected["ratio"].get<double>(), expected["kp"].get<double>() / 115.0, 1e-12);
  // The simulation key is absent when none was asked for. When one was asked for but the build
  // cannot run it, as in the streaming test, the key is there and null.
  EXPECT_FALSE(c.contains("simulation"));
}

TEST(OddsCommand, StreamingKingdomWinsAKnifeOnceInAThousand) {
  OddsOptions options = kingdom();
  options.build = "streaming";
  options.simulate = 1000;
  options.seed = 1;
  const nlohmann::json doc = jsonOf(options);
  const nlohmann::json& c = doc["cases"][0];
  EXPECT_DOUBLE_EQ(c["kinds"][17]["chance"].get<double>(), 0.001);
  EXPECT_DOUBLE_EQ(c["price"].get<double>(), 0.0);
  // Its final step has no kind table to run openings through.
  EXPECT_TRUE(c["simulation"].is_null());
}

TEST(OddsCommand, SimulationCountsEveryOpeningAndRepeatsWithItsSeed) {
  OddsOptions options;
  options.caseName = "Protocol";
  options.simulate = 20000;
  options.seed = 5;
  const nlohmann::json first = jsonOf(options);
  const nlohmann::json& sim = first["cases"][0]["simulation"];
  ASSERT_TRUE(sim.is_object());
  EXPECT_EQ(sim["openings"], 20000);
  EXPECT_EQ(sim["seed"], 5);
  // Every opening has to land in exactly one kind and one tier, so both sums equal the number of
  // openings and nothingWon stays 0.
  std::int64_t kinds = 0, tiers = 0;
  for (const auto& k : sim["kinds"]) kinds += k["observed"].get<std::int64_t>();
  for (const auto& t : sim["tiers"]) tiers += t["observed"].get<std::int64_t>();
  EXPECT_EQ(kinds, 20000);
  EXPECT_EQ(tiers, 20000);
  EXPECT_EQ(sim["nothingWon"], 0);
  // Protocol wins knives a quarter of the time: 0.25 * 20000 = 5000 expected. The degrees of
  // freedom are the number of groups less one, so 18 kinds give 17 and 5 tiers give 4.
  EXPECT_NEAR(sim["kinds"][17]["expected"].get<double>(), 5000.0, 1e-9);
  EXPECT_EQ(sim["kindFit"]["degreesOfFreedom"], 17);
  EXPECT_EQ(sim["tierFit"]["degreesOfFreedom"], 4);
  // The mean recorded value lies inside the case's value band.
  const double mean = sim["meanValue"].get<double>();
  EXPECT_GT(mean, first["cases"][0]["value"]["min"].get<double>());
  EXPECT_LT(mean, first["cases"][0]["value"]["max"].get<double>());

  // The whole document has to match on a second run, not just the counts. Another seed must change
  // the counts, which shows that the seed is really used.
  EXPECT_EQ(jsonOf(options), first);
  options.seed = 6;
  EXPECT_NE(jsonOf(options)["cases"][0]["simulation"]["kinds"], sim["kinds"]);
}

TEST(OddsCommand, ACaseSimulatesAloneAsItDoesAmongAll) {
  OddsOptions options;
  options.simulate = 2000;
  options.seed = 9;
  const nlohmann::json all = jsonOf(options);
  options.caseName = "Legion";
  // Legion is case 7. Its random numbers must not depend on how many the seven cases before it
  // drew, or it would count differently when simulated alone.
  EXPECT_EQ(jsonOf(options)["cases"][0]["simulation"], all["cases"][7]["simulation"]);
}

TEST(OddsCommand, TextSimulationComparesAndGivesAVerdict) {
  OddsOptions options = kingdom();
  options.simulate = 50000;
  options.seed = 11;
  const OddsRun run = odds(options);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("Simulated 50000 openings (seed 11)"));
  EXPECT_THAT(run.out, ContainsRegex("chi-square [0-9.]+ with 17 degrees of freedom, p = [0-9.]+: "));
  // 500.0 is the expected count, 50000 * 0.01. The observed count and share are matched by shape
  // alone.
  EXPECT_THAT(run.out, ContainsRegex("\n +17  Knives +500\\.0 +[0-9]+ +1\\.00 % +[0-9.]+ %\n"));
  // No terminal, no progress.
  EXPECT_EQ(run.err, "");
}

TEST(OddsCommand, ProgressGoesToTheErrorStreamInFivePercentSteps) {
  OddsOptions options = kingdom();
  options.simulate = 200000;
  options.seed = 1;
  // Progress has to be switched on by hand here, since it stays off by default. The carriage
  // return makes each step overwrite the one before on a terminal; 52 is no multiple of 5 and so
  // must not appear.
  options.progress = true;
  const OddsRun run = odds(options);
  ASSERT_EQ(run.code, 0);
  EXPECT_THAT(run.err, HasSubstr("\rsimulating Kingdom: 5%"));
  EXPECT_THAT(run.err, HasSubstr("\rsimulating Kingdom: 50%"));
  EXPECT_THAT(run.err, HasSubstr("\rsimulating Kingdom: 100%"));
  EXPECT_THAT(run.err, Not(HasSubstr("simulating Kingdom: 52%")));
  EXPECT_THAT(run.out, Not(HasSubstr("simulating")));
}

TEST(OddsCommand, OneSeedPrintsTheSameWithOneThreadAndWithMany) {
  const auto [ok1, one] = casesim("odds --case Lotus --simulate 3000 --seed 21 --threads 1");
  const auto [ok4, four] = casesim("odds --case Lotus --simulate 3000 --seed 21 --threads 4");
  ASSERT_TRUE(ok1 && ok4);
  EXPECT_THAT(one, HasSubstr("Simulated 3000 openings (seed 21)"));
  // The outputs are equal to the last character, so how the openings are divided among threads
  // must not affect which random numbers they get.
  EXPECT_EQ(one, four);
  const auto [okZero, zero] = casesim("odds --simulate 10 --threads 0");
  EXPECT_FALSE(okZero);
}

// A case added as content is reported like the nine, alone or among every case of a build.
TEST(OddsCommand, AContentFolderWithATenthCaseReportsIt) {
  const TenCaseFolder folder;
  OddsOptions options;
  options.contentDir = folder.dir().string();
  options.caseName = kTenthCase;
  const OddsRun alone = odds(options);
  ASSERT_EQ(alone.code, 0) << alone.err;
  // The added case takes the next free index, 9, and leaves the nine built-in ones where they
  // were.
  EXPECT_THAT(alone.out, HasSubstr("Meridian (case 9, phone build, 2600 KP)"));
  EXPECT_THAT(alone.out, ContainsRegex("\n +17 +Knives +20\\.00 %\n"));

  // Clearing the name goes back to listing all cases, this time in the desktop build, where the
  // tenth follows Protocol as well.
  options.caseName.clear();
  options.build = "desktop";
  const OddsRun every = odds(options);
  ASSERT_EQ(every.code, 0) << every.err;
  EXPECT_THAT(every.out, HasSubstr("Protocol (case 8, desktop build"));
  EXPECT_THAT(every.out, HasSubstr("Meridian (case 9, desktop build"));
}

}  // namespace
}  // namespace casesim
