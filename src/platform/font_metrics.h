#pragma once

#include <cstddef>
#include <cstdint>

// The advance widths of the game's font (Inter), made at build time from the same font files
// the site ships, so the engine measures a label as the browser paints it. The browser paints
// without kerning, so advances alone give the width.
namespace casesim::font {

struct Advance {
  char32_t codepoint;
  std::uint16_t units;
};

struct Face {
  int unitsPerEm;
  std::uint16_t fallback;   // the advance of a character the table lacks
  const Advance* advances;  // sorted by codepoint
  std::size_t count;
};

const Face& regular();
const Face& bold();

}  // namespace casesim::font
