/*
 * Builds the phone's case-opening scene: its game objects, their rectangles, and the pointers
 * through which the opening logic reaches them. buildCaseScene puts CaseOpener, WeaponRoll and the
 * managers on one logic object and fills them from Content. Helpers then create the strip, stage,
 * controls and reveal screen, and store the addresses of what they made in those components. The
 * per-case lists built here follow the order of content.cases.names, so one index means the same
 * case across them. Helpers also read fields set earlier, such as lockedMaterial, tierColors and
 * ItemManagerScript, so the order of the calls matters.
 */
#include <string>
#include <string_view>
#include <vector>

#include "ads/ads_initializer.h"
#include "ads/ads_interstitial.h"
#include "cases/case_opener.h"
#include "cases/drop_rates_panel.h"
#include "cases/pending_opening.h"
#include "cases/reveal_grid.h"
#include "cases/roll_reel.h"
#include "cases/weapon_roll.h"
#include "content/case_names.h"
#include "content/content.h"
#include "decor/lcd_move.h"
#include "economy/rank_manager.h"
#include "items/inventory_manager.h"
#include "items/item_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/rendering.h"
#include "scenes/phone_bars.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scenes.h"
#include "scenes/press_reasons.h"
#include "scenes/sound_clips.h"

namespace casesim {

namespace {

using namespace phone;

constexpr float kInner = kWidth - 2 * kMargin;

// The vertical positions of this column are plain numbers, so a taller block does not push the
// next one down. The strip ends at 202 + 220 = 422, the stage runs from 436 to 1086, the info text
// from 1094 to 1190, the rank note from 1198 to 1294, and the buttons start at 1302.
constexpr Rect kBadgeRect{kMargin, 20, kInner, 130};

// The strip of case buttons, scrolled sideways by the finger.
constexpr Rect kStripCaptionRect{kMargin, 162, kInner, 36};
// Spans the full width, without margins, so that buttons scroll right to the edge of the screen;
// the margin is part of the scrolled content instead.
constexpr Rect kStripRect{0, 202, kWidth, 220};
constexpr float kStripButtonWidth = 220.0f;
constexpr float kStripButtonGap = 20.0f;
constexpr float kStripRing = 6.0f;  // the visible edge of the chosen button's highlight
constexpr float kStripPictureSide = 130.0f;

// The stage: the chosen case's title, its display and the case itself stacked above the floor,
// which holds the drop rates button. Nothing on it overlaps, whichever case is shown.
constexpr Rect kStageRect{kMargin, 436, kInner, 650};
constexpr float kFloorHeight = 140.0f;
// 650 - 140 = 510, in the stage's own coordinates, as are the rectangles derived from it.
constexpr float kFloorTop = kStageRect.h - kFloorHeight;
constexpr Rect kDropRatesRect{kInner - kPadding - 300, kFloorTop + (kFloorHeight - kTouchHeight) / 2, 300,
                              kTouchHeight};
constexpr Vec2 kCaseSize{300, 250};
// Centres the case and keeps its bottom 8 units above the floor: its top is at 510 - 250 - 8 =
// 252.
constexpr Vec3 kSpawnPosition{(kInner - kCaseSize.x) / 2, kFloorTop - kCaseSize.y - 8, 0};
// Relative to the case model: the display sits on the case behind its bezel, the title above.
constexpr float kBezel = 10.0f;
// Reaches 100 past the case on both sides and ends at -166 + 150 = -16. The bezel takes 10 of
// those 16 units, which leaves 6 free above the case.
constexpr Rect kScreenRect{-100, -166, kCaseSize.x + 200, 150};
// The top is -166 - 10 - 6 - 56 = -238, which on the stage is 252 - 238 = 14. Those 14 units are
// all the room left for a taller case, display or title before the title leaves the stage.
constexpr Rect kCaseTitleRect{-300, kScreenRect.y - kBezel - 6 - 56, kCaseSize.x + 600, 56};

constexpr Rect kInfoRect{kMargin, 1094, kInner, 96};
// wrapped() counts bytes and does not measure the font, so this has to suit the size of the info
// label and change with it.
constexpr std::size_t kInfoLineLength = 52;
constexpr Rect kRankNoteRect{kMargin, 1198, kInner, 96};
constexpr float kButtonsTop = 1302.0f;
constexpr float kButtonsHeight = 2 * kTouchHeight + kGap;
constexpr float kUnlockWidth = 560.0f;
constexpr float kSideButtonWidth = kInner - kUnlockWidth - kGap;
// Taking the gap off again and halving gives back kTouchHeight, so each of the two rows is exactly
// one touch height.
constexpr float kSideButtonHeight = (kButtonsHeight - kGap) / 2;
// Under the unlock button, the buttons that open five or ten at once.
constexpr float kManyWidth = (kUnlockWidth - kGap) / 2;
constexpr float kButtonIconSide = 56.0f;

// The reveal card, over everything.
constexpr Rect kRevealCardRect{kMargin, 300, kInner, 1300};
// The padding is doubled on both sides, to match the left edge of kPadding * 2 that the card's
// contents start from.
constexpr float kRevealInner = kInner - 2 * kPadding * 2;
constexpr Rect kRevealPictureRect{kPadding * 2, 250, kRevealInner, 420};
constexpr Color kShadow{0, 0, 0, 0.45f};

AudioSource& addSound(GameObject& parent, const char* name, const char* clip) {
  // Each sound gets a child object of its own, so that one parent can carry several sources with
  // different clips.
  auto& sound = addObject(parent, name, {}).addComponent<AudioSource>();
  sound.clip = clip;
  return sound;
}

// Labels do not wrap by themselves, so descriptions are broken into lines at word gaps.
std::string wrapped(std::string_view text, std::size_t perLine) {
  // Fills each line with as many words as fit. With perLine 4, "a bb ccc" keeps "a bb" together,
  // since 1 + 1 + 2 = 4 is not over the limit, and puts "ccc" on the next line. A word longer than
  // perLine is not split but stands on its own line.
  std::string out;
  std::size_t lineStart = 0;
  while (!text.empty()) {
    const std::size_t gap = text.find(' ');
    const std::string_view word = text.substr(0, gap);
    // The 1 is the space that would join the word to the line. The first test asks whether the
    // line holds anything yet; without it, an overlong first word would leave an empty line above
    // itself.
    if (out.size() > lineStart && out.size() - lineStart + 1 + word.size() > perLine) {
      out += '\n';
      lineStart = out.size();
    } else if (out.size() > lineStart) {
      out += ' ';
    }
    out += word;
    // The last word has no gap after it. npos + 1 would wrap to 0, remove nothing and keep the
    // loop running forever, so that case removes the whole rest.
    text.remove_prefix(gap == std::string_view::npos ? text.size() : gap + 1);
  }
  return out;
}

// Only the chosen button's own image shows, as a ring around the card; the card below it takes
// the taps, so every button stays tappable while its highlight is hidden.
Button& addStripButton(GameObject& strip, const Content& content, std::size_t c, CaseOpener& opener,
                       std::string_view operation) {
  const std::string name = "CaseButton" + std::to_string(c);
  // Buttons are 220 + 20 = 240 apart, so button 2 starts 480 to the right of button 0.
  // addCaseStrip works out its content width from the same numbers, and the two have to agree.
  const float x = kMargin + static_cast<float>(c) * (kStripButtonWidth + kStripButtonGap);
  Image& ring = addPanel(strip, name, {x, 0, kStripButtonWidth, kStripRect.h}, palette.accent);
  GameObject& object = ring.gameObject();
  auto& button = object.addComponent<Button>();
  bindOperation(button, opener, operation);
  // 220 - 2 * 6 = 208 is left inside the ring, which puts the 130-wide picture at (208 - 130) / 2
  // = 39.
  const float inner = kStripButtonWidth - 2 * kStripRing;
  GameObject& card =
      addPanel(object, name + "Card", {kStripRing, kStripRing, inner, kStripRect.h - 2 * kStripRing}, palette.card)
          .gameObject();
  addPicture(card, name + "Model", {(inner - kStripPictureSide) / 2, 14, kStripPictureSide, kStripPictureSide},
             content.cases.caseModels[c]);
  addLabel(card, name + "Name", {8, 150, inner - 16, 48}, content.cases.names[c],
           shrinking({font.caption, palette.text, TextAlign::Center, true}));
  return button;
}

void addCaseStrip(GameObject& area, const Content& content, CaseOpener& opener) {
  addLabel(area, "StripCaption", kStripCaptionRect, "CHOOSE A CASE",
           {font.caption, palette.textMuted, TextAlign::Left, true});
  GameObject& view = addObject(area, "CaseStrip", kStripRect);
  auto& scroll = view.addComponent<ScrollView>();
  scroll.horizontal = true;
  scroll.vertical = false;
  const std::size_t count = content.cases.names.size();
  // One gap fewer than there are buttons, plus a margin at either end: five cases take 1100 + 80
  // and the two margins.
  const float width =
      2 * kMargin + static_cast<float>(count) * kStripButtonWidth + static_cast<float>(count - 1) * kStripButtonGap;
  GameObject& strip = addObject(view, "CaseStripContent", {0, 0, width, kStripRect.h});
  scroll.content = &strip;
  opener.caseScrollTransform = &strip;
  opener.nameCases(content.cases.names);
  // Buttons are pushed in case order, so the position in caseSelectButtons is the case's index.
  // Each one is bound to an operation named after its case.
  for (std::size_t c = 0; c < count; ++c)
    opener.caseSelectButtons.push_back(
        &addStripButton(strip, content, c, opener, choiceOperationName(content.cases.names[c])));
}

// One material per weapon kind, pictures from the content's gun-screen set.
std::vector<Material*> gunScreenSet(Scene& scene, const Content& content, MaterialSet set) {
  // Keeps the order of the content's list, so an index into the result picks the same weapon kind
  // as in the content.
  std::vector<Material*> materials;
  for (const std::string& texture : content.art.gunScreens(set))
    materials.push_back(&scene.createMaterial(texture, texture));
  return materials;
}

// A case model: the crate art, its display (the screen: the locked or unlocked state, and over
// it the case's own picture scrolling in the second slot) and under it the gun screen the roll
// flips through.
void addCaseModel(GameObject& stage, const Content& content, std::size_t c, CaseOpener& opener, WeaponRoll& roll) {
  // Adds one entry for this case to caseObjects, openingAnims, gunScreenRenderers and
  // screenRenderers, so it has to run once per case and in index order. By then lockedMaterial and
  // both gun screen lists must be filled: the pointer is copied here, and front() needs a list
  // that is not empty.
  Scene& scene = stage.scene();
  const std::string name = content.cases.names[c] + "Case";
  GameObject& model = addPicture(stage, name, {kSpawnPosition.x, kSpawnPosition.y, kCaseSize.x, kCaseSize.y},
                                 content.cases.caseModels[c])
                          .gameObject();
  opener.caseObjects.push_back(&model);
  opener.openingAnims.push_back(&model.addComponent<Animator>());
  addLabel(model, name + "Title", kCaseTitleRect, content.cases.titles[c],
           shrinking({font.label, palette.text, TextAlign::Center, true}));

  addPicture(model, name + "Bezel",
             {kScreenRect.x - kBezel, kScreenRect.y - kBezel, kScreenRect.w + 2 * kBezel, kScreenRect.h + 2 * kBezel},
             {}, palette.inset);

  // Uses the same rectangle as the screen object created after it, so the two cover each other
  // exactly.
  auto& gun = addObject(model, name + "GunScreen", kScreenRect).addComponent<MeshRenderer>();
  const auto& pictures =
      content.cases.materialSets[c] == MaterialSet::Elite ? roll.elitGunScreenMaterials : roll.gunScreenMaterials;
  gun.setMaterial(pictures.front());
  gun.enabled = false;  // the roll switches it on
  roll.gunScreenRenderers.push_back(&gun);

  auto& screen = addObject(model, name + "Screen", kScreenRect).addComponent<MeshRenderer>();
  // Each case gets a separate material, so that setting its alpha does not touch shared ones such
  // as lockedMaterial.
  Material& own = scene.createMaterial(content.cases.caseScreens[c], content.cases.caseScreens[c]);
  own.color.a = kScrollingScreenAlpha;
  screen.sharedMaterials = {opener.lockedMaterial, &own};
  addLCDMove(screen);
  opener.screenRenderers.push_back(&screen);
}

// The exact odds of the chosen case, worked out from the content, one tap away from the case.
void addDropRatesButton(GameObject& stage, const Content& content, DropRatesPanel& rates) {
  PhoneButton b =
      addButton(stage, "DropRatesButton", kDropRatesRect, ButtonStyle::Secondary, "Drop rates", rates, "Open");
  constexpr float side = 44.0f;
  addPicture(b.object, "DropRatesIcon", {20, (kDropRatesRect.h - side) / 2, side, side},
             uiSprite(content, "dropRates"));
  b.label.fontSize = font.caption;
  // The icon takes the left side from 20 to 64, so the text is moved to the right edge to stay
  // clear of it.
  b.label.align = TextAlign::Right;
  b.label.bold = true;
}

// The reel over the gun screen, in the stage's coordinates: it starts as wide as the screen
// behind its bezel and grows to the stage's width.
constexpr Rect kReelRect{kSpawnPosition.x + kScreenRect.x - kBezel, kSpawnPosition.y + kScreenRect.y - kBezel,
                         kScreenRect.w + 2 * kBezel, kScreenRect.h + 2 * kBezel};
constexpr float kReelWideX = 20.0f;
// The fully grown window keeps 20 units free on either side of the stage.
constexpr float kReelWideWidth = kStageRect.w - 2 * kReelWideX;
// Exactly five tiles fill the fully grown window. The window starts at 500 + 2 * 10 = 520 wide,
// but the tiles are sized for the wide state from the beginning.
constexpr float kReelTileWidth = kReelWideWidth / 5;
constexpr float kReelTileGap = 8.0f;
constexpr float kMarkerBar = 8.0f;

void addReelMarker(GameObject& reel, RollReel& shown) {
  // One tile wide and made of four bars, so the middle stays open and the tile behind it can be
  // seen. Its parent is the reel and not the strip, so it does not slide along with the tiles.
  GameObject& marker = addObject(reel, "ReelMarker", {0, 0, kReelTileWidth, kReelRect.h});
  const float w = kReelTileWidth, h = kReelRect.h;
  addPanel(marker, "ReelMarkerTop", {0, 0, w, kMarkerBar}, palette.accent);
  addPanel(marker, "ReelMarkerBottom", {0, h - kMarkerBar, w, kMarkerBar}, palette.accent);
  addPanel(marker, "ReelMarkerLeft", {0, 0, kMarkerBar, h}, palette.accent);
  addPanel(marker, "ReelMarkerRight", {w - kMarkerBar, 0, kMarkerBar, h}, palette.accent);
  shown.marker = &marker;
}

// The case's name and how rare its best drops are, said while the roll runs.
std::string caseNote(const Content& content, std::int32_t c) {
  // The figures come from caseOdds, the same function that fills the roll's caseChances, so both
  // rest on one calculation.
  const CaseOdds odds = caseOdds(content, c);
  std::string note =
      content.cases.titles[static_cast<std::size_t>(c)] + "\nknife " + oneInText(odds.kinds[kKnivesKind]);
  // The tier part is left out when oneInText has no text for it, while the knife part is written
  // regardless.
  if (const std::string tier5 = oneInText(odds.tiers[kTierCount - 1]); !tier5.empty()) note += ", tier 5 " + tier5;
  return note;
}

void addReel(GameObject& stage, GameObject& area, const Content& content, RollReel& shown) {
  GameObject& reel = addPanel(stage, "Reel", kReelRect, palette.inset).gameObject();
  // A viewport with nothing to scroll: it only keeps the sliding tiles inside the window.
  auto& window = reel.addComponent<ScrollView>();
  window.vertical = false;
  // Seven tiles are two more than the widest window holds, so there are tiles beyond its edge to
  // slide in. Starting at 10 inside a window 170 high, the 150-high tiles have 10 units free above
  // and below.
  GameObject& strip = addObject(reel, "ReelStrip", {0, kBezel, 7 * kReelTileWidth, kScreenRect.h});
  for (std::size_t i = 0; i < 7; ++i) {
    // Each tile gives up half of the 8-unit gap on either side: neighbours stand 8 apart, yet the
    // distance from one tile to the next stays exactly kReelTileWidth, the value RollReel gets as
    // tileWidth.
    GameObject& tile = addObject(
        strip, "ReelTile" + std::to_string(i),
        {static_cast<float>(i) * kReelTileWidth + kReelTileGap / 2, 0, kReelTileWidth - kReelTileGap, kScreenRect.h});
    shown.tiles.push_back(&tile.addComponent<MeshRenderer>());
    shown.tiles.back()->enabled = false;
  }
  addReelMarker(reel, shown);
  shown.reel = &reel;
  shown.strip = &strip;
  shown.tileWidth = kReelTileWidth;
  // The narrow values repeat the rectangle the panel was created with, so the component's starting
  // point and the object's real position agree.
  shown.narrowX = kReelRect.x;
  shown.narrowWidth = kReelRect.w;
  shown.wideX = kReelWideX;
  shown.wideWidth = kReelWideWidth;
  reel.setActive(false);

  // Takes the rectangle of the whole button block and starts out hidden, like the reel. It hangs
  // on the area and not on the stage because that block lies below the stage.
  GameObject& note =
      addPanel(area, "CaseNote", {kMargin, kButtonsTop, kInner, kButtonsHeight}, palette.inset).gameObject();
  shown.caseNoteTxt = &addLabel(note, "CaseNoteText", {kPadding, 0, kInner - 2 * kPadding, kButtonsHeight}, "",
                                shrinking({font.label, palette.text, TextAlign::Center, true}));
  // The texts are worked out once, while the scene is built, and are indexed by case.
  for (std::size_t c = 0; c < content.cases.names.size(); ++c)
    shown.caseNotes.push_back(caseNote(content, static_cast<std::int32_t>(c)));
  shown.caseNote = &note;
  note.setActive(false);
}

void addStage(GameObject& area, const Content& content, CaseOpener& opener, WeaponRoll& roll, DropRatesPanel& rates,
              RollReel& reel) {
  GameObject& stage = addPanel(area, "Stage", kStageRect, palette.card).gameObject();
  addPanel(stage, "StageFloor", {0, kFloorTop, kStageRect.w, kFloorHeight}, palette.inset);
  GameObject& spawn = addObject(stage, "SpawnPoint", {kSpawnPosition.x, kSpawnPosition.y, kCaseSize.x, kCaseSize.y});
  opener.spawnPoint = &spawn;
  for (std::size_t c = 0; c < content.cases.names.size(); ++c) addCaseModel(stage, content, c, opener, roll);
  // The reel has to follow the case models, because it lies over their gun screens.
  addReel(stage, area, content, reel);
  addDropRatesButton(stage, content, rates);
}

GameObject& addSideButton(GameObject& area, const Content& content, const std::string& name, float y, std::string text,
                          std::string_view iconRole, CaseOpener& opener, std::string_view operation) {
  // The side column starts one gap to the right of the unlock column. Its buttons differ in y
  // alone, and each is one touch height tall.
  PhoneButton b = addButton(area, name, {kMargin + kUnlockWidth + kGap, y, kSideButtonWidth, kSideButtonHeight},
                            ButtonStyle::Secondary, std::move(text), opener, operation);
  addPicture(b.object, b.object.name + "Icon",
             {kPadding, (kSideButtonHeight - kButtonIconSide) / 2, kButtonIconSide, kButtonIconSide},
             uiSprite(content, iconRole));
  b.label.fontSize = font.body;
  b.label.align = TextAlign::Right;
  return b.object;
}

void addOpeningControls(GameObject& area, const Content& content, CaseOpener& opener) {
  opener.caseInfoTxt =
      &addLabel(area, "CaseInfo", kInfoRect, "", {font.body, palette.textMuted, TextAlign::Center, false});

  GameObject& note = addPanel(area, "RankNote", kRankNoteRect, palette.inset).gameObject();
  addPanel(note, "RankNoteEdge", {0, 0, 8, kRankNoteRect.h}, palette.danger);
  addPicture(note, "RankNoteLock", {kPadding, (kRankNoteRect.h - 64) / 2, 64, 64}, uiSprite(content, "lock"));
  opener.rankInfo = &note;
  // The 84 is the 64-wide lock plus 20 units of space. It also comes off the width, so that the
  // text ends kPadding before the panel's right edge.
  opener.rankInfoText = &addLabel(note, "RankNoteText", {kPadding + 84, 0, kInner - kPadding * 2 - 84, kRankNoteRect.h},
                                  "", shrinking({font.body, palette.text, TextAlign::Left, true}));

  // The label is created empty; the opener gets a pointer to it, along with the button, to fill it
  // in.
  PhoneButton unlock = addButton(area, "UnlockButton", {kMargin, kButtonsTop, kUnlockWidth, kSideButtonHeight},
                                 ButtonStyle::Primary, "", opener, "OpenCase");
  opener.unlockButton = &unlock.object;
  opener.unlockButtonTxt = &unlock.label;
  // The second row holds x5 and x10 side by side. Two widths of (560 - kGap) / 2 and the gap
  // between them add up to the unlock button's 560 again.
  const float manyTop = kButtonsTop + kSideButtonHeight + kGap;
  opener.fiveUnlockButton = &addButton(area, "FiveUnlockButton", {kMargin, manyTop, kManyWidth, kSideButtonHeight},
                                       ButtonStyle::Primary, "x5", opener, "OpenFiveCases")
                                 .object;
  opener.tenUnlockButton =
      &addButton(area, "TenUnlockButton", {kMargin + kManyWidth + kGap, manyTop, kManyWidth, kSideButtonHeight},
                 ButtonStyle::Primary, "x10", opener, "OpenTenCases")
           .object;

  // The fast button pays like the unlock button, so it also runs the paid opening; fast mode
  // is switched on first so the roll knows before it starts.
  GameObject& fast =
      addSideButton(area, content, "FastUnlockButton", kButtonsTop, "FAST OPEN", "fastUnlock", opener, "FastOpenCase");
  bindOperation(*fast.getComponent<Button>(), opener, "OpenCase");
  opener.fastUnlockButton = &fast;
  opener.adsUnlockButton = &addSideButton(area, content, "AdsUnlockButton", kButtonsTop + kSideButtonHeight + kGap,
                                          "FREE BY AD", "adUnlock", opener, "OpenCaseWithAds");
}

void addAds(GameObject& area, const Content& content, CaseOpener& opener) {
  // The initializer and the opener are both given the same interstitial component. The holder has
  // an empty rectangle, as nothing on it is laid out.
  GameObject& holder = addObject(area, "Ads", {});
  auto& interstitial = holder.addComponent<AdsInterstitial>();
  const AdsSettings& ads = content.tuning.ads;
  interstitial._androidAdUnitId = ads.androidAdUnitId;
  interstitial._iOsAdUnitId = ads.iOsAdUnitId;
  auto& initializer = holder.addComponent<AdsInitializer>();
  initializer._androidGameId = ads.androidGameId;
  initializer._iOSGameId = ads.iOSGameId;
  initializer._testMode = ads.testMode;
  initializer.adsScript = &interstitial;
  opener.AdsScript = &interstitial;
}

// A multi-opening's reveal: a grid of cards in place of the single card, best first.
constexpr Rect kGridRect{kMargin, 180, kInner, 1560};
// Leaves room for the title, from 0 to 80, and the total, from 90 to 170.
constexpr float kGridTop = 200.0f;
constexpr float kGridCardWidth = (kInner - kGap) / 2;
constexpr float kGridCardHeight = 220.0f;
constexpr float kGridCardGap = 16.0f;

GameObject& addGridCard(GameObject& grid, std::size_t i) {
  const std::string name = "GridCard" + std::to_string(i);
  // Cards fill two columns row by row. Card 3 is in column 3 % 2 = 1 and row 3 / 2 = 1, so its top
  // is at 200 + 220 + 16 = 436.
  const float x = static_cast<float>(i % 2) * (kGridCardWidth + kGap);
  const float y = kGridTop + static_cast<float>(i / 2) * (kGridCardHeight + kGridCardGap);
  GameObject& card = addPanel(grid, name, {x, y, kGridCardWidth, kGridCardHeight}, palette.card).gameObject();
  // In the order RevealGrid reads them: edge, picture, name, price, odds, the rarest's mark.
  addPanel(card, name + "Edge", {0, 0, 12, kGridCardHeight}, palette.textMuted);
  addPicture(card, name + "Picture", {28, 18, 180, 126}, {});
  addLabel(card, name + "Name", {20, 156, kGridCardWidth - 40, 48}, "",
           shrinking({font.caption, palette.text, TextAlign::Left, true}));
  // The picture ends at 28 + 180 = 208, so the text column to its right starts at 220.
  const float right = 220.0f;
  addLabel(card, name + "Price", {right, 14, kGridCardWidth - right - 16, 64}, "",
           shrinking({font.label, palette.accent, TextAlign::Right, true}));
  addLabel(card, name + "Odds", {right, 80, kGridCardWidth - right - 16, 40}, "",
           {font.caption, palette.text, TextAlign::Right, false});
  addLabel(card, name + "Rarest", {right, 118, kGridCardWidth - right - 16, 40}, "RAREST",
           {font.caption, palette.accent, TextAlign::Right, true});
  return card;
}

void addRevealGrid(GameObject& screen, GameObject& single, CaseOpener& opener, WeaponRoll& roll) {
  GameObject& grid = addObject(screen, "RevealGrid", kGridRect);
  auto& shown = grid.addComponent<RevealGrid>();
  shown.panel = &grid;
  shown.singleCard = &single;
  // Both this pointer and the tier colours are copied from the roll, so they have to be set there
  // before the grid is built.
  shown.ItemManagerScript = roll.ItemManagerScript;
  shown.tierColors = roll.tierColors;
  shown.titleTxt =
      &addLabel(grid, "GridTitle", {0, 0, kInner, 80}, "", {font.title, palette.text, TextAlign::Center, true});
  shown.totalTxt =
      &addLabel(grid, "GridTotal", {0, 90, kInner, 80}, "", {font.label, palette.accent, TextAlign::Center, true});
  // The cards for the largest possible opening are all created up front.
  for (std::size_t i = 0; i < pending::kMostAtOnce; ++i) shown.cards.push_back(&addGridCard(grid, i));
  // Placed below five rows: 200 + 5 * 236 + 8 = 1388. Five rows hold ten cards, so if
  // pending::kMostAtOnce went above ten, cards would run into this button and the row count here
  // would have to grow with it.
  const float buttonTop = kGridTop + 5 * (kGridCardHeight + kGridCardGap) + 8;
  addButton(grid, "GridReloadButton", {0, buttonTop, kInner, kTouchHeight + 20}, ButtonStyle::Primary, "OPEN ANOTHER",
            opener, "ReloadCase");
  roll.RevealGridScript = &shown;
  grid.setActive(false);
}

// The reveal screen: hidden until the reveal, then the won skin on a card with its tier plate
// and symbol, its name and value, and the way back to the next opening.
void addRevealScreen(GameObject& overlay, const Content& content, CaseOpener& opener, WeaponRoll& roll) {
  // The whole reveal hangs on this object, which is switched off at the end. The burst and the
  // grid are also switched off individually, so turning the screen on by itself brings up only the
  // scrim and the single card.
  GameObject& screen = addObject(overlay, "WeaponScreen", {0, 0, kWidth, kHeight});
  opener.weaponScreen = &screen;
  addPanel(screen, "RevealScrim", {0, 0, kWidth, kHeight}, palette.scrim);
  // Behind the card: the burst of a tier 4 or 5 win, painted in the tier's colour.
  roll.rareBurst = &addPanel(screen, "RareBurst", {0, kRevealCardRect.y - 200, kWidth, kRevealCardRect.h + 400}, {});
  roll.rareBurst->gameObject().addComponent<Animator>();
  roll.rareBurst->gameObject().setActive(false);
  GameObject& card = addPanel(screen, "RevealCard", kRevealCardRect, palette.card).gameObject();
  const float inner = kRevealInner;
  const float left = kPadding * 2;

  roll.weaponTierImage = &addPanel(card, "TierPlate", {0, 0, kRevealCardRect.w, 24}, palette.textMuted);
  addLabel(card, "RevealCaption", {left, 56, inner, 60}, "YOU UNBOXED",
           {font.label, palette.textMuted, TextAlign::Center, true});
  // The first symbol is just a starting picture, but front() means that the tuning has to list at
  // least one.
  roll.weaponTierSymbolImage = &addPicture(card, "TierSymbol", {(kRevealCardRect.w - 110) / 2, 116, 110, 110},
                                           content.tuning.weaponTierSymbols.front());

  addPicture(card, "PictureGlow", kRevealPictureRect, {}, palette.inset);
  // The same picture squashed flat and darkened reads as the skin's shadow on the floor.
  roll.weaponShadow = &addPicture(
      card, "WeaponShadow",
      {kRevealPictureRect.x + 80, kRevealPictureRect.y + kRevealPictureRect.h - 60, kRevealPictureRect.w - 160, 40}, {},
      kShadow);
  // Inset by 30 at the sides and top and ending 50 above the bottom of the picture area, which
  // leaves a strip where the shadow shows beneath the skin.
  roll.weaponImage = &addPicture(
      card, "WeaponImage",
      {kRevealPictureRect.x + 30, kRevealPictureRect.y + 30, kRevealPictureRect.w - 60, kRevealPictureRect.h - 80}, {});

  const ShadowedText name = addShadowedLabel(look, card, "WeaponName", {left, 710, inner, 90},
                                             shrinking({font.title, palette.text, TextAlign::Center, true}));
  roll.weaponName = &name.text;
  roll.weaponNameShadow = &name.shadow;
  const ShadowedText price = addShadowedLabel(look, card, "WeaponPrice", {left, 810, inner, 150},
                                              shrinking({font.hero, palette.accent, TextAlign::Center, true}));
  roll.weaponPriceTxt = &price.text;
  roll.weaponPriceTxtShadow = &price.shadow;
  addLabel(card, "RevealHint", {left, 970, inner, 50}, "added to your inventory",
           {font.body, palette.textMuted, TextAlign::Center, false});
  roll.weaponOddsTxt =
      &addLabel(card, "RevealOdds", {left, 1026, inner, 56}, "", {font.body, palette.text, TextAlign::Center, true});

  // Measured up from the card's bottom edge, while the texts are placed from the top and end at
  // 1026 + 56 = 1082. A shorter card would bring the two together.
  PhoneButton reload = addButton(card, "ReloadButton",
                                 {left, kRevealCardRect.h - kPadding * 2 - kTouchHeight - 20, inner, kTouchHeight + 20},
                                 ButtonStyle::Primary, "OPEN ANOTHER", opener, "ReloadCase");
  addPicture(reload.object, "ReloadIcon",
             {kPadding, (kTouchHeight + 20 - kButtonIconSide) / 2, kButtonIconSide, kButtonIconSide},
             uiSprite(content, "reload"));
  // The grid gets the single card as well, since it is shown in that card's place.
  addRevealGrid(screen, card, opener, roll);
  screen.setActive(false);
}

// Weights, kind tables, material sets and chances are separate lists read by case index, so each
// needs one entry per case in the order of the names.
void fillRoll(WeaponRoll& roll, const Content& content) {
  roll.rollRate = content.tuning.rollRate;
  roll.maxRoll = content.tuning.maxRoll;
  roll.nameCases(content.cases.names);
  roll.caseTierWeights = content.cases.tierWeights;
  roll.kindTables = content.cases.kindTables;
  roll.materialSets = content.cases.materialSets;
  roll.tierColors = content.tuning.tierColors;
  for (std::size_t c = 0; c < content.cases.names.size(); ++c)
    roll.caseChances.push_back(caseOdds(content, static_cast<std::int32_t>(c)));
  roll.weaponTierSymbols = content.tuning.weaponTierSymbols;
}

void fillOpener(CaseOpener& opener, const Content& content) {
  const CaseContent& cases = content.cases;
  opener.caseCosts = cases.caseCosts;
  opener.caseRankRequires = cases.caseRankRequires;
  opener.caseRankInfoTexts = cases.caseRankInfoTexts;
  opener.caseRankPoints = cases.caseRankPoints;
  // The info texts are the one list changed on the way: the label would show each as a single long
  // line, so the breaks are put in here.
  for (const std::string& text : cases.caseInfoTexts) opener.caseInfoTexts.push_back(wrapped(text, kInfoLineLength));
}

// Each roll step spawns a copy of this; the copy clicks as it comes to life.
GameObject& addRollSoundTemplate(Scene& scene) {
  GameObject& click = scene.createTemplate("RollSound");
  auto& sound = click.addComponent<AudioSource>();
  sound.clip = clips::kRollTick;
  sound.playOnAwake = true;
  return click;
}

}  // namespace

void buildCaseScene(Scene& scene, const Content& content) {
  PhoneSceneFrame frame = addPhoneSceneFrame(scene, content);
  GameObject& area = frame.content;
  addAutoClicker(area);
  RankManager& rank = addRankBadge(area, kBadgeRect, content, false);

  // The logic components come before the parts they control, because the helpers below write
  // pointers straight into them.
  GameObject& logic = addObject(area, "CaseLogic", {});
  auto& opener = logic.addComponent<CaseOpener>();
  auto& roll = logic.addComponent<WeaponRoll>();
  fillOpener(opener, content);
  fillRoll(roll, content);
  opener.MoneyManagerScript = &frame.wallet;
  opener.RankManagerScript = &rank;
  opener.topBarButtons.assign(frame.nav.buttons.begin(), frame.nav.buttons.end());
  // Has to exist before addStage, which copies this pointer into the first material slot of each
  // case's screen.
  opener.lockedMaterial = &scene.createMaterial(content.tuning.lockedMaterial, content.tuning.lockedMaterial);
  opener.unlockedMaterial = &scene.createMaterial(content.tuning.unlockedMaterial, content.tuning.unlockedMaterial);
  opener.openingSound = &addSound(logic, "OpeningSound", clips::kCaseUnlock);
  roll.caseOpenedSound = &addSound(logic, "CaseOpenedSound", clips::kCaseOpened);
  roll.revealSound = &addSound(logic, "RevealSound", clips::kReveal);
  roll.knifeRevealSound = &addSound(logic, "KnifeRevealSound", clips::kKnifeReveal);
  roll.rareRevealSound = &addSound(logic, "RareRevealSound", clips::kRareReveal);
  // Both sets are needed before addStage too, as each case model takes its first gun picture from
  // one of them.
  roll.gunScreenMaterials = gunScreenSet(scene, content, MaterialSet::Standard);
  roll.elitGunScreenMaterials = gunScreenSet(scene, content, MaterialSet::Elite);
  roll.rollSound = &addRollSoundTemplate(scene);

  auto& items = logic.addComponent<ItemManager>();
  items.fill(content.catalogue);
  auto& inventory = logic.addComponent<InventoryManager>();
  inventory.ItemManagerScript = &items;
  inventory.RankManagerScript = &rank;
  // Set before addRevealScreen, because the reveal grid copies the pointer when it is built.
  roll.ItemManagerScript = &items;

  addAds(area, content, opener);
  addCaseStrip(area, content, opener);
  // Built ahead of the stage, whose drop rates button is bound to this panel.
  DropRatesPanel& rates = buildDropRatesPanel(scene, frame.overlay, content);
  // The component sits on the logic object and not on the reel window it controls. addReel
  // switches that window off, and the component must not be switched off with it.
  auto& reel = logic.addComponent<RollReel>();
  reel.WeaponRollScript = &roll;
  reel.CaseOpenerScript = &opener;
  addStage(area, content, opener, roll, rates, reel);
  addOpeningControls(area, content, opener);
  // Follows addOpeningControls, so the opener's button pointers are already set when it is handed
  // over.
  press_reasons::watchOpening(addPressNote(frame), opener);
  addRevealScreen(frame.overlay, content, opener, roll);
}

}  // namespace casesim
