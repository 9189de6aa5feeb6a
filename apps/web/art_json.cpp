#include "art_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace casesim::web {

namespace {

// The escapes of a JSON dump that are shorter than \u00XX.
const char* shortEscape(char c) {
  switch (c) {
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      return nullptr;
  }
}

// The text is written straight into one string: a tree of JSON values for the whole book, built
// and then dumped, cost as much as the rest of the module's start. Keys go in the order a JSON
// object sorts them, numbers in nlohmann's shortest form of the double, so the text is the one
// such a tree dumps.
class ArtWriter {
 public:
  std::string take() { return std::move(out_); }

  void raw(std::string_view text) { out_ += text; }

  // Runs of characters that need no escape go in whole: one call a character was most of the cost.
  void string(std::string_view text) {
    out_ += '"';
    std::size_t plain = 0;  // where the run not yet written starts
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const auto byte = static_cast<unsigned char>(c);
      if (c != '"' && c != '\\' && byte >= 0x20) {
        continue;
      }
      out_.append(text.data() + plain, i - plain);
      plain = i + 1;
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (const char* shortForm = shortEscape(c)) {
        out_ += shortForm;
      } else {
        std::array<char, 8> escaped{};
        std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
        out_ += escaped.data();
      }
    }
    out_.append(text.data() + plain, text.size() - plain);
    out_ += '"';
  }

  // A float as the double it widens to, as a JSON tree holds it; null where it is not finite.
  void number(float value) {
    const double wide = value;
    if (!std::isfinite(wide)) {
      out_ += "null";
      return;
    }
    std::array<char, 64> text{};
    const char* end = nlohmann::detail::to_chars(text.data(), text.data() + text.size(), wide);
    out_.append(text.data(), static_cast<std::size_t>(end - text.data()));
  }

  void number(std::int32_t value) { out_ += std::to_string(value); }

  void key(std::string_view name) {
    string(name);
    out_ += ':';
  }

 private:
  std::string out_;
};

// "#rrggbbaa" in lower-case hex digits.
std::string hexColor(const Color& c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const float v : {c.r, c.g, c.b, c.a}) {
    const auto byte = static_cast<unsigned>(std::lround((std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f)) * 255.0f));
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string_view patternName(Pattern p) {
  switch (p) {
    case Pattern::Solid:
      return "solid";
    case Pattern::Gradient:
      return "gradient";
    case Pattern::Stripes:
      return "stripes";
    case Pattern::Camo:
      return "camo";
    case Pattern::Hex:
      return "hex";
    case Pattern::Dots:
      return "dots";
    case Pattern::Waves:
      return "waves";
    case Pattern::Marble:
      return "marble";
  }
  // Reached only by a value outside the enumerators, which is then drawn as a plain fill.
  return "solid";
}

void writeFill(ArtWriter& w, const Fill& fill) {
  w.raw("{");
  w.key("angle");
  w.number(fill.angle);
  w.raw(",");
  w.key("colors");
  w.raw("[");
  for (std::size_t k = 0; k < fill.colors.size(); ++k) {
    if (k > 0) w.raw(",");
    w.string(hexColor(fill.colors[k]));
  }
  w.raw("],");
  w.key("pattern");
  w.string(patternName(fill.pattern));
  w.raw(",");
  w.key("scale");
  w.number(fill.scale);
  w.raw(",");
  w.key("seed");
  w.number(fill.seed);
  w.raw("}");
}

void writeLayer(ArtWriter& w, const ArtLayer& layer) {
  w.raw("{");
  w.key("fill");
  writeFill(w, layer.fill);
  const std::pair<std::string_view, float> before[] = {{"opacity", layer.opacity}, {"scale", layer.scale}};
  for (const auto& [name, value] : before) {
    w.raw(",");
    w.key(name);
    w.number(value);
  }
  w.raw(",");
  w.key("shape");
  w.string(layer.shape);
  w.raw(",");
  w.key("stroke");
  w.string(hexColor(layer.stroke));
  const std::pair<std::string_view, float> after[] = {
      {"strokeWidth", layer.strokeWidth}, {"x", layer.x}, {"y", layer.y}};
  for (const auto& [name, value] : after) {
    w.raw(",");
    w.key(name);
    w.number(value);
  }
  w.raw("}");
}

}  // namespace

std::string artBookJson(const ArtBook& art) {
  ArtWriter w;
  w.raw("{");
  w.key("shapes");
  w.raw("{");
  bool first = true;
  for (const auto& [id, shape] : art.shapes) {
    if (!std::exchange(first, false)) w.raw(",");
    w.key(id);
    w.string(shape.d);
  }
  w.raw("},");
  w.key("sprites");
  w.raw("{");
  first = true;
  for (const auto& [id, sprite] : art.sprites) {
    if (!std::exchange(first, false)) w.raw(",");
    w.key(id);
    w.raw("[");
    for (std::size_t k = 0; k < sprite.layers.size(); ++k) {
      if (k > 0) w.raw(",");
      writeLayer(w, sprite.layers[k]);
    }
    w.raw("]");
  }
  w.raw("}}");
  return w.take();
}

}  // namespace casesim::web
