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
#include "theme/theme.h"

namespace casesim {

namespace {

constexpr const theme::Theme& look = theme::phoneLook;
constexpr const theme::Palette& palette = look.palette;
constexpr const theme::FontSizes& font = look.font;

constexpr float kCardWidth = look.width - 2 * look.margin;
constexpr float kCardHeight = look.height - 2 * look.margin;
constexpr float kInset = 40.0f;
constexpr float kInner = kCardWidth - 2 * kInset;
constexpr float kCaseRowTop = 190.0f;
constexpr float kArrowWidth = 150.0f;
constexpr float kListTop = kCaseRowTop + look.touchHeight + 24.0f;
constexpr float kCloseTop = kCardHeight - kInset - look.touchHeight;
constexpr float kListHeight = kCloseTop - look.gap - kListTop;
constexpr int kColumns = 4;
constexpr float kTileGap = 12.0f;
constexpr float kTileWidth = (kInner - (kColumns + 1) * kTileGap) / kColumns;
constexpr float kTileHeight = 250.0f;
constexpr float kTilePicture = 120.0f;
// A skin not yet won shows as its silhouette.
constexpr Color kMissingTint = Color::fromBytes(30, 34, 50);

// Children of a tile, by index.
enum TileChild : std::size_t { Edge, Picture, Name, Count };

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

GameObject& addTileList(GameObject& card) {
  Image& view = theme::addPanel(card, "AlbumTiles", {kInset, kListTop, kInner, kListHeight}, palette.inset);
  auto& scroll = view.gameObject().addComponent<ScrollView>();
  GameObject& list = theme::addObject(view.gameObject(), "AlbumTileGrid", {0, 0, kInner, kListHeight});
  auto& layout = list.addComponent<GridLayout>();
  layout.columns = kColumns;
  layout.cellSize = {kTileWidth, kTileHeight};
  layout.spacing = {kTileGap, kTileGap};
  layout.padding = {kTileGap, kTileGap};
  scroll.content = &list;
  return list;
}

template <class T>
T& childAs(GameObject& tile, TileChild child) {
  return *tile.child(child)->getComponent<T>();
}

// Won: the picture in colour, the tier on its edge and the win count; missing: dark, chance only.
void fillTile(GameObject& tile, const album::Skin& skin, const Content& content) {
  const bool won = skin.wins > 0;
  const bool known = skin.tier >= 1 && skin.tier <= kTierCount;
  childAs<Image>(tile, TileChild::Edge).color =
      won && known ? content.tuning.tierColors[static_cast<std::size_t>(skin.tier - 1)] : palette.edge;
  Image& picture = childAs<Image>(tile, TileChild::Picture);
  picture.sprite = skin.sprite;
  picture.color = won ? Color{1, 1, 1, 1} : kMissingTint;
  Text& name = childAs<Text>(tile, TileChild::Name);
  name.text = skin.name;
  name.color = won ? palette.text : palette.textMuted;
  std::string line = won ? "x" + formatInt(skin.wins) + ", " : std::string();
  line += "tier " + formatInt(skin.tier) + ", " + oneInText(skin.chance);
  childAs<Text>(tile, TileChild::Count).text = line;
}

}  // namespace

void AlbumPage::Open() {
  // A save from before the win counters gets them from its history and inventory here, once.
  wins::countFromBefore(engine().store());
  shownCase = storedActiveCase(engine().store());
  fill();
  panel->setActive(true);
}

void AlbumPage::Close() { panel->setActive(false); }

void AlbumPage::NextCase() {
  shownCase = (shownCase + 1) % kCaseCount;
  fill();
}

void AlbumPage::PreviousCase() {
  shownCase = (shownCase + kCaseCount - 1) % kCaseCount;
  fill();
}

void AlbumPage::fill() {
  const PreferenceStore& store = engine().store();
  const album::CaseAlbum shown = album::caseAlbum(*content, store, shownCase);
  overallTxt->text = "All cases: " + album::overall(*content, store).text();
  caseTxt->text = content->cases.names[static_cast<std::size_t>(shownCase)] + ": " + shown.completion.text();
  // Tiles are made once per visit and filled again for every case shown.
  Scene& scene = gameObject().scene();
  while (tileList->childCount() < shown.skins.size()) scene.spawn(*tileTemplate, tileList);
  for (std::size_t i = 0; i < tileList->childCount(); ++i) {
    GameObject& tile = *tileList->child(i);
    tile.setActive(i < shown.skins.size());
    if (i < shown.skins.size()) fillTile(tile, shown.skins[i], *content);
  }
  tileList->position.y = 0.0f;
}

const ClassInfo& AlbumPage::classInfo() const {
  static constexpr std::array kOperations = {
      CASESIM_OPERATION(AlbumPage, Open),
      CASESIM_OPERATION(AlbumPage, Close),
      CASESIM_OPERATION(AlbumPage, NextCase),
      CASESIM_OPERATION(AlbumPage, PreviousCase),
  };
  static const ClassInfo info{"AlbumPage", kOperations};
  return info;
}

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
  GameObject& root = theme::addObject(parent, "AlbumPanel", {0, 0, look.width, look.height});
  page.panel = &root;
  theme::addPanel(root, "AlbumScrim", {0, 0, look.width, look.height}, palette.scrim);

  GameObject& card =
      theme::addPanel(root, "AlbumCard", {look.margin, look.margin, kCardWidth, kCardHeight}, palette.card)
          .gameObject();
  theme::addPanel(card, "AlbumAccent", {0, 0, kCardWidth, 10.0f}, palette.accent);
  theme::addLabel(card, "AlbumTitle", {kInset, 30, kInner, 80}, "ALBUM",
                  {font.title, palette.text, TextAlign::Center, true});
  page.overallTxt = &theme::addLabel(card, "AlbumOverall", {kInset, 115, kInner, 56}, "",
                                     {font.body, palette.textMuted, TextAlign::Center, false});
  theme::addButton(look, card, "AlbumPrevious", {kInset, kCaseRowTop, kArrowWidth, look.touchHeight},
                   theme::ButtonStyle::Secondary, "<", page, "PreviousCase");
  theme::addButton(look, card, "AlbumNext", {kInset + kInner - kArrowWidth, kCaseRowTop, kArrowWidth, look.touchHeight},
                   theme::ButtonStyle::Secondary, ">", page, "NextCase");
  page.caseTxt = &theme::addLabel(
      card, "AlbumCase", {kInset + kArrowWidth + 10, kCaseRowTop, kInner - 2 * kArrowWidth - 20, look.touchHeight}, "",
      theme::shrinking({font.label, palette.text, TextAlign::Center, true}));
  page.tileList = &addTileList(card);
  page.tileTemplate = &addTileTemplate(scene);

  theme::addButton(look, card, "AlbumClose", {kInset, kCloseTop, kInner, look.touchHeight},
                   theme::ButtonStyle::Secondary, "CLOSE", page, "Close");
  root.setActive(false);
  return page;
}

}  // namespace casesim
