#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/color.h"
#include "platform/ui.h"
#include "scenes/phone_bars.h"
#include "theme/elements.h"
#include "theme/theme.h"

namespace casesim {

struct Content;
class GameObject;
class PanelToggle;
class PressNote;
class RankManager;
class Scene;

// The phone build's building blocks, in the phone look, so the scenes read as one game.
// Coordinates are in the 1080x1920 portrait canvas, y down; every rect passed in is local to
// the parent it is placed in.
namespace phone {

inline constexpr const theme::Theme& look = theme::phoneLook;
inline constexpr const theme::Palette& palette = look.palette;
inline constexpr const theme::FontSizes& font = look.font;

inline constexpr float kWidth = look.width;
inline constexpr float kHeight = look.height;
// Scenes are built on kWidth x kHeight (9:16) and follow taller screens, up to 9:21.
inline constexpr float kTallestHeight = kWidth * 21.0f / 9.0f;
// Every scene keeps a wallet bar on top and a navigation bar at the bottom.
inline constexpr float kTopBarHeight = 160.0f;
inline constexpr float kNavBarHeight = 180.0f;
inline constexpr Rect kTopBarRect{0, 0, kWidth, kTopBarHeight};
inline constexpr Rect kContentRect{0, kTopBarHeight, kWidth, kHeight - kTopBarHeight - kNavBarHeight};
inline constexpr Rect kNavBarRect{0, kHeight - kNavBarHeight, kWidth, kNavBarHeight};

inline constexpr float kMargin = look.margin;
inline constexpr float kGap = look.gap;
inline constexpr float kPadding = look.padding;
inline constexpr float kTouchHeight = look.touchHeight;
// 44 CSS px, a finger's least target, on a phone 360 px wide (the canvas is always 1080 wide).
inline constexpr float kMinTouchSide = 132.0f;
// The top bar's right end, kept free for the page's menu button.
inline constexpr Rect kMenuSlotRect{kWidth - kMargin - 104.0f, 28.0f, 104.0f, 104.0f};

using theme::addLabel;
using theme::addObject;
using theme::addPanel;
using theme::addPicture;
using theme::addShadowedLabel;
using theme::bindOperation;
using theme::ButtonStyle;
using theme::ShadowedText;
using theme::shrinking;
using theme::TextStyle;
using PhoneButton = theme::StyledButton;

// The sprite a role names in the content's UI sprites ("tapButton", "coin", ...); empty, which
// paints the plain tinted rectangle, when the content has none for it.
std::string uiSprite(const Content& content, std::string_view role);

Slider& addSlider(GameObject& parent, std::string name, Rect rect, Color fill = palette.accent);

// Where a button's labels go: the button less its side padding.
inline Rect buttonLabelRect(const GameObject& button) { return theme::buttonLabelRect(look, button); }
inline PhoneButton addButton(GameObject& parent, const std::string& name, Rect rect, ButtonStyle style,
                             std::string text, Component& target, std::string_view operation) {
  return theme::addButton(look, parent, name, rect, style, std::move(text), target, operation);
}

// A button that is its picture, such as the coin: taps count only where the sprite is opaque.
Button& addSpriteButton(GameObject& parent, std::string name, Rect rect, std::string sprite, Component& target,
                        std::string_view operation);

// The rank badge card: badge picture, progress bar and point count wired into a new RankManager
// loaded with the content's ranks; the name label is only shown where `withName` (statistics).
RankManager& addRankBadge(GameObject& parent, Rect rect, const Content& content, bool withName);

// The layers of a phone scene, in paint order. Scene builders put their own objects in
// `content` (local coordinates of kContentRect), the wallet display in `topBar`, the navigation
// buttons in `navBar`, and dialogs in `overlay`, which lies above everything.
struct PhoneSceneFrame {
  GameObject& background;
  GameObject& content;
  GameObject& topBar;
  GameObject& navBar;
  GameObject& overlay;
  MoneyManager& wallet;
  NavBar nav;
};
PhoneSceneFrame addPhoneSceneFrame(Scene& scene, const Content& content);

// Makes a built phone scene follow a canvas of any height: the top bar sticks to the top, the
// navigation bar to the bottom, the content between them and the overlay over all of it keep
// their middles (see theme::anchorLayer).
void anchorPhoneScene(Scene& scene);

// A modal question over the whole screen, hidden until its toggle opens it. Confirming runs
// `operation` of `target` and closes it; cancelling, or tapping beside the card, only closes it.
struct ConfirmDialog {
  GameObject& root;
  PanelToggle& toggle;
  PhoneButton confirm;
  PhoneButton cancel;
};
ConfirmDialog addConfirmDialog(PhoneSceneFrame& frame, const std::string& name, std::string title, std::string body,
                               std::string confirmText, Component& target, std::string_view operation);

// The note a press may leave beside its control (scenes/press_note.h), above everything else the
// scene has so far: builders watch their buttons with it.
PressNote& addPressNote(PhoneSceneFrame& frame);

}  // namespace phone
}  // namespace casesim
