#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace CLI {  // NOLINT(readability-identifier-naming): CLI11 names it so
class App;
}

namespace casesim {

struct OddsOptions {
  std::string caseName;  // empty: every case of the build
  bool json = false;
  std::optional<std::int64_t> simulate;  // openings per case
  std::optional<std::uint64_t> seed;     // empty: one drawn from the system, and printed
  unsigned threads = 0;                  // 0: one per core
  std::string build = "phone";
  std::string contentDir;  // empty: the content built into the program
  bool progress = false;   // percentages on `err` while simulating (set when stderr is a terminal)
};

// Registers `odds` with its options on the program's command line.
CLI::App* addOddsCommand(CLI::App& app, OddsOptions& options);

// Exact odds of every case (or the one named) and, if asked, a simulation of openings. Results go
// to `out`, errors and progress to `err`; returns the exit code.
int oddsCommand(const OddsOptions& options, std::ostream& out, std::ostream& err);

}  // namespace casesim
