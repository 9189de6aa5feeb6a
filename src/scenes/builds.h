#pragma once

#include <optional>
#include <string_view>

#include "platform/engine.h"

namespace casesim {

struct Content;

enum class BuildKind { Phone, Desktop, Streaming };

std::optional<BuildKind> parseBuildKind(std::string_view name);

// The scene list of a build. `content` must outlive the engine that plays it.
// Phone: 0 clicker, 1 case, 2 store, 3 inventory, 4 statistics. Desktop and streaming: 0 case scene.
BuildList makeBuild(BuildKind kind, const Content& content);

// Each build's own list, defined beside its scenes.
BuildList makePhoneBuild(const Content& content);
BuildList makeDesktopBuild(const Content& content);
BuildList makeStreamingBuild(const Content& content);

}  // namespace casesim
