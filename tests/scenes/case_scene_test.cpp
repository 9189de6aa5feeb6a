/*
 * Checks that the case scene is put together as the game's content describes it: objects and their
 * art, what each button calls, the layout on the canvas, and the values handed to the components.
 * CaseRig holds the game with its store, engine and ads, and a test loads the scene before
 * reaching for a component. Loading again replaces the components, so references taken earlier are
 * not used after it. Small helpers walk the object tree and turn it into lists of strings that can
 * be compared.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ads_initializer.h"
#include "ads/ads_interstitial.h"
#include "cases/case_opener.h"
#include "cases/case_rig.h"
#include "cases/drop_rates_panel.h"
#include "cases/weapon_roll.h"
#include "decor/lcd_move.h"
#include "economy/auto_clicker.h"
#include "economy/keys.h"
#include "economy/money_manager.h"
#include "economy/rank_manager.h"
#include "economy/scene_changer.h"
#include "items/inventory_manager.h"
#include "items/item_manager.h"
#include "platform/rendering.h"
#include "scenes/phone_kit.h"
#include "scenes/phone_scene_support.h"
#include "support/shipped_cases.h"

namespace casesim {
namespace {

using testing::CaseRig;
using testing::gameContent;

// Expected values are read from the content, so most checks follow a change to it. Lists written
// out in the tests, such as the operations of the strip's buttons, have to be edited by hand.
const CaseContent& cases() { return gameContent().cases; }

// The walk starts at the object itself, so an object counts as being under itself. It ends at the
// root, whose parent is null.
bool isUnder(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// Gathers the texts of a whole subtree, so a check can ask whether a string appears in it without
// depending on which child holds it.
std::vector<std::string> texts(GameObject& o) {
  std::vector<std::string> found;
  testing::forEachObject(o, [&](GameObject& g) {
    if (const auto* t = g.getComponent<Text>()) found.push_back(t->text);
  });
  return found;
}

std::vector<std::string> sprites(GameObject& o) {
  std::vector<std::string> found;
  testing::forEachObject(o, [&](GameObject& g) {
    if (const auto* i = g.getComponent<Image>()) found.push_back(i->sprite);
  });
  return found;
}

// Matches a whole entry, not a part of one.
bool contains(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

// Writes each binding as Class.Operation and keeps the order of onClick, which matters for a
// button that runs two operations in turn.
std::vector<std::string> operationsOf(const Button& b) {
  std::vector<std::string> ops;
  for (const ButtonBinding& binding : b.onClick)
    ops.push_back(std::string(binding.target->classInfo().name) + "." + binding.operation);
  return ops;
}

// Each line break becomes one space, which gives back the original text as long as a break was put
// in place of a space.
std::string withoutLineBreaks(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

TEST(CaseScene, TheStripIsAHorizontalScrollOfOneButtonPerCase) {
  // The position is the case number, so the third name belongs to case 2. The array takes its
  // length from kShippedCases: a name too many does not compile, and one too few leaves a null
  // pointer at the end.
  const char* choices[kShippedCases] = {
      "ChangeToKingdomCase",           "ChangeToElitCase",   "ChangeToLotusCase",
      "ChangeToKingdomV2Case",         "ChangeToAtlasCase",  "ChangeToKingdomOmegaCase",
      "ChangeToKingdomOmegaEliteCase", "ChangeToLegionCase", "ChangeToProtocolCase"};
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  const auto views = testing::componentsOf<ScrollView>(*rig.engine().scene());
  // The strip is recognised by the content it scrolls, which has to be the very object the opener
  // holds.
  const auto strip =
      std::find_if(views.begin(), views.end(), [&](ScrollView* v) { return v->content == opener.caseScrollTransform; });
  ASSERT_NE(strip, views.end());
  EXPECT_TRUE((*strip)->horizontal);
  EXPECT_FALSE((*strip)->vertical);

  // Stops the test before the loop would index past the end of a shorter list.
  ASSERT_EQ(opener.caseSelectButtons.size(), static_cast<std::size_t>(kShippedCases));
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    SCOPED_TRACE(c);
    Button& b = *opener.caseSelectButtons[c];
    EXPECT_TRUE(isUnder(b.gameObject(), *opener.caseScrollTransform));
    EXPECT_EQ(operationsOf(b), std::vector<std::string>{std::string("CaseOpener.") + choices[c]});
    // The name alone would also fit another instance, so the target is compared with the scene's
    // own opener.
    EXPECT_EQ(b.onClick[0].target, &opener);
    EXPECT_TRUE(contains(sprites(b.gameObject()), cases().caseModels[c]));
    EXPECT_TRUE(contains(texts(b.gameObject()), cases().names[c]));
  }
}

TEST(CaseScene, AFingerOnTheStripChoosesAndItsDragSurvivesTheReload) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  rig.touch(*opener.caseSelectButtons[2]);
  EXPECT_EQ(rig.store().findInt(keys::activeCase), 2);

  // The drag starts on the button of case 3 while case 2 is chosen. Were it taken for a tap, the
  // stored case would turn to 3.
  const Vec2 from = testing::centreOf(*opener.caseSelectButtons[3]);
  rig.engine().pointerDown(from);
  rig.engine().pointerMove({from.x - 200, from.y});
  rig.engine().pointerMove({from.x - 400, from.y});
  rig.engine().pointerUp({from.x - 400, from.y});
  rig.frame();
  EXPECT_EQ(rig.store().findInt(keys::activeCase), 2);  // a drag is no tap
  // Copied out before the reload, because the object it is read from belongs to the scene about to
  // be replaced.
  const float dragged = opener.caseScrollTransform->position.x;
  EXPECT_LT(dragged, 0.0f);

  rig.reload();
  // Compared for exact equality: the offset has to come back unchanged, not merely close. The
  // opener is fetched anew for this.
  EXPECT_EQ(rig.opener().caseScrollTransform->position.x, dragged);
  EXPECT_EQ(rig.opener().caseObjects[2]->activeSelf(), true);
}

TEST(CaseScene, EachCaseModelHasItsArtItsTwoScreensAndAnOpeningAnimation) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  WeaponRoll& roll = rig.roll();
  // These lists run in parallel and are indexed by case number, so their lengths are settled
  // before the loop.
  ASSERT_EQ(opener.caseObjects.size(), static_cast<std::size_t>(kShippedCases));
  ASSERT_EQ(opener.screenRenderers.size(), static_cast<std::size_t>(kShippedCases));
  ASSERT_EQ(roll.gunScreenRenderers.size(), static_cast<std::size_t>(kShippedCases));
  EXPECT_EQ(opener.lockedMaterial->texture, gameContent().tuning.lockedMaterial);
  EXPECT_EQ(opener.unlockedMaterial->texture, gameContent().tuning.unlockedMaterial);
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    SCOPED_TRACE(c);
    GameObject& model = *opener.caseObjects[c];
    EXPECT_EQ(model.getComponent<Image>()->sprite, cases().caseModels[c]);
    // The opening animation must be the animator on the model itself, not one on some other
    // object.
    EXPECT_EQ(opener.openingAnims[c], model.getComponent<Animator>());
    EXPECT_TRUE(contains(texts(model), cases().titles[c]));

    // The screen shows the locked state; its second slot holds the case's own scrolling picture.
    MeshRenderer& screen = *opener.screenRenderers[c];
    EXPECT_TRUE(isUnder(screen.gameObject(), model));
    ASSERT_EQ(screen.sharedMaterials.size(), 2u);
    EXPECT_EQ(screen.sharedMaterials[0], opener.lockedMaterial);
    EXPECT_EQ(screen.sharedMaterials[1]->texture, cases().caseScreens[c]);
    ASSERT_NE(screen.gameObject().getComponent<LCDMove>(), nullptr);
    // The component that moves the picture has to point at the renderer of its own screen. Wired
    // to another case's renderer, it would move the wrong one.
    EXPECT_EQ(screen.gameObject().getComponent<LCDMove>()->lcdRenderer, &screen);

    MeshRenderer& gun = *roll.gunScreenRenderers[c];
    EXPECT_TRUE(isUnder(gun.gameObject(), model));
    // The gun screen sits on the same model as the case's display and starts switched off.
    EXPECT_FALSE(gun.enabled);
  }
  // Materials are held by pointer, so their texture names are pulled out to compare them with the
  // content, order included.
  const auto textures = [](const std::vector<Material*>& set) {
    std::vector<std::string> t;
    for (const Material* m : set) t.push_back(m->texture);
    return t;
  };
  EXPECT_EQ(textures(roll.gunScreenMaterials), gameContent().art.standardGunScreens);
  EXPECT_EQ(textures(roll.elitGunScreenMaterials), gameContent().art.eliteGunScreens);
}

// Returns the first match in the order of the walk and throws if there is none, so callers can use
// the result without a null check. The reference is good only while this scene is loaded.
GameObject& objectNamed(Scene& scene, std::string_view name) {
  GameObject* found = nullptr;
  testing::forEachObject(scene.root(), [&](GameObject& o) {
    if (!found && o.name == name) found = &o;
  });
  if (!found) throw std::runtime_error("no object " + std::string(name));
  return *found;
}

// Shared edges count as inside, so a part may fill its container exactly.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The case, its display and its title keep clear of the floor with the drop rates button and of
// the case strip above, for every case; the button lies on the floor.
TEST(CaseScene, TheStageShowsTheCaseClearOfTheFloorAndTheStrip) {
  CaseRig rig;
  rig.load();
  Scene& scene = *rig.engine().scene();
  CaseOpener& opener = rig.opener();
  const Rect stage = objectNamed(scene, "Stage").canvasRect();
  const Rect floor = objectNamed(scene, "StageFloor").canvasRect();
  // The parent is the window the strip scrolls in. The content's own rectangle would move with the
  // scrolling.
  const Rect strip = opener.caseScrollTransform->parent()->canvasRect();
  const Rect dropRates = testing::buttonsBoundTo(scene, "DropRatesPanel", "Open").front()->gameObject().canvasRect();
  EXPECT_TRUE(inside(dropRates, floor));
  EXPECT_TRUE(inside(floor, stage));
  EXPECT_FALSE(strip.intersects(stage));
  // Every case model is measured, not only that of the chosen case, since any of them can be
  // brought onto the stage.
  for (std::size_t c = 0; c < kShippedCases; ++c) {
    testing::forEachObject(*opener.caseObjects[c], [&](GameObject& part) {
      SCOPED_TRACE(part.name);
      const Rect r = part.canvasRect();
      EXPECT_TRUE(inside(r, stage));
      EXPECT_FALSE(r.intersects(floor));
      EXPECT_FALSE(r.intersects(dropRates));
    });
  }
}

TEST(CaseScene, TheComponentsReachTheScenesOwnInstances) {
  CaseRig rig;
  rig.load();
  Engine& engine = rig.engine();
  CaseOpener& opener = rig.opener();
  WeaponRoll& roll = rig.roll();
  EXPECT_EQ(opener.MoneyManagerScript, engine.find<MoneyManager>());
  EXPECT_EQ(opener.RankManagerScript, engine.find<RankManager>());
  EXPECT_EQ(opener.AdsScript, engine.find<AdsInterstitial>());
  EXPECT_EQ(engine.find<AdsInitializer>()->adsScript, opener.AdsScript);
  ItemManager* items = engine.find<ItemManager>();
  // Needed before the kinds are read through the pointer, and it keeps the two comparisons after
  // it from passing on a pair of nulls.
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(roll.ItemManagerScript, items);
  EXPECT_EQ(engine.find<InventoryManager>()->ItemManagerScript, items);
  EXPECT_EQ(engine.find<InventoryManager>()->RankManagerScript, opener.RankManagerScript);
  for (std::size_t k = 0; k < kKindCount; ++k)
    EXPECT_EQ(items->kinds[k].names, gameContent().catalogue.kinds[k].names) << k;
  EXPECT_NE(engine.find<AutoClicker>(), nullptr);

  // The top bar's buttons are the scene navigation.
  ASSERT_EQ(opener.topBarButtons.size(), static_cast<std::size_t>(phone::kPhoneSceneCount));
  // Only the first binding's target is compared here, not the operation it calls.
  for (Button* b : opener.topBarButtons) EXPECT_EQ(b->onClick.front().target, engine.find<SceneChanger>());
}

TEST(CaseScene, TheOpeningButtonsRunTheirOperations) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  // Comparing the full list also shows that the button runs nothing else besides this operation.
  EXPECT_EQ(operationsOf(*opener.unlockButton->getComponent<Button>()),
            std::vector<std::string>{"CaseOpener.OpenCase"});
  // The fast button pays like the unlock button, with fast mode switched on first.
  EXPECT_EQ(operationsOf(*opener.fastUnlockButton->getComponent<Button>()),
            (std::vector<std::string>{"CaseOpener.FastOpenCase", "CaseOpener.OpenCase"}));
  EXPECT_EQ(operationsOf(*opener.adsUnlockButton->getComponent<Button>()),
            std::vector<std::string>{"CaseOpener.OpenCaseWithAds"});
  EXPECT_EQ(operationsOf(*opener.fiveUnlockButton->getComponent<Button>()),
            std::vector<std::string>{"CaseOpener.OpenFiveCases"});
  EXPECT_EQ(operationsOf(*opener.tenUnlockButton->getComponent<Button>()),
            std::vector<std::string>{"CaseOpener.OpenTenCases"});
  EXPECT_TRUE(isUnder(opener.unlockButtonTxt->gameObject(), *opener.unlockButton));

  // One way on from the single reveal card, one from a multi-opening's grid.
  Scene& scene = *rig.engine().scene();
  const auto reloads = testing::buttonsBoundTo(scene, "CaseOpener", "ReloadCase");
  ASSERT_EQ(reloads.size(), 2u);
  // Lying under the reveal screen, both ways on are out of reach until that screen is switched on.
  for (const Button* reload : reloads) EXPECT_TRUE(isUnder(reload->gameObject(), *opener.weaponScreen));
  const auto rates = testing::buttonsBoundTo(scene, "DropRatesPanel", "Open");
  ASSERT_EQ(rates.size(), 1u);
  EXPECT_EQ(rates[0]->onClick[0].target, rig.engine().find<DropRatesPanel>());
}

TEST(CaseScene, ADropRatesTapOpensTheOddsOfTheChosenCase) {
  CaseRig rig;
  // Stored before the load so that the scene starts with case 4 chosen. The panel must then show
  // the title of case 4 and not that of the first case.
  rig.store().setInt(keys::activeCase, 4);
  rig.load();
  DropRatesPanel& rates = rig.live<DropRatesPanel>();
  // Asks about the whole chain of parents, because a panel that is active itself still does not
  // show under an inactive one.
  EXPECT_FALSE(rates.panel->activeInHierarchy());
  rig.touch(*testing::buttonsBoundTo(*rig.engine().scene(), "DropRatesPanel", "Open").front());
  EXPECT_TRUE(rates.panel->activeInHierarchy());
  EXPECT_EQ(rates.caseNameTxt->text, cases().titles[4]);
}

TEST(CaseScene, EveryControlIsThumbSizedAndOnTheCanvas) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  std::vector<Button*> controls = {opener.unlockButton->getComponent<Button>(),
                                   opener.fastUnlockButton->getComponent<Button>(),
                                   opener.adsUnlockButton->getComponent<Button>()};
  controls.push_back(testing::buttonsBoundTo(*rig.engine().scene(), "DropRatesPanel", "Open").front());
  // Only the first four strip buttons are measured. The strip scrolls, so the later ones need not
  // lie on the canvas before it is moved.
  controls.insert(controls.end(), opener.caseSelectButtons.begin(), opener.caseSelectButtons.begin() + 4);
  Button* reload = testing::buttonsBoundTo(*rig.engine().scene(), "CaseOpener", "ReloadCase").front();
  controls.push_back(reload);
  // The reveal screen is switched for each control in turn, on for the reload button and off for
  // the others, before anything is measured.
  for (Button* b : controls) {
    SCOPED_TRACE(b->gameObject().name);
    // The reload button lives on the reveal screen, which covers everything else.
    opener.weaponScreen->setActive(b == reload);
    const Rect r = b->gameObject().canvasRect();
    EXPECT_GE(r.h, phone::kTouchHeight);
    EXPECT_GE(r.x, 0.0f);
    // The allowed area lies between the top bar and the navigation bar, not across the full height
    // of the canvas.
    EXPECT_GE(r.y, phone::kTopBarHeight);
    EXPECT_LE(r.x + r.w, phone::kWidth);
    EXPECT_LE(r.y + r.h, phone::kHeight - phone::kNavBarHeight);
    // Nothing else sits on top of it: a finger on its centre reaches it.
    EXPECT_EQ(rig.engine().buttonAt(testing::centreOf(*b)), b);
  }
}

TEST(CaseScene, SceneDataComesFromTheContent) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  WeaponRoll& roll = rig.roll();
  EXPECT_EQ(opener.caseCosts, cases().caseCosts);
  EXPECT_EQ(opener.caseRankRequires, cases().caseRankRequires);
  EXPECT_EQ(opener.caseRankInfoTexts, cases().caseRankInfoTexts);
  EXPECT_EQ(opener.caseRankPoints, cases().caseRankPoints);
  // Descriptions are broken into lines to fit the label, word for word as written.
  ASSERT_EQ(opener.caseInfoTexts.size(), cases().caseInfoTexts.size());
  for (std::size_t c = 0; c < kShippedCases; ++c)
    EXPECT_EQ(withoutLineBreaks(opener.caseInfoTexts[c]), cases().caseInfoTexts[c]) << c;

  EXPECT_EQ(roll.rollRate, gameContent().tuning.rollRate);
  EXPECT_EQ(roll.maxRoll, gameContent().tuning.maxRoll);
  for (std::int32_t c = 0; c < kShippedCases; ++c)
    EXPECT_EQ(roll.tierWeightsOf(c), cases().tierWeights[static_cast<std::size_t>(c)]) << c;
  EXPECT_EQ(roll.materialSets, cases().materialSets);
  EXPECT_EQ(roll.tierColors, gameContent().tuning.tierColors);
  EXPECT_EQ(roll.weaponTierSymbols, gameContent().tuning.weaponTierSymbols);
  // Nothing has been opened yet: one false for each case, and an empty list of rolled items.
  EXPECT_EQ(roll.activeCase, std::vector<bool>(kShippedCases, false));
  EXPECT_TRUE(roll.list.empty());
}

TEST(CaseScene, TheRevealScreenHoldsTheWholeWinAndHidesUntilTheReveal) {
  CaseRig rig;
  rig.load();
  CaseOpener& opener = rig.opener();
  WeaponRoll& roll = rig.roll();
  // Checks the screen's own switch rather than that of a parent, since this is the object that
  // holds the whole win.
  EXPECT_FALSE(opener.weaponScreen->activeSelf());
  // Pictures and texts are listed with their shadows. All of them hang under the one screen, so a
  // single switch shows or hides them together and none is left behind on its own.
  const GameObject* parts[] = {&roll.weaponImage->gameObject(),     &roll.weaponShadow->gameObject(),
                               &roll.weaponName->gameObject(),      &roll.weaponNameShadow->gameObject(),
                               &roll.weaponPriceTxt->gameObject(),  &roll.weaponPriceTxtShadow->gameObject(),
                               &roll.weaponTierImage->gameObject(), &roll.weaponTierSymbolImage->gameObject()};
  for (const GameObject* part : parts) EXPECT_TRUE(isUnder(*part, *opener.weaponScreen)) << part->name;

  // The click of each roll step comes from a template outside the scene that plays on waking.
  ASSERT_NE(roll.rollSound, nullptr);
  // No parent means that the template is not part of the scene tree, so it does not sound by
  // itself when the scene wakes.
  EXPECT_EQ(roll.rollSound->parent(), nullptr);
  ASSERT_NE(roll.rollSound->getComponent<AudioSource>(), nullptr);
  EXPECT_TRUE(roll.rollSound->getComponent<AudioSource>()->playOnAwake);
  const AudioSource* sounds[] = {opener.openingSound, roll.caseOpenedSound, roll.revealSound, roll.knifeRevealSound};
  for (const AudioSource* s : sounds) EXPECT_FALSE(s->clip.empty());
}

TEST(CaseScene, TheAdsStartWithTheContentsIdsAndTestFlag) {
  const AdsSettings& settings = gameContent().tuning.ads;
  // One platform with the ids expected for it.
  struct Row {
    RuntimePlatform platform;
    std::string gameId;
    std::string unit;
  };
  // A platform that is neither Android nor iOS gets the Android ids, so the second row repeats the
  // values of the first.
  const Row rows[] = {{RuntimePlatform::Android, settings.androidGameId, settings.androidAdUnitId},
                      {RuntimePlatform::Other, settings.androidGameId, settings.androidAdUnitId},
                      {RuntimePlatform::IOS, settings.iOSGameId, settings.iOsAdUnitId}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.gameId);
    // The platform is fixed when the rig is made, so each row needs a rig of its own.
    CaseRig rig(nullptr, row.platform);
    rig.load();
    // The game id and the test flag are read from the ads service, while the unit id is read from
    // the scene's component, so both ends of the wiring are covered.
    EXPECT_EQ(rig.ads.gameId(), row.gameId);
    EXPECT_EQ(rig.ads.testMode(), settings.testMode);
    EXPECT_EQ(rig.live<AdsInterstitial>()._adUnitId, row.unit);
  }
}

// The service answers a second after a request; the scene may be gone by then.
TEST(CaseScene, LeavingWhileAnAdIsLoadingOrShowingIsSafe) {
  CaseRig rig;
  rig.load();
  rig.seconds(0.6f);  // started, a load pending
  rig.game.load(0);
  // Long enough for the pending answer to arrive while another scene is on screen. It must not
  // bring up an ad there.
  rig.seconds(2.0f);
  EXPECT_FALSE(rig.ads.visible());

  rig.load();
  rig.seconds(2.0f);
  // Without a ready ad the press below would show none, and the second half would test nothing.
  ASSERT_TRUE(rig.opener().AdsScript->isAdReady);
  rig.press(*rig.opener().adsUnlockButton);
  ASSERT_TRUE(rig.ads.visible());
  // This time the scene is replaced while the ad is on screen, so the ad ends after the opener
  // that asked for it is gone.
  rig.reload();
  rig.seconds(6.0f);
  EXPECT_FALSE(rig.ads.visible());
  // The end of the ad must leave the player in the reloaded case scene.
  EXPECT_EQ(rig.engine().activeSceneBuildIndex(), testing::kCaseScene);
}

}  // namespace
}  // namespace casesim
