#pragma once

#include <array>

namespace casesim {

struct Content;
class AutoClicker;
class Button;
class GameObject;
class MoneyManager;
class SceneChanger;

namespace phone {

inline constexpr int kPhoneSceneCount = 5;

struct NavBar {
  SceneChanger& changer;
  // By build index; the case scene locks them during an opening.
  std::array<Button*, kPhoneSceneCount> buttons;
};

// The wallet display of the top bar: money on the left, the premium balance on the right.
MoneyManager& addWalletBar(GameObject& topBar, const Content& content);
// The five scene buttons; the one of `shownScene` is highlighted (tapping it reloads the scene).
NavBar addNavBar(GameObject& navBar, const Content& content, int shownScene);
// Keeps passive income coming in scenes without the clicker.
AutoClicker& addAutoClicker(GameObject& parent);

}  // namespace phone
}  // namespace casesim
