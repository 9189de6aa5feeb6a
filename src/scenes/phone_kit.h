#pragma once

#include <string>
#include <string_view>

#include "platform/color.h"
#include "platform/ui.h"
#include "scenes/phone_bars.h"

namespace casesim {

struct Content;
class GameObject;
class PanelToggle;
class RankManager;
class Scene;

// The shared look of the phone build: one palette, one type scale and the building blocks every
// phone scene is made of, so the scenes read as one game. Coordinates are in the 1080x1920
// portrait canvas, y down; every rect passed in is local to the parent it is placed in.
namespace phone {

inline constexpr float kWidth = 1080.0f;
inline constexpr float kHeight = 1920.0f;
// Every scene keeps a wallet bar on top and a navigation bar at the bottom.
inline constexpr float kTopBarHeight = 160.0f;
inline constexpr float kNavBarHeight = 180.0f;
inline constexpr Rect kTopBarRect{0, 0, kWidth, kTopBarHeight};
inline constexpr Rect kContentRect{0, kTopBarHeight, kWidth, kHeight - kTopBarHeight - kNavBarHeight};
inline constexpr Rect kNavBarRect{0, kHeight - kNavBarHeight, kWidth, kNavBarHeight};

inline constexpr float kMargin = 40.0f;   // screen edge to cards
inline constexpr float kGap = 24.0f;      // between cards
inline constexpr float kPadding = 28.0f;  // inside a card
// Nothing a thumb has to hit is smaller than this.
inline constexpr float kTouchHeight = 120.0f;

namespace palette {
inline constexpr Color background = Color::fromBytes(13, 16, 28);
inline constexpr Color glow = Color::fromBytes(255, 184, 28, 22);
inline constexpr Color bar = Color::fromBytes(20, 25, 42);
inline constexpr Color card = Color::fromBytes(27, 33, 54);
inline constexpr Color cardRaised = Color::fromBytes(40, 48, 76);
inline constexpr Color inset = Color::fromBytes(9, 11, 20);
inline constexpr Color divider = Color::fromBytes(255, 255, 255, 18);
inline constexpr Color accent = Color::fromBytes(255, 184, 28);
inline constexpr Color accentDeep = Color::fromBytes(196, 126, 8);
inline constexpr Color onAccent = Color::fromBytes(33, 22, 2);
inline constexpr Color text = Color::fromBytes(243, 245, 251);
inline constexpr Color textMuted = Color::fromBytes(146, 156, 184);
inline constexpr Color danger = Color::fromBytes(226, 68, 74);
inline constexpr Color scrim = Color::fromBytes(4, 6, 12, 215);
}  // namespace palette

namespace font {
inline constexpr float caption = 30.0f;
inline constexpr float body = 40.0f;
inline constexpr float label = 48.0f;
inline constexpr float title = 64.0f;
inline constexpr float hero = 124.0f;
}  // namespace font

struct TextStyle {
  float size = font::body;
  Color color = palette::text;
  TextAlign align = TextAlign::Center;
  bool bold = false;
};

enum class ButtonStyle { Primary, Secondary, Danger, Quiet };

// The sprite a role names in the content's UI sprites ("tapButton", "coin", ...); empty, which
// paints the plain tinted rectangle, when the content has none for it.
std::string uiSprite(const Content& content, std::string_view role);

// A child object covering `rect` of its parent, with nothing on it yet.
GameObject& addObject(GameObject& parent, std::string name, Rect rect);
// A filled card or strip. It takes the taps that land on it, so what lies below stays untouched.
Image& addPanel(GameObject& parent, std::string name, Rect rect, Color color, std::string sprite = {});
// A picture that lets taps through to whatever it sits on.
Image& addPicture(GameObject& parent, std::string name, Rect rect, std::string sprite, Color tint = {1, 1, 1, 1});
Text& addLabel(GameObject& parent, std::string name, Rect rect, std::string text, TextStyle style = {});
Slider& addSlider(GameObject& parent, std::string name, Rect rect, Color fill = palette::accent);

// Binds a component's operation by name; an unknown name is a builder bug and throws.
void bindOperation(Button& button, Component& target, std::string_view operation);

struct PhoneButton {
  GameObject& object;
  Image& image;
  Button& button;
  Text& label;
};
// Where a button's labels go: the button less its side padding.
Rect buttonLabelRect(const GameObject& button);
PhoneButton addButton(GameObject& parent, std::string name, Rect rect, ButtonStyle style, std::string text,
                      Component& target, std::string_view operation);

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

// A modal question over the whole screen, hidden until its toggle opens it. Confirming runs
// `operation` of `target` and closes it; cancelling, or tapping beside the card, only closes it.
struct ConfirmDialog {
  GameObject& root;
  PanelToggle& toggle;
  PhoneButton confirm;
  PhoneButton cancel;
};
ConfirmDialog addConfirmDialog(PhoneSceneFrame& frame, std::string name, std::string title, std::string body,
                               std::string confirmText, Component& target, std::string_view operation);

// A scene that is not built yet: the frame and a notice.
void buildComingSoonScene(Scene& scene, const Content& content, std::string title);

}  // namespace phone
}  // namespace casesim
