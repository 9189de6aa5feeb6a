/*
 * Builds the tapping screen: a rank badge, the wallet, a large coin, two upgrade cards and a reset
 * button that asks first. One ClickerManager stands at the centre: presses reach it as operations
 * named by strings, and the labels and sounds it works with are handed to it as pointers. The
 * clicker has to exist before the coin, the cards, the press notes and the dialog are added, since
 * each of them takes it as an argument.
 */
#include <string>

#include "content/content.h"
#include "economy/clicker_manager.h"
#include "economy/rank_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "scenes/panel_toggle.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"
#include "scenes/press_reasons.h"
#include "scenes/sound_clips.h"

namespace casesim {

namespace {

using namespace phone;

constexpr float kInner = kWidth - 2 * kMargin;
constexpr Rect kBadgeRect{kMargin, 24, kInner, 150};
constexpr Rect kWalletCaptionRect{kMargin, 200, kInner, 44};
constexpr Rect kWalletRect{kMargin, 236, kInner, 150};
constexpr float kCoinSide = 540.0f;
// Centred across the screen. The coin runs from 400 to 940, 8 above the hint, and the hint ends at
// 998, 22 above the cards. These tops are plain numbers, so a taller coin means moving what lies
// below by hand.
constexpr Rect kCoinRect{(kWidth - kCoinSide) / 2, 400, kCoinSide, kCoinSide};
constexpr Rect kHintRect{kMargin, 948, kInner, 50};
constexpr float kCardWidth = (kInner - kGap) / 2;
constexpr float kCardHeight = 384.0f;
constexpr float kCardTop = 1020.0f;
constexpr float kPriceSize = 52.0f;
// The cards end at 1020 + 384 = 1404, which leaves 32 above this button; a change to kCardTop or
// kCardHeight has to be carried over here.
constexpr Rect kResetRect{(kWidth - 440) / 2, 1436, 440, kTouchHeight};

// The labels one upgrade card gives the clicker.
struct UpgradeCard {
  Text* level;
  Text* info;
  Text* price;
  Button* buy;
};

// Every object in the card takes its name from the given prefix, so two cards on one page keep
// distinct names. The operation is the clicker method the buy button calls, passed as text. Level,
// info and price start empty; the returned pointers are how they get filled later.
UpgradeCard addUpgradeCard(GameObject& parent, const std::string& name, float x, std::string title,
                           ClickerManager& clicker, const char* operation) {
  GameObject& card = addPanel(parent, name, {x, kCardTop, kCardWidth, kCardHeight}, palette.card).gameObject();
  const float inner = kCardWidth - 2 * kPadding;
  addLabel(card, name + "Title", {kPadding, 24, inner, 56}, std::move(title),
           {font.caption, palette.textMuted, TextAlign::Left, true});
  GameObject& pill =
      addPanel(card, name + "LevelPill", {kCardWidth - kPadding - 150, 22, 150, 60}, palette.inset).gameObject();
  Text& level = addLabel(pill, name + "Level", {0, 0, 150, 60}, "",
                         shrinking({font.body, palette.accent, TextAlign::Center, true}));
  Text& info = addLabel(card, name + "Info", {kPadding, 92, inner, 136}, "",
                        {font.label, palette.text, TextAlign::Center, true});

  PhoneButton buy =
      addButton(card, name + "Buy", {kPadding, kCardHeight - kPadding - kTouchHeight, inner, kTouchHeight},
                ButtonStyle::Secondary, "", clicker, operation);
  // The price sits at the right end of the button, its caption at the left. The clicker paints
  // a price it cannot pay in a strong red, which reads only as large text on a dark ground.
  buy.label.align = TextAlign::Right;
  buy.label.fontSize = kPriceSize;
  buy.image.color = palette.inset;
  // Caption and price share one rectangle, one aligned left and the other right, so they stay
  // apart only while the two together fit the width.
  addLabel(buy.object, name + "BuyCaption", buttonLabelRect(buy.object), "UPGRADE",
           {font.caption, palette.textMuted, TextAlign::Left, true});
  return {&level, &info, &buy.label, &buy.button};
}

AudioSource& addSound(GameObject& parent, const char* name, const char* clip) {
  auto& sound = addObject(parent, name, {}).addComponent<AudioSource>();
  sound.clip = clip;
  return sound;
}

}  // namespace

void buildClickerScene(Scene& scene, const Content& content) {
  PhoneSceneFrame frame = addPhoneSceneFrame(scene, content);
  GameObject& area = frame.content;

  // The badge comes first because the RankManager it returns is handed to the clicker below.
  RankManager& rank = addRankBadge(area, kBadgeRect, content, false);

  auto& clicker = addObject(area, "ClickerManager", {}).addComponent<ClickerManager>();
  clicker.moneyDefInc = content.economy.moneyDefInc;
  clicker.RankManagerScript = &rank;
  clicker.clickSound = &addSound(clicker.gameObject(), "ClickSound", clips::kClick);
  clicker.buySound = &addSound(clicker.gameObject(), "BuySound", clips::kBuy);

  addLabel(area, "WalletCaption", kWalletCaptionRect, "WALLET",
           {font.caption, palette.textMuted, TextAlign::Center, true});
  clicker.moneyStatusTxt =
      &addLabel(area, "Wallet", kWalletRect, "", shrinking({font.hero, palette.text, TextAlign::Center, true}));

  addSpriteButton(area, "TapButton", kCoinRect, uiSprite(content, "tapButton"), clicker, "MoneyClicker");
  addLabel(area, "TapHint", kHintRect, "TAP THE COIN TO EARN",
           {font.caption, palette.textMuted, TextAlign::Center, true});

  // The two cards fill fields with nearly the same names: those without Auto belong to the tap
  // card, those with Auto to the passive one. All six are Text pointers, so the compiler would
  // accept a mix-up.
  const UpgradeCard perTap = addUpgradeCard(area, "TapUpgrade", kMargin, "TAP POWER", clicker, "MoneyUpdate");
  clicker.moneyUpdateLvlTxt = perTap.level;
  clicker.moneyUpdateLvlInfoTxt = perTap.info;
  clicker.moneyUpgradeLvlCostTxt = perTap.price;

  const UpgradeCard passive =
      addUpgradeCard(area, "AutoUpgrade", kMargin + kCardWidth + kGap, "AUTO INCOME", clicker, "MoneyAutoUpdate");
  clicker.moneyUpdateAutoLvlTxt = passive.level;
  clicker.moneyUpdateAutoLvlInfoTxt = passive.info;
  clicker.moneyAutoUpgradeLvlCostTxt = passive.price;

  PressNote& notes = addPressNote(frame);
  press_reasons::watchUpgrade(notes, *perTap.buy, clicker, clicker.moneyUpgradeLvl);
  press_reasons::watchUpgrade(notes, *passive.buy, clicker, clicker.moneyAutoUpgradeLvl);

  // Only the dialog is given ResetData. The quiet button below opens the dialog through its
  // toggle, so the toggle has to exist before that button is added.
  ConfirmDialog reset =
      addConfirmDialog(frame, "ResetDialog", "Reset progress?",
                       "Money, upgrades, inventory and\nstatistics are erased for good.\nYour rank is kept.", "RESET",
                       clicker, "ResetData");
  addButton(area, "ResetButton", kResetRect, ButtonStyle::Quiet, "Reset progress", reset.toggle, "Open");
}

}  // namespace casesim
