// The trophy road's blocks and the home screen's trophy bar, over a small cached road.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/cards/MetagameEntities.h"
#include "client/localization/Localization.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/PrizeReceivedView.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/TrophyRoadProgressBar.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/LoadingView.h"
#include "client/ui/WidgetComponents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Elements.h"
#include "tests/client/metagame/TrophyRoadRows.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/AppPrefabs.h"

namespace {

using backend::ArenaTrophyRoadData;
using client::metagame::NewIdsAgainst;
using client::metagame::TrophyRoadArenaContainer;
using client::metagame::TrophyRoadPrize;
using client::metagame::TrophyRoadProgressBar;
using client::metagame::TrophyRoadView;
using State = TrophyRoadPrize::State;
using Ids = std::vector<std::string>;

using roadtest::ArenaRow;
using roadtest::MakeArena;
using roadtest::Step;

// Runs the road's logic on a bare TrophyRoadView, without the authored prefab. A test sets the
// player, passes its arenas to Road or Built and then reads the blocks' ids, states and events
// instead of their looks.
class TrophyRoadTest : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    backend::DataManagerBase::Cache().RemoveAll();
    // A static hook: null means that the number of arenas is not limited. It is cleared before and
    // after each test, so one test's limit cannot cut the road of the next.
    TrophyRoadView::ArenasAmount() = nullptr;
    auto* creeps = client::MetagameCreepsProvider::Instance();
    // These three creeps, the modifier haste and the stage meadow are the known ids. Others, such
    // as ghost or nowhere, are unknown, which the lookup test relies on.
    for (const char* id : {"goblin", "orc", "troll"}) {
      client::MetagameGenericEntityData creep;
      creep.id = id;
      creeps->Creeps.push_back(creep);
    }
    auto* modifiers = client::MetagameModifiersProvider::Instance();
    client::MetagameGenericEntityData haste;
    haste.id = "haste";
    modifiers->Modifiers.push_back(haste);
    auto* stages = client::MetagameStagesProvider::Instance();
    client::MetagameStageData meadow;
    meadow.id = "meadow";
    stages->Stages.push_back(meadow);
    // A default player, so that a test which does not care about trophies can build a road at
    // once: 0 trophies in a1.
    SetPlayer(0, "a1");
  }
  void TearDown() override {
    TrophyRoadView::ArenasAmount() = nullptr;
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // Sets all that the prize states depend on: trophies, current arena and claimed reward ids.
  // Tests call it before building, and a second call starts again from an empty claim list.
  static void SetPlayer(std::int32_t trophies, const std::string& arena, const Ids& claimed = {}) {
    backend::UserData user;
    user.trophies = trophies;
    user.currentArena = arena;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    backend::AdminSettingsData admin;
    admin.capTrophies = 1000000;
    admin.coliseumId = "colosseum";
    backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
    backend::UserActionsData actions;
    actions.trophyRoadRewardsClaimed = claimed;
    backend::SettingsDataManager::Instance()->SetUserActions(actions);
  }

  // Stores the arenas in the order given and makes a view that has not built its blocks yet. Each
  // call makes a new view, and view then points to the latest.
  TrophyRoadView& Road(const std::vector<ArenaRow>& arenas) {
    auto road = std::make_shared<backend::ArenasTrophyRoadData>();
    std::vector<ArenaTrophyRoadData> list;
    for (const auto& a : arenas) list.push_back(MakeArena(a));
    road->ArenaTrophyRoad = list;
    backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(road);
    view = engine.CreateObject("TrophyRoad")->AddComponent<TrophyRoadView>();
    view->Initialize();
    return *view;
  }
  // Road plus the activation that builds the blocks and raises the events about prizes, so
  // listeners must be connected before this call.
  TrophyRoadView& Built(const std::vector<ArenaRow>& arenas) {
    Road(arenas).OnSceneActivated();
    return *view;
  }
  Ids BlockOrder() const {
    Ids ids;
    // Ids from the lowest block to the highest, which is the order the road gave them and not the
    // order of the table.
    for (auto* block : view->GetArenaContainers()) ids.push_back(block->GetArenaID());
    return ids;
  }
  static std::vector<State> States(const TrophyRoadArenaContainer& block) {
    std::vector<State> states;
    // One state for each prize; steps without reward have none, so positions here can differ from
    // positions in the step table.
    for (const auto& prize : block.GetPrizes()) states.push_back(prize.state);
    return states;
  }

  // Null until Road or a derived fixture makes a view.
  TrophyRoadView* view = nullptr;
};

// The blocks are ordered by minimum trophies, and equal minimums must not swap. The limit is
// applied after the sorting: from c 800, a 0, b 400 with a limit of 2 the road keeps a and b,
// whereas cutting the stored order first would have kept c and a.
TEST_F(TrophyRoadTest, BlocksFollowTheMinimumTrophiesUpToTheKnownArenas) {
  struct Case {
    const char* name;
    std::vector<ArenaRow> arenas;
    // A negative number is a real answer of the hook and leaves no block at all, unlike 0, for
    // which this table installs no hook.
    int known;  // 0: no limit
    Ids order;
  };
  const Case cases[] = {
      {"unsorted", {{"c", 800, 999}, {"a", 0, 399}, {"b", 400, 799}}, 0, {"a", "b", "c"}},
      {"equal minimums keep the cached order", {{"y", 400, 799}, {"a", 0, 399}, {"x", 400, 799}}, 0, {"a", "y", "x"}},
      {"more arenas than stages", {{"c", 800, 999}, {"a", 0, 399}, {"b", 400, 799}}, 2, {"a", "b"}},
      {"no stages", {{"a", 0, 399}}, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before Built, because the limit takes effect while the blocks are made. The number is
    // copied into the lambda, so it does not refer to the table row.
    if (c.known != 0) TrophyRoadView::ArenasAmount() = [n = c.known] { return n; };
    else TrophyRoadView::ArenasAmount() = nullptr;
    Built(c.arenas);
    EXPECT_EQ(BlockOrder(), c.order);
  }
}

// Checks the comparison on plain lists first, then the same rule through two built blocks.
TEST_F(TrophyRoadTest, UnlockListsHoldWhatIsNewAgainstThePreviousArena) {
  const struct {
    const char* name;
    // fresh is current without the ids of previous, in the order of current and without repeats:
    // {c3, c1, c3, c4} against {c1} gives {c3, c4}.
    Ids current, previous, fresh;
  } cases[] = {
      {"repeats and one new", {"c1", "c2", "c3"}, {"c1", "c2"}, {"c3"}},
      {"a duplicate collapses to its first place", {"c3", "c1", "c3", "c4"}, {"c1"}, {"c3", "c4"}},
      {"nothing new", {"c1"}, {"c1", "c2"}, {}},
      {"order of the current arena", {"z", "a", "m"}, {}, {"z", "a", "m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NewIdsAgainst(c.current, c.previous), c.fresh);
  }

  // Here c1 is repeated inside the first arena and c3 inside the second. The first block has no
  // predecessor and keeps its repeats, while the second drops c1, c2 and goblin as old and lists
  // c3 once.
  Built({{"a1", 0, 399, {}, {"c1", "c1", "c2"}, {"goblin"}},
         {"a2", 400, 799, {}, {"c1", "c2", "c3", "c3"}, {"orc", "goblin"}}});
  const auto& blocks = view->GetArenaContainers();
  EXPECT_EQ(blocks[0]->GetCardsIDs(), (Ids{"c1", "c1", "c2"}));  // the first block takes its lists as they are
  EXPECT_EQ(blocks[1]->GetCardsIDs(), (Ids{"c3"}));
  EXPECT_EQ(blocks[1]->GetUnlockedCreepsIDs(), (Ids{"orc"}));
}

// Keeps two things apart: what a block lists as new, compared with the arena just before it, and
// what it shows, compared with every block below it.
TEST_F(TrophyRoadTest, ACreepModifierOrStageIsShownByTheFirstBlockOnly) {
  // Capturing starts before the build, since the errors about unknown ids are logged while the
  // blocks are made.
  enginetest::LogCapture log;
  // After the empty steps and cards the columns are creeps, modifiers and stages. The later rows
  // repeat haste, goblin and meadow, and add one unknown stage, one unknown creep and an empty
  // modifier id.
  Built({{"a1", 0, 399, {}, {}, {"goblin"}, {"haste"}, {"meadow"}},
         {"a2", 400, 799, {}, {}, {"orc"}, {"", "haste"}, {"nowhere"}},
         {"a3", 800, 999, {}, {}, {"goblin", "ghost"}, {}, {"meadow"}}});
  const auto& blocks = view->GetArenaContainers();
  EXPECT_EQ(blocks[0]->GetShownCreeps(), (Ids{"goblin"}));
  EXPECT_EQ(blocks[0]->GetShownModifiers(), (Ids{"haste"}));
  EXPECT_EQ(blocks[0]->GetShownStages(), (Ids{"meadow"}));
  // haste was shown by the first block, and the empty id is passed over, so nothing is left to
  // show.
  EXPECT_EQ(blocks[1]->GetShownModifiers(), Ids{});
  EXPECT_EQ(blocks[1]->GetShownStages(), Ids{});  // unknown stage: no banner
  EXPECT_EQ(blocks[2]->GetShownCreeps(), Ids{});  // goblin shown before, ghost unknown
  EXPECT_EQ(blocks[2]->GetShownStages(), Ids{});
  // Block 3 still lists goblin as new against arena 2, which lacks it.
  EXPECT_EQ(blocks[2]->GetUnlockedCreepsIDs(), (Ids{"goblin", "ghost"}));
  // The id is put directly before the message text, and each unknown id is reported once.
  EXPECT_EQ(log.Count(engine::LogType::Error, "ghostCreep not found by ID"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "nowhere arena not found by ID"), 1);
  // Unknown ids still count as shown; the empty modifier id is skipped.
  EXPECT_EQ(view->UsedCreepsIDs(), (Ids{"goblin", "haste", "meadow", "orc", "nowhere", "ghost"}));
}

// A claim decides first, then the trophies: a claimed prize is Claimed even below its requirement,
// an unclaimed one is ready from its requirement on, and otherwise it is Locked.
TEST_F(TrophyRoadTest, PrizeStatesFollowTrophiesAndClaims) {
  const std::vector<ArenaRow> road = {
      {"a1", 0, 399, {{0, {"r0"}}, {100, {}}, {200, {"r2", "r2b"}}, {300, {"r3"}}}},
  };
  struct Case {
    const char* name;
    std::int32_t trophies;
    Ids claimed;
    // Three states for the four steps, because the step at 100 has no reward. They belong to r0 at
    // 0, r2 at 200 and r3 at 300.
    std::vector<State> states;
    // The first prize whose requirement lies above the trophies, claimed or not, and the last
    // prize when there is none: at 200 trophies it is r3, at 350 still r3.
    const char* current;
    // The first unclaimed prize at or above the trophies. At 100 trophies r0 is unclaimed but lies
    // below, so r2 is expected; an empty text stands for no such prize.
    const char* next;
  };
  const Case cases[] = {
      {"below every step but the first", 0, {}, {State::ReadyToClaim, State::Locked, State::Locked}, "r2", "r0"},
      {"trophies equal to a requirement", 200, {"r0"}, {State::Claimed, State::ReadyToClaim, State::Locked}, "r3", "r2"},
      {"claimed below the requirement", 100, {"r3"}, {State::ReadyToClaim, State::Locked, State::Claimed}, "r2", "r2"},
      {"above every step", 350, {"r0", "r2", "r3"}, {State::Claimed, State::Claimed, State::Claimed}, "r3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The player changes with each case, so the road is built anew instead of reusing the view of
    // the case before.
    SetPlayer(c.trophies, "a1", c.claimed);
    Built(road);
    const TrophyRoadArenaContainer& block = *view->GetArenaContainers()[0];
    EXPECT_EQ(block.GetPrizes().size(), 3u);  // the step without reward has no slot
    EXPECT_EQ(States(block), c.states);
    // Fatal on null, as the next line reads through the pointer.
    ASSERT_NE(block.GetCurrentPrize(), nullptr);
    EXPECT_EQ(block.GetCurrentPrize()->rewardId, c.current);  // a step's first reward only
    // May be null, unlike the current prize: once everything from the trophies upwards is claimed
    // there is no next one.
    const TrophyRoadPrize* next = block.GetNextNotClaimedPrize();
    EXPECT_EQ(next != nullptr ? next->rewardId : "", c.next);
  }
}

// The player stands exactly on the minimum of a2, which shows that the lower bound belongs to the
// arena: 400 unlocks the block from 400, while the one from 800 stays locked.
TEST_F(TrophyRoadTest, ABlockIsUnlockedFromItsMinimumAndNumberedFromZero) {
  SetPlayer(400, "a2");
  Built({{"a1", 0, 399}, {"a2", 400, 799}, {"a3", 800, 999}});
  const auto& blocks = view->GetArenaContainers();
  EXPECT_TRUE(blocks[1]->GetArenaUnlocked());
  EXPECT_FALSE(blocks[2]->GetArenaUnlocked());
  // The number is the block's place in the road counted from 0, after the localized word, so the
  // lowest arena reads 0.
  EXPECT_EQ(blocks[0]->GetArenaNumber(), client::Localization::GetLocalizedString("ARENA") + " 0");
  EXPECT_EQ(blocks[1]->GetArenaName(), "a2 name");  // no client arena: the road's own name
  EXPECT_EQ(view->GetCurrentArenaContainer(), blocks[1]);
  // Building the road stores the player's trophies as seen. The stored value is a trophy count and
  // not a difference; the home bar later starts its fill from it.
  EXPECT_EQ(backend::TrophyRoadDataManager::Instance()->GetTrophiesSinceLastOpenedMenu(), 400);
}

// During a build the road reports one of two things: a prize that can be claimed, wherever it
// lies, or else the next prize of the current arena. The same findings decide where the opening
// scrolls.
TEST_F(TrophyRoadTest, TheRoadAnnouncesThePrizeToClaimElseTheNextPrize) {
  auto* hub = client::metagame::MetagameEvents::Instance();
  // These counters run on through the three builds below, so an unchanged value means that the
  // latest build did not raise that event.
  int claimFound = 0, nextFound = 0;
  TrophyRoadArenaContainer* nextBlock = nullptr;
  hub->EventRewardToClaimFound.Connect({nullptr, {}, [&](client::metagame::TrophyRoadPrizeSlot*) { ++claimFound; }});
  hub->EventNextRewardInCurrentArenaFound.Connect(
      {nullptr, {}, [&](client::metagame::TrophyRoadPrizeSlot*, TrophyRoadArenaContainer* block) { ++nextFound, nextBlock = block; }});
  // At 420 trophies r0 can be claimed, while r1 at 450 and r2 at 500 are not reached yet.
  const std::vector<ArenaRow> road = {{"a1", 0, 399, {{0, {"r0"}}}}, {"a2", 400, 799, {{450, {"r1"}}, {500, {"r2"}}}}};

  // A ready prize in an earlier arena than the current one.
  SetPlayer(420, "a2");
  Built(road);
  EXPECT_EQ(claimFound, 1);
  EXPECT_EQ(nextFound, 0);
  EXPECT_EQ(view->OpeningTarget(), TrophyRoadView::ScrollTarget::PrizeToClaim);

  // With r0 claimed nothing is ready any more, so the road falls back to the next prize, r1 at 450
  // in the second block.
  SetPlayer(420, "a2", {"r0"});
  Built(road);
  EXPECT_EQ(claimFound, 1);
  EXPECT_EQ(nextFound, 1);
  EXPECT_EQ(nextBlock, view->GetArenaContainers()[1]);
  EXPECT_EQ(view->OpeningTarget(), TrophyRoadView::ScrollTarget::TrophiesMarker);

  // No block for the current arena: nothing announced, the opening goes to the marker.
  SetPlayer(420, "elsewhere", {"r0"});
  Built(road);
  EXPECT_EQ(nextFound, 1);
  EXPECT_EQ(view->GetCurrentArenaContainer(), nullptr);
  EXPECT_EQ(view->OpeningTarget(), TrophyRoadView::ScrollTarget::TrophiesMarker);
  // The unlock is pending although no block matches the arena. There is no unlock marker to aim
  // at, so the target stays the trophies marker.
  view->ShowUnlockArenaAnimation();
  EXPECT_TRUE(view->UnlockPending());
  EXPECT_EQ(view->OpeningTarget(), TrophyRoadView::ScrollTarget::TrophiesMarker);
}

// The bar and the road do not know each other here: the bar listens to the shared events and takes
// what the road reports during its build.
TEST_F(TrophyRoadTest, TheHomeBarTakesTheRoadsReports) {
  // Made before the road, because a report raised during the build would not reach a bar that does
  // not exist yet.
  auto* bar = engine.CreateObject("Bar")->AddComponent<TrophyRoadProgressBar>();
  const std::vector<ArenaRow> road = {{"a1", 0, 399, {{0, {"r0"}}}}, {"a2", 400, 800, {{500, {"r1"}}, {800, {"r2"}}}}};
  SetPlayer(450, "a2", {"r0"});
  Built(road);
  EXPECT_TRUE(bar->PrizePending());
  // The tooltip sits where the prize lies between the bounds of the arena: (500 - 400) / (800 -
  // 400) = 0.25.
  EXPECT_FLOAT_EQ(bar->TooltipScale(), 0.25f);  // r1 at 500 in 400..800
  // Shows and thereby uses up the pending prize, so the next check sees what the second build
  // reported and no remains of the first.
  bar->ShowTooltip();
  // The claim list is empty again, which makes r0 claimable at 450 trophies.
  SetPlayer(450, "a2");
  Built(road);  // r0 is ready in the first arena
  EXPECT_TRUE(bar->ClaimPending());
  EXPECT_FALSE(bar->PrizePending());
}

// The bar starts at the trophies the player last saw, waits, fills up to the present ones and then
// shows its tooltip. The frames are stepped by hand so that both sides of that moment can be
// checked.
TEST_F(TrophyRoadTest, TheHomeBarFillsFromTheSeenTrophiesAndShowsTheTooltipAfterTheFill) {
  auto* bar = engine.CreateObject("Bar")->AddComponent<TrophyRoadProgressBar>();
  bar->delayToFillBar = 0.5f;
  bar->fillTime = 0.4f;
  bar->fillBar = bar->Owner()->CreateChild("Fill")->AddComponent<engine::Image>();
  const std::vector<ArenaRow> road = {{"a1", 0, 399}, {"a2", 400, 800, {{600, {"r1"}}}}};
  SetPlayer(700, "a2");
  // Road without Built: no block is made and nothing is reported, so the bar knows just the prize
  // that the loop hands to it.
  Road(road);
  struct Case {
    std::int32_t seen;
    // The seen trophies are held within 400..800 first, so 0 and 150 both start empty, while 500
    // starts at (500 - 400) / 400 = 0.25.
    float startFill;
  };
  for (const Case& c : {Case{0, 0.0f}, Case{150, 0.0f}, Case{500, 0.25f}}) {
    SCOPED_TRACE(c.seen);
    // Stored before the bar is activated, since the activation takes the start of the fill from
    // it.
    backend::TrophyRoadDataManager::Instance()->SetTrophiesSinceLastOpenedMenu(c.seen);
    bar->ConfigureNextPrize(600, 400, 800, "gold");
    bar->OnSceneActivated();
    // Read before a frame has passed, so this is the start value and not a step of the fill.
    EXPECT_FLOAT_EQ(bar->GetFillValue(), c.startFill);
    // 20 frames of 0.05 s make 1.0 s, which is short of the 1.24 s needed; the tooltip must still
    // be waiting.
    Steps(20, 0.05);  // 0.5 s delay, then 0.74 s for the fill
    EXPECT_TRUE(bar->PrizePending());
    // Now 1.5 s have passed, so the fill is done and the tooltip has used up the prize.
    Steps(10, 0.05);
    EXPECT_FALSE(bar->PrizePending());
    EXPECT_GT(bar->GetFillValue(), c.startFill);
  }
}

// Hiding the road repeats its report about prizes, so that listeners such as the home bar are up
// to date, but the closed event is kept for a road that was really open.
TEST_F(TrophyRoadTest, HidingAnnouncesTheNextRewardAndOnlyAnOpenRoadSaysItClosed) {
  auto* hub = client::metagame::MetagameEvents::Instance();
  int claimFound = 0, closed = 0;
  hub->EventRewardToClaimFound.Connect({nullptr, {}, [&](client::metagame::TrophyRoadPrizeSlot*) { ++claimFound; }});
  hub->EventTrophyRoadViewClosed.Connect({nullptr, {}, [&] { ++closed; }});
  SetPlayer(10, "a1");
  Built({{"a1", 0, 399, {{0, {"r0"}}}}});
  // From the build itself: r0 at 0 is ready for a player with 10 trophies.
  EXPECT_EQ(claimFound, 1);
  // Hides the object directly, without a frontend, so the view is switched off without ever having
  // been opened.
  view->Owner()->SetActive(false);  // hidden while never opened
  EXPECT_EQ(claimFound, 2);
  EXPECT_EQ(closed, 0);
}

// The scene can be activated again with the blocks in place. That must not add ids to the used
// list a second time, nor compare the unlock lists anew.
TEST_F(TrophyRoadTest, BuildingTwiceChangesNothing) {
  Built({{"a1", 0, 399, {}, {"c1"}, {"goblin"}}, {"a2", 400, 799, {}, {"c2"}, {"orc"}}});
  // A copy, since a reference would follow the view's own list and the comparison could not fail.
  const Ids used = view->UsedCreepsIDs();
  view->OnSceneActivated();
  EXPECT_EQ(view->UsedCreepsIDs(), used);
  EXPECT_EQ(view->GetArenaContainers()[1]->GetCardsIDs(), (Ids{"c2"}));
}

// The arena is stored as seen at the call itself, before a frame has passed, so an interrupted
// scroll does not leave the unlock unrecorded.
TEST_F(TrophyRoadTest, TheUnlockRecordsTheArenaAsSeenAndAimsAtItsMarker) {
  SetPlayer(450, "a2");
  Built({{"a1", 0, 399}, {"a2", 400, 799}});
  view->ShowUnlockArenaAnimation();
  EXPECT_EQ(backend::TrophyRoadDataManager::Instance()->GetArenaSinceLastOpenedMenu().value_or(""), "a2");
  // Unlike in the case without a matching block, a2 is on the road here, so the scroll has an
  // unlock marker to go to.
  EXPECT_EQ(view->OpeningTarget(), TrophyRoadView::ScrollTarget::UnlockMarker);
}

// Both blocks get the same press, and the arena decides which event follows. The second row agrees
// with the player's settings in its id and carries the type Colosseum, and it raises the basic
// event.
TEST_F(TrophyRoadTest, TheInformationButtonRaisesTheEventOfTheArenaType) {
  Built({{"a1", 0, 399}, {"colosseum", 4000, 9999, {}, {}, {}, {}, {}, "Colosseum"}});
  auto* hub = client::metagame::MetagameEvents::Instance();
  std::vector<std::string> raised;
  // Both listeners write into one list with a prefix, so a wrong event, a doubled one or a wrong
  // order would show in a single comparison.
  hub->EventInfoArenaPressed.Connect({nullptr, {}, [&](TrophyRoadArenaContainer* b) { raised.push_back("info " + b->GetArenaID()); }});
  hub->EventBasicInfoArenaPressed.Connect({nullptr, {}, [&](TrophyRoadArenaContainer* b) { raised.push_back("basic " + b->GetArenaID()); }});
  for (auto* block : view->GetArenaContainers()) block->OnInfoButtonPressed();
  EXPECT_EQ(raised, (Ids{"info a1", "basic colosseum"}));
}

// The prefabs the authored road and its prize pop-up hold.
std::vector<std::string> RoadPrefabs() { return {"NewReward", "CardView", "ChestToClaim", "TrophyRoadPrizeSlot", "TrophyRoadArena"}; }

// Builds the real prefab without a frontend. The blocks count from the lowest arena, but the
// column is laid out from the top, so block 0 is the last of the arena children.
TEST_F(TrophyRoadTest, TheAuthoredViewStacksItsBlocksClimbingBelowTheLeadingChildren) {
  // Must exist before the view is built and stay until the end of the test, as the blocks are made
  // from these prefabs.
  const testsupport::AppPrefabs prefabs(BATTLE_CONTENT_DIR, RoadPrefabs());
  auto road = std::make_shared<backend::ArenasTrophyRoadData>();
  // The higher arena is given first, so the expected order cannot come from the stored one.
  road->ArenaTrophyRoad = std::vector<ArenaTrophyRoadData>{MakeArena({"a2", 400, 799}), MakeArena({"a1", 0, 399})};
  backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(road);
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/TrophyRoadView.prefab");
  ASSERT_TRUE(file.good());
  const engine::Json document = engine::Json::parse(file);
  engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
  auto* authored = root->GetComponent<TrophyRoadView>();
  ASSERT_NE(authored, nullptr);
  // No frontend registers the view here, so the test calls this itself, and before the activation
  // that builds the blocks.
  authored->Initialize();
  authored->OnSceneActivated();
  ASSERT_EQ(authored->GetArenaContainers().size(), 2u);
  engine::SceneObject* content = authored->content.Get();
  ASSERT_NE(content, nullptr);
  // The top cap and the spacer head the column; the highest arena comes first.
  EXPECT_EQ(content->Child(3), authored->GetArenaContainers()[0]->Owner());
  EXPECT_EQ(authored->GetArenaContainers()[0]->GetArenaID(), "a1");
  EXPECT_EQ(content->Child(3)->Name(), "Arena0");
  EXPECT_EQ(content->Child(2)->GetComponent<TrophyRoadArenaContainer>()->GetArenaID(), "a2");
  EXPECT_EQ(content->Child(2)->Name(), "Arena1");
  // The template serves as the pattern for the blocks and stays switched off, while the blocks
  // made from it are switched on.
  EXPECT_FALSE(authored->arenaTemplate->ActiveSelf());
  EXPECT_TRUE(content->Child(3)->ActiveSelf());
}

// --- the authored road, opened through a frontend ----------------------------------------------

engine::SceneObject* BuildPrefab(engine::Engine& engine, const std::string& path) {
  std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / path);
  // A non-fatal check, because the fatal ones of gtest return without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(file.good()) << path;
  const engine::Json document = engine::Json::parse(file);
  return engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
}

// Three arenas a1 (0..399, prize r0 at 0), a2 (400..799, r1 at 450, r2 at 500) and a3 (800..., r3
// at 900) on the authored road, registered with a frontend beside the authored prize pop-up.
class OpenedTrophyRoadTest : public TrophyRoadTest {
 protected:
  void SetUp() override {
    // First, because it empties the cache and registers the components that everything below
    // needs.
    TrophyRoadTest::SetUp();
    prefabs = std::make_unique<testsupport::AppPrefabs>(BATTLE_CONTENT_DIR, RoadPrefabs());
    savedCalls = client::metagame::PrizeReceivedView::Calls();
    // Both calls note the reward id and return a future without a value, so no claim is reported
    // as successful. A test that needs that success raises the event itself.
    client::metagame::PrizeReceivedView::Calls() = {
        [this](const std::string& id, std::int32_t, const std::string&) {
          claims.push_back(id);
          return web::Future<backend::ClaimRewardResult>{};
        },
        [this](const std::string& id, const backend::TrophyRoadRewardData&) {
          claims.push_back(id);
          return web::Future<backend::ClaimRewardResult>{};
        }};
    frontend = engine.CreateObject("Frontend")->AddComponent<client::UIFrontend>();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the calls capture this fixture and must go first, and
    // the base clears the shared cache last.
    client::metagame::PrizeReceivedView::Calls() = savedCalls;
    prefabs.reset();
    TrophyRoadTest::TearDown();
  }

  // Stores the three arenas out of order, builds the authored views and activates the road. Call
  // it after SetPlayer, as the blocks take their states here; a further call makes new views, and
  // view points to the new one.
  TrophyRoadView& Authored(bool withPrizeView = true) {
    auto road = std::make_shared<backend::ArenasTrophyRoadData>();
    road->ArenaTrophyRoad = std::vector<ArenaTrophyRoadData>{
        MakeArena({"a3", 800, 9999, {{900, {"r3"}}}}), MakeArena({"a1", 0, 399, {{0, {"r0"}}}}),
        MakeArena({"a2", 400, 799, {{450, {"r1"}}, {500, {"r2"}}}})};
    backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(road);
    if (withPrizeView) {
      // Registered before the road, so that the road can find it through the frontend. Without it
      // the road has to cope with prizes that nobody shows.
      prize = BuildPrefab(engine, "prefabs/PrizeReceivedView.prefab")->GetComponent<client::metagame::PrizeReceivedView>();
      EXPECT_NE(prize, nullptr);
      frontend->RegisterView(*prize, true);
    }
    view = BuildPrefab(engine, "prefabs/TrophyRoadView.prefab")->GetComponent<TrophyRoadView>();
    EXPECT_NE(view, nullptr);
    frontend->RegisterView(*view, true);
    view->OnSceneActivated();
    return *view;
  }
  void Open() {
    // OpenView only starts the opening; the 90 frames carry it through the layout and the scroll,
    // so the road rests on its target.
    frontend->OpenView(*view);
    Steps(90);
  }
  // How far a point lies above the centre of the scroll window.
  float AboveWindowCentre(const engine::SceneObject* point) const {
    // Zero means centred. The tests allow a deviation of 1, since the scroll need not land on the
    // exact position.
    return point->Position().y - view->_scrollLinksView->Owner()->Position().y;
  }
  // The point on the progress bar that stands for the player's trophies; looked up each time, so
  // it belongs to the present view.
  engine::SceneObject* Marker() const { return view->GetProgressBar()->GetMarker(); }

  std::unique_ptr<testsupport::AppPrefabs> prefabs;
  client::UIFrontend* frontend = nullptr;
  client::metagame::PrizeReceivedView* prize = nullptr;
  client::metagame::PrizeReceivedView::Backend savedCalls;
  std::vector<std::string> claims;
};

// A pending unlock comes first, then a prize to claim, then the trophies marker. Each case opens a
// new road and checks where the window stands, which slot was chosen and that the opening has
// ended.
TEST_F(OpenedTrophyRoadTest, OpeningScrollsToTheUnlockThePrizeToClaimOrTheTrophies) {
  struct Case {
    const char* name;
    // At 460 trophies both r0 at 0 and r1 at 450 are ready while unclaimed, and the scroll takes
    // the lower one; with both claimed, r2 at 500 is the next prize.
    std::int32_t trophies;
    const char* arena;
    Ids claimed;
    // True opens the road through the unlock animation instead of the plain opening.
    bool unlock;
    enum { UnlockMarker, Prize, TrophiesMarker } target;  // where the window ends
    int block;  // the block of the unlock marker or the prize
    const char* slot;  // the prize the scroll went to; "": none
  };
  const Case cases[] = {
      {"a prize ready in an earlier arena", 460, "a2", {}, false, Case::Prize, 0, "r0"},
      {"nothing ready: the trophies, the current arena's prize", 460, "a2", {"r0", "r1"}, false, Case::TrophiesMarker, 1, "r2"},
      {"a pending unlock wins over a ready prize", 460, "a2", {}, true, Case::UnlockMarker, 1, ""},
      {"no block for the current arena", 460, "elsewhere", {"r0", "r1"}, true, Case::TrophiesMarker, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPlayer(c.trophies, c.arena, c.claimed);
    auto* hub = client::metagame::MetagameEvents::Instance();
    // Declared inside the loop, so each case counts its own announcements; the listener holds a
    // reference to it and must be removed before the round ends.
    std::vector<std::string> announced;
    hub->EventNextRewardInCurrentArenaFound.Connect(
        {&announced, {}, [&](client::metagame::TrophyRoadPrizeSlot*, TrophyRoadArenaContainer* b) { announced.push_back(b->GetArenaID()); }});
    // Only now, since the announcement under test is raised while the road is being built.
    Authored();
    if (c.unlock) {
      view->ShowUnlockArenaAnimation();  // opens the road through its frontend
      EXPECT_TRUE(view->IsOpen());
      Steps(90);
    } else {
      Open();
    }
    TrophyRoadArenaContainer* block = view->GetArenaContainers().at(static_cast<std::size_t>(c.block));
    // Null when the road chose no prize, which is expected for the pending unlock and for an arena
    // without a block.
    const TrophyRoadPrize* slot = view->GetCurrentSlot();
    // The trophies marker is the default; the two lines below replace it for the other targets.
    const engine::SceneObject* target = Marker();
    if (c.target == Case::UnlockMarker) target = block->GetUnlockedPosition();
    // A prize drawn without a widget is reached through its block.
    if (c.target == Case::Prize && slot != nullptr) target = slot->slot != nullptr ? slot->slot->Owner() : block->Owner();
    EXPECT_NEAR(AboveWindowCentre(target), 0, 1);
    EXPECT_FALSE(view->UnlockPending());
    EXPECT_FALSE(view->IsOpeningRunning());
    EXPECT_EQ(slot != nullptr ? slot->rewardId : "", c.slot);
    // The announcement names the block of the current arena, so it is checked only where that
    // arena is on the road.
    if (c.target == Case::TrophiesMarker && std::string(c.arena) == "a2") {
      EXPECT_EQ(announced, Ids{"a2"});
    }
    for (auto* block : view->GetArenaContainers()) EXPECT_TRUE(block->isOpen);
    frontend->CloseView(*view, 0);
    for (auto* block : view->GetArenaContainers()) EXPECT_FALSE(block->isOpen);  // closing closes every block
    // The address of announced is the key given at Connect, so this removes exactly that listener;
    // the empty function just completes the argument.
    hub->EventNextRewardInCurrentArenaFound.Disconnect({&announced, {}, [](client::metagame::TrophyRoadPrizeSlot*, TrophyRoadArenaContainer*) {}});
  }
}

// The effect must not play while its arena is still outside the window. The test runs frame by
// frame and looks at the position in the very frame in which the pending flag falls.
TEST_F(OpenedTrophyRoadTest, TheUnlockEffectStartsOnlyOnceTheScrollHasReachedTheArena) {
  SetPlayer(460, "a2", {"r0", "r1"});
  Authored();
  view->ShowUnlockArenaAnimation();
  // Recorded already at the call, before the scroll has moved.
  EXPECT_EQ(backend::TrophyRoadDataManager::Instance()->GetArenaSinceLastOpenedMenu().value_or(""), "a2");
  int frames = 0;
  // Stops at 200 frames if the flag never falls, which the check below turns into a failure.
  while (view->UnlockPending() && frames < 200) {
    Step();
    ++frames;
  }
  ASSERT_LT(frames, 200);
  // The frame the effect started, the scroll had already reached the arena's unlock marker.
  EXPECT_GT(frames, 30);
  EXPECT_NEAR(AboveWindowCentre(view->GetArenaContainers()[1]->GetUnlockedPosition()), 0, 1);
  // The next opening goes back to the player's trophies.
  frontend->CloseView(*view, 0);
  // The unlock is used up by now, so this opening follows the usual rules: r0 and r1 are claimed,
  // and the window goes to the marker.
  Open();
  EXPECT_NEAR(AboveWindowCentre(Marker()), 0, 1);
}

// The layout groups are needed once, to place the blocks on the first opening; afterwards they
// stay off and the positions hold. The second half closes the road during its opening and expects
// it to stay closed.
TEST_F(OpenedTrophyRoadTest, AutomaticLayoutRunsOnTheFirstOpeningOnlyAndAClosedRoadStaysClosed) {
  Authored();
  engine::Component* roadLayout = view->content->GetComponent<engine::VerticalLayoutGroup>();
  ASSERT_NE(roadLayout, nullptr);
  EXPECT_FALSE(roadLayout->Enabled());  // switched off as the road registered
  frontend->OpenView(*view);
  // On from the first moment of the opening, before a frame has passed, and off again once it has
  // finished.
  EXPECT_TRUE(view->LayoutsEnabled());
  EXPECT_TRUE(roadLayout->Enabled());
  Steps(90);
  EXPECT_FALSE(view->LayoutsEnabled());
  EXPECT_FALSE(roadLayout->Enabled());
  EXPECT_TRUE(view->animator->GetBool("Open"));
  EXPECT_FALSE(view->animator->GetBool("Hide"));
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
  frontend->CloseView(*view, 0);
  frontend->OpenView(*view);
  bool everOn = false;
  // Reads the flag before each frame, the first time directly after OpenView, and keeps a single
  // hit, so that even a short switch-on is noticed.
  for (int i = 0; i < 90; ++i, Step()) everOn = everOn || view->LayoutsEnabled();
  EXPECT_FALSE(everOn);

  // Closed a frame into its opening, and kept active by its main canvas group: the routine does
  // not show it again.
  int finished = 0;
  // Connected after two openings have begun, so the counter covers just the interrupted one that
  // follows.
  client::metagame::MetagameEvents::Instance()->EventTrophyRoadFinishedOpening.Connect({&finished, {}, [&] { ++finished; }});
  frontend->CloseView(*view, 0);
  // With this group set, closing does not switch the object off, so the opening routine lives on
  // and could still make the road visible; this is the case the test needs.
  view->mainCanvasGroup = view->canvasGroup;
  frontend->OpenView(*view);
  Step();
  frontend->CloseView(*view, 0);
  Steps(90);
  // Still active but transparent, which shows that the routine had its chance to run and left the
  // road hidden.
  EXPECT_TRUE(view->Owner()->ActiveSelf());
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 0);
  EXPECT_EQ(finished, 0);
}

// The picture depends on the distance from the marker to the centre of the window, with the change
// at one unit and not at zero: 1.25 above gives the down arrow, 0.75 above still the up arrow.
TEST_F(OpenedTrophyRoadTest, TheGoToPictureFlipsOneUnitAboveTheMarkerAndItsButtonScrollsBack) {
  SetPlayer(460, "a2", {"r0", "r1"});
  Authored();
  Open();
  engine::SceneObject* marker = Marker();
  const struct {
    float centreAboveMarker;
    const char* sprite;
  } cases[] = {{1.25f, "ArrowDown"}, {0.75f, "ArrowUp"}, {-300, "ArrowUp"}, {300, "ArrowDown"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centreAboveMarker);
    const float now = view->centerTransform->Position().y - marker->Position().y;
    // Moves the marker instead of the road. If the centre is now 10 above it and 1.25 is wanted,
    // the marker rises by 8.75 and the distance is 1.25.
    marker->localPosition.y += now - c.centreAboveMarker;
    // The picture is brought up to date by the frame, not by the move.
    Step();
    EXPECT_EQ(view->_goToTopButtonImage->sprite, c.sprite);
  }
  // Away from the marker, the button brings the window back to it.
  view->content->localPosition.y += 2000;
  view->_goToTopButton->onClick.Invoke();
  Steps(60);
  EXPECT_NEAR(AboveWindowCentre(marker), 0, 1);
}

// Raises the prize events directly instead of tapping slots. The road must hand the reward to the
// prize view, hide without counting as closed, and return when that view reports that it has
// closed.
TEST_F(OpenedTrophyRoadTest, PrizesGoToThePrizeViewAndHideTheRoadUntilItCloses) {
  Authored();
  Open();
  auto* hub = client::metagame::MetagameEvents::Instance();
  engine::SceneObject* scroll = view->_scrollCanvasGroup->Owner();
  int callbacks = 0;
  // A minimal reward; the type alone decides between staying visible and hiding, and the id lets
  // the test see that it arrived.
  auto Reward = [](const char* type, const char* id) {
    backend::TrophyRoadRewardData reward;
    reward.Type = type;
    reward._id = id;
    reward.SoftCoin = 10;
    return reward;
  };
  // The rows run in sequence on one road and build on each other: the second row completes the
  // chest that the first one started.
  const struct {
    const char* name;
    std::function<void()> raise;
    bool hidden;
    const char* handedOver;  // the reward id the prize view took; "": none
  } cases[] = {
      {"a chest stays on the road", [&] { hub->EventTrophySlotSelected.Emit(Reward("ChestsRewards", "chest1")); }, false, "chest1"},
      {"until the chest's claim succeeded", [&] { hub->EventTophyRoadPrizeClaimed.Emit(); }, true, ""},
      {"gold", [&] { hub->EventTrophySlotSelected.Emit(Reward("SoftCoin", "gold1")); }, true, "gold1"},
      {"a card", [&] { hub->EventTrophySlotSelected.Emit(Reward("CardReward", "card1")); }, true, "card1"},
      {"a card choice, then its callback",
       [&] { hub->EventTrophyCardChoiceSlotSelected.Emit(nullptr, nullptr, "choice1", [&] { ++callbacks; }); }, true, "choice1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The claim event carries no reward, so in that row the prize view must keep the id it had,
    // which is chest1.
    const std::string before = prize->GetCurrentRewardId();
    c.raise();
    EXPECT_EQ(view->IsHiddenWithoutClosing(), c.hidden);
    EXPECT_EQ(scroll->ActiveSelf(), !c.hidden);
    EXPECT_FLOAT_EQ(view->canvasGroup->alpha, c.hidden ? 0 : 1);
    EXPECT_EQ(prize->GetCurrentRewardId(), *c.handedOver != 0 ? std::string(c.handedOver) : before);
    // The chest leaves the road visible and its prize view unfinished, so the closing event is
    // held back until the next row has hidden the road.
    if (!c.hidden) continue;
    hub->EventTrophyPrizeViewClosed.Emit();
    EXPECT_FALSE(view->IsHiddenWithoutClosing());
    EXPECT_TRUE(scroll->ActiveSelf());
    EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
  }
  // Over the whole table the callback of the card choice ran exactly once, although the closing
  // event was raised after several rows.
  EXPECT_EQ(callbacks, 1);

  // Closed while a prize covers it: the closing event leaves it closed, the next opening shows it whole.
  hub->EventTrophySlotSelected.Emit(Reward("SoftCoin", "gold2"));
  // Closes the road while it is merely hidden, so two reasons for being invisible overlap. The
  // closing of the prize view may lift its own, but must not reopen the road.
  frontend->CloseView(*view, 0);
  hub->EventTrophyPrizeViewClosed.Emit();
  EXPECT_FALSE(scroll->ActiveSelf());
  Open();
  EXPECT_TRUE(scroll->ActiveSelf());
  EXPECT_FLOAT_EQ(view->canvasGroup->alpha, 1);
}

// Without a prize view a selected prize has nowhere to go. The road must log it and show itself
// again instead of staying hidden, since no closing event would ever bring it back.
TEST_F(OpenedTrophyRoadTest, WithoutAPrizeViewTheRoadComesBackAndTheLeaderboardIsMissing) {
  enginetest::LogCapture log;
  Authored(false);
  Open();
  auto* hub = client::metagame::MetagameEvents::Instance();
  int callbacks = 0;
  backend::TrophyRoadRewardData gold;
  gold.Type = "SoftCoin";
  gold._id = "gold1";
  hub->EventTrophySlotSelected.Emit(gold);
  EXPECT_FALSE(view->IsHiddenWithoutClosing());
  hub->EventTrophyCardChoiceSlotSelected.Emit(nullptr, nullptr, "choice1", [&] { ++callbacks; });
  EXPECT_FALSE(view->IsHiddenWithoutClosing());
  EXPECT_EQ(callbacks, 0);  // nothing claims the choice: the slot stays as it was
  // One error for the gold and one for the card choice.
  EXPECT_EQ(log.Count(engine::LogType::Error, "The trophy road found no prize view"), 2);

  // Tutorials not done, current arena not the training one: the button shows; it finds no leaderboard.
  EXPECT_TRUE(view->_leaderboardButton->Owner()->ActiveSelf());
  // The press leads nowhere, so it leaves a warning, and the road stays open.
  view->_leaderboardButton->onClick.Invoke();
  EXPECT_EQ(log.Count(engine::LogType::Warning, "The trophy road found no leaderboard view"), 1);
  EXPECT_TRUE(view->IsOpen());
}

// The button is hidden only if two things hold together: the current arena is the training one and
// at least one of the two tutorials is not done.
TEST_F(OpenedTrophyRoadTest, TheLeaderboardButtonHidesOnlyOnTheTrainingArenaBeforeTheTutorials) {
  auto saved = TrophyRoadArenaContainer::ClientArenas();
  // Declares a1 as the only training arena. The hook is static, so it is saved above and put back
  // at the end of the test.
  TrophyRoadArenaContainer::ClientArenas() = [](const std::string& id) -> std::optional<client::metagame::RoadClientArena> {
    client::metagame::RoadClientArena arena;
    arena.name = id;
    arena.isTraining = id == "a1";
    return arena;
  };
  // In a1 the deck tutorial alone is not enough, both must be done. In a2, and in an arena without
  // a block, the button shows even with none done.
  const struct {
    const char* arena;
    int deckTutorial;
    bool chestTutorial;
    bool visible;
  } cases[] = {
      {"a1", 0, false, false}, {"a1", 1, false, false}, {"a1", 1, true, true}, {"a2", 0, false, true}, {"elsewhere", 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arena) + " " + std::to_string(c.deckTutorial) + " " + std::to_string(c.chestTutorial));
    SetPlayer(10, c.arena);
    backend::UserSettingsData settings;
    settings.tutorialDeckCompleted = c.deckTutorial;
    settings.tutorialOpenChestCompleted = c.chestTutorial;
    // Stored before the road is built and opened, so that the button is judged by the settings of
    // this case.
    backend::SettingsDataManager::Instance()->SetUserSettings(std::optional<backend::UserSettingsData>(settings));
    Authored();
    Open();
    EXPECT_EQ(view->_leaderboardButton->Owner()->ActiveSelf(), c.visible);
    frontend->CloseView(*view, 0);
  }
  TrophyRoadArenaContainer::ClientArenas() = saved;
}

// --- the home screen's trophy bar -----------------------------------------------------------

TEST(TrophyRoadBar, ThePrizeFractionAndTheStartValue) {
  const struct {
    std::int32_t required, min, max;
    float fraction;
  } fractions[] = {
      {400, 400, 800, 0.0f},   // at the lower bound: left end
      {800, 400, 800, 1.0f},   // at the upper bound: right end
      {500, 400, 800, 0.25f},
      {500, 500, 500, 1.0f},   // equal bounds: right end, no 0/0
  };
  for (const auto& c : fractions) {
    SCOPED_TRACE(std::to_string(c.required) + " in " + std::to_string(c.min) + ".." + std::to_string(c.max));
    // The fraction is the distance from the lower bound divided by the width of the arena, so 500
    // in 400..800 gives 100 / 400 = 0.25.
    EXPECT_FLOAT_EQ(TrophyRoadProgressBar::PrizeFraction(c.required, c.min, c.max), c.fraction);
  }
  const struct {
    // The seen count is held within the bounds: 150 rises to 400 and 900 falls to 800, so the fill
    // always starts inside the present arena.
    std::int32_t seen, min, max, start;
  } starts[] = {
      {0, 400, 800, 400},    // nothing recorded: the lower bound
      {150, 400, 800, 400},  // recorded before a new arena: empty bar
      {600, 400, 800, 600},
      {900, 400, 800, 800},
  };
  for (const auto& c : starts) {
    SCOPED_TRACE(c.seen);
    EXPECT_EQ(TrophyRoadProgressBar::StartValue(c.seen, c.min, c.max), c.start);
  }
}

// A bar alone, without road or player. Its icons get short texts, each different, so a mixed-up
// icon shows by name in a failed comparison.
class TrophyRoadBarTest : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    client::RegisterWidgetComponents();
    client::metagame::RegisterMetagameComponents();
    bar = engine.CreateObject("Bar")->AddComponent<TrophyRoadProgressBar>();
    bar->goldIcon = "gold";
    bar->gemIcon = "gem";
    bar->commonCardIcon = "common";
    bar->rareCardIcon = "rare";
    bar->epicCardIcon = "epic";
    bar->legendaryCardIcon = "legendary";
    bar->silverChestIcon = "silver";
    bar->goldenChestIcon = "golden";
    bar->magicalChestIcon = "magical";
    bar->eventTicketIcon = "ticket";
    bar->summonScrollIcon = "scroll";
  }
  TrophyRoadProgressBar* bar = nullptr;
};

// Cards take their icon from the rarity and chests from the chest type; the other kinds have one
// icon each. COMMON and Other merely fill the column that a row does not need.
TEST_F(TrophyRoadBarTest, TheIconFollowsThePrizeType) {
  using P = TrophyRoadProgressBar::PrizeType;
  using R = TrophyRoadProgressBar::Rarity;
  using C = TrophyRoadProgressBar::ChestType;
  const struct {
    P type;
    R rarity;
    C chest;
    // An empty text means that the bar has no icon for the prize, as for StarReward and the
    // Bravery chest. A LevelUp chest shares the golden one.
    const char* icon;
  } cases[] = {
      {P::CardChoice, R::EPIC, C::Other, "epic"},        {P::CardReward, R::LEGENDARY, C::Other, "legendary"},
      {P::CardReward, R::COMMON, C::Other, "common"},    {P::HardCoin, R::COMMON, C::Other, "gem"},
      {P::SoftCoin, R::COMMON, C::Other, "gold"},        {P::SummonScrolls, R::COMMON, C::Other, "scroll"},
      {P::EventTicket, R::COMMON, C::Other, "ticket"},   {P::StarReward, R::COMMON, C::Other, ""},
      {P::ChestsRewards, R::COMMON, C::Silver, "silver"}, {P::ChestsRewards, R::COMMON, C::Golden, "golden"},
      {P::ChestsRewards, R::COMMON, C::LevelUp, "golden"}, {P::ChestsRewards, R::COMMON, C::Magical, "magical"},
      {P::ChestsRewards, R::COMMON, C::Bravery, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    EXPECT_EQ(bar->IconFor(c.type, c.rarity, c.chest), c.icon);
  }
  // Reward records name the kind and the chest by their texts.
  const struct {
    // The same choice starting from texts. Unknown kinds and chest names end without an icon
    // instead of falling back to a wrong one.
    const char *type, *chest, *icon;
  } records[] = {
      {"SoftCoin", "", "gold"},          {"ChestsRewards", "Silver", "silver"}, {"ChestsRewards", "Level Up Chest", "golden"},
      {"ChestsRewards", "RoyalGold", ""}, {"StarReward", "", ""},                {"Unknown", "", ""},
  };
  for (const auto& r : records) {
    SCOPED_TRACE(std::string(r.type) + " " + r.chest);
    backend::TrophyRoadRewardData reward;
    reward.Type = r.type;
    reward.ChestType = r.chest;
    EXPECT_EQ(bar->IconFor(reward), r.icon);
  }
}

// The bar holds at most one pending look. A claim replaces the next prize reported before it, and
// showing the tooltip empties the place.
TEST_F(TrophyRoadBarTest, TheLaterReportWinsAndShowingConsumesIt) {
  bar->ConfigureNextPrize(500, 400, 800, "gold");
  EXPECT_FLOAT_EQ(bar->TooltipScale(), 0.25f);
  EXPECT_TRUE(bar->PrizePending());
  bar->ConfigureClaimTooltip();
  bar->ConfigureClaimTooltip();  // two claimable prizes: one claim look
  EXPECT_TRUE(bar->ClaimPending());
  EXPECT_FALSE(bar->PrizePending());
  bar->ShowTooltip();
  EXPECT_FALSE(bar->ClaimPending());
  // Showing with nothing pending must be harmless and must not bring back the prize that the claim
  // replaced.
  bar->ShowTooltip();  // nothing pending any more
  EXPECT_FALSE(bar->ClaimPending());
  EXPECT_FALSE(bar->PrizePending());
  int pressed = 0;
  // The bar does not open the road itself; a press only raises this event for whoever listens.
  client::metagame::MetagameEvents::Instance()->TrophyTooltipButtonPressed.Connect({nullptr, {}, [&] { ++pressed; }});
  bar->OnButtonPressed();
  EXPECT_EQ(pressed, 1);
}

}  // namespace
