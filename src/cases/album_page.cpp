/*
 * Shows the album of one case at a time as a grid of skin tiles, with completion texts for that
 * case and for all cases. buildAlbumPage creates the widgets and stores pointers to them in the
 * component, which has to happen before Open. Open and the two arrow operations set shownCase and
 * then call fill, which reads the store again and rewrites the texts and tiles.
 */
#include "cases/album_page.h"

#include <array>
#include <string>

#include "cases/active_case.h"
#include "cases/album.h"
#include "cases/odds.h"
#include "cases/skin_wins.h"
#include "content/content.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "platform/ui.h"
#include "theme/elements.h"
#include "theme/overlay_page.h"
#include "theme/theme.h"

namespace casesim {

namespace {

constexpr const theme::Theme& look = theme::phoneLook;
constexpr const theme::Palette& palette = look.palette;
constexpr const theme::FontSizes& font = look.font;

constexpr theme::PageCard kCard = theme::pageCard(look);
constexpr float kInset = theme::PageCard::kInset;
constexpr float kInner = kCard.inner;
constexpr float kCaseRowTop = 190.0f;
constexpr float kArrowWidth = 150.0f;
constexpr float kListTop = kCaseRowTop + look.touchHeight + 24.0f;
// The list takes the height left between the case row and the close button, less one gap.
constexpr float kListHeight = kCard.closeTop - look.gap - kListTop;
constexpr int kColumns = 4;
constexpr float kTileGap = 12.0f;
// Four columns need five gaps, one at each outer edge as well, so 60 units come off the inner
// width before it is divided by four.
constexpr float kTileWidth = (kInner - (kColumns + 1) * kTileGap) / kColumns;
constexpr float kTileHeight = 250.0f;
constexpr float kTilePicture = 120.0f;
// A skin not yet won shows as its silhouette.
constexpr Color kMissingTint = Color::fromBytes(30, 34, 50);

// Children of a tile, by index.
enum TileChild : std::size_t { Edge, Picture, Name, Count };

// The children must be added in the order of TileChild, because fillTile finds them by index: Edge
// is 0, Picture 1, Name 2 and Count 3. Sprite and texts stay empty until then.
GameObject& addTileTemplate(Scene& scene) {
  GameObject& tile = scene.createTemplate("AlbumTile");
  tile.size = {kTileWidth, kTileHeight};
  theme::addPanel(tile, "Edge", {0, 0, kTileWidth, 10}, palette.textMuted);
  theme::addPicture(tile, "Picture", {10, 20, kTileWidth - 20, kTilePicture}, "");
  theme::addLabel(tile, "Name", {0, 146, kTileWidth, 44}, "",
                  theme::shrinking({font.caption, palette.text, TextAlign::Center, true}));
  theme::addLabel(tile, "Count", {0, 192, kTileWidth, 44}, "",
                  theme::shrinking({font.caption, palette.textMuted, TextAlign::Center, false}));
  return tile;
}

// Won: the picture in colour, the tier on its edge and the win count; missing: dark, chance only.
void fillTile(GameObject& tile, const album::Skin& skin, const Content& content) {
  using theme::childAs;
  const bool won = skin.wins > 0;
  // The tier indexes tierColors at tier - 1, so anything outside 1..kTierCount falls back to the
  // plain edge colour instead of reading past the array.
  const bool known = skin.tier >= 1 && skin.tier <= kTierCount;
  childAs<Image>(tile, TileChild::Edge).color =
      won && known ? content.tuning.tierColors[static_cast<std::size_t>(skin.tier - 1)] : palette.edge;
  Image& picture = childAs<Image>(tile, TileChild::Picture);
  picture.sprite = skin.sprite;
  // White leaves the sprite's own colours as they are. Each property is set for won and missing
  // skins alike, so a tile filled a second time keeps nothing from the skin before.
  picture.color = won ? Color{1, 1, 1, 1} : kMissingTint;
  Text& name = childAs<Text>(tile, TileChild::Name);
  name.text = skin.name;
  name.color = won ? palette.text : palette.textMuted;
  // Three wins of a tier 4 skin give "x3, tier 4, " followed by the chance; a missing skin starts
  // at "tier".
  std::string line = won ? "x" + formatInt(skin.wins) + ", " : std::string();
  line += "tier " + formatInt(skin.tier) + ", " + oneInText(skin.chance);
  childAs<Text>(tile, TileChild::Count).text = line;
}

}  // namespace

void AlbumPage::Open() {
  // A save from before the win counters gets them from its history and inventory here, once.
  wins::countFromBefore(engine().store());
  // Each opening starts at the active case again. The arrows change only shownCase, so browsing
  // the album doesn't change the case chosen in the store.
  shownCase = storedActiveCase(engine().store(), content->cases.names.size());
  fill();
  panel->setActive(true);
}

void AlbumPage::Close() { panel->setActive(false); }

// Must not be zero, since both arrow operations take a remainder by it.
std::int32_t AlbumPage::caseCount() const { return static_cast<std::int32_t>(content->cases.names.size()); }

void AlbumPage::NextCase() {
  shownCase = (shownCase + 1) % caseCount();
  fill();
}

void AlbumPage::PreviousCase() {
  // Adding the count first keeps the sum from going negative: with nine cases, 0 becomes 8,
  // whereas -1 % 9 would stay -1 and index before the first name.
  shownCase = (shownCase + caseCount() - 1) % caseCount();
  fill();
}

void AlbumPage::fill() {
  const PreferenceStore& store = engine().store();
  const album::CaseAlbum shown = album::caseAlbum(*content, store, shownCase);
  overallTxt->text = "All cases: " + album::overall(*content, store).text();
  caseTxt->text = content->cases.names[static_cast<std::size_t>(shownCase)] + ": " + shown.completion.text();
  // The callback holds shown by reference, so it may run only until fill returns.
  theme::showRows(gameObject().scene(), *tileList, *tileTemplate, shown.skins.size(),
                  [&](GameObject& tile, std::size_t i) { fillTile(tile, shown.skins[i], *content); });
}

const ClassInfo& AlbumPage::classInfo() const {
  // The arrow buttons refer to NextCase and PreviousCase by these names as strings, so a renamed
  // method must be changed in buildAlbumPage too.
  static constexpr std::array kOperations = {
      CASESIM_OPERATION(AlbumPage, Open),
      CASESIM_OPERATION(AlbumPage, Close),
      CASESIM_OPERATION(AlbumPage, NextCase),
      CASESIM_OPERATION(AlbumPage, PreviousCase),
  };
  static const ClassInfo info{"AlbumPage", kOperations};
  return info;
}

// Leaves out content and tileTemplate, which buildAlbumPage sets directly.
void AlbumPage::visitFields(FieldVisitor& v) {
  field(v, "panel", panel);
  field(v, "overallTxt", overallTxt);
  field(v, "caseTxt", caseTxt);
  field(v, "tileList", tileList);
  field(v, "shownCase", shownCase);
}

AlbumPage& buildAlbumPage(Scene& scene, GameObject& parent, const Content& content) {
  // The component sits beside the page, not in it, so it stays live while the page is hidden.
  auto& page = theme::addObject(parent, "Album", {}).addComponent<AlbumPage>();
  page.content = &content;
  page.panel = &theme::addOverlayPage(look, parent, "Album", "ALBUM", page, [&](GameObject& card) {
    page.overallTxt = &theme::addLabel(card, "AlbumOverall", {kInset, 115, kInner, 56}, "",
                                       {font.body, palette.textMuted, TextAlign::Center, false});
    theme::addButton(look, card, "AlbumPrevious", {kInset, kCaseRowTop, kArrowWidth, look.touchHeight},
                     theme::ButtonStyle::Secondary, "<", page, "PreviousCase");
    theme::addButton(look, card, "AlbumNext",
                     {kInset + kInner - kArrowWidth, kCaseRowTop, kArrowWidth, look.touchHeight},
                     theme::ButtonStyle::Secondary, ">", page, "NextCase");
    // Sits between the two arrows with 10 units free on each side, hence the 20 taken off the
    // width.
    page.caseTxt = &theme::addLabel(
        card, "AlbumCase", {kInset + kArrowWidth + 10, kCaseRowTop, kInner - 2 * kArrowWidth - 20, look.touchHeight},
        "", theme::shrinking({font.label, palette.text, TextAlign::Center, true}));
    page.tileList =
        &theme::addScrollList(look, card, "AlbumTiles", "AlbumTileGrid", {kInset, kListTop, kInner, kListHeight},
                              kColumns, {kTileWidth, kTileHeight}, {kTileGap, kTileGap});
  });
  // fill copies its tiles from this template, whose size matches the cell size given to the scroll
  // list above.
  page.tileTemplate = &addTileTemplate(scene);
  return page;
}

}  // namespace casesim
