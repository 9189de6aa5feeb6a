#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/rendering.h"

namespace casesim::testing {

// One line per item of the engine's draw list with everything a painter uses of it (the kind,
// rect, clip, colour, sprite, text, font, rotation and the animator's flags), so two lists
// compare item for item whatever objects they came from.
inline std::vector<std::string> drawnItems(Engine& engine) {
  std::vector<std::string> out;
  for (const DrawItem& item : engine.drawList().items) {
    std::string flags;
    if (item.animator)
      for (const auto& [name, on] : item.animator->parameters()) flags += name + (on ? "+" : "-");
    char line[512];
    std::snprintf(line, sizeof line,
                  "kind=%d rect=%g,%g,%g,%g clip=%g,%g,%g,%g color=%g,%g,%g,%g fill=%g,%g,%g,%g size=%g align=%d "
                  "bold=%d rotation=%g layer=%d",
                  static_cast<int>(item.kind), item.rect.x, item.rect.y, item.rect.w, item.rect.h, item.clip.x,
                  item.clip.y, item.clip.w, item.clip.h, item.color.r, item.color.g, item.color.b, item.color.a,
                  item.fillColor.r, item.fillColor.g, item.fillColor.b, item.fillColor.a, item.fontSize,
                  static_cast<int>(item.align), item.bold, item.rotation, static_cast<int>(item.layer));
    out.push_back(std::string(line) + " sprite=" + std::string(item.sprite) + " text=" + std::string(item.text) +
                  " animator=" + (item.animator ? flags : "none"));
  }
  return out;
}

}  // namespace casesim::testing
