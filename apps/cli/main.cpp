#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"casesim: scripted play, odds, content checks and save files for the case-opening game"};
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
