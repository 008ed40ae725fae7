/*
 * Covers two parts of the trophy road: the effect played when an arena unlocks, and the
 * information view with its stages, creeps and modifiers tabs and its pop-up. The first fixture
 * wires the effect by hand and reads its progress back from the global material library; the
 * effect runs as a routine and waits for an animator event before it ends. The second fills the
 * shared data providers with a small catalogue and gives the view an arena record, so a tab shows
 * those of the arena's ids that the catalogue knows. In both, the fields are wired before
 * Initialize() is called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/cards/MetagameCard.h"
#include "client/cards/MetagameEntities.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/TrophyRoadInfoViews.h"
#include "client/metagame/UnlockedArenaAnimation.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::MetagameGenericEntityData;
using client::metagame::StatInfoIcon;
using client::metagame::TabIcon;
using client::metagame::TrophyRoadArenaInfo;
using client::metagame::TrophyRoadInfoCreepIcon;
using client::metagame::TrophyRoadInfoCreeps;
using client::metagame::TrophyRoadInfoIcon;
using client::metagame::TrophyRoadInfoModifiers;
using client::metagame::TrophyRoadInfoStages;
using client::metagame::TrophyRoadInfoTab;
using client::metagame::TrophyRoadInfoView;
using client::metagame::TrophyRoadIconInfoPopUp;
using client::metagame::UnlockedArenaTrophyRoadAnimation;

// Half of the 0.1 s that the hand-built view takes to open or close, so a single step lands
// midway.
constexpr double Frame = 0.05;

// --- Arena unlock ------------------------------------------------------------------------------

class ArenaUnlockTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    engine::SceneObject* root = engine.CreateObject("Block");
    unlock = root->AddComponent<UnlockedArenaTrophyRoadAnimation>();
    // These times set the step counts in the tests: full white after 0.5 s, and normal colours 0.2
    // s after the explosion starts. 0.8 is the greyness of a locked arena.
    unlock->timeToGlow = 0.5f;
    unlock->timeToNormalColor = 0.2f;
    unlock->_initialGrayscaleLerp = 0.8f;
    unlock->ribbon = root->CreateChild("Ribbon")->AddComponent<engine::Image>();
    unlock->cupIcon = root->CreateChild("Cup")->AddComponent<engine::Image>();
    unlock->infoIcon = root->CreateChild("Info")->AddComponent<engine::Image>();
    unlock->arenaAnimator = root->CreateChild("ArenaAnimator")->AddComponent<engine::Animator>();
    unlock->ribbonAnimator = root->CreateChild("RibbonAnimator")->AddComponent<engine::Animator>();
    // The tests raise the animator events by hand through these two relays, one for the arena and
    // one for the ribbon.
    unlock->customAnimator = root->CreateChild("Events")->AddComponent<client::CustomAnimatorEvents>();
    unlock->customAnimatorRibbon = root->CreateChild("RibbonEvents")->AddComponent<client::CustomAnimatorEvents>();
    clip = root->CreateChild("Clip")->AddComponent<engine::VectorAnimationPlayer>();
    // Idle1_1 is the locked look and Idle1_2 the unlocked one, so the clip's sequence name tells
    // which look is set.
    clip->sequences = {{"Idle1_1", {{"start", 0}, {"end", 1}}}, {"Idle1_2", {{"start", 2}, {"end", 3}}}};
  }

  // Looks the material up by name on each call, so the value is the current one. A missing
  // material gives -1, which matches none of the values between 0 and 1 that the tests expect and
  // cannot pass for a 0.
  [[nodiscard]] static float Get(const std::string& material, const char* property) {
    const engine::Material* m = engine::MaterialLibrary::Global().Find(material);
    return m != nullptr ? m->GetFloat(property) : -1;
  }
  // Call after Initialize(), which supplies the clip and the end callback.
  void RunUnlock() { routine = engine.Routines().Start(unlock, unlock->PlayUnlockArenaEffect()); }

  UnlockedArenaTrophyRoadAnimation* unlock = nullptr;
  engine::VectorAnimationPlayer* clip = nullptr;
  engine::RoutineHandle routine;
  // Raised by the end callback. A 0 shows that the effect is still waiting, and a 1 that the
  // callback ran exactly once.
  int ended = 0;
};

TEST_F(ArenaUnlockTests, StartLookFollowsTheUnlockedFlag) {
  // The two flags are unlocked and sub-arena, in that order. No end callback is given, as this
  // test does not play the effect.
  unlock->Initialize(clip, true, false, nullptr);
  EXPECT_EQ(clip->sequence, "Idle1_2");
  EXPECT_FLOAT_EQ(Get(unlock->ArenaMaterial(), "_grayScaleLerp"), 0);
  // The cup draws with the ribbon's material, so it turns grey or white together with the ribbon.
  EXPECT_EQ(unlock->cupIcon->material, unlock->RibbonMaterial());
  unlock->SetLocked();
  EXPECT_EQ(clip->sequence, "Idle1_1");
  EXPECT_FLOAT_EQ(Get(unlock->ArenaMaterial(), "_grayScaleLerp"), 0.8f);
  EXPECT_FLOAT_EQ(Get(unlock->RibbonMaterial(), "_grayScaleLerp"), 0.8f);
}

TEST_F(ArenaUnlockTests, ArenaTurnsWhiteAfterTimeToGlowThenBackOnTheExplosion) {
  unlock->Initialize(clip, false, false, [this] { ++ended; });
  RunUnlock();
  Step(0.1);
  Step(Frame);
  EXPECT_TRUE(unlock->arenaAnimator->GetBool("Unlock"));
  EXPECT_TRUE(unlock->ribbonAnimator->GetBool("UnlockSubArena"));
  // Halfway: whitening, greyness going.
  Steps(4, 0.05);
  // 0.1 + 0.05 + 4 * 0.05 = 0.35 s have been stepped, less than the 0.5 s of timeToGlow.
  const float midFlat = Get(unlock->ArenaMaterial(), "_flatLerp");
  EXPECT_GT(midFlat, 0);
  EXPECT_LT(midFlat, 1);
  // Brings the total to 0.75 s, past timeToGlow. The effect now holds at white, and the end
  // callback stays silent until the animator event arrives.
  Steps(8, 0.05);
  EXPECT_FLOAT_EQ(Get(unlock->ArenaMaterial(), "_flatLerp"), 1);
  EXPECT_FLOAT_EQ(Get(unlock->ArenaMaterial(), "_grayScaleLerp"), 0);
  EXPECT_FLOAT_EQ(Get(unlock->RibbonMaterial(), "_flatLerp"), 1);
  EXPECT_EQ(ended, 0);
  // The animator's first event starts the explosion and the return to normal colours.
  unlock->customAnimator->CustomEvent01Reached();
  // 0.4 s is twice timeToNormalColor, enough for the white to fade, the clip to take its unlocked
  // sequence and the extra material to come off.
  Steps(8, 0.05);
  EXPECT_FLOAT_EQ(Get(unlock->ArenaMaterial(), "_flatLerp"), 0);
  EXPECT_EQ(clip->sequence, "Idle1_2");
  EXPECT_TRUE(clip->extraMaterials.empty());
  EXPECT_EQ(ended, 1);
}

TEST_F(ArenaUnlockTests, SubArenaChangesOnlyTheRibbon) {
  unlock->Initialize(clip, false, true, [this] { ++ended; });
  // A sub-arena puts no extra material on the clip, and the sequence noted here must still be set
  // at the end.
  EXPECT_TRUE(clip->extraMaterials.empty());
  const std::string sequence = clip->sequence;
  RunUnlock();
  // 1 s is twice timeToGlow, so any whitening of the arena would show by now.
  Steps(20, 0.05);
  EXPECT_FLOAT_EQ(Get(unlock->RibbonMaterial(), "_flatLerp"), 1);
  EXPECT_FLOAT_EQ(Get(unlock->ArenaMaterial(), "_flatLerp"), 0);
  EXPECT_FLOAT_EQ(Get(unlock->ArenaMaterial(), "_grayScaleLerp"), 0);
  // Only the ribbon's relay starts the explosion of a sub-arena.
  unlock->customAnimator->CustomEvent01Reached();
  EXPECT_EQ(ended, 0);
  unlock->customAnimatorRibbon->CustomEvent01Reached();
  Steps(8, 0.05);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(clip->sequence, sequence);
  EXPECT_TRUE(clip->extraMaterials.empty());
}

// --- Information views -------------------------------------------------------------------------

MetagameGenericEntityData Creep(const std::string& id, std::size_t stats, bool flying = false) {
  MetagameGenericEntityData data;
  data.id = id;
  data.name = "CREEP_" + id;
  data.isFlyingCreep = flying;
  // Only the number of stats matters: it decides how many rows the pop-up shows.
  data.creepStats.resize(stats);
  return data;
}

class ArenaInfoTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    // The cache and the providers are reached through static calls and outlive the fixture. Old
    // entries are dropped or overwritten here, and TearDown() empties the provider lists again.
    backend::DataManagerBase::Cache().RemoveAll();
    auto* creeps = client::MetagameCreepsProvider::Instance();
    // The arena from Info() does not list ogre. It is the third known creep, needed by the test
    // that has more creeps than the two icons built below.
    creeps->Creeps = {Creep("goblin", 3), Creep("bat", 1, true), Creep("ogre", 2)};
    auto* modifiers = client::MetagameModifiersProvider::Instance();
    MetagameGenericEntityData haste;
    haste.id = "haste";
    haste.dataType = MetagameGenericEntityData::DataType::Modifier;
    modifiers->Modifiers = {haste};
    client::MetagameStagesProvider::Instance()->Stages = {{"s1", "", "", "Polaroid1", "STAGE_ONE", ""}};

    engine::SceneObject* root = engine.CreateObject("Info");
    view = root->AddComponent<TrophyRoadInfoView>();
    view->timeToOpenInfo = 0.1f;
    view->timeToClose = 0.1f;
    view->_canvasGroup = root->AddComponent<engine::CanvasGroup>();
    view->_panelCanvasGroup = root->CreateChild("Panel")->AddComponent<engine::CanvasGroup>();
    view->stagesTab = Tab<TrophyRoadInfoStages>(root, "Stages");
    view->creepsTab = Tab<TrophyRoadInfoTab>(root, "CreepsTab");
    view->modifiersTab = Tab<TrophyRoadInfoTab>(root, "ModifiersTab");
    auto* creepsView = root->CreateChild("Creeps")->AddComponent<TrophyRoadInfoCreeps>();
    for (int k = 0; k < 2; ++k) creepsView->icons.emplace_back(creepsView->Owner()->CreateChild("Icon")->AddComponent<TrophyRoadInfoCreepIcon>());
    view->creepsView = creepsView;
    auto* modifiersView = root->CreateChild("Modifiers")->AddComponent<TrophyRoadInfoModifiers>();
    modifiersView->modifierIcons.emplace_back(modifiersView->Owner()->CreateChild("Icon")->AddComponent<TrophyRoadInfoIcon>());
    view->modifiersView = modifiersView;
    engine::SceneObject* popUpObject = root->CreateChild("PopUp");
    auto* popUp = popUpObject->AddComponent<TrophyRoadIconInfoPopUp>();
    popUp->timeToOpen = 0;
    popUp->timeToClose = 0;
    popUp->creepImage = popUpObject->CreateChild("Creep")->AddComponent<TrophyRoadInfoCreepIcon>();
    // Four rows against the goblin's three stats leave one over, so a test can check that an
    // unused row is switched off.
    for (int k = 0; k < 4; ++k) {
      auto* stat = popUpObject->CreateChild("Stat")->AddComponent<StatInfoIcon>();
      stat->_animator = stat->Owner()->AddComponent<engine::Animator>();
      // A row appears through one of two animator bools: ShowInstant for the row that is there
      // from the start, Show for a row that waits its turn.
      stat->_playEnterAnimation = true;
      stat->_showParameter = "Show";
      stat->_showInstantParameter = "ShowInstant";
      popUp->statsToShow.emplace_back(stat);
    }
    view->infoPopUp = popUp;
    // Comes last, so that the tabs, icon lists and pop-up are already wired when the view sets
    // itself up.
    view->Initialize();
  }
  void TearDown() override {
    client::MetagameCreepsProvider::Instance()->Creeps.clear();
    client::MetagameModifiersProvider::Instance()->Modifiers.clear();
    client::MetagameStagesProvider::Instance()->Stages.clear();
  }

  // T needs the fields _canvasGroup and _tab, so this serves the plain tabs and the stages tab
  // alike. The button is a child object with a canvas group of its own, separate from the tab's.
  template <class T>
  static T* Tab(engine::SceneObject* root, const char* name) {
    engine::SceneObject* object = root->CreateChild(name);
    auto* tab = object->AddComponent<T>();
    tab->_canvasGroup = object->AddComponent<engine::CanvasGroup>();
    engine::SceneObject* button = object->CreateChild("Button");
    auto* icon = button->AddComponent<TabIcon>();
    icon->_canvasGroup = button->AddComponent<engine::CanvasGroup>();
    icon->_tabButton = button->AddComponent<engine::Button>();
    tab->_tab = icon;
    return tab;
  }

  // The result points at the fixture's arena, which each call rewrites, so an info made earlier
  // sees the newer lists. The ids "unknown" and "missing" are in no provider, which leaves one
  // stage and two creeps to show. The bat is named as new in this arena and the arena is locked;
  // together these make its icon grey.
  TrophyRoadArenaInfo Info(std::vector<std::string> boosters) {
    arena.Arena = backend::ArenaData{};
    arena.Arena->Stages = std::vector<std::string>{"s1", "unknown"};
    arena.Arena->Creeps = std::vector<std::string>{"goblin", "missing", "bat"};
    arena.Arena->Boosters = std::move(boosters);
    TrophyRoadArenaInfo info;
    info.arena = &arena;
    info.name = "Forest";
    info.displayNumber = "ARENA 1";
    info.creepsToUnlock = {"bat"};
    info.isArenaUnlocked = false;
    return info;
  }

  TrophyRoadInfoView* view = nullptr;
  backend::ArenaTrophyRoadData arena;
};

TEST_F(ArenaInfoTests, ModifiersTabButtonOnlyWithAFirstBooster) {
  struct Case {
    const char* name;
    std::vector<std::string> boosters;
    bool shown;
  };
  // The first entry alone decides: an empty first id hides the button even though haste follows
  // it.
  const Case cases[] = {{"no boosters", {}, false}, {"empty first entry", {"", "haste"}, false}, {"a booster", {"haste"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->OpenInfoFor(Info(c.boosters));
    EXPECT_EQ(view->GetState(), TrophyRoadInfoView::State::Open);
    EXPECT_EQ(view->GetTabState(), TrophyRoadInfoView::TabState::Stages);
    EXPECT_EQ(view->modifiersTab->IsTabShown(), c.shown);
    EXPECT_TRUE(view->creepsTab->IsTabShown());
    EXPECT_EQ(view->stagesTab->GetStages().size(), 1u);
    // Closes the view so that the next case opens it afresh.
    view->SetState(TrophyRoadInfoView::State::Closed);
    EXPECT_FALSE(view->Owner()->ActiveSelf());
  }
}

TEST_F(ArenaInfoTests, CreepsTabGreysOnlyWhatTheArenaAddsAndLeavesTheCatalogueAlone) {
  enginetest::LogCapture log;
  view->OpenInfoFor(Info({}));
  view->OnCreepsTabPressed();
  auto& icons = view->creepsView->icons;
  EXPECT_TRUE(icons[0]->Owner()->ActiveSelf());
  EXPECT_TRUE(icons[1]->Owner()->ActiveSelf());
  // The id "missing" is skipped without leaving a gap, so the arena's third id lands in the second
  // icon.
  EXPECT_EQ(icons[0]->GetIconData().id, "goblin");
  EXPECT_EQ(icons[1]->GetIconData().id, "bat");
  // The bat is new in this locked arena; the goblin keeps the look it had.
  EXPECT_FALSE(icons[1]->GetIconData().unlocked);
  // Changes the icon's own copy. The provider's bat must keep its flag, or one icon's change would
  // show wherever the catalogue is read.
  icons[1]->SetUnlocked();
  EXPECT_TRUE(icons[1]->GetIconData().unlocked);
  EXPECT_FALSE(client::MetagameCreepsProvider::Instance()->GetCreepById("bat")->unlocked);

  // More creeps than authored icons: the rest is left out and logged.
  arena.Arena->Creeps = std::vector<std::string>{"goblin", "bat", "ogre"};
  TrophyRoadArenaInfo info = Info({});
  // Info() has just put its own creep list back, so the three known creeps are set after it. The
  // view still sees them, because info.arena points at this same record.
  arena.Arena->Creeps = std::vector<std::string>{"goblin", "bat", "ogre"};
  view->OpenInfoFor(info);
  view->OnCreepsTabPressed();
  // Three creeps less two icons leaves one, hence the 1 in the message.
  EXPECT_GE(log.Count(engine::LogType::Warning, "Trophy road info: 1 creeps"), 1);
}

TEST_F(ArenaInfoTests, PressedIconOpensThePopUpWithItsOwnCopy) {
  view->OpenInfoFor(Info({}));
  view->OnCreepsTabPressed();
  TrophyRoadInfoCreepIcon* bat = view->creepsView->icons[1].Get();
  // Only the icon's copy is unlocked, not the catalogue's bat. An unlocked bat in the pop-up
  // therefore shows that the data came from the pressed icon.
  bat->SetUnlocked();
  bat->OnIconPressed();
  TrophyRoadIconInfoPopUp* popUp = view->infoPopUp.Get();
  EXPECT_FALSE(view->_panelCanvasGroup->interactable);
  EXPECT_TRUE(popUp->creepImage->GetIconData().unlocked);
  EXPECT_EQ(popUp->creepImage->GetIconData().id, "bat");
}

TEST_F(ArenaInfoTests, StatRowsAppearOneTenthOfASecondApart) {
  view->OpenInfoFor(Info({}));
  client::metagame::MetagameGenericEntityData goblin(Creep("goblin", 3));
  view->InfoIconClicked(&goblin, false);
  auto& stats = view->infoPopUp->statsToShow;
  // The first row is there at once, the next two wait their turn, and the fourth stays off because
  // the goblin has three stats.
  EXPECT_TRUE(stats[0]->_animator->GetBool("ShowInstant"));
  EXPECT_FALSE(stats[1]->_animator->GetBool("Show"));
  EXPECT_FALSE(stats[3]->Owner()->ActiveSelf());
  // Two steps of 0.06 s make 0.12 s, past the second row's 0.1 s but short of the third row's 0.2
  // s. The next two reach 0.24 s.
  Step(0.06);
  Step(0.06);
  EXPECT_TRUE(stats[1]->_animator->GetBool("Show"));
  EXPECT_FALSE(stats[2]->_animator->GetBool("Show"));
  Step(0.06);
  Step(0.06);
  EXPECT_TRUE(stats[2]->_animator->GetBool("Show"));
  EXPECT_FALSE(stats[3]->Owner()->ActiveSelf());
}

TEST_F(ArenaInfoTests, StandalonePopUpHostsTheViewOnlyWhileOpen) {
  ASSERT_FALSE(view->Owner()->ActiveSelf());
  client::metagame::MetagameGenericEntityData bat(Creep("bat", 1, true));
  // The view's object is switched off at this point, so its handler must answer the event while
  // inactive.
  client::metagame::MetagameEvents::Instance()->EventCreepIconDataPressed.Emit(&bat, true);
  EXPECT_TRUE(view->Owner()->ActiveSelf());
  EXPECT_TRUE(view->infoPopUp->IsStandalone());
  view->infoPopUp->ClosePopUp();
  // The view was opened only to host the pop-up, so it goes when the pop-up closes. The panel
  // takes input again, ready for a normal opening.
  Steps(3, Frame);
  EXPECT_FALSE(view->Owner()->ActiveSelf());
  EXPECT_TRUE(view->_panelCanvasGroup->interactable);
}

TEST_F(ArenaInfoTests, ClosingShrinksTowardsNinetyFivePercentWhileFading) {
  view->OpenInfoFor(Info({}));
  // 0.2 s is twice timeToOpenInfo, so the opening is over before the closing starts.
  Steps(4, Frame);
  view->CloseCardView();
  // One step is half of timeToClose, which catches the scale between 1 and 0.95 with the fade
  // under way.
  Step(Frame);
  EXPECT_LT(view->Owner()->localScale.x, 1.0f);
  EXPECT_GE(view->Owner()->localScale.x, 0.95f);
  EXPECT_LT(view->_canvasGroup->alpha, 1.0f);
  Steps(4, Frame);
  EXPECT_EQ(view->GetState(), TrophyRoadInfoView::State::Closed);
  // The scale is back at 1 once closed, so the next opening does not start from a shrunken view.
  EXPECT_FLOAT_EQ(view->Owner()->localScale.x, 1.0f);
}

TEST_F(ArenaInfoTests, AuthoredViewOpensOnStagesAndListsTheArenasCreeps) {
  // Loads the prefab from the content directory in place of the hand-built view, so its own wiring
  // and number of icons are tested. The data still comes from the providers filled in SetUp().
  engine::PrefabLibrary prefabs;
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  for (const char* name : {"CardStatRow", "TrophyRoadInfoView"}) {
    files.emplace_back(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
  }
  prefabs.AddFiles(files);
  auto* authored = engine.Instantiate(*prefabs.Find("TrophyRoadInfoView"))->GetComponent<TrophyRoadInfoView>();
  ASSERT_NE(authored, nullptr);
  authored->Initialize();
  EXPECT_FALSE(authored->Owner()->ActiveSelf());
  authored->OpenInfoFor(Info({}));
  Steps(10, Frame);
  EXPECT_EQ(authored->stagesTab->GetState(), TrophyRoadInfoTab::State::On);
  EXPECT_TRUE(authored->stagesTab->_trophyStages[0]->Owner()->ActiveSelf());
  EXPECT_FALSE(authored->stagesTab->_trophyStages[1]->Owner()->ActiveSelf());
  EXPECT_FALSE(authored->modifiersTab->IsTabShown());
  // Goes through the button instead of calling OnCreepsTabPressed(), so the button's link to the
  // view is checked too.
  authored->creepsTab->_tab->_tabButton->onClick.Invoke();
  EXPECT_EQ(authored->GetTabState(), TrophyRoadInfoView::TabState::Creeps);
  EXPECT_EQ(authored->creepsView->icons[1]->GetIconData().id, "bat");
  // The goblin and the bat fill the first two icons, and an icon without a creep is switched off.
  EXPECT_FALSE(authored->creepsView->icons[2]->Owner()->ActiveSelf());
  authored->creepsView->icons[0]->OnIconPressed();
  Step(Frame);
  int rows = 0;
  for (const auto& stat : authored->infoPopUp->statsToShow) rows += stat->Owner()->ActiveSelf() ? 1 : 0;
  // One row for each of the goblin's three stats. Their objects are already on after a single 0.05
  // s step.
  EXPECT_EQ(rows, 3);
  EXPECT_FALSE(authored->_panelCanvasGroup->interactable);
}

}  // namespace
