/*
 * Builds the store screen, where each pack in the content's economy data becomes a card with its
 * amount, label and price button. The builder first picks the best-value pack and creates the
 * sound source and press note that the cards share, then places the cards in a two-column grid.
 * Each card gets its own StoreManager holding that pack's cost and value, so a press acts on the
 * numbers of the card it belongs to.
 */
#include <string>

#include "content/content.h"
#include "economy/store_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/number_format.h"
#include "scenes/phone_bars.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"
#include "scenes/press_reasons.h"
#include "scenes/sound_clips.h"

namespace casesim {

namespace {

using namespace phone;

constexpr float kInner = kWidth - 2 * kMargin;
constexpr Rect kTitleRect{kMargin, 36, kInner, 80};
constexpr Rect kSubtitleRect{kMargin, 116, kInner, 50};
constexpr float kPackTop = 200.0f;
constexpr int kPackColumns = 2;
// One gap is taken off before dividing, so two cards and the gap between them fill kInner exactly.
constexpr float kPackWidth = (kInner - kGap) / kPackColumns;
constexpr float kPackHeight = 560.0f;
constexpr float kPackIconSide = 150.0f;

std::string kpText(float amount, const NumberCulture& culture) { return formatNumber(amount, "0", culture) + " KP"; }
std::string priceText(float cost, const NumberCulture& culture) { return "$" + formatNumber(cost, "0.00", culture); }

// The pack that gives the most premium currency per unit of money wears a ribbon.
std::size_t bestPack(const std::vector<StorePack>& packs) {
  // An empty list also gives 0. The scene builder's loop then makes no cards, so that index is not
  // used to read a pack.
  std::size_t best = 0;
  // Compares value per cost by cross-multiplying, which avoids a division and holds for positive
  // costs. With 100 KP for $1 as the best so far and 550 KP for $5 next, 550 * 1 beats 100 * 5, so
  // the second pack takes over. On a tie the earlier pack stays.
  for (std::size_t i = 1; i < packs.size(); ++i)
    if (packs[i].kpValue * packs[best].kpCost > packs[best].kpValue * packs[i].kpCost) best = i;
  return best;
}

void addPackCard(GameObject& area, const Content& content, const StorePack& pack, std::size_t index, bool best,
                 AudioSource& buySound, const NumberCulture& culture, PressNote& notes) {
  const std::string name = "Pack" + std::to_string(index);
  // Cards fill row by row: index 3 gives column 3 % 2 = 1 and row 3 / 2 = 1, the right-hand card
  // of the second row, whose top is 200 + 560 + kGap.
  const float x = kMargin + static_cast<float>(index % kPackColumns) * (kPackWidth + kGap);
  const float y = kPackTop + static_cast<float>(index / kPackColumns) * (kPackHeight + kGap);
  GameObject& card =
      addPanel(area, name, {x, y, kPackWidth, kPackHeight}, best ? palette.cardRaised : palette.card).gameObject();
  const float inner = kPackWidth - 2 * kPadding;
  if (best) {
    // 230 is the ribbon's width of 206 plus the 24 it keeps from the card's right edge, the same
    // distance as from the top.
    GameObject& ribbon = addPanel(card, name + "Ribbon", {kPackWidth - 230, 24, 206, 52}, palette.accent).gameObject();
    addLabel(ribbon, name + "RibbonText", {0, 0, 206, 52}, "BEST VALUE",
             {font.caption, palette.onAccent, TextAlign::Center, true});
  }
  addPicture(card, name + "Icon", {(kPackWidth - kPackIconSide) / 2, 70, kPackIconSide, kPackIconSide},
             uiSprite(content, "kp"));
  addLabel(card, name + "Amount", {kPadding, 236, inner, 90}, kpText(pack.kpValue, culture),
           {font.title, palette.text, TextAlign::Center, true});
  addLabel(card, name + "Label", {kPadding, 326, inner, 56}, pack.label, {font.body, palette.textMuted});

  // The purchase button carries its pack's controller, which makes it usable only when affordable.
  const Rect buyRect{kPadding, kPackHeight - kPadding - kTouchHeight, inner, kTouchHeight};
  Image& face = addPanel(card, name + "Buy", buyRect, palette.accent);
  GameObject& buy = face.gameObject();
  auto& store = buy.addComponent<StoreManager>();
  // Set per card, since the bound operation takes no argument that could tell it which pack was
  // pressed.
  store.kpCost = pack.kpCost;
  store.kpValue = pack.kpValue;
  store.buySoundEffect = &buySound;
  auto& button = buy.addComponent<Button>();
  bindOperation(button, store, "BuyKestrinPoint");
  press_reasons::watchPack(notes, button, store);
  // The label rect is worked out from the size of the button object, so the panel has to exist
  // first. The price may shrink because its length depends on the pack and the culture.
  addLabel(buy, name + "Price", buttonLabelRect(buy), priceText(pack.kpCost, culture),
           shrinking({font.label, palette.onAccent, TextAlign::Center, true}));
}

}  // namespace

void buildStoreScene(Scene& scene, const Content& content) {
  PhoneSceneFrame frame = addPhoneSceneFrame(scene, content);
  GameObject& area = frame.content;
  addAutoClicker(area);
  const NumberCulture& culture = scene.engine().culture();

  addLabel(area, "Title", kTitleRect, "KP STORE", {font.title, palette.text, TextAlign::Left, true});
  addLabel(area, "Subtitle", kSubtitleRect, "Turn your cash into KP to unlock cases",
           {font.body, palette.textMuted, TextAlign::Left, false});

  auto& buySound = addObject(area, "BuySound", {}).addComponent<AudioSource>();
  buySound.clip = clips::kBuy;
  const auto& packs = content.economy.packs;
  const std::size_t best = bestPack(packs);
  // Made before the loop because every card's button is registered with this one note.
  PressNote& notes = addPressNote(frame);
  for (std::size_t i = 0; i < packs.size(); ++i)
    addPackCard(area, content, packs[i], i, i == best, buySound, culture, notes);
}

}  // namespace casesim
