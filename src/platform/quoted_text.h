#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace casesim {

// Text from outside (a save's key, a script's line) as a message quotes it: in single quotes, every
// byte but printable ASCII (and the quote and backslash themselves) as \xNN, cut after `limit`
// characters with "…". So no file can write line breaks, control bytes, invalid UTF-8, text that
// turns around or a megabyte of its own into a message.
std::string quotedExcerpt(std::string_view text, std::size_t limit);
// The same without the quotes, for text that stands at the end of a message.
std::string escapedExcerpt(std::string_view text, std::size_t limit);

}  // namespace casesim
