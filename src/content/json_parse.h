#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/json_reader.h"

namespace casesim::content_detail {

// Deeper than any content file needs, and shallow enough that describing or copying a value
// never runs out of stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses one content file into `out`, reading its text once. A document that is not JSON, nests
// deeper than kMaxJsonDepth or repeats a key inside one object is refused with errors naming the
// file and the JSON path (every repeated key, not only the first); `out` is then of no use.
bool parseDocument(const std::string& file, std::string_view text, Json& out, std::vector<std::string>& errors);

// The quick way parseDocument takes first: true when `text` is plain JSON (ASCII without escapes,
// numbers it reads exactly as the general parser does) that parseDocument would accept, read into
// `out`; false leaves the document to the general parser, `out` then of no use.
bool readPlainDocument(std::string_view text, Json& out);

}  // namespace casesim::content_detail
