/*
 * Turns a draw list into the text of one SVG document. renderSvg() writes the header and a dark
 * ground, then takes the items in list order, so later ones paint over earlier ones, and hands
 * each to the append function for its kind. Those functions share nothing but the output string
 * they add to. Texts and sprite names pass through escapeXml(), while what a sprite painter
 * returns goes in as it is and so has to be well-formed markup.
 */
#include "platform/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/game_object.h"

namespace casesim {

namespace {

std::string escapeXml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // XML has no way to carry the other control characters, so they are left out.
      case '\t':
      case '\n':
      case '\r':
        out += ch;
        break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
        // and be dropped as control characters.
        if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
    }
  }
  return out;
}

// Attribute numbers always use a decimal point, whatever locale the process runs in.
std::string num(float v) {
  char buf[64];
  // NaN and infinity are no SVG numbers, so they become 0.0. One decimal is kept: 12.34 gives
  // 12.3. The largest float has 39 digits before the point, so the buffer is long enough.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0f, std::chars_format::fixed, 1);
  return std::string(buf, ec == std::errc{} ? end : buf);
}

std::string rectAttrs(const Rect& r) {
  return "x=\"" + num(r.x) + "\" y=\"" + num(r.y) + "\" width=\"" + num(r.w) + "\" height=\"" + num(r.h) + "\"";
}

const char* anchorOf(TextAlign a) {
  switch (a) {
    case TextAlign::TopLeft:
    case TextAlign::Left:
    case TextAlign::BottomLeft:
      return "start";
    case TextAlign::TopRight:
    case TextAlign::Right:
    case TextAlign::BottomRight:
      return "end";
    default:
      return "middle";
  }
}

// Start and end text keeps 8 units off its edge. A rectangle at x 100, 200 wide, gives 108 for
// start, 292 for end and 200 for middle.
float anchorX(const Rect& r, TextAlign a) {
  const std::string_view anchor = anchorOf(a);
  if (anchor == "start") return r.x + 8;
  if (anchor == "end") return r.x + r.w - 8;
  return r.x + r.w / 2;
}

// The vertical third the text block belongs to: 0 top, 1 middle, 2 bottom.
int rowOf(TextAlign a) {
  switch (a) {
    case TextAlign::TopLeft:
    case TextAlign::Top:
    case TextAlign::TopRight:
      return 0;
    case TextAlign::BottomLeft:
    case TextAlign::Bottom:
    case TextAlign::BottomRight:
      return 2;
    default:
      return 1;
  }
}

void appendText(std::string& out, const DrawItem& item) {
  // Lines are split at line breaks alone and never wrapped here, so text that should wrap must
  // arrive with its breaks in it.
  std::vector<std::string_view> lines;
  std::string_view rest = item.text;
  for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
    lines.push_back(rest.substr(0, nl));
  lines.push_back(rest);
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  // Two lines of size 20 make a block 48 high. Centred in a rectangle at y 100, 100 high, it
  // starts at 126, with baselines at 145 and 169.
  const float lineHeight = item.fontSize * 1.2f;
  const float block = lineHeight * static_cast<float>(lines.size());
  float top = item.rect.y;
  if (rowOf(item.align) == 1) top += (item.rect.h - block) / 2;
  if (rowOf(item.align) == 2) top += item.rect.h - block;
  out += "<text font-family=\"Inter, sans-serif\" font-size=\"" + num(item.fontSize) + "\" fill=\"" +
         cssColor(item.color) + "\" text-anchor=\"" + anchorOf(item.align) + "\"" +
         (item.bold ? " font-weight=\"bold\"" : "") + ">";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float baseline = top + lineHeight * static_cast<float>(i) + item.fontSize * 0.95f;
    out += "<tspan x=\"" + num(anchorX(item.rect, item.align)) + "\" y=\"" + num(baseline) + "\">" +
           escapeXml(lines[i]) + "</tspan>";
  }
  out += "</text>\n";
}

void appendBox(std::string& out, const DrawItem& item, const SvgSpritePainter& painter) {
  if (!item.sprite.empty() && painter) {
    const std::string painted = painter(item.sprite, item.rect, item.color);
    // An empty answer means the painter has nothing for this sprite, so the plain box below stands
    // in for it.
    if (!painted.empty()) {
      out += painted;
      return;
    }
  }
  out += "<rect " + rectAttrs(item.rect) + " fill=\"" + cssColor(item.color) + "\"/>\n";
  // The sprite's name is written only on boxes with room for it.
  if (!item.sprite.empty() && item.rect.w >= 40 && item.rect.h >= 20)
    out += "<text font-family=\"monospace\" font-size=\"14\" fill=\"#000000aa\" x=\"" + num(item.rect.x + 4) +
           "\" y=\"" + num(item.rect.y + 16) + "\">" + escapeXml(item.sprite) + "</text>\n";
}

void appendSlider(std::string& out, const DrawItem& item) {
  out += "<rect " + rectAttrs(item.rect) + " rx=\"" + num(item.rect.h / 2) + "\" fill=\"" + cssColor(item.color) +
         "\"/>\n";
  const float span = item.sliderMax - item.sliderMin;
  // An empty or reversed range counts as 0, which also avoids dividing by zero. With a range of 0
  // to 10, the value 2.5 fills 50 of 200 units.
  const float t = span > 0 ? std::clamp((item.sliderValue - item.sliderMin) / span, 0.0f, 1.0f) : 0.0f;
  Rect fill = item.rect;
  fill.w *= t;
  if (fill.w > 0)
    out += "<rect " + rectAttrs(fill) + " rx=\"" + num(item.rect.h / 2) + "\" fill=\"" + cssColor(item.fillColor) +
           "\"/>\n";
}

// The keyboard's ring: a light line inside a dark one, seen on light and dark ground alike.
void appendFocusRing(std::string& out, const DrawItem& item) {
  const std::string at = rectAttrs(item.rect) + " rx=\"16\" fill=\"none\" stroke=\"";
  // The wide stroke must come first: the narrow one then covers its middle and leaves 3 units
  // showing on either side.
  out += "<rect " + at + cssColor(item.fillColor) + "\" stroke-width=\"12\"/>\n";
  out += "<rect " + at + cssColor(item.color) + "\" stroke-width=\"6\"/>\n";
}

}  // namespace

std::string cssColor(const Color& c) {
  // Clamping first keeps each channel within two hex digits; 0.5 becomes 128, written 80.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

std::string renderSvg(const DrawList& list, const SvgSpritePainter& painter) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(list.canvas.x) + "\" height=\"" +
                    num(list.canvas.y) + "\" viewBox=\"0 0 " + num(list.canvas.x) + " " + num(list.canvas.y) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#101018\"/>\n";
  // Clip ids must be unique within the document, so the number grows with each clipped item.
  int clipId = 0;
  for (const DrawItem& item : list.items) {
    // A clip without width means the item is drawn unclipped. Otherwise a group carries the clip,
    // since one item may write several elements.
    const bool clipped = item.clip.w > 0;
    if (clipped) {
      out += "<clipPath id=\"c" + std::to_string(clipId) + "\"><rect " + rectAttrs(item.clip) +
             "/></clipPath><g clip-path=\"url(#c" + std::to_string(clipId) + ")\">\n";
      ++clipId;
    }
    switch (item.kind) {
      case DrawItem::Kind::Text:
        appendText(out, item);
        break;
      case DrawItem::Kind::Slider:
        appendSlider(out, item);
        break;
      case DrawItem::Kind::Image:
      case DrawItem::Kind::Mesh:
        appendBox(out, item, painter);
        break;
      case DrawItem::Kind::Focus:
        appendFocusRing(out, item);
        break;
    }
    if (clipped) out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace casesim
