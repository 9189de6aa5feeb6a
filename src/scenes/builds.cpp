/*
 * Turns a build name into its kind and a kind into its scene list; names must match exactly, in
 * lower case, and others give nothing.
 */
#include "scenes/builds.h"

namespace casesim {

std::optional<BuildKind> parseBuildKind(std::string_view name) {
  if (name == "phone") return BuildKind::Phone;
  if (name == "desktop") return BuildKind::Desktop;
  if (name == "streaming") return BuildKind::Streaming;
  return std::nullopt;
}

BuildList makeBuild(BuildKind kind, const Content& content) {
  switch (kind) {
    case BuildKind::Desktop:
      return makeDesktopBuild(content);
    case BuildKind::Streaming:
      return makeStreamingBuild(content);
    case BuildKind::Phone:
      // Leaves the switch so that the function ends in a return.
      break;
  }
  return makePhoneBuild(content);
}

}  // namespace casesim
