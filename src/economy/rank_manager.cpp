/*
 * Loads the stored rank and points once in start(), then works on those copies. Each update()
 * draws the badge, lets points buy a rank, and writes both copies back, so a value put under the
 * rank keys by other code while this runs is overwritten on the next frame.
 */
#include "economy/rank_manager.h"

#include <algorithm>

#include "economy/keys.h"
#include "platform/engine.h"
#include "platform/number_format.h"
#include "platform/ui.h"

namespace casesim {

void RankManager::start() {
  PreferenceStore& store = engine().store();
  // The badge and name arrays are indexed by the rank, so a tampered store must not reach past them.
  rankNumber = std::clamp(store.getInt(keys::rankNumber), std::int32_t{0}, kTopRank);
  rankPoint = store.getInt(keys::rankPoint);
}

void RankManager::update() {
  // Read before any rank-up below, so a new rank's badge appears one frame later. Ranks run from 0
  // to 24, so rankSymbols needs 25 entries.
  const auto rank = static_cast<std::size_t>(rankNumber);
  rankSymbol->sprite = rankSymbols[rank];
  if (engine().activeSceneBuildIndex() == kNameSceneBuildIndex) rankNameTxt->text = rankNames[rank];

  if (rankNumber == kTopRank)
    showTopRank();
  else
    advanceTowardsNextRank();

  PreferenceStore& store = engine().store();
  store.setInt(keys::rankNumber, rankNumber);
  store.setInt(keys::rankPoint, rankPoint);
}

void RankManager::showTopRank() {
  rankInfoText->text = formatInt(rankPoint);
  rankSlider->setMaxValue(1.0f);
  rankSlider->setValue(1.0f);
}

void RankManager::advanceTowardsNextRank() {
  // Each rank costs 100 more than the last: 100 points at rank 0, 2400 at rank 23. With 250 points
  // at rank 0, this frame leaves rank 1 with 150, short of the next 200.
  nextRankPoint = 100 * rankNumber + 100;
  rankSlider->setMaxValue(static_cast<float>(nextRankPoint));
  // The bar shows the points before a rank-up; at most one rank is gained per frame.
  rankSlider->setValue(static_cast<float>(rankPoint));
  if (rankPoint >= nextRankPoint) {
    rankPoint = rankPoint - nextRankPoint;
    rankNumber = rankNumber + 1;
  }
  std::string& info = rankInfoText->text;
  info = formatInt(rankPoint);
  info += " / ";
  info += formatInt(nextRankPoint);
}

const ClassInfo& RankManager::classInfo() const {
  static const ClassInfo info{"RankManager", {}};
  return info;
}

void RankManager::visitFields(FieldVisitor& v) {
  field(v, "rankSymbols", rankSymbols);
  field(v, "rankNames", rankNames);
  field(v, "rankNumber", rankNumber);
  field(v, "rankSymbol", rankSymbol);
  field(v, "rankNameTxt", rankNameTxt);
  field(v, "rankPoint", rankPoint);
  field(v, "nextRankPoint", nextRankPoint);
  field(v, "rankSlider", rankSlider);
  field(v, "rankInfoText", rankInfoText);
}

}  // namespace casesim
