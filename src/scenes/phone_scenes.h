#pragma once

namespace casesim {

struct Content;
class Scene;

// The phone build's scenes by build index: 0 clicker, 1 case, 2 store, 3 inventory, 4 statistics.
void buildClickerScene(Scene& scene, const Content& content);
void buildCaseScene(Scene& scene, const Content& content);
void buildStoreScene(Scene& scene, const Content& content);
void buildInventoryScene(Scene& scene, const Content& content);
void buildStatisticsScene(Scene& scene, const Content& content);

}  // namespace casesim
