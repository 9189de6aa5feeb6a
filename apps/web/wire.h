#pragma once

#include <string>

namespace casesim::web {

// What the module and the page's shell must agree on, from the module's own tables, as JSON:
// the draw-record layout and item kinds, the answers about a new draw list, the clip ids, the
// record codec's constants, and a few numbers of the art's pattern generator. The build writes
// the constants into the shell's wire.js; tests hold the shell's copies of the rest to them.
std::string wireJson();

}  // namespace casesim::web
