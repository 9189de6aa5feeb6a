/*
 * Builds the pages that open over a phone scene and the scrolling lists inside them. A page is
 * made once and left hidden, and its owner shows it and handles its Close operation. Lists keep
 * their row objects between visits, so opening a page again mostly refills rows that already
 * exist.
 */
#include "theme/overlay_page.h"

#include "platform/engine.h"
#include "platform/ui.h"
#include "theme/elements.h"

namespace casesim::theme {

GameObject& addOverlayPage(const Theme& look, GameObject& parent, const std::string& name, std::string title,
                           Component& target, const std::function<void(GameObject& card)>& fill) {
  const PageCard page = pageCard(look);
  const float inset = PageCard::kInset;
  GameObject& root = addObject(parent, name + "Panel", {0, 0, look.width, look.height});
  // The scrim is a panel covering the whole canvas, so taps beside the card stop here.
  addPanel(root, name + "Scrim", {0, 0, look.width, look.height}, look.palette.scrim);
  GameObject& card =
      addPanel(root, name + "Card", {look.margin, look.margin, page.width, page.height}, look.palette.card)
          .gameObject();
  addPanel(card, name + "Accent", {0, 0, page.width, 10.0f}, look.palette.accent);
  addLabel(card, name + "Title", {inset, 30, page.inner, 80}, std::move(title),
           {look.font.title, look.palette.text, TextAlign::Center, true});
  // Content has the space between the title's end at 110 and page.closeTop, which is 1840 - 40 -
  // 120 = 1680 in the phone look.
  fill(card);
  addButton(look, card, name + "Close", {inset, page.closeTop, page.inner, look.touchHeight}, ButtonStyle::Secondary,
            "CLOSE", target, "Close");
  root.setActive(false);
  return root;
}

GameObject& addScrollList(const Theme& look, GameObject& parent, const std::string& name, const std::string& listName,
                          Rect rect, int columns, Vec2 cell, Vec2 gap) {
  Image& view = addPanel(parent, name, rect, look.palette.inset);
  auto& scroll = view.gameObject().addComponent<ScrollView>();
  GameObject& list = addObject(view.gameObject(), listName, {0, 0, rect.w, rect.h});
  auto& layout = list.addComponent<GridLayout>();
  layout.columns = columns;
  layout.cellSize = cell;
  layout.spacing = gap;
  layout.padding = gap;
  scroll.content = &list;
  return list;
}

void showRows(Scene& scene, GameObject& list, const GameObject& row, std::size_t count,
              const std::function<void(GameObject& row, std::size_t i)>& fill) {
  while (list.childCount() < count) scene.spawn(row, &list);
  // Surplus rows are hidden, not removed: after 8 rows, a count of 5 hides 3, and a later 10
  // spawns 2. A reused row still holds its old content, so fill must set everything that varies.
  for (std::size_t i = 0; i < list.childCount(); ++i) {
    GameObject& shown = *list.child(i);
    shown.setActive(i < count);
    if (i < count) fill(shown, i);
  }
  list.position.y = 0.0f;
}

}  // namespace casesim::theme
