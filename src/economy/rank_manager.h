#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace casesim {

class Image;
class Slider;
class Text;

// Owns the player's rank: turns collected points into ranks, shows the badge, the progress bar
// and the point count, and writes its working copy back to the store every frame. Others add to
// `rankPoint` through their `RankManagerScript` reference and never write the rank keys.
class RankManager : public Component {
 public:
  static constexpr std::int32_t kTopRank = 24;
  // The statistics scene is the only one that shows the rank's name.
  static constexpr int kNameSceneBuildIndex = 4;

  std::vector<std::string> rankSymbols;  // sprite id per rank
  std::vector<std::string> rankNames;
  std::int32_t rankNumber = 0;
  Image* rankSymbol = nullptr;
  Text* rankNameTxt = nullptr;
  std::int32_t rankPoint = 0;
  std::int32_t nextRankPoint = 0;
  Slider* rankSlider = nullptr;
  Text* rankInfoText = nullptr;

  void start() override;
  void update() override;

  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  void showTopRank();
  void advanceTowardsNextRank();
};

}  // namespace casesim
