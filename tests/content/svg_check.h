/*
 * Checks SVG text without an XML parser and collects what it finds as readable lines in SvgCheck.
 * checkSvg walks the tags with a stack of open elements, then searches the whole text twice, for
 * ids and for references to them. It goes on after a problem, except at an unterminated tag, which
 * ends the walk.
 */
#pragma once

#include <regex>
#include <set>
#include <string>
#include <vector>

// A small structural check of SVG markup: every element closed in order, attribute quotes
// paired, every id used once and every url(#id) or href="#id" pointing at one of them.
namespace casesim::testing {

struct SvgCheck {
  std::vector<std::string> problems;
  std::vector<std::string> elements;  // names in document order

  bool ok() const { return problems.empty(); }
  std::string report() const {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
  }
};

inline SvgCheck checkSvg(const std::string& svg) {
  SvgCheck check;
  std::vector<std::string> open;
  std::size_t pos = 0;
  while ((pos = svg.find('<', pos)) != std::string::npos) {
    const std::size_t end = svg.find('>', pos);
    if (end == std::string::npos) {
      check.problems.push_back("unterminated tag at " + std::to_string(pos));
      break;
    }
    const std::string tag = svg.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    if (tag.find('<') != std::string::npos) check.problems.push_back("'<' inside <" + tag + ">");
    if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) check.problems.push_back("unpaired quote in <" + tag + ">");
    if (tag.starts_with('/')) {
      const std::string name = tag.substr(1);
      // A wrong end tag leaves the stack as it is. Closing a while g is open therefore gives two
      // problems: the mismatch here and g reported as not closed after the walk.
      if (open.empty() || open.back() != name)
        check.problems.push_back("</" + name + "> closes " + (open.empty() ? "nothing" : open.back()));
      else
        open.pop_back();
      continue;
    }
    const std::string name = tag.substr(0, tag.find_first_of(" \n/"));
    check.elements.push_back(name);
    if (!tag.ends_with('/')) open.push_back(name);
  }
  for (const std::string& name : open) check.problems.push_back("<" + name + "> never closed");

  // The ids are gathered completely before the references are looked up, so an element may refer
  // to an id defined further down.
  std::set<std::string> ids;
  const std::regex idPattern("\\sid=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), idPattern); it != std::sregex_iterator(); ++it)
    if (!ids.insert((*it)[1]).second) check.problems.push_back("id used twice: " + (*it)[1].str());
  const std::regex refPattern("(?:url\\(#|href=\"#)([^)\"]+)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), refPattern); it != std::sregex_iterator(); ++it)
    if (!ids.count((*it)[1])) check.problems.push_back("reference to no id: " + (*it)[1].str());
  return check;
}

// Counts without overlap: "aa" is found once in "aaa". The search moves on by the length of part,
// so part must not be empty.
inline std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace casesim::testing
