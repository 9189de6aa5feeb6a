#include "cases/roll_reel.h"

#include <algorithm>
#include <array>

#include "cases/case_opener.h"
#include "cases/weapon_roll.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace casesim {

namespace {

constexpr float kGrowSeconds = 0.35f;
// Steps through the case's rates out of order, so neighbouring tiles rarely repeat a kind.
constexpr std::int64_t kRepeatStride = 37;

float easeOut(float t) {
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

}  // namespace

const MeshRenderer* RollReel::centreTile() const {
  if (drawn_.empty() || tiles.size() <= kCentre) return nullptr;
  return tiles[kCentre];
}

void RollReel::update() {
  const float dt = engine().deltaTime();
  std::int32_t opened = -1;
  for (std::size_t c = 0; c < WeaponRollScript->activeCase.size(); ++c)
    if (WeaponRollScript->activeCase[c]) opened = static_cast<std::int32_t>(c);
  const bool opening = CaseOpenerScript->isCaseOpened && opened >= 0;
  caseNote->setActive(opening);
  if (opening) caseNoteTxt->text = caseNotes[static_cast<std::size_t>(opened)];
  if (!opening) return;
  takeFlips(opened);
  reel->setActive(!drawn_.empty());
  if (!drawn_.empty()) place(dt);
}

// A new flip moves every picture one tile to the left; the newest goes under the marker. The
// centre tile is set from the gun screen at every frame, so it shows what the screen shows even
// when a replay after a restart ends the roll on the kind it had kept. A tile no flip has filled
// shows a repeat of the case's kinds, numbered by its place on the strip, so a repeat keeps its
// picture as the strip moves on and only the tile that reaches the marker changes.
void RollReel::takeFlips(std::int32_t caseIndex) {
  const MeshRenderer& screen = *WeaponRollScript->gunScreenRenderers[static_cast<std::size_t>(caseIndex)];
  const std::int32_t flips = WeaponRollScript->rollCount;
  if (flips > flipsSeen_) {
    for (; flipsSeen_ < flips; ++flipsSeen_) drawn_.push_back(screen.material());
    sinceFlip_ = 0.0f;
  }
  if (drawn_.empty()) return;
  learnKinds(caseIndex);
  drawn_.back() = screen.material();
  const auto drawnCount = static_cast<std::int64_t>(drawn_.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const std::int64_t back = static_cast<std::int64_t>(kCentre) - static_cast<std::int64_t>(i);
    Material* picture = back >= 0 && back < drawnCount ? drawn_[static_cast<std::size_t>(drawnCount - 1 - back)]
                                                       : repeated(drawnCount - back);
    tiles[i]->enabled = picture != nullptr;
    if (picture) tiles[i]->setMaterial(picture);
  }
}

// No draw is made for the repeats: the case's kind table, read rate by rate, says which kinds it
// holds and how often, so a rare kind is rare on the strip too.
void RollReel::learnKinds(std::int32_t caseIndex) {
  if (kindsOf_ == caseIndex) return;
  kindsOf_ = caseIndex;
  kinds_.clear();
  const auto c = static_cast<std::size_t>(caseIndex);
  const std::vector<Material*>& pictures = WeaponRollScript->picturesOf(c);
  for (const KindRow& row : WeaponRollScript->kindTables[c]) {
    const std::int32_t span = row.kindTo - row.kindFrom + 1;
    for (std::int32_t rate = row.rateFrom; rate <= row.rateTo; ++rate)
      kinds_.push_back(pictures[static_cast<std::size_t>(row.kindFrom + rate % span)]);
  }
}

Material* RollReel::repeated(std::int64_t at) const {
  if (kinds_.empty()) return nullptr;
  const auto n = static_cast<std::int64_t>(kinds_.size());
  return kinds_[static_cast<std::size_t>(((at * kRepeatStride) % n + n) % n)];
}

// The window grows from the gun screen to the block's width; the strip's slide eases out over
// the interval the roll waits before its next flip.
void RollReel::place(float dt) {
  const bool reduced = engine().playerOptions().reducedMotion;
  grown_ += dt;
  sinceFlip_ += dt;
  const float grow = reduced ? 1.0f : easeOut(grown_ / kGrowSeconds);
  const float width = narrowWidth + (wideWidth - narrowWidth) * grow;
  reel->position.x = narrowX + (wideX - narrowX) * grow;
  reel->size.x = width;
  const float pace = std::max(WeaponRollScript->rollRate, engine().fixedDeltaTime());
  const float slide = reduced ? 0.0f : (1.0f - easeOut(sinceFlip_ / pace)) * tileWidth;
  strip->position.x = width / 2 - tileWidth / 2 - static_cast<float>(kCentre) * tileWidth + slide;
  marker->position.x = width / 2 - marker->size.x / 2;
}

const ClassInfo& RollReel::classInfo() const {
  static const ClassInfo info{"RollReel", {}};
  return info;
}

void RollReel::visitFields(FieldVisitor& v) {
  field(v, "reel", reel);
  field(v, "strip", strip);
  field(v, "tiles", tiles);
  field(v, "marker", marker);
  field(v, "caseNote", caseNote);
  field(v, "caseNoteTxt", caseNoteTxt);
  field(v, "tileWidth", tileWidth);
  field(v, "WeaponRollScript", WeaponRollScript);
  field(v, "CaseOpenerScript", CaseOpenerScript);
}

}  // namespace casesim
