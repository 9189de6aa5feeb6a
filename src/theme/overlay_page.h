#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/game_object.h"
#include "theme/theme.h"

namespace casesim {

class Component;
class Scene;

// Pages that open over a whole phone scene, and the scrolled lists they show.
namespace theme {

// A page's card, in its own coordinates: inset by the look's margin, its content by kInset.
struct PageCard {
  static constexpr float kInset = 40.0f;
  float width;
  float height;
  float inner;  // the width between the insets
  float closeTop;
};
constexpr PageCard pageCard(const Theme& look) {
  const float width = look.width - 2 * look.margin;
  const float height = look.height - 2 * look.margin;
  return {width, height, width - 2 * PageCard::kInset, height - PageCard::kInset - look.touchHeight};
}

// `<name>Panel` over `parent`: a scrim and a card with an accent line and `title` along its top;
// `fill` lays out the card's own content, then a CLOSE button at its foot calls `Close` on
// `target`. The page starts hidden; gives back its root.
GameObject& addOverlayPage(const Theme& look, GameObject& parent, const std::string& name, std::string title,
                           Component& target, const std::function<void(GameObject& card)>& fill);

// An inset panel `name` at `rect` that scrolls a list `listName` of `columns` cells of `cell`,
// `gap` apart and from the edges; gives back the list.
GameObject& addScrollList(const Theme& look, GameObject& parent, const std::string& name, const std::string& listName,
                          Rect rect, int columns, Vec2 cell, Vec2 gap);

// Shows the first `count` children of `list`, spawning copies of `row` as they are first needed
// (rows are kept for the next visit), hides the rest, fills each shown one by `fill(row, i)`, and
// scrolls back to the top.
void showRows(Scene& scene, GameObject& list, const GameObject& row, std::size_t count,
              const std::function<void(GameObject& row, std::size_t i)>& fill);

// A component of a row's child, by the child's index in the row's template.
template <class T>
T& childAs(GameObject& row, std::size_t child) {
  return *row.child(child)->getComponent<T>();
}

}  // namespace theme
}  // namespace casesim
