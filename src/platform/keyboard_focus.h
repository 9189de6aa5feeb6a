#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

namespace casesim {

class Button;
class Engine;
class GameObject;
struct DrawItem;
struct DrawList;

// A button the keyboard can reach: one a finger could reach on the frame's draw list.
struct FocusTarget {
  Button* button = nullptr;
  const GameObject* object = nullptr;
  Rect rect;  // on the canvas
  Rect clip;  // the viewport it is scrolled in; w == 0: none
};

// The buttons of the frame in reading order (top to bottom, then left to right). Whatever lies
// under the last picture that covers the whole canvas and takes taps (a dialog's scrim) cannot
// be reached, and that picture itself is no stop: it only closes its dialog.
std::vector<FocusTarget> focusTargets(const DrawList& list);
// A button on a list's viewport whose content is a grid stands for each card of the list: the
// keyboard stops at every card drawn, and the button tells them apart by the focus. This is the
// card `part` (something drawn for it) belongs to; null for other buttons and parts.
bool standsForCards(const Button& button);
const GameObject* cardOfListButton(const Button& button, const GameObject* part);
// The first item of the draw list that a finger can reach: that picture, or 0.
std::size_t reachableFrom(const DrawList& list);
// Whether the item is such a picture over the whole canvas.
bool coversCanvas(const DrawItem& item, Vec2 canvas);
// The picture over the whole canvas that a dialog lies on (one that covers the scene's own
// backdrop), or null when no dialog shows.
const GameObject* dialogOf(const DrawList& list);
// What the dialog draws over its scrim, as one rectangle; w == 0 when no dialog shows.
Rect dialogBounds(const DrawList& list);

// Whether `name` is a key as the engine names keys: a letter or digit in capitals ("H"), or a key
// the browser names ("Escape", "ArrowUp"; the space bar "Space", and "Shift+Tab").
bool isKeyName(std::string_view name);
inline constexpr std::string_view kKeyNamesExpected =
    "a letter or digit in capitals, Tab, Shift+Tab, Enter, Space, Escape, Backspace, Delete, Home, End, PageUp, "
    "PageDown, ArrowUp, ArrowDown, ArrowLeft or ArrowRight";

// The keyboard's way through a scene: Tab and Shift+Tab move a focus through the buttons, Enter
// and Space press the focused one as a finger would, Escape presses the close or cancel button
// of the dialog on top (a button whose object's name ends in "Close" or "Cancel", or a dialog's
// only button). While the keyboard is in use (since its last key, until a finger), a dialog that opens takes
// the focus to its first button and gives it back to its opener when it closes, and a new scene
// focuses the button of the same name (the navigation bar's), or its first one.
class KeyboardFocus {
 public:
  // The frame's keys; a key it has no use for is left alone.
  void handleKeys(Engine& engine, const std::vector<std::string>& keys);
  // Focuses the button on `object` and presses it as Enter would; false if it is not reachable.
  bool press(Engine& engine, const GameObject* object);
  // A finger in play: the ring goes and the keyboard is no longer in use.
  void clear() {
    focused_ = nullptr;
    inUse_ = false;
  }
  // The page's own controls took the keyboard's focus: the ring goes, the keyboard stays in use.
  void release() { focused_ = nullptr; }
  const GameObject* focused() const { return focused_; }
  // Whether Tab (`step` 1) or Shift+Tab (-1) would wrap round from the last button to the first.
  bool atEnd(const DrawList& list, int step) const;
  // The scene is going: its focus is kept by name for the next one.
  void sceneChanging();
  bool inUse() const { return inUse_; }
  // Follows dialogs and scene loads on the frame's list, at the end of each frame.
  void follow(const DrawList& list);
  // The ring around the focused button, last in paint order so nothing covers it.
  void appendRing(DrawList& list) const;

 private:
  void move(Engine& engine, int step);
  void pressTarget(Engine& engine, const FocusTarget& target);
  void cancel(Engine& engine);

  const GameObject* focused_ = nullptr;
  bool inUse_ = false;
  const GameObject* dialog_ = nullptr;
  const GameObject* opener_ = nullptr;
  std::string carried_;  // the focused button's name across a scene load
};

}  // namespace casesim
