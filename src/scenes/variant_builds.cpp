/*
 * Defines the desktop and streaming builds, each with one scene and the stage canvas size. The
 * scene builders capture the content by reference, so it must outlive them.
 */
#include "scenes/builds.h"
#include "scenes/stage_kit.h"

namespace casesim {

BuildList makeDesktopBuild(const Content& content) {
  return BuildList{{[&content](Scene& scene) { buildDesktopScene(scene, content); }},
                   {stage::look.width, stage::look.height}};
}

BuildList makeStreamingBuild(const Content& content) {
  return BuildList{{[&content](Scene& scene) { buildStreamingScene(scene, content); }},
                   {stage::look.width, stage::look.height}};
}

}  // namespace casesim
