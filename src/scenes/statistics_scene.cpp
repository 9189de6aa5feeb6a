/*
 * Lays out the phone's statistics screen: a title and rank badge, a column of counter cards below
 * them, and two buttons in the top corner that open overlay pages. The builder only creates
 * objects and connects them. The counter labels start empty, and InfoManager fills them through
 * the pointers it is handed here. The stripe table decides how many cards there are.
 */
#include <array>
#include <string>

#include "cases/album_page.h"
#include "cases/luck_page.h"
#include "content/content.h"
#include "economy/info_manager.h"
#include "platform/game_object.h"
#include "scenes/phone_bars.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"

namespace casesim {

namespace {

using namespace phone;

constexpr float kInner = kWidth - 2 * kMargin;
constexpr Rect kTitleRect{kMargin, 36, kInner, 80};
constexpr Rect kBadgeRect{kMargin, 140, kInner, 170};
constexpr float kCounterTop = 340.0f;
constexpr float kCounterHeight = 200.0f;
constexpr float kStripeWidth = 12.0f;
constexpr Rect kLuckButtonRect{kWidth - kMargin - 240, 16, 240, kTouchHeight};
// Placed leftwards from the luck button, so its right edge ends exactly kGap short of that button
// and follows it if it moves.
constexpr Rect kAlbumButtonRect{kLuckButtonRect.x - kGap - 260, 16, 260, kTouchHeight};

// Each counter card has a stripe of its own colour, so the five read apart at a glance.
constexpr std::array<Color, 5> kStripes = {palette.accent, Color::fromBytes(80, 200, 120),
                                           Color::fromBytes(92, 156, 255), palette.danger,
                                           Color::fromBytes(214, 175, 27)};

Text& addCounterCard(GameObject& area, std::size_t index) {
  const std::string name = "Counter" + std::to_string(index);
  // Card 0 starts at 340 and each further card lies 200 + kGap lower, so card 2 starts at 740 + 2
  // * kGap.
  const float y = kCounterTop + static_cast<float>(index) * (kCounterHeight + kGap);
  GameObject& card = addPanel(area, name, {kMargin, y, kInner, kCounterHeight}, palette.card).gameObject();
  addPanel(card, name + "Stripe", {0, 0, kStripeWidth, kCounterHeight}, kStripes[index]);
  // The component writes caption and value as two lines of one label.
  return addLabel(card, name + "Text",
                  {kStripeWidth + kPadding, 0, kInner - kStripeWidth - 2 * kPadding, kCounterHeight}, "",
                  shrinking({font.label, palette.text, TextAlign::Left, true}));
}

}  // namespace

void buildStatisticsScene(Scene& scene, const Content& content) {
  PhoneSceneFrame frame = addPhoneSceneFrame(scene, content);
  GameObject& area = frame.content;
  addAutoClicker(area);

  addLabel(area, "Title", kTitleRect, "STATISTICS", {font.title, palette.text, TextAlign::Left, true});
  addRankBadge(area, kBadgeRect, content, true);

  auto& info = addObject(area, "InfoManager", {}).addComponent<InfoManager>();
  // Pushed from top to bottom, so infoTexts[i] is the label beside kStripes[i]. A sixth stripe
  // colour would add a sixth card and label.
  for (std::size_t i = 0; i < kStripes.size(); ++i) info.infoTexts.push_back(&addCounterCard(area, i));

  // Each page is built before its button, because the button needs the page component as the
  // target of its Open operation.
  LuckPage& luck = buildLuckPage(scene, frame.overlay, content);
  addButton(area, "LuckButton", kLuckButtonRect, ButtonStyle::Secondary, "LUCK", luck, "Open");
  AlbumPage& album = buildAlbumPage(scene, frame.overlay, content);
  addButton(area, "AlbumButton", kAlbumButtonRect, ButtonStyle::Secondary, "ALBUM", album, "Open");
}

}  // namespace casesim
