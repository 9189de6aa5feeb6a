#pragma once

#include <string>

#include "content/content.h"

namespace casesim::web {

// The art book as the painter takes it, sent once at start:
//   {"shapes": {ID: "M0.1 0.2 L...", ...},
//    "sprites": {ID: [{"shape", "fill": {"pattern", "colors": ["#rrggbbaa", ...], "angle", "scale",
//                      "seed"}, "stroke", "strokeWidth", "x", "y", "scale", "opacity"}, ...], ...}}
std::string artBookJson(const ArtBook& art);

}  // namespace casesim::web
