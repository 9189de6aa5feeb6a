#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/draw_list.h"

namespace casesim {

// Paints a sprite into `rect` as SVG markup; empty means "draw the labelled box".
using SvgSpritePainter = std::function<std::string(std::string_view sprite, const Rect& rect, const Color& tint)>;

// The frame's draw list as a standalone SVG document of the reference canvas.
std::string renderSvg(const DrawList& list, const SvgSpritePainter& painter = {});

std::string cssColor(const Color& c);

}  // namespace casesim
