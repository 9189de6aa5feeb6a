#include "scenes/builds.h"

namespace casesim {

// FIXME: the desktop and streaming case scenes are not built yet; their lists are empty.
BuildList makeDesktopBuild(const Content&) { return BuildList{{}, {1920, 1080}}; }
BuildList makeStreamingBuild(const Content&) { return BuildList{{}, {1920, 1080}}; }

}  // namespace casesim
