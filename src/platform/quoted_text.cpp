#include "platform/quoted_text.h"

namespace casesim {

namespace {

std::string hexEscape(unsigned char c) {
  constexpr std::string_view kHex = "0123456789abcdef";
  return {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
}

// `quote`, when not 0, is escaped too, so that the text cannot close the quotes around it.
std::string excerpt(std::string_view text, std::size_t limit, char quote) {
  std::string shown;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = c >= 0x20 && c < 0x7F && ch != quote && ch != '\\';
    const std::string piece = plain ? std::string(1, ch) : hexEscape(c);
    if (shown.size() + piece.size() > limit) return shown + "…";
    shown += piece;
  }
  return shown;
}

}  // namespace

std::string escapedExcerpt(std::string_view text, std::size_t limit) { return excerpt(text, limit, 0); }

std::string quotedExcerpt(std::string_view text, std::size_t limit) { return "'" + excerpt(text, limit, '\'') + "'"; }

}  // namespace casesim
