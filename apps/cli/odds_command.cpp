/*
 * Works out and prints the odds of opening cases, and can compare them with simulated openings.
 * addOddsCommand ties the command-line options to an OddsOptions; oddsCommand later checks them,
 * loads the content and picks the cases. Each chosen case gets a CaseReport with its exact odds
 * and, when asked for, the simulated counts, and that struct feeds both the text writers and the
 * JSON builders. Text is written case by case, while JSON is gathered into one document and
 * written at the end. Progress goes to the error stream, which keeps it out of the results.
 */
#include "odds_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "cases/odds.h"
#include "cases/simulation.h"
#include "content/content.h"

namespace casesim {

namespace {

// Keys keep the order they are written in, so the document reads like the text.
using Json = nlohmann::ordered_json;

// ProgressLine rounds down to multiples of this and steps by it, so it should divide 100 for the
// line to end on 100%.
constexpr int kProgressStepPercent = 5;

// --- Reading the options ---

std::optional<OddsBuild> parseOddsBuild(std::string_view name) {
  if (name == "phone") return OddsBuild::Phone;
  if (name == "desktop") return OddsBuild::Desktop;
  if (name == "streaming") return OddsBuild::Streaming;
  return std::nullopt;
}

const char* buildName(OddsBuild build) {
  // With no default label, a compiler can warn when a new build is added and not handled. Phone
  // leaves the switch for the return below, which also gives any other value a name.
  switch (build) {
    case OddsBuild::Desktop:
      return "desktop";
    case OddsBuild::Streaming:
      return "streaming";
    case OddsBuild::Phone:
      break;
  }
  return "phone";
}

// The desktop and streaming scenes name two cases differently from the phone.
const std::vector<std::string>& caseNames(const Content& content, OddsBuild build) {
  // The result refers into `content`, so it is valid only as long as the content is.
  switch (build) {
    case OddsBuild::Desktop:
      return content.cases.desktop.names;
    case OddsBuild::Streaming:
      return content.cases.streaming.names;
    case OddsBuild::Phone:
      break;
  }
  return content.cases.names;
}

// Passing both ends to std::equal makes names of different length unequal, so a mere prefix does
// not match.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative
    // for bytes above 127, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The case indexes to report: all of them, or the one whose name matches (any letter case).
std::optional<std::vector<int>> chosenCases(const std::vector<std::string>& names, const std::string& wanted) {
  // Indexes come out in ascending order. If several cases share the wanted name, all of them are
  // kept; no match gives nullopt, never an empty list.
  std::vector<int> cases;
  for (int c = 0; c < static_cast<int>(names.size()); ++c)
    if (wanted.empty() || sameName(names[static_cast<std::size_t>(c)], wanted)) cases.push_back(c);
  if (cases.empty()) return std::nullopt;
  return cases;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

LoadResult loadOddsContent(const std::string& dir) { return dir.empty() ? loadContent() : loadContentDir(dir); }

// --- Figures shared by the text and the JSON ---

struct BestPack {
  std::string label;
  double kpPerMoney = 0.0;
};

// Finds the pack that gives the most KP per unit of money. With 100 KP for 2 and 300 KP for 5 the
// rates are 50 and 60, so the second wins. On a tie the earlier pack stays, and without a priced
// pack the label is empty and the rate 0.
BestPack bestPack(const Economy& economy) {
  BestPack best;
  for (const StorePack& pack : economy.packs) {
    // A pack without a positive cost has no meaningful rate, and a zero would divide by zero.
    if (pack.kpCost <= 0.0f) continue;
    const double rate = static_cast<double>(pack.kpValue) / pack.kpCost;
    if (rate > best.kpPerMoney) best = {pack.label, rate};
  }
  return best;
}

// Only the phone build looks the band up by tier; the other builds take PriceBand's default
// members whatever the tier.
PriceBand valueBand(OddsBuild build, std::int32_t tier) {
  return build == OddsBuild::Phone ? phonePriceBand(tier) : PriceBand{};
}

// One case's figures, shared by both output forms. `simulation` is empty when none was asked for
// and also when simulateOpenings gave none; the writers tell the two apart by their `simulated`
// argument.
struct CaseReport {
  int index = 0;
  std::string name;
  CaseOdds odds;
  std::optional<SimulatedOpenings> simulation;
  std::uint64_t seed = 0;  // of the whole run; the case draws from caseSeed(seed, index)
};

// --- Text ---

[[gnu::format(printf, 1, 2)]] std::string printed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up `args`, so the second pass needs a copy taken beforehand.
  va_list again;
  va_copy(again, args);
  // With a null buffer of size 0, vsnprintf writes nothing and returns the length the text needs.
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative length signals a formatting error and becomes an empty string instead of a huge
  // size.
  std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
  // The extra byte is the string's own terminator, which vsnprintf overwrites with another null.
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// The width leaves room for three digits and the point before the decimals. At 2 decimals it is 6,
// so 0.1234 prints as " 12.34 %"; at 4 decimals it is 8, so 0.0005 prints as "  0.0500 %".
std::string percent(double chance, int decimals = 2) {
  return printed("%*.*f %%", decimals + 4, decimals, chance * 100.0);
}

std::string money(double value) { return printed("$%.2f", value); }

void writeKinds(const Content& content, const CaseOdds& odds, std::ostream& out) {
  // The heading's 8 characters for "chance" match what percent returns at two decimals: 6 for the
  // number and 2 for the space and sign.
  out << "  Weapon kinds\n" << printed("    %4s  %-16s %8s\n", "kind", "", "chance");
  for (int k = 0; k < kKindCount; ++k) {
    const CatalogueKind& kind = content.catalogue.kinds[static_cast<std::size_t>(k)];
    out << printed("    %4d  %-16s %s\n", k, kind.label.c_str(),
                   percent(odds.kinds[static_cast<std::size_t>(k)]).c_str());
  }
}

void writeTiers(const CaseOdds& odds, std::ostream& out) {
  out << "  Tiers\n" << printed("    %4s  %-16s %8s\n", "tier", "", "chance");
  // Tiers are numbered from 1 but stored from 0, so tier 1 reads element 0.
  for (int t = 1; t <= kTierCount; ++t)
    out << printed("    %4d  %-16s %s\n", t, "", percent(odds.tiers[static_cast<std::size_t>(t - 1)]).c_str());
  // Printed only when tiers outside 1 to kTierCount have a chance. The 22 characters span the two
  // columns above, 4 + 2 + 16, so the chances stay lined up.
  if (odds.otherTierChance > 0.0) out << printed("    %-22s %s\n", "other", percent(odds.otherTierChance).c_str());
}

// Heading and row must keep the same widths. The row's last field has none because percent at 4
// decimals already returns 10 characters, the width the heading uses.
constexpr const char* kSkinColumns = "    %6s  %-24s %4s %10s  %-22s %10s\n";
constexpr const char* kSkinRow = "    %6d  %-24s %4d %10s  %-22s %s\n";

void writeSkins(const Content& content, const CaseOdds& odds, OddsBuild build, std::ostream& out) {
  out << "  Skins\n" << printed(kSkinColumns, "item", "name", "tier", "price", "value band", "chance");
  for (int k = 0; k < kKindCount; ++k) {
    const CatalogueKind& kind = content.catalogue.kinds[static_cast<std::size_t>(k)];
    for (std::size_t s = 0; s < kind.count(); ++s) {
      const PriceBand band = valueBand(build, kind.tiers[s]);
      const double price = kind.prices[s];
      // The band's ends are factors on the catalogue price: with factors 0.5 and 1.5, a $10.00
      // skin would show $5.00 .. $15.00.
      const std::string range = money(price * band.low) + " .. " + money(price * band.high);
      // The item number joins kind and skin: skin 12 of kind 3 is 3 * 1000 + 12 = 3012. It stays
      // unique while a kind has at most 1000 skins. caseJson builds the same number, so change
      // both together.
      out << printed(kSkinRow, k * 1000 + static_cast<int>(s), kind.names[s].c_str(), kind.tiers[s],
                     money(price).c_str(), range.c_str(), percent(odds.skinChance(k, s), 4).c_str());
    }
  }
}

void writeValue(const Content& content, const CaseReport& report, OddsBuild build, std::ostream& out) {
  const CaseOdds& odds = report.odds;
  const BestPack pack = bestPack(content.economy);
  out << printed("  Value band        %s .. %s\n", money(odds.minValue).c_str(), money(odds.maxValue).c_str());
  out << printed("  Expected value    %s = %.2f KP at the %s pack (%.2f KP per $1)\n",
                 money(odds.expectedValue).c_str(), odds.expectedKp, pack.label.c_str(), pack.kpPerMoney);
  // Only phone openings are set against a price. An expected 80 KP against a price of 100 KP reads
  // as 0.800, or 80.0 % of the price.
  if (build == OddsBuild::Phone)
    out << printed("  Against price     %.2f KP / %.0f KP = %.3f (%.1f %% of the price)\n", odds.expectedKp, odds.price,
                   odds.evRatio, odds.evRatio * 100.0);
  else
    out << "  Against price     openings are free in the " << buildName(build) << " build\n";
}

// A p-value equal to the threshold counts as consistent, in line with the >= in fitJson.
std::string verdict(const GoodnessOfFit& fit) {
  return fit.pValue < kOddsSignificance ? "DIFFERS from the exact odds" : "consistent with the exact odds";
}

void writeFit(const GoodnessOfFit& fit, std::ostream& out) {
  out << printed("    chi-square %.2f with %d degrees of freedom, p = %.4f: %s (threshold p < %g)\n", fit.statistic,
                 fit.degreesOfFreedom, fit.pValue, verdict(fit).c_str(), kOddsSignificance);
}

// N ties both arrays to the same length at compile time. `label` is called with the zero-based
// index and must return a std::string, because its c_str() is taken within the same statement.
template <std::size_t N, class Label>
void writeComparison(std::span<const std::int64_t, N> observed, const std::array<double, N>& chances,
                     std::int64_t openings, Label label, std::ostream& out) {
  out << printed("    %-18s %12s %12s  %8s  %8s\n", "", "expected", "observed", "exact", "observed");
  for (std::size_t i = 0; i < N; ++i) {
    // The share falls back to 0 when there were no openings. The expected count in the row below
    // is the chance times the openings: 0.25 over 1000 openings gives 250.0.
    const double share = openings > 0 ? static_cast<double>(observed[i]) / static_cast<double>(openings) : 0.0;
    out << printed("    %-18s %12.1f %12lld  %s  %s\n", label(i).c_str(), chances[i] * static_cast<double>(openings),
                   static_cast<long long>(observed[i]), percent(chances[i]).c_str(), percent(share).c_str());
  }
  // The test gets the raw counts, not the rounded shares printed above it.
  writeFit(goodnessOfFit(observed, chances), out);
}

void writeSimulation(const Content& content, const CaseReport& report, std::ostream& out) {
  // Called only when a simulation was asked for, so an empty result means the case could not be
  // simulated, and the text says why.
  if (!report.simulation) {
    out << "  Simulation        none: the streaming scene's cases 0..3 draw the won kind at the final step only\n";
    return;
  }
  const SimulatedOpenings& sim = *report.simulation;
  out << printed("  Simulated %lld openings (seed %llu)\n", static_cast<long long>(sim.openings),
                 static_cast<unsigned long long>(report.seed));
  out << "  Weapon kinds\n";
  writeComparison<kKindCount>(
      sim.kinds, report.odds.kinds, sim.openings,
      [&](std::size_t k) { return printed("%2zu  %s", k, content.catalogue.kinds[k].label.c_str()); }, out);
  out << "  Tiers\n";
  // The index counts from 0, so the label adds 1 to name the tier as writeTiers does.
  writeComparison<kTierCount>(
      sim.tiers, report.odds.tiers, sim.openings, [](std::size_t t) { return printed("tier %zu", t + 1); }, out);
  // Openings counted in otherTiers or nothingWon have no row in the tables above, so they get
  // lines of their own, and only when there were some.
  if (sim.otherTiers > 0) out << printed("    other tiers: %lld\n", static_cast<long long>(sim.otherTiers));
  if (sim.nothingWon > 0)
    out << printed("    %lld openings won nothing (no row, candidate or knife)\n",
                   static_cast<long long>(sim.nothingWon));
  // The sum is divided by all openings, those that won nothing included, and compared with the
  // exact expected value.
  const double mean = sim.openings > 0 ? sim.valueSum / static_cast<double>(sim.openings) : 0.0;
  out << printed("  Mean recorded value %s (exact %s)\n", money(mean).c_str(),
                 money(report.odds.expectedValue).c_str());
}

void writeCaseText(const Content& content, const CaseReport& report, OddsBuild build, bool simulated,
                   std::ostream& out) {
  out << report.name << " (case " << report.index << ", " << buildName(build) << " build";
  if (build == OddsBuild::Phone) out << printed(", %.0f KP", report.odds.price);
  out << ")\n";
  writeKinds(content, report.odds, out);
  writeTiers(report.odds, out);
  writeSkins(content, report.odds, build, out);
  writeValue(content, report, build, out);
  // `simulated` says a simulation was asked for, not that there is one; writeSimulation handles
  // the empty case.
  if (simulated) writeSimulation(content, report, out);
}

// --- JSON ---

Json fitJson(const GoodnessOfFit& fit) {
  // An initializer list of name and value pairs becomes a JSON object. The statistic is added
  // afterwards, so it comes last in the ordered document.
  Json j = {{"degreesOfFreedom", fit.degreesOfFreedom},
            {"pValue", fit.pValue},
            {"consistent", fit.pValue >= kOddsSignificance}};
  // JSON has no infinity: an impossible draw shows as a null statistic.
  j["chiSquare"] = std::isfinite(fit.statistic) ? Json(fit.statistic) : Json(nullptr);
  return j;
}

// report.simulation must hold a value, since it is dereferenced at once; caseJson tests it before
// calling.
Json simulationJson(const CaseReport& report) {
  const SimulatedOpenings& sim = *report.simulation;
  Json kinds = Json::array();
  for (std::size_t k = 0; k < kKindCount; ++k)
    kinds.push_back({{"kind", k},
                     {"expected", report.odds.kinds[k] * static_cast<double>(sim.openings)},
                     {"observed", sim.kinds[k]}});
  Json tiers = Json::array();
  for (std::size_t t = 0; t < kTierCount; ++t)
    tiers.push_back({{"tier", t + 1},
                     {"expected", report.odds.tiers[t] * static_cast<double>(sim.openings)},
                     {"observed", sim.tiers[t]}});
  return {{"openings", sim.openings},
          {"seed", report.seed},
          {"kinds", kinds},
          {"kindFit", fitJson(goodnessOfFit(sim.kinds, report.odds.kinds))},
          {"tiers", tiers},
          {"tierFit", fitJson(goodnessOfFit(sim.tiers, report.odds.tiers))},
          {"otherTiers", sim.otherTiers},
          {"nothingWon", sim.nothingWon},
          {"meanValue", sim.openings > 0 ? sim.valueSum / static_cast<double>(sim.openings) : 0.0}};
}

// Builds the figures writeCaseText prints, but as unrounded numbers under fixed names. Kinds and
// skins are filled in one pass over the catalogue, so skins come out grouped by kind.
Json caseJson(const Content& content, const CaseReport& report, OddsBuild build, bool simulated) {
  const CaseOdds& odds = report.odds;
  Json kinds = Json::array();
  Json skins = Json::array();
  for (int k = 0; k < kKindCount; ++k) {
    const CatalogueKind& kind = content.catalogue.kinds[static_cast<std::size_t>(k)];
    kinds.push_back({{"kind", k}, {"label", kind.label}, {"chance", odds.kinds[static_cast<std::size_t>(k)]}});
    for (std::size_t s = 0; s < kind.count(); ++s) {
      const PriceBand band = valueBand(build, kind.tiers[s]);
      const double price = kind.prices[s];
      skins.push_back({{"itemNumber", k * 1000 + static_cast<int>(s)},
                       {"kind", k},
                       {"name", kind.names[s]},
                       {"tier", kind.tiers[s]},
                       {"price", price},
                       {"valueLow", price * band.low},
                       {"valueHigh", price * band.high},
                       {"chance", odds.skinChance(k, s)}});
    }
  }
  Json tiers = Json::array();
  // Tiers carry their number from 1, as in the text, although the array starts at 0.
  for (std::size_t t = 0; t < kTierCount; ++t) tiers.push_back({{"tier", t + 1}, {"chance", odds.tiers[t]}});
  const BestPack pack = bestPack(content.economy);
  Json j = {{"index", report.index},
            {"name", report.name},
            {"price", odds.price},
            {"kinds", kinds},
            {"tiers", tiers},
            {"otherTierChance", odds.otherTierChance},
            {"skins", skins},
            {"value", {{"min", odds.minValue}, {"max", odds.maxValue}}},
            {"expected",
             {{"money", odds.expectedValue},
              {"kp", odds.expectedKp},
              {"bestPack", pack.label},
              {"kpPerMoney", pack.kpPerMoney},
              {"ratio", odds.evRatio}}}};
  // The key is left out when no simulation was asked for, and null when one was asked for but the
  // case has none.
  if (simulated) j["simulation"] = report.simulation ? simulationJson(report) : Json(nullptr);
  return j;
}

// --- Running ---

// Reports every 5 % of a case's openings on one terminal line, and clears it at the end.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool shown, std::string name, std::int64_t total)
      : err_(err), shown_(shown), name_(std::move(name)), total_(total) {}
  // The destructor wipes the terminal line, so a copy would wipe it a second time; callers pass
  // this object by reference.
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() {
    // Overwrites the line with blanks: "simulating ", ": " and "100%" take 11 + 2 + 4 = 17
    // characters besides the name, so 20 more than the name covers it. Nothing is wiped if nothing
    // was printed.
    if (shown_ && printed_ >= 0) err_ << '\r' << std::string(name_.size() + 20, ' ') << '\r' << std::flush;
  }

  // Takes the openings done so far, not an increase. It reads and updates printed_ without a lock,
  // so calls must not overlap.
  void operator()(std::int64_t done) {
    if (!shown_ || total_ <= 0) return;
    // Every step passed is printed, however far one report jumps, so the line reads the same
    // whatever the threads' pace.
    const int step = static_cast<int>(done * 100 / total_) / kProgressStepPercent * kProgressStepPercent;
    // The first call starts at 0. If 10 was the last step printed and a report reaches 25, the
    // loop prints 15, 20 and 25.
    for (int shown = printed_ < 0 ? 0 : printed_ + kProgressStepPercent; shown <= step; shown += kProgressStepPercent)
      err_ << "\rsimulating " << name_ << ": " << shown << '%';
    // A report below the last step prints nothing and does not move the mark back.
    if (step > printed_) printed_ = step;
    err_ << std::flush;
  }

 private:
  std::ostream& err_;
  bool shown_;
  std::string name_;
  std::int64_t total_;
  int printed_ = -1;
};

std::uint64_t systemSeed() {
  std::random_device device;
  // random_device yields 32 bits at a time, so two draws make up the halves of the 64-bit seed.
  return (static_cast<std::uint64_t>(device()) << 32) | device();
}

unsigned simulationThreads(const OddsOptions& options) {
  // hardware_concurrency returns 0 when the number of cores is unknown, hence the minimum of 1.
  return options.threads > 0 ? options.threads : std::max(std::thread::hardware_concurrency(), 1U);
}

// Each case draws from its own generator, so one case's figures do not depend on which other
// cases were simulated with it.
std::uint64_t caseSeed(std::uint64_t seed, int caseIndex) { return seed + static_cast<std::uint64_t>(caseIndex); }

}  // namespace

// CLI11 writes into `options` during parsing, so the caller must keep it alive until then and pass
// the same object to oddsCommand.
CLI::App* addOddsCommand(CLI::App& app, OddsOptions& options) {
  CLI::App* odds = app.add_subcommand("odds", "Print the exact odds of the cases, and simulate openings");
  odds->footer(
      "For each case: the chance of every weapon kind, tier and skin, the band a won value is drawn from,\n"
      "and the expected value against the price (in KP at the best store pack).\n"
      "--simulate N opens each case N times through the game's own draw code and compares the kinds and\n"
      "tiers won with the exact odds by a chi-square test (p below 0.001 reads as a difference), on every\n"
      "core (--threads K to choose); one seed gives the same figures whatever the number of threads.\n"
      "Desktop and streaming openings are free and record the catalogue price. The streaming scene's\n"
      "cases 0..3 show their exact final-step odds; they are not simulated.");
  // The name cannot be checked during parsing, because the valid ones depend on the content and
  // the build; oddsCommand does it.
  odds->add_option("--case", options.caseName, "Only this case, by name (any letter case)");
  odds->add_flag("--json", options.json, "Print one JSON document instead of text");
  odds->add_option("--simulate", options.simulate, "Openings to simulate per case");
  odds->add_option("--seed", options.seed, "Seed of the simulation (default: drawn from the system and printed)");
  odds->add_option("--threads", options.threads, "Threads that share the simulation (default: one per core)")
      ->check(CLI::PositiveNumber);
  odds->add_option("--build", options.build, "Whose tier weights and case names")
      ->check(CLI::IsMember({"phone", "desktop", "streaming"}))
      ->capture_default_str();
  odds->add_option("--content", options.contentDir, "Content folder (default: the content built in)")
      ->check(CLI::ExistingDirectory);
  // Progress is on only when standard error is a terminal, which keeps carriage returns out of a
  // redirected log. It is decided here, so a caller filling OddsOptions itself makes its own
  // choice.
  options.progress = isatty(STDERR_FILENO) != 0;
  return odds;
}

// All checks come before the first write to `out`, so a refused run leaves it empty and explains
// itself on `err`.
int oddsCommand(const OddsOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<OddsBuild> build = parseOddsBuild(options.build);
  if (!build) {
    err << "casesim odds: unknown build '" << options.build << "' (expected phone, desktop or streaming)\n";
    return 1;
  }
  // An absent value means no simulation, while zero or a negative count is refused.
  if (options.simulate && *options.simulate <= 0) {
    err << "casesim odds: --simulate needs a positive number of openings\n";
    return 1;
  }
  const LoadResult loaded = loadOddsContent(options.contentDir);
  // Errors are printed before ok() is asked, so they show whatever its answer.
  for (const std::string& e : loaded.errors) err << "casesim: " << e << '\n';
  if (!loaded.ok()) return 1;
  const Content& content = loaded.content;

  const std::vector<std::string>& names = caseNames(content, *build);
  const std::optional<std::vector<int>> cases = chosenCases(names, options.caseName);
  if (!cases) {
    err << "casesim odds: no case named '" << options.caseName << "' in the " << buildName(*build)
        << " build (cases: " << joined(names) << ")\n";
    return 1;
  }

  // One seed serves the whole run: the given one, or a drawn one if there is a simulation to feed.
  // It is printed with the results, so passing it back through --seed repeats the figures. Without
  // a simulation the 0 is not used.
  const std::uint64_t seed = options.seed ? *options.seed : (options.simulate ? systemSeed() : 0);
  Json document = {{"build", buildName(*build)}, {"cases", Json::array()}};
  bool first = true;
  for (int c : *cases) {
    // The values follow the order of CaseReport's members; the last two stay empty and 0 unless a
    // simulation is run.
    CaseReport report{c, names[static_cast<std::size_t>(c)], caseOdds(content, c, *build), std::nullopt, 0};
    if (options.simulate) {
      report.seed = seed;
      // Lives only inside this block, so its destructor clears the progress line before the case's
      // results are written.
      ProgressLine progress(err, options.progress, report.name, *options.simulate);
      // The report keeps the run's seed while the plan gets the case's own: seed 7 gives case 2
      // the seed 9, whether or not other cases are run.
      const SimulationPlan plan{*options.simulate, caseSeed(seed, c), simulationThreads(options)};
      // Passed by reference because ProgressLine cannot be copied and has to remember the last
      // step between calls.
      report.simulation = simulateOpenings(content, c, *build, plan, std::ref(progress));
    }
    if (options.json) {
      document["cases"].push_back(caseJson(content, report, *build, options.simulate.has_value()));
      continue;
    }
    // A blank line separates cases, with none before the first or after the last.
    if (!first) out << '\n';
    first = false;
    writeCaseText(content, report, *build, options.simulate.has_value(), out);
  }
  // Written once after the loop, so several cases still form a single valid document.
  if (options.json) out << document.dump(2) << '\n';
  return 0;
}

}  // namespace casesim
