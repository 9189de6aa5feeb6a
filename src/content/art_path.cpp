/*
 * Turns the text of an art path into a list of commands with their coordinates. parseArtPath moves
 * one cursor through the text: it takes a letter, looks up how many numbers belong to it and has
 * readNumber consume them. The first error ends the parse, and `out` then still holds the commands
 * completed before it.
 */
#include "content/art_path.h"

namespace casesim {

int pathCommandArity(char op) {
  switch (op) {
    case 'M':
    case 'L':
      return 2;
    case 'Q':
      return 4;
    case 'C':
      return 6;
    case 'Z':
      return 0;
    default:
      return -1;
  }
}

namespace {

bool isSeparator(char c) { return c == ' ' || c == ',' || c == '\n' || c == '\t'; }

void skipSeparators(std::string_view d, std::size_t& pos) {
  while (pos < d.size() && isSeparator(d[pos])) {
    ++pos;
  }
}

// A plain decimal reader: the art never uses exponents, and the C library's readers would
// follow the process locale's decimal separator.
bool readNumber(std::string_view d, std::size_t& pos, float& out) {
  // Separators are optional where the text is unambiguous: "0.5.5" reads as 0.5 and then 0.5.
  skipSeparators(d, pos);
  bool negative = pos < d.size() && d[pos] == '-';
  if (negative) {
    ++pos;
  }
  double value = 0.0;
  bool anyDigit = false;
  while (pos < d.size() && d[pos] >= '0' && d[pos] <= '9') {
    value = value * 10.0 + (d[pos++] - '0');
    anyDigit = true;
  }
  if (pos < d.size() && d[pos] == '.') {
    ++pos;
    // Each further digit weighs a tenth of the one before: "0.25" adds 2 * 0.1 and 5 * 0.01.
    double unit = 0.1;
    while (pos < d.size() && d[pos] >= '0' && d[pos] <= '9') {
      value += (d[pos++] - '0') * unit;
      unit /= 10.0;
      anyDigit = true;
    }
  }
  out = static_cast<float>(negative ? -value : value);
  // A lone "-" or "." has no digit and fails, although the cursor has moved past it.
  return anyDigit;
}

}  // namespace

bool parseArtPath(std::string_view d, std::vector<PathCommand>& out, std::string& why) {
  out.clear();
  std::size_t pos = 0;
  skipSeparators(d, pos);
  while (pos < d.size()) {
    // Every command needs its own letter: in "M 0 0 1 1" the third number is taken as a letter and
    // refused.
    char op = d[pos++];
    int arity = pathCommandArity(op);
    if (arity < 0) {
      why = std::string("unknown command '") + op + "'";
      return false;
    }
    if (out.empty() && op != 'M') {
      why = "a path starts with M";
      return false;
    }
    PathCommand command;
    command.op = op;
    for (int i = 0; i < arity; ++i) {
      float& v = command.v[static_cast<std::size_t>(i)];
      if (!readNumber(d, pos, v)) {
        why = std::string("command ") + op + " takes " + std::to_string(arity) + " numbers";
        return false;
      }
      if (v < 0.0f || v > 1.0f) {
        why = "coordinates lie within 0..1";
        return false;
      }
    }
    out.push_back(command);
    skipSeparators(d, pos);
  }
  if (out.empty()) {
    why = "at least one command";
    return false;
  }
  return true;
}

}  // namespace casesim
