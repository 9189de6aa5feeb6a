/*
 * Fills the top and bottom bars of a phone scene and wires them to the components behind them.
 * addWalletBar builds two balance chips and hands their number labels, still blank, to a
 * MoneyManager. addNavBar creates one SceneChanger and binds the scene buttons to it by operation
 * name. An entry's position in the table sets its place on screen, its index in the returned array
 * and the scene it is highlighted for.
 */
#include "scenes/phone_bars.h"

#include <string>

#include "content/content.h"
#include "economy/auto_clicker.h"
#include "economy/money_manager.h"
#include "economy/scene_changer.h"
#include "platform/game_object.h"
#include "scenes/phone_kit.h"

namespace casesim::phone {

namespace {

// The chips take the menu button's row: 28 units down and 104 high in a bar of 160, which leaves
// 28 below.
constexpr float kChipTop = kMenuSlotRect.y;
constexpr float kChipHeight = kMenuSlotRect.h;
// The two chips share what the menu button leaves of the bar.
constexpr float kChipWidth = (kMenuSlotRect.x - kMargin - 2 * kGap) / 2;
constexpr float kIconSide = 64.0f;
// The number on top, its unit under it, both within the chip.
constexpr float kAmountTop = 6.0f;
constexpr float kAmountHeight = 58.0f;
// 6 + 58 - 4 = 60, so the unit's box overlaps the number's by 4 units and ends at 98, inside the
// chip's 104.
constexpr float kUnitTop = kAmountTop + kAmountHeight - 4.0f;
constexpr float kUnitHeight = 38.0f;
constexpr float kNavButtonWidth = kWidth / kPhoneSceneCount;
constexpr float kNavIconSide = 72.0f;
constexpr float kIndicatorHeight = 6.0f;
constexpr Color kClear{0, 0, 0, 0};

// The name also prefixes the button's child objects, and the operation must be one that
// SceneChanger publishes under exactly that spelling.
struct NavEntry {
  const char* name;
  const char* caption;
  const char* spriteRole;
  const char* operation;
};

// The order must stay that of the scene build indices, because addNavBar compares the position
// with shownScene.
constexpr std::array<NavEntry, kPhoneSceneCount> kNavEntries = {{
    {"NavClicker", "EARN", "navClicker", "Open_ClickerScene"},
    {"NavCases", "CASES", "navCases", "Open_CaseScene"},
    {"NavStore", "STORE", "navStore", "Open_StoreScene"},
    {"NavInventory", "ITEMS", "navInventory", "Open_InventoryScene"},
    {"NavStats", "STATS", "navStats", "Open_InfoScene"},
}};

// One balance: an icon, the number the wallet writes and the unit beside it.
Text& addBalanceChip(GameObject& bar, const std::string& name, float x, std::string icon, std::string prefix,
                     std::string unit) {
  GameObject& chip = addPanel(bar, name, {x, kChipTop, kChipWidth, kChipHeight}, palette.inset).gameObject();
  addPicture(chip, name + "Icon", {kPadding - 8, (kChipHeight - kIconSide) / 2, kIconSide, kIconSide}, std::move(icon));
  const float left = kPadding + kIconSide + 4;
  // A prefix pushes the number 32 units right, while its own box is 48 wide; the two boxes overlap
  // by 16, and left alignment keeps the short sign clear of the digits. This is worked out before
  // prefix is moved from.
  const float numberLeft = prefix.empty() ? left : left + 32;
  if (!prefix.empty())
    addLabel(chip, name + "Prefix", {left, kAmountTop, 48, kAmountHeight}, std::move(prefix),
             {font.label, palette.accent, TextAlign::Left, true});
  Text& number = addLabel(chip, name + "Amount", {numberLeft, kAmountTop, kChipWidth - numberLeft - 12, kAmountHeight},
                          "", shrinking({font.label, palette.text, TextAlign::Left, true}));
  addLabel(chip, name + "Unit", {left, kUnitTop, kChipWidth - left - 12, kUnitHeight}, std::move(unit),
           {font.caption, palette.textMuted, TextAlign::Left, true});
  return number;
}

Button& addNavButton(GameObject& bar, const Content& content, const NavEntry& entry, float x, bool shown,
                     SceneChanger& changer) {
  // Icon and caption share this tint, so the shown scene's button changes as a whole.
  const Color tint = shown ? palette.accent : palette.textMuted;
  // The others stay clear so the bar's top edge shows through them.
  Image& face = addPanel(bar, entry.name, {x, 0, kNavButtonWidth, kNavBarHeight}, shown ? palette.card : kClear);
  GameObject& button = face.gameObject();
  auto& press = button.addComponent<Button>();
  bindOperation(press, changer, entry.operation);
  if (shown)
    addPanel(button, std::string(entry.name) + "Indicator", {24, 0, kNavButtonWidth - 48, kIndicatorHeight},
             palette.accent);
  addPicture(button, std::string(entry.name) + "Icon",
             {(kNavButtonWidth - kNavIconSide) / 2, 30, kNavIconSide, kNavIconSide},
             uiSprite(content, entry.spriteRole), tint);
  addLabel(button, std::string(entry.name) + "Caption", {0, 112, kNavButtonWidth, 44}, entry.caption,
           {font.caption, tint, TextAlign::Center, true});
  return press;
}

}  // namespace

MoneyManager& addWalletBar(GameObject& topBar, const Content& content) {
  auto& wallet = addObject(topBar, "Wallet", {0, 0, kWidth, kTopBarHeight}).addComponent<MoneyManager>();
  GameObject& holder = wallet.gameObject();
  wallet.moneyText = &addBalanceChip(holder, "MoneyChip", kMargin, uiSprite(content, "coin"), "$", "CASH");
  wallet.kestrinPointText =
      &addBalanceChip(holder, "KestrinChip", kMargin + kChipWidth + kGap, uiSprite(content, "kp"), "", "KP");
  return wallet;
}

NavBar addNavBar(GameObject& navBar, const Content& content, int shownScene) {
  auto& changer = addObject(navBar, "SceneChanger", {}).addComponent<SceneChanger>();
  NavBar bar{changer, {}};
  // Each button is 1080 / 5 = 216 wide, so index 3 starts at 648. A shownScene outside the table
  // highlights no button.
  for (std::size_t i = 0; i < kNavEntries.size(); ++i) {
    const float x = kNavButtonWidth * static_cast<float>(i);
    bar.buttons[i] = &addNavButton(navBar, content, kNavEntries[i], x, static_cast<int>(i) == shownScene, changer);
  }
  return bar;
}

AutoClicker& addAutoClicker(GameObject& parent) {
  return addObject(parent, "AutoClicker", {}).addComponent<AutoClicker>();
}

}  // namespace casesim::phone
