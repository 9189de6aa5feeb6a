/*
 * Checks the SVG text that renderSvg produces from draw lists: that it is well-formed XML, and
 * that text, boxes, clips, sprites and colours come out with the expected numbers. A small
 * hand-written XML checker comes first and is itself tested, since most of the later tests rest on
 * it. Those tests build a DrawList by hand, or take one from a running scene, render it, run the
 * checker over the result and then look for particular fragments with string searches and regular
 * expressions.
 */
#include "platform/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "support/test_game.h"

namespace casesim {
namespace {

// A small XML well-formedness check: balanced elements under one root, quoted attributes, known
// entities, no stray '<' or '&' and no characters XML cannot carry. Empty when well-formed.
class XmlChecker {
 public:
  // The checker keeps a view, so the document has to outlive it.
  explicit XmlChecker(std::string_view doc) : doc_(doc) {}

  // Returns the first problem found, with the offset reached for faults inside the text. Every
  // pass of the loop either moves pos_ forward or returns a problem, so it ends. Elements still
  // open and the number of roots can be judged only once the input is used up.
  std::string problem() {
    // Reading the bytes as unsigned matters: in a signed char, the bytes of a multi-byte UTF-8
    // character are negative and would pass for control characters.
    for (unsigned char ch : doc_)
      if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') return "control character";
    while (pos_ < doc_.size()) {
      std::string p = doc_[pos_] == '<' ? markup() : text();
      if (!p.empty()) return p + " at " + std::to_string(pos_);
    }
    if (!open_.empty()) return "unclosed <" + open_.back() + ">";
    if (roots_ != 1) return "not one root element";
    return {};
  }

 private:
  // Called with pos_ on a '<'. The special openings are tried before the plain start tag, because
  // none of '?', '!' and '/' can begin a name here. Other declarations, such as a DOCTYPE,
  // therefore end as a bad element name.
  std::string markup() {
    if (doc_.substr(pos_, 2) == "<?") return skipPast("?>");
    if (doc_.substr(pos_, 4) == "<!--") return skipPast("-->");
    if (doc_.substr(pos_, 2) == "</") {
      pos_ += 2;
      const std::string name = readName();
      skipSpace();
      if (!eat('>')) return "bad end tag";
      // The stack's top is the one element that may close now, so "<a><b></a></b>" fails at "</a>"
      // while b is still open.
      if (open_.empty() || open_.back() != name) return "mismatched </" + name + ">";
      open_.pop_back();
      return {};
    }
    ++pos_;
    const std::string name = readName();
    if (name.empty()) return "bad element name";
    // An element that starts while nothing is open is a root. "<a/><b/>" counts two, which
    // problem() reports at the end.
    if (open_.empty()) ++roots_;
    std::set<std::string> attributes;
    for (;;) {
      // Whether space was skipped is remembered, because it is optional before "/>" or ">" but
      // required before an attribute.
      const bool spaced = skipSpace();
      // A self-closed element is complete here and never goes on the stack.
      if (doc_.substr(pos_, 2) == "/>") {
        pos_ += 2;
        return {};
      }
      if (eat('>')) {
        open_.push_back(name);
        return {};
      }
      if (!spaced) return "attributes must be separated";
      const std::string attribute = readName();
      if (attribute.empty() || !eat('=')) return "bad attribute in <" + name + ">";
      if (!attributes.insert(attribute).second) return "repeated attribute " + attribute;
      if (pos_ >= doc_.size() || (doc_[pos_] != '"' && doc_[pos_] != '\'')) return "unquoted attribute " + attribute;
      const char quote = doc_[pos_++];
      // The value runs to the next quote of the same kind, so the other kind may appear inside it.
      const std::size_t end = doc_.find(quote, pos_);
      if (end == std::string_view::npos) return "unterminated attribute";
      const std::string_view value = doc_.substr(pos_, end - pos_);
      if (value.find('<') != std::string_view::npos) return "'<' in attribute " + attribute;
      if (std::string p = entities(value); !p.empty()) return p;
      pos_ = end + 1;
    }
  }

  std::string text() {
    // find gives npos, the largest size_t, when no '<' follows, and min turns that into the end of
    // the document.
    const std::size_t end = std::min(doc_.find('<', pos_), doc_.size());
    const std::string_view chars = doc_.substr(pos_, end - pos_);
    // White space is allowed around the root, such as the newline that ends a file.
    if (open_.empty() && chars.find_first_not_of(" \t\r\n") != std::string_view::npos) return "text outside the root";
    pos_ = end;
    return entities(chars);
  }

  // Checks that every '&' starts a known named or numeric reference. The regex is tried on a copy
  // of at most 12 characters and must match at its first one, so the "& chips" of "fish & chips"
  // is refused even if a valid entity comes soon after.
  static std::string entities(std::string_view s) {
    static const std::regex entity("&(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);");
    for (std::size_t at = s.find('&'); at != std::string_view::npos; at = s.find('&', at + 1)) {
      const std::string rest(s.substr(at, 12));
      if (!std::regex_search(rest, entity, std::regex_constants::match_continuous)) return "bad entity " + rest;
    }
    return {};
  }

  std::string skipPast(std::string_view end) {
    const std::size_t at = doc_.find(end, pos_);
    if (at == std::string_view::npos) return "unterminated markup";
    pos_ = at + end.size();
    return {};
  }
  bool skipSpace() {
    const std::size_t start = pos_;
    while (pos_ < doc_.size() && std::string_view(" \t\r\n").find(doc_[pos_]) != std::string_view::npos) ++pos_;
    return pos_ > start;
  }
  bool eat(char ch) {
    if (pos_ < doc_.size() && doc_[pos_] == ch) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::string readName() {
    const std::size_t start = pos_;
    while (pos_ < doc_.size() && (std::isalnum(static_cast<unsigned char>(doc_[pos_])) || doc_[pos_] == '_' ||
                                  doc_[pos_] == ':' || doc_[pos_] == '-' || doc_[pos_] == '.'))
      ++pos_;
    return std::string(doc_.substr(start, pos_ - start));
  }

  std::string_view doc_;
  std::size_t pos_ = 0;
  std::vector<std::string> open_;
  int roots_ = 0;
};

// Makes a fresh checker for each document, since a checker's position, stack and root count are
// used up by one run.
std::string xmlProblem(const std::string& doc) { return XmlChecker(doc).problem(); }

// Each bad string breaks one rule. In "<a>x < y</a>", for example, the '<' is followed by a space,
// so the element name comes out empty. The last document shows what has to pass: both quote kinds,
// entities in values and text, and a newline after the root.
TEST(XmlChecker, FindsTheFaultsItLooksFor) {
  for (const char* bad : {"<a><b></a></b>", "<a>x < y</a>", "<a>fish & chips</a>", "<a x=1/>", "<a x=\"1\" x=\"2\"/>",
                          "<a/><b/>", "<a>\x01</a>", "<a>", "text<a/>"})
    EXPECT_NE(xmlProblem(bad), "") << bad;
  EXPECT_EQ(xmlProblem("<a x=\"1\" y='&amp;'><b/>t &lt; &#38;</a>\n"), "");
}

// The contents of the tspans, in order.
std::vector<std::string> tspans(const std::string& svg) {
  // Escaped text holds no raw '<', so the contents can run up to the next one. Entities are
  // returned still escaped.
  static const std::regex tspan("<tspan[^>]*>([^<]*)</tspan>");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tspan); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

DrawItem textItem(std::string_view text, Rect rect = {100, 100, 400, 200}) {
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.rect = rect;
  item.text = text;
  item.fontSize = 40;
  item.color = {1, 1, 1, 1};
  return item;
}

TEST(Svg, TextLinesBecomeEscapedTspans) {
  DrawList list;
  const std::string price = "Price: <5> & \"more\"\nsecond\tline\n\x01ring\n";
  list.items.push_back(textItem(price));
  const std::string svg = renderSvg(list);
  EXPECT_EQ(xmlProblem(svg), "") << svg;
  // The \x01 is dropped, the tab is kept, and the newline at the end adds no fourth line.
  EXPECT_EQ(tspans(svg), (std::vector<std::string>{"Price: &lt;5&gt; &amp; &quot;more&quot;", "second\tline", "ring"}));
  // Lines are 1.2 font sizes apart, the block centred in the rectangle.
  static const std::regex ys("<tspan x=\"300.0\" y=\"([0-9.]+)\">");
  std::vector<float> baselines;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), ys); it != std::sregex_iterator(); ++it)
    baselines.push_back(std::stof((*it)[1]));
  // Three lines of 48 make a block 144 high, which leaves 28 above it in a rectangle 200 high. The
  // first baseline is 38 below the top of its line: 100 + 28 + 38 = 166, then 214 and 262. The x
  // of 300 is the middle of 100 to 500.
  EXPECT_EQ(baselines, (std::vector<float>{100 + (200 - 144) / 2 + 38, 100 + 28 + 48 + 38, 100 + 28 + 96 + 38}));
}

TEST(Svg, DocumentIsTheCanvasAndEveryKindOfItemIsWellFormed) {
  DrawList list;
  list.canvas = {1920, 1080};
  DrawItem image;
  image.rect = {0, 0, 300, 100};
  image.sprite = "case<&>\"1\"";
  image.color = {1, 0, 0, 0.5f};
  list.items.push_back(image);
  DrawItem slider;
  slider.kind = DrawItem::Kind::Slider;
  slider.rect = {0, 200, 400, 20};
  slider.sliderMax = 4;
  // A value of 1 out of 4 fills 100 of the 400 units of width, which the search below looks for.
  slider.sliderValue = 1;
  list.items.push_back(slider);
  DrawItem mesh;
  mesh.kind = DrawItem::Kind::Mesh;
  mesh.rect = {500, 500, 100, 100};
  mesh.sprite = "gun.3";
  list.items.push_back(mesh);
  list.items.push_back(textItem("a\n\nb"));

  const std::string svg = renderSvg(list);
  EXPECT_EQ(xmlProblem(svg), "") << svg;
  EXPECT_EQ(
      svg.rfind(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920.0\" height=\"1080.0\" viewBox=\"0 0 1920.0 1080.0\">",
          0),
      0u);
  EXPECT_NE(svg.find("<rect x=\"0.0\" y=\"0.0\" width=\"300.0\" height=\"100.0\" fill=\"#ff000080\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find(">case&lt;&amp;&gt;&quot;1&quot;</text>"), std::string::npos) << "sprite ids label their boxes";
  EXPECT_NE(svg.find("<rect x=\"0.0\" y=\"200.0\" width=\"100.0\" height=\"20.0\""), std::string::npos)
      << "a quarter filled";
  // The blank line in "a\n\nb" keeps a tspan of its own.
  EXPECT_EQ(tspans(svg), (std::vector<std::string>{"a", "", "b"}));
}

TEST(Svg, ClippedItemsSitInTheirOwnClipGroup) {
  DrawList list;
  DrawItem inside = textItem("inside");
  inside.clip = {0, 200, 1080, 1000};
  list.items.push_back(inside);
  // The same item twice shows that equal clips aren't merged: there have to be two groups with two
  // ids.
  list.items.push_back(inside);
  list.items.push_back(textItem("outside"));
  const std::string svg = renderSvg(list);
  EXPECT_EQ(xmlProblem(svg), "") << svg;
  // The first capture is the id that is defined and the second the id that the group refers to.
  // They are compared below, because a group pointing at another clip would still be well-formed.
  static const std::regex group(
      "<clipPath id=\"(c[0-9]+)\"><rect x=\"0.0\" y=\"200.0\" width=\"1080.0\" height=\"1000.0\"/></clipPath>"
      "<g clip-path=\"url\\(#([a-z0-9]+)\\)\">\n<text[^>]*><tspan[^>]*>inside</tspan></text>\n</g>");
  std::set<std::string> ids;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), group); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[1], (*it)[2]);
    ids.insert((*it)[1]);
  }
  EXPECT_EQ(ids.size(), 2u) << "one clip each, with distinct ids";
  const std::size_t outside = svg.find(">outside<");
  ASSERT_NE(outside, std::string::npos);
  // No group opens after the unclipped text, and the last one closes before it, so that text lies
  // outside both.
  EXPECT_EQ(svg.find("<g", outside), std::string::npos);
  EXPECT_LT(svg.rfind("</g>"), outside);
}

TEST(Svg, PainterDrawsSpritesAndFallsBackToTheLabelledBox) {
  DrawList list;
  DrawItem known;
  known.rect = {10, 10, 100, 100};
  known.sprite = "known";
  DrawItem unknown = known;
  unknown.sprite = "unknown";
  list.items = {known, unknown};
  // An empty string from the painter means it has no drawing for that sprite, and the labelled box
  // is expected instead.
  const std::string svg = renderSvg(list, [](std::string_view sprite, const Rect& rect, const Color&) {
    return sprite == "known" ? "<circle cx=\"" + std::to_string(static_cast<int>(rect.x)) + "\" r=\"5\"/>\n"
                             : std::string();
  });
  EXPECT_EQ(xmlProblem(svg), "") << svg;
  EXPECT_NE(svg.find("<circle cx=\"10\" r=\"5\"/>"), std::string::npos);
  EXPECT_EQ(svg.find(">known</text>"), std::string::npos);
  EXPECT_NE(svg.find(">unknown</text>"), std::string::npos);
}

TEST(Svg, SceneDrawListRendersWellFormed) {
  BuildList build;
  build.scenes = {[](Scene& s) {
    GameObject& view = s.createObject("View");
    view.position = {0, 300, 0};
    view.size = {1080, 900};
    view.addComponent<Image>().sprite = "panel";
    auto& scroll = view.addComponent<ScrollView>();
    GameObject& content = s.createObject("Content", &view);
    content.addComponent<GridLayout>();
    scroll.content = &content;
    for (int i = 0; i < 40; ++i) {
      GameObject& card = s.createObject("Card", &content);
      card.size = {300, 400};
      card.addComponent<Image>().sprite = "card";
      // The '<' and '&' put text that needs escaping through the whole path from scene to SVG.
      card.addComponent<Text>().text = "Skin <" + std::to_string(i) + ">\n& more";
    }
    s.createObject("Bar").addComponent<Slider>().setValue(0.5f);
  }};
  testing::TestGame game(std::move(build));
  game.load(0);
  const std::string svg = renderSvg(game.engine->drawList());
  EXPECT_EQ(xmlProblem(svg), "");
  // In the content the rows start at 20, 440, 860 and 1280. The view is 900 high, so three rows of
  // three cards meet it.
  EXPECT_EQ(tspans(svg).size(), 9 * 2u) << "nine visible cards of two lines";
}

TEST(Svg, CssColorIsEightHexDigits) {
  EXPECT_EQ(cssColor({1, 0, 0, 0.5f}), "#ff000080");
  EXPECT_EQ(cssColor(Color::fromBytes(55, 217, 0)), "#37d900ff");
  // The channels -1, 2 and 0.5 become 00, ff and 80.
  EXPECT_EQ(cssColor({-1, 2, 0.5f, 1}), "#00ff80ff") << "channels are clamped";
}

}  // namespace
}  // namespace casesim
