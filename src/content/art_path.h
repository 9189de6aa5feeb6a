#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"

namespace casesim {

// Parses the subset of SVG path syntax the art uses: absolute M, L, Q, C and Z, numbers
// separated by spaces or commas, every coordinate within the unit box. On failure returns false
// and says why in `why`.
bool parseArtPath(std::string_view d, std::vector<PathCommand>& out, std::string& why);

// How many numbers a command takes (M and L 2, Q 4, C 6, Z 0); -1 for an unknown letter.
int pathCommandArity(char op);

}  // namespace casesim
